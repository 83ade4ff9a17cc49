#include "game/sniper/LevelNavMesh.h"

#include "engine/nav/NavMesh.h"

namespace triad {

void LevelNavMesh::Update() {
    SetEnabled(false);
    engine::NavSystem* nav = engine::NavSystem::current();
    if (!nav) return;  // a run without navigation (unit tests of other parts)
    nav->Bake(*gameObject()->scene());  // logs itself when there is nothing to bake
}

}  // namespace triad
