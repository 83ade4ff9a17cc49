#include "game/flow/Difficulty.h"

#include "engine/core/Options.h"

namespace triad {

Difficulty DifficultyOf(std::string_view name) {
    // Easy halves what a hit takes, widens the scatter by half again and gives the player half
    // as long again to answer; hard goes the other way by less, since the later levels are
    // already close to what an average player survives. Normal changes nothing.
    if (name == "easy") return {0.5f, 1.5f, 1.5f};
    if (name == "hard") return {1.25f, 0.8f, 0.85f};
    return {};
}

Difficulty CurrentDifficulty() {
    // By index, not name: the enemies read this every frame they aim.
    constexpr const char* kNames[] = {"easy", "normal", "hard"};
    const int i = engine::Options::GetChoice("gameplay.difficulty", 1);
    return DifficultyOf(i >= 0 && i < 3 ? kNames[i] : "normal");
}

}  // namespace triad
