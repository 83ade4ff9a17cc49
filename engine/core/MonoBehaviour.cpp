/*
 * Gives components coroutines, delayed calls and calls by operation name. Apart from
 * CallOperation, which looks the name up in the component's type and runs it at once, the methods
 * check their arguments where needed and hand the work to the Runtime with `this` as the owner, so
 * no schedule is kept here.
 */
#include "engine/core/MonoBehaviour.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
    // Release hands the handle over, so from here each path must either destroy it or pass it to
    // the Runtime.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!gameObject()->activeInHierarchy()) {
        Log::Error("StartCoroutine: {} is inactive, so the routine cannot start", Path());
        h.destroy();
        return {};
    }
    return {Runtime::Get().StartRoutine(this, h)};
}

void MonoBehaviour::StopCoroutine(Coroutine routine) {
    if (routine) Runtime::Get().StopRoutine(this, routine.id);
}

void MonoBehaviour::StopAllCoroutines() { Runtime::Get().StopRoutines(this); }

// The period of -1 marks a single call; InvokeRepeating refuses periods of 0 or less, so the two
// cannot be confused.
void MonoBehaviour::Invoke(std::string_view op, float delay) { Runtime::Get().AddInvoke(this, std::string(op), delay, -1); }

void MonoBehaviour::InvokeRepeating(std::string_view op, float delay, float period) {
    if (period <= 0) {
        Log::Error("InvokeRepeating {} on {}: the period must be above 0", op, Path());
        return;
    }
    Runtime::Get().AddInvoke(this, std::string(op), delay, period);
}

void MonoBehaviour::CancelInvoke() { Runtime::Get().CancelInvokes(this); }
void MonoBehaviour::CancelInvoke(std::string_view op) { Runtime::Get().CancelInvokes(this, op); }
bool MonoBehaviour::IsInvoking(std::string_view op) const { return Runtime::Get().IsInvoking(this, op); }
bool MonoBehaviour::IsInvoking() const { return Runtime::Get().IsInvoking(this); }

bool MonoBehaviour::CallOperation(std::string_view op, const std::any& arg) {
    const OperationInfo* info = GetType().FindOperation(op);
    if (!info) {
        Log::Error("{} has no operation {}", Path(), op);
        return false;
    }
    info->call(*this, arg);
    return true;
}

}  // namespace engine
