#include "game/effects/FpsDisplay.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Viewport.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

namespace triad {

namespace {
/// Frames per second below which a shortfall counts as the clock's rounding, not a slower rate.
constexpr float kRoundingSlack = 1e-3f;
}  // namespace

void FpsDisplay::Describe(engine::Describer<FpsDisplay>& d) {
    d.Field("interval", &FpsDisplay::interval)
        .Field("startTime", &FpsDisplay::startTime)
        .Field("dt", &FpsDisplay::dt)
        .Field("flameCnt", &FpsDisplay::flameCnt)
        .Field("fps", &FpsDisplay::fps);
}

std::string FpsDisplay::Label() const { return fmt::format("FPS:{}", fps); }

std::string FpsDisplay::ScaleLabel() {
    const engine::Renderer* r = engine::Renderer::current();
    if (!r || !r->active() || r->sceneScale() >= 0.995f) return {};
    return fmt::format("3D {}%", int(std::lround(r->sceneScale() * 100)));
}

void FpsDisplay::OnLateFrame() {
    ++flameCnt;
    const float now = engine::Clock::gameTime();
    dt = now - startTime;
    if (dt >= interval) {
        // The game clock sums rounded frame times, so 12 frames at 60 Hz span 0.2 s plus a few
        // billionths and the rate comes out 59.99999: the rounding residue is not a lost frame.
        fps = int(float(flameCnt) / dt + kRoundingSlack);
        flameCnt = 0;
        startTime = now;
    }
}

void FpsDisplay::OnLabels() {
    const int h = engine::Viewport::height, w = engine::Viewport::width;
    engine::LabelStyle style;
    style.alignment = engine::TextAnchor::UpperLeft;
    style.fontSize = h / 10;
    style.normal.textColor = engine::Color::white();
    // GUI rectangles count from the top: this is a strip along the bottom of the screen.
    // The strip is whole pixels: its height is the screen height divided by 10, rounded down.
    const engine::Rect strip(0, float(h - h / 10), float(w), float(h / 10));  // NOLINT(bugprone-integer-division)
    engine::Labels::Label(strip, Label(), style);
    // A 3D view drawn below the window's resolution says so at the strip's other end.
    if (const std::string scale = ScaleLabel(); !scale.empty()) {
        style.alignment = engine::TextAnchor::UpperRight;
        engine::Labels::Label(strip, scale, style);
    }
}

}  // namespace triad
