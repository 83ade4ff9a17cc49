#pragma once
// How well the bot plays. `Machine` (the default) aims and reacts as fast as a practised player
// at best; `Human` holds it to the limits of an average player with a mouse, so a level that bot
// wins is a level a person can win. The figures and why:
//
//  - reaction: 0.4 s from a soldier showing on screen to the first move at it. A simple visual
//    reaction takes about 0.25 s (the median of large online samples is 0.25-0.28 s); telling a
//    target in a scene and choosing it adds about 0.15 s.
//  - confirm: 0.25 s with the crosshair resting on the target before the trigger: the same
//    simple reaction, now to "it is under the crosshair".
//  - turn rate: 160 degrees a second at most, at the 60-degree view; a flick across the screen
//    takes an average player about a third of a second and tracking is slower. In a narrower
//    view (a scope) the hand turns the view more slowly in proportion: precision is a matter of
//    the screen, not of the world.
//  - aim error: the settled crosshair strays 0.5 degrees (one standard deviation, each axis) at
//    the 60-degree view, about 6 pixels on a 720-pixel screen, drawn anew every half second
//    (the hand's drift); in a scope the same pixels are fewer degrees.
//  - sight: only what is on screen (the view and the HUD's map); it does not turn to what it
//    has not seen.

#include <string_view>

namespace autoplay {

enum class Skill { Machine, Human };

struct HumanLimits {
    static constexpr float kReaction = 0.4f;  ///< s, first sight to first move
    static constexpr float kConfirm = 0.25f;  ///< s on the target before the trigger
    static constexpr float kTurnRate = 160;   ///< degrees a second at a 60-degree view
    static constexpr float kAimError = 0.5f;  ///< degrees, one standard deviation, at a 60-degree view
    static constexpr float kDrift = 0.5f;     ///< s between new draws of the error
};

/// "machine" or "human"; false for anything else.
bool ParseSkill(std::string_view text, Skill& out);
const char* SkillName(Skill skill);

}  // namespace autoplay
