/*
 * Passes a component's routines and named calls on to the Runtime, with this component as their
 * owner, so that they can be stopped or cancelled per component. Requests that cannot work are
 * turned away here first. CallOperation alone skips the Runtime and runs the operation at once
 * through the component's type information.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

SequenceId Behaviour::StartSequence(Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!sceneObject()->active()) {
        Log::Error("StartSequence: {} is inactive, so the routine cannot start", Path());
        // Release has handed the coroutine to this method, so a refused one must be destroyed here
        // or its frame would leak.
        h.destroy();
        return {};
    }
    return {Runtime::Get().StartRoutine(this, h)};
}

void Behaviour::StopSequence(SequenceId routine) {
    if (routine) Runtime::Get().StopRoutine(this, routine.id);
}

void Behaviour::StopSequences() { Runtime::Get().StopRoutines(this); }

void Behaviour::CallLater(std::string_view op, float delay) {
    // A period of -1 marks a single call; CallEvery refuses 0 and below, so the two cannot be
    // confused.
    Runtime::Get().AddCall(this, std::string(op), delay, -1);
}

void Behaviour::CallEvery(std::string_view op, float delay, float period) {
    if (period <= 0) {
        Log::Error("CallEvery {} on {}: the period must be above 0", op, Path());
        return;
    }
    Runtime::Get().AddCall(this, std::string(op), delay, period);
}

void Behaviour::CancelCalls() { Runtime::Get().CancelCalls(this); }
void Behaviour::CancelCalls(std::string_view op) { Runtime::Get().CancelCalls(this, op); }
bool Behaviour::HasCall(std::string_view op) const { return Runtime::Get().HasCall(this, op); }
bool Behaviour::HasCall() const { return Runtime::Get().HasCall(this); }

bool Behaviour::CallOperation(std::string_view op, const std::any& arg) {
    const OperationInfo* info = GetType().FindOperation(op);
    if (!info) {
        Log::Error("{} has no operation {}", Path(), op);
        return false;
    }
    info->call(*this, arg);
    return true;
}

}  // namespace engine
