#pragma once
// The 3D view's resolution chosen from the frame times: down when frames run over their budget,
// up when there is headroom. Pure arithmetic, so it is tested without a window.
//
// The 3D view's cost follows its pixels (the scale squared), so a step down is sized from how
// far over budget the frames are, landing below the budget with a margin for a busy machine's
// jitter, and a step up is taken only when the frame would still fit at the larger scale. The
// rest of a frame (the UI, the present) does not shrink with the scale: a step down that falls
// short is followed by another after the settling time.

#include <algorithm>
#include <cmath>

namespace engine {

struct AdaptiveScale {
    float lowest = 0.4f;    ///< smallest scale of the window's resolution per axis (0, 1]
    float step = 0.1f;      ///< largest change up per decision, per axis
    float minStep = 0.05f;  ///< smallest change down per decision, per axis
    float maxDrop = 0.3f;   ///< largest change down per decision, per axis
    float aim = 0.88f;      ///< frames are steered to budget x this (the margin under the budget)
    float over = 1.03f;     ///< a smoothed frame above budget x this is over budget
    double settle = 0.25;   ///< seconds after a change before the next look at the frame times
    double probe = 4;       ///< seconds on budget, when paced, before a step up is tried
    bool paced = false;     ///< frames wait for the display's refresh (vsync), so show no headroom

    float scale = 1;  ///< the scale to draw at now

    /// One frame took `seconds` of work against `budget` seconds (1 / the target rate); the
    /// scale stays within [lowest, highest].
    void Frame(double seconds, double budget, float highest) {
        highest = std::clamp(highest, lowest, 1.f);
        if (scale > highest) Set(highest);
        if (!(seconds > 0) || !(budget > 0)) return;
        if (probeWait_ < 0) probeWait_ = probe;
        // The frames since the last change, averaged, then a fifth of the way towards each new
        // one: one slow frame (a load) barely moves it. The first frame after a change carries
        // the resize of the 3D view's target: left out.
        if (++framesSince_ > 1) {
            const double weight = std::max(0.2, 1.0 / (framesSince_ - 1));
            smoothed_ += (seconds - smoothed_) * weight;
        }
        since_ += seconds;
        if (since_ < settle || framesSince_ < 4) return;
        const double aimed = budget * aim;
        if (smoothed_ > budget * over && scale > lowest) {
            // A step up that went over budget waits twice as long before the next try.
            if (probing_) probeWait_ = std::min(probeWait_ * 2, 60.0);
            probing_ = false;
            const float fit = scale * float(std::sqrt(aimed / smoothed_));
            Set(std::max(lowest, std::clamp(fit, scale - maxDrop, scale - minStep)));
            return;
        }
        probing_ = false;  // the last step held
        if (scale >= highest) return;
        const float up = std::min(highest, scale + step);
        // Priced as if the whole frame grew with the pixels: the step is surely affordable.
        const bool room = smoothed_ * (up / scale) * (up / scale) < aimed;
        // Frames that wait for the display read as the whole budget and show no headroom: only
        // a try finds out. Unpaced times are the work itself, and the price above holds.
        if (room || (paced && smoothed_ >= aimed && since_ >= probeWait_)) {
            probing_ = !room;
            Set(up);
        }
    }

private:
    void Set(float s) {
        scale = std::round(s * 100.f) / 100.f;  // whole percents, not a float's drift
        since_ = 0;
        framesSince_ = 0;
        smoothed_ = 0;
    }
    double smoothed_ = 0;
    double since_ = 0;
    int framesSince_ = 0;
    double probeWait_ = -1;  // set from `probe` on the first frame
    bool probing_ = false;
};

}  // namespace engine
