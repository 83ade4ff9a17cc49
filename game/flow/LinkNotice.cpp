#include "game/flow/LinkNotice.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Viewport.h"
#include "engine/ui/UiSystem.h"

namespace triad {

LinkNotice* LinkNotice::current() {
    return engine::Runtime::Exists() ? engine::Runtime::Get().GetSubsystem<LinkNotice>() : nullptr;
}

std::string LinkNotice::Text(const engine::App::FailedLink& link) {
    std::string text = "Could not open " + (link.what.empty() ? std::string("the link") : link.what);
    // A web address can still be typed into a browser elsewhere; a store address cannot.
    if (link.url.starts_with("http://") || link.url.starts_with("https://")) text += ": it is at " + link.url;
    else text += " on this device";
    return text + ".";
}

void LinkNotice::BeginFrame() {
    const auto failed = engine::App::TakeFailedLinks();
    const float now = engine::Clock::realTime();
    if (!failed.empty()) {
        text_ = Text(failed.back());
        until_ = now + kSeconds;
        engine::Log::Info("Link notice: {}", text_);
    } else if (!text_.empty() && now >= until_) {
        text_.clear();
    }
}

void LinkNotice::Render() {
    engine::UiSystem* ui = engine::UiSystem::current();
    if (text_.empty() || !ui) return;
    const float w = float(engine::Viewport::width), h = float(engine::Viewport::height);
    // Sized by the shorter side, so a portrait window reads it as well as a wide one.
    const float unit = std::min(w, h);
    engine::LabelStyle style;
    style.fontSize = int(std::max(14.f, unit / 26));
    style.alignment = engine::TextAnchor::MiddleCenter;
    style.wordWrap = true;
    style.normal.textColor = {1, 0.93f, 0.75f, 1};
    // A strip along the bottom edge, between the corner buttons of the menus and of the HUD's
    // joystick and fire button, so it covers no button while it lasts (pixels from the top-left).
    const float boxW = std::min(w - unit * 0.06f, float(style.fontSize) * 28), boxH = float(style.fontSize) * 2.7f;
    const engine::Rect box((w - boxW) / 2, h - boxH - unit * 0.01f, boxW, boxH);
    std::vector<engine::DrawItem> items(1);
    items[0].quad.min = {box.x, box.y};
    items[0].quad.max = {box.x + box.width, box.y + box.height};
    items[0].quad.color = {0.08f, 0.08f, 0.07f, 0.88f};
    const float pad = float(style.fontSize) * 0.6f;
    const engine::Rect inner(box.x + pad, box.y, box.width - 2 * pad, box.height);
    for (auto& item : engine::Labels::LabelItems(inner, text_, style)) items.push_back(std::move(item));
    ui->AddLabel(std::move(items));
}

}  // namespace triad
