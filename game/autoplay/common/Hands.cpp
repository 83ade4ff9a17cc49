#include "game/autoplay/common/Hands.h"

#include "engine/core/Log.h"
#include "engine/input/Controls.h"
#include "engine/ui/EventSystem.h"
#include "packages/adsdk/AdsSystem.h"

namespace autoplay {

void Hands::Axis(const std::string& name, float value) {
    auto it = axes_.find(name);
    if (it != axes_.end() && it->second == value) return;
    if (!engine::Controls::ScriptAxis(name, value)) {
        engine::Log::Error("autoplay: the input has no axis \"{}\"", name);
        return;
    }
    axes_[name] = value;
}

void Hands::Button(const std::string& name, bool down) {
    if (down == (held_.count(name) != 0)) return;
    if (!engine::Controls::ScriptButton(name, down)) {
        engine::Log::Error("autoplay: the input has no button \"{}\"", name);
        return;
    }
    if (down) {
        held_.insert(name);
        ++presses_[name];
    } else {
        held_.erase(name);
    }
}

void Hands::Tap(const std::string& name) {
    if (held_.count(name)) return;
    Button(name, true);
    if (held_.count(name)) tapped_.insert(name);
}

bool Hands::TapKey(const std::string& name) {
    // Down and up before the frame: the game sees one press.
    if (!engine::Controls::ScriptKey(name, true)) return false;
    engine::Controls::ScriptKey(name, false);
    return true;
}

bool Hands::Click(const std::string& path) {
    engine::EventSystem* es = engine::EventSystem::current();
    if (!es) return false;
    return bool(es->ScriptClick(path));
}

bool Hands::Drag(const std::string& path, float dx, float dy) {
    engine::EventSystem* es = engine::EventSystem::current();
    if (!es) return false;
    return bool(es->ScriptDrag(path, dx, dy));
}

bool Hands::AnswerAd(const std::string& answer) { return adsdk::AdScreen::Answer(answer); }

void Hands::BeginFrame() {
    // A tap is held through one whole frame, so the game sees it go down, then up.
    for (const std::string& name : releasing_) Button(name, false);
    releasing_ = std::move(tapped_);
    tapped_.clear();
}

void Hands::ReleaseAll() {
    for (auto& [name, value] : axes_)
        if (value != 0) engine::Controls::ScriptAxis(name, 0);
    axes_.clear();
    for (const std::string& name : std::set<std::string>(held_)) Button(name, false);
    tapped_.clear();
    releasing_.clear();
}

int Hands::presses(const std::string& name) const {
    auto it = presses_.find(name);
    return it == presses_.end() ? 0 : it->second;
}

float Hands::axis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.f : it->second;
}

}  // namespace autoplay
