#include "game/flow/LevelHooks.h"

namespace triad {

LevelHooks& Hooks() {
    static LevelHooks hooks;
    return hooks;
}

}  // namespace triad
