/*
 * Keeps the registered hooks and a running copy, which is refreshed on use when a stale flag is
 * set.
 */
#include "game/flow/LevelHooks.h"

namespace triad {

namespace {
LevelHooks& Running() {
    static LevelHooks hooks;
    return hooks;
}
bool& Stale() {
    static bool stale = true;
    return stale;
}
}  // namespace

LevelHooks& RegisteredHooks() {
    static LevelHooks hooks;
    Stale() = true;  // the caller may be registering
    return hooks;
}

LevelHooks& Hooks() {
    if (Stale()) {
        Stale() = false;
        Running() = RegisteredHooks();
        // RegisteredHooks() has raised the flag again; left up, every call would copy anew and
        // lose changes to the running set.
        Stale() = false;
    }
    return Running();
}

void ResetHooks() { Stale() = true; }

}  // namespace triad
