#pragma once
// Behaviours: components that can be switched on and off, with timed sequences and deferred
// calls by operation name.

#include <string_view>

#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

namespace engine {

/// Handle of a started routine; pass it to StopSequence.
struct SequenceId {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

/// A component that can be switched on and off (cameras, audio sources, the game's scripts).
class Behaviour : public Component {
    TRIAD_COMPONENT(Behaviour, Component)

public:
    /// Starts a routine: it runs at once up to its first wait. Routines stop when the object is
    /// deactivated or destroyed, or by StopSequence/StopSequences.
    SequenceId StartSequence(Routine routine);
    void StopSequence(SequenceId routine);
    void StopSequences();

    /// Calls the operation `op` of this component `delay` game seconds from now.
    void CallLater(std::string_view op, float delay);
    /// Calls `op` after `delay` game seconds, then every `period` game seconds.
    void CallEvery(std::string_view op, float delay, float period);
    /// Cancels every pending call of this component, or only those of `op`.
    void CancelCalls();
    void CancelCalls(std::string_view op);
    bool HasCall(std::string_view op) const;
    bool HasCall() const;

    /// Calls the operation `op` of this component now, by name; logs an error if it has none.
    /// Returns false when the operation does not exist.
    bool CallOperation(std::string_view op, const std::any& arg = {});

protected:
    /// Runs one step of an operation through the run's guard (Runtime::Guard): a missing scene
    /// reference or bad data is reported once under `what` and only this step is skipped.
    /// Defined in Runtime.h, which the caller includes.
    template <typename F>
    void Step(const char* what, F&& fn);
};

}  // namespace engine
