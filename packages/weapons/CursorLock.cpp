/*
 * Changes pointer lock and visibility together through SetLocked; no copy of the state is kept
 * here, since IsLocked asks the engine each time.
 */
#include "packages/weapons/CursorLock.h"

#include "engine/input/Controls.h"

namespace weapons {

void CursorLock::Describe(engine::Describer<CursorLock>& d) { d.Field("LockOnStart", &CursorLock::LockOnStart); }

void CursorLock::SetLocked(bool locked) {
    engine::Cursor::SetLock(locked ? engine::PointerLock::Locked : engine::PointerLock::None);
    engine::Cursor::SetVisible(!locked);
}

bool CursorLock::IsLocked() { return engine::Cursor::lock() == engine::PointerLock::Locked; }

void CursorLock::OnFirstFrame() {
    if (LockOnStart) SetLocked(true);
}

}  // namespace weapons
