#pragma once
// The game's clocks. All values in seconds.

namespace engine {

class Time {
public:
    /// Speed of game time: 1 normal, 0 paused. A change takes effect from the next frame.
    static inline float timeScale = 1.f;
    /// Fixed physics step, 0.02 s.
    static inline float fixedDeltaTime = 0.02f;
    /// Largest frame time the game clock advances by in one frame.
    static inline float maximumDeltaTime = 1.f / 3.f;

    /// Scaled time of this frame (the fixed step inside FixedUpdate).
    static float deltaTime();
    /// Scaled frame time eased over recent frames (steadier than deltaTime for motion).
    static float smoothDeltaTime();
    /// Real time of this frame.
    static float unscaledDeltaTime();
    /// Game time since start (scaled).
    static float time();
    /// Game time at the current fixed step.
    static float fixedTime();
    /// Real time since start.
    static float realtimeSinceStartup();
    static float unscaledTime() { return realtimeSinceStartup(); }
    /// Frames begun since start.
    static long frameCount();
    /// True while FixedUpdate and physics callbacks run.
    static bool inFixedTimeStep();
};

}  // namespace engine
