#pragma once
// Timed sequences: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   engine::Routine Blink() { while (true) { co_await engine::Wait{0.5f}; Toggle(); } }
//   StartSequence(Blink());

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

/// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { NextFrame, GameTime, RealTime, EndOfFrame, Routine } kind = Kind::NextFrame;
    double until = 0;    ///< GameTime / RealTime: the clock value to reach
    uint64_t child = 0;  ///< Routine: the id of the routine waited for
};

class Routine;

namespace detail {
struct RoutinePromise {
    RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object();
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
};
}  // namespace detail

/// A timed sequence, not yet started. Pass it to Behaviour::StartSequence, or co_await it
/// inside another routine to run it as a step (it then belongs to the same component).
class Routine {
public:
    using promise_type = detail::RoutinePromise;
    using Handle = std::coroutine_handle<promise_type>;

    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    /// Gives up ownership of the coroutine frame (to the scheduler).
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a routine inside another runs it as a nested step.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

private:
    Handle handle_;
};

inline Routine detail::RoutinePromise::get_return_object() {
    return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

namespace detail {
template <RoutineWait::Kind K>
struct TimedWait {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<RoutinePromise> h) const;
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Waits `seconds` of game time (scaled; stands still at time scale 0).
struct Wait : detail::TimedWait<RoutineWait::Kind::GameTime> {
    explicit Wait(double s) { seconds = s; }
};
/// Waits `seconds` of real time (runs during a pause).
struct WaitReal : detail::TimedWait<RoutineWait::Kind::RealTime> {
    explicit WaitReal(double s) { seconds = s; }
};
/// Waits until the end of the current frame, after rendering.
struct EndOfFrame : detail::TimedWait<RoutineWait::Kind::EndOfFrame> {};
/// Waits until the routine step of the next frame.
struct NextFrame : detail::TimedWait<RoutineWait::Kind::NextFrame> {};

}  // namespace engine
