#pragma once
// The game's clocks. All values in seconds.

namespace engine {

class Clock {
public:
    /// Speed of game time: 1 normal, 0 paused. A change takes effect from the next frame.
    static inline float scale = 1.f;
    /// Length of a physics step, 0.02 s.
    static inline float stepTime = 0.02f;
    /// Largest frame time the game clock advances by in one frame.
    static inline float maxFrameTime = 1.f / 3.f;

    /// Scaled time of this frame (the step length inside OnPhysicsStep).
    static float frameTime();
    /// Scaled frame time eased over recent frames (steadier than frameTime for motion).
    static float smoothFrameTime();
    /// Real time of this frame.
    static float realFrameTime();
    /// Game time since start (scaled).
    static float gameTime();
    /// Game time at the current physics step.
    static float stepGameTime();
    /// Real time since start.
    static float realTime();
    /// Frames begun since start.
    static long frameCount();
    /// True while OnPhysicsStep and physics callbacks run.
    static bool inPhysicsStep();
};

}  // namespace engine
