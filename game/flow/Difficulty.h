#pragma once
// The player's difficulty (the "gameplay.difficulty" setting: easy, normal, hard) as factors on
// what the scene data gives the enemies: the damage of their hits, the scatter of their aim and
// the time they take to react. The enemies read it when they act, so a change applies at once
// and no scene holds a copy. Rules the game fixes (quotas, timings, unlocks, health values) are
// never scaled. Normal is 1 throughout: the game as its scenes describe it.

#include <string_view>

namespace triad {

struct Difficulty {
    float damage = 1;  ///< times the hit points an enemy's hit takes
    float spread = 1;  ///< times an enemy's aim error (degrees of scatter, aim offsets in metres)
    float delay = 1;   ///< times an enemy's waits before and between bursts and the time it takes to turn onto a target
};

/// The factors of a difficulty by its setting name; normal for a name that is none of the three.
Difficulty DifficultyOf(std::string_view name);
/// The factors of the player's current setting (normal before the settings are defined).
Difficulty CurrentDifficulty();

}  // namespace triad
