#pragma once
// The 3D view's resolution chosen from the frame times: a step down when frames run over their
// budget, a step up when there is headroom. Pure arithmetic, so it is tested without a window.

#include <algorithm>
#include <cmath>

namespace engine {

struct AdaptiveScale {
    float lowest = 0.4f;    ///< smallest scale of the window's resolution per axis (0, 1]
    float step = 0.1f;      ///< change per decision, per axis
    float over = 1.05f;     ///< a smoothed frame above budget x this is over budget
    float headroom = 0.8f;  ///< below budget x this there is room to go up
    double settle = 0.5;    ///< seconds after a change before the next look at the frame times
    double probe = 4;       ///< seconds on budget (no headroom seen) before a step up is tried

    float scale = 1;  ///< the scale to draw at now

    /// One frame took `seconds` of work against `budget` seconds (1 / the target rate); the
    /// scale stays within [lowest, highest].
    void Frame(double seconds, double budget, float highest) {
        highest = std::clamp(highest, lowest, 1.f);
        if (scale > highest) Set(highest);
        if (!(seconds > 0) || !(budget > 0)) return;
        if (probeWait_ < 0) probeWait_ = probe;
        // A fifth of the way towards each new frame: one slow frame (a load) barely moves it.
        smoothed_ = smoothed_ > 0 ? smoothed_ + (seconds - smoothed_) * 0.2 : seconds;
        since_ += seconds;
        if (since_ < settle) return;
        if (smoothed_ > budget * over && scale > lowest) {
            // A step up that went over budget waits twice as long before the next try.
            if (probing_) probeWait_ = std::min(probeWait_ * 2, 60.0);
            probing_ = false;
            Set(std::max(lowest, scale - step));
            return;
        }
        probing_ = false;  // the last step held
        const bool room = smoothed_ < budget * headroom;
        if (scale < highest && (room || since_ >= probeWait_)) {
            probing_ = !room;
            Set(std::min(highest, scale + step));
        }
    }

private:
    void Set(float s) {
        scale = std::round(s * 100.f) / 100.f;  // whole percents, not a float's drift
        since_ = 0;
    }
    double smoothed_ = 0;
    double since_ = 0;
    double probeWait_ = -1;  // set from `probe` on the first frame
    bool probing_ = false;
};

}  // namespace engine
