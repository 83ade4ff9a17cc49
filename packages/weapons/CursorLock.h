#pragma once
// The cursor lock: a locked cursor is hidden and held in the window (mouse look), a free one is
// shown for menus.

#include "engine/core/Behaviour.h"

namespace weapons {

class CursorLock : public engine::Behaviour {
    TRIAD_COMPONENT(CursorLock, engine::Behaviour)

public:
    static void Describe(engine::Describer<CursorLock>& d);

    bool LockOnStart = false;  ///< lock on the first frame

    /// Locks and hides the cursor (true) or frees and shows it (false).
    static void SetLocked(bool locked);
    static bool IsLocked();

    void OnFirstFrame() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace weapons
