#include "game/autoplay/common/Hands.h"

#include <fmt/format.h>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Focus.h"
#include "packages/adsdk/AdsSystem.h"

namespace autoplay {

namespace {

/// The look axes: their keys are pulsed, so a part-way value turns at that share of full speed.
bool IsLookAxis(const std::string& name) {
    for (const char* look :
         {"Camera X", "Camera Y", "TCamera X", "TCamera Y", "Mouse X", "Mouse Y", "TMouse X", "TMouse Y"})
        if (name == look) return true;
    return false;
}

/// HUD buttons (which never take the focus) and the key a keyboard player presses them with, by
/// the last part of their path.
struct HudKey {
    const char* button;
    const char* key;
};
constexpr HudKey kHudKeys[] = {{"SwitchButton", "Q"}, {"ZoomButton", "LeftAlt"}, {"Ok", "O"}};

/// The first keyboard key (no mouse button) on that side of a named input; empty when none.
std::string KeyOf(const std::string& name, bool positive) {
    for (engine::KeyCode k : engine::Controls::Binding(name, positive).first)
        if (k != engine::KeyCode::Mouse0 && k != engine::KeyCode::Mouse1 && k != engine::KeyCode::Mouse2 &&
            k != engine::KeyCode::None)
            return std::string(engine::KeyCodeName(k));
    return {};
}

}  // namespace

void Hands::KeysOnly(std::shared_ptr<std::ostream> record) {
    keysOnly_ = true;
    record_ = std::move(record);
}

bool Hands::Key(const std::string& name, bool down) {
    if (name.empty()) return false;
    if (down == (keysDown_.count(name) != 0)) return true;
    if (!engine::Controls::ScriptKey(name, down)) return false;
    if (down) keysDown_.insert(name);
    else keysDown_.erase(name);
    if (record_) *record_ << fmt::format("at {:.17g} key {} {}\n", now_, name, down ? "down" : "up");
    return true;
}

bool Hands::TapKeyNow(const std::string& name) {
    // Down and up before the frame: the game sees one press. A key tapped for the frame before
    // still reads as held in this one, so a tap waits a frame after the last.
    if (keysDown_.count(name) || keysTappedLast_.count(name)) return false;
    keysTapped_.insert(name);
    return Key(name, true) && Key(name, false);
}

void Hands::KeyAxis(const std::string& name, float value) {
    if (IsLookAxis(name)) {
        if (float& was = pulse_[name]; was * value <= 0) owed_[name] = 0;  // a new direction
        pulse_[name] = value;
        return;
    }
    const std::string pos = KeyOf(name, true), neg = KeyOf(name, false);
    Key(pos, value > 0.25f);
    Key(neg, value < -0.25f);
}

void Hands::PulseLookKeys() {
    // A key gives the whole value for a frame: pressed on the frames where the value asked for
    // has added up to more than half a frame's worth, the turn averages out to it.
    for (auto& [name, value] : pulse_) {
        float& owed = owed_[name];
        owed += std::min(std::fabs(value), 1.f);
        const bool press = owed >= 0.5f;
        if (press) owed -= 1;
        const std::string pos = KeyOf(name, true), neg = KeyOf(name, false);
        Key(pos, press && value > 0);
        Key(neg, press && value < 0);
    }
}

bool Hands::KeyButton(const std::string& name, bool down) { return Key(KeyOf(name, true), down); }

bool Hands::KeyClick(const std::string& path) {
    const std::string last = path.substr(path.rfind('/') + 1);
    for (const HudKey& h : kHudKeys)
        if (last == h.button) return TapKeyNow(h.key);
    engine::FocusNavigator* nav = engine::FocusNavigator::current();
    if (!nav) return false;
    bool reachable = false;
    for (engine::Button* b : nav->Focusable()) reachable = reachable || b->sceneObject()->Path() == path;
    if (!reachable) return false;
    engine::Button* at = nav->focused();
    if (at && at->sceneObject()->Path() == path) return TapKeyNow("Return");
    // One step a frame through the screen's buttons in reading order (the first only shows where
    // the focus is).
    TapKeyNow("Tab");
    return false;
}

void Hands::Axis(const std::string& name, float value) {
    auto it = axes_.find(name);
    if (it != axes_.end() && it->second == value) return;
    if (keysOnly_) {
        KeyAxis(name, value);
        axes_[name] = value;
        return;
    }
    if (!engine::Controls::ScriptAxis(name, value)) {
        engine::Log::Error("autoplay: the input has no axis \"{}\"", name);
        return;
    }
    axes_[name] = value;
}

void Hands::Button(const std::string& name, bool down) {
    if (down == (held_.count(name) != 0)) return;
    if (keysOnly_ ? !KeyButton(name, down) : !engine::Controls::ScriptButton(name, down)) {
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
    // A button already held is left alone; queueing it would release a hold that the tap did not
    // start.
    if (held_.count(name)) return;
    Button(name, true);
    if (held_.count(name)) tapped_.insert(name);
}

bool Hands::TapKey(const std::string& name) {
    if (keysOnly_) return TapKeyNow(name);
    // Down and up before the frame: the game sees one press.
    if (!engine::Controls::ScriptKey(name, true)) return false;
    engine::Controls::ScriptKey(name, false);
    return true;
}

bool Hands::Click(const std::string& path) {
    if (keysOnly_) return KeyClick(path);
    engine::EventSystem* es = engine::EventSystem::current();
    if (!es) return false;
    return bool(es->ScriptClick(path));
}

bool Hands::Drag(const std::string& path, float dx, float dy) {
    if (keysOnly_) return false;
    engine::EventSystem* es = engine::EventSystem::current();
    if (!es) return false;
    return bool(es->ScriptDrag(path, dx, dy));
}

bool Hands::AnswerAd(const std::string& answer) { return !keysOnly_ && adsdk::AdScreen::Answer(answer); }

void Hands::BeginFrame(double now) {
    now_ = now;
    keysTappedLast_ = std::move(keysTapped_);
    keysTapped_.clear();
    if (keysOnly_) PulseLookKeys();
    // A tap is held through one whole frame, so the game sees it go down, then up.
    for (const std::string& name : releasing_) Button(name, false);
    releasing_ = std::move(tapped_);
    tapped_.clear();
}

void Hands::ReleaseAll() {
    for (auto& [name, value] : axes_)
        if (value != 0 && !keysOnly_) engine::Controls::ScriptAxis(name, 0);
    axes_.clear();
    pulse_.clear();
    owed_.clear();
    for (const std::string& key : std::set<std::string>(keysDown_)) Key(key, false);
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
