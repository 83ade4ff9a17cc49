/*
 * Switches the cursor between locked and hidden, and free and shown. The state lives in
 * engine::Cursor, not in the component, so all instances share it.
 */
#include "packages/weapons/CursorLock.h"

#include "engine/input/Input.h"

namespace weapons {

void CursorLock::Describe(engine::Describer<CursorLock>& d) { d.Field("LockOnStart", &CursorLock::LockOnStart); }

void CursorLock::SetLocked(bool locked) {
    engine::Cursor::SetLockState(locked ? engine::CursorLockMode::Locked : engine::CursorLockMode::None);
    engine::Cursor::SetVisible(!locked);
}

bool CursorLock::IsLocked() { return engine::Cursor::lockState() == engine::CursorLockMode::Locked; }

void CursorLock::Start() {
    if (LockOnStart) SetLocked(true);
}

}  // namespace weapons
