/*
 * Turns a co_await into a wait record in the routine's promise, which the Runtime reads to decide
 * when to resume it.
 */
#include "engine/core/Routine.h"

#include "engine/core/Runtime.h"

namespace engine {

void Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
    Runtime& rt = Runtime::Get();
    // Read before the child starts: StartRoutine uses this id to find the parent's owner.
    uint64_t parentId = rt.currentRoutine();
    Routine::Handle child = Release();
    parent.promise().wait.kind = RoutineWait::Kind::Routine;
    // The child belongs to the parent's owner; it runs now up to its first wait.
    parent.promise().wait.child = rt.StartRoutine(nullptr, child, parentId);
}

namespace detail {
template <RoutineWait::Kind K>
void TimedWait<K>::await_suspend(std::coroutine_handle<RoutinePromise> h) const {
    RoutineWait& w = h.promise().wait;
    w.kind = K;
    Runtime& rt = Runtime::Get();
    if constexpr (K == RoutineWait::Kind::GameTime) w.until = rt.time() + seconds;
    if constexpr (K == RoutineWait::Kind::RealTime) w.until = rt.realTime() + seconds;
}

// The header declares await_suspend without its body, so the kinds its wait types use are
// instantiated here for the linker.
template struct TimedWait<RoutineWait::Kind::GameTime>;
template struct TimedWait<RoutineWait::Kind::RealTime>;
template struct TimedWait<RoutineWait::Kind::EndOfFrame>;
template struct TimedWait<RoutineWait::Kind::NextFrame>;
}  // namespace detail

}  // namespace engine
