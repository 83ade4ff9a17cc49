// The input definitions file, the player's look tuning and key bindings.
#include "engine/input/ControlsState.h"

#include "engine/core/DataReader.h"

namespace engine {

using namespace controls_state;

namespace {

/// The axes file: {"axes": [AXIS, ...]}.
struct AxesFile {
    std::vector<AxisDef> axes;
    static void Describe(Describer<AxesFile>& d) { d.Field("axes", &AxesFile::axes).Required(); }
};

// Names must be non-empty and unique, since LoadAxesJson keys its index and saved bindings by
// them. If axes[4] repeats the name of axes[2], the error is placed at axes[4].name and points
// back to axes[2].
std::vector<AxisDef> ReadAxes(const nlohmann::json& root, const std::string& file) {
    DataReader r(file);
    AxesFile f;
    r.Read(root, f);
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < f.axes.size(); ++i) {
        const std::string at = "axes[" + std::to_string(i) + "].name";
        const std::string& name = f.axes[i].name;
        if (name.empty()) r.FailAt(at, "expected the button or axis name");
        if (auto dup = seen.find(name); dup != seen.end())
            r.FailAt(at, "\"" + name + "\" is already defined at axes[" + std::to_string(dup->second) + "]");
        seen[name] = i;
    }
    // A member of a local is not moved implicitly on return, so without the move the vector would
    // be copied.
    return std::move(f.axes);
}

}  // namespace

void Controls::LoadAxesJson(const nlohmann::json& root, const std::string& fileLabel) {
    // Parsing comes before any change to the shared state, so a DataError leaves the earlier
    // definitions whole.
    std::vector<AxisDef> defs = ReadAxes(root, fileLabel);
    auto& s = S();
    s.axes = std::move(defs);
    s.axisIndex.clear();
    s.fileBindings.clear();
    for (std::size_t i = 0; i < s.axes.size(); ++i) {
        AxisDef& a = s.axes[i];
        // The index holds positions in the axes vector, so reordering or erasing entries there
        // means rebuilding it.
        s.axisIndex[a.name] = i;
        // The file's own lists are saved before applyBindings touches the entry, because
        // ResetBindings restores from them. Slot 0 is the negative side, slot 1 the positive.
        s.fileBindings[a.name] = {InputState::Side{true, a.negative, a.padNegative},
                                  InputState::Side{true, a.positive, a.padPositive}};
        applyBindings(s, a);
    }
    s.scriptButtons.clear();
    s.scriptAxes.clear();
}

void Controls::LoadAxes(const std::filesystem::path& file) { LoadAxesJson(ReadJsonFile(file), file.string()); }

bool Controls::HasAxis(std::string_view name) { return S().axisIndex.count(name) > 0; }

void Controls::SetLookTuning(const LookTuning& tuning) { S().look = tuning; }
const Controls::LookTuning& Controls::lookTuning() { return S().look; }
void Controls::SetLookZoomed(bool zoomed) { S().zoomed = zoomed; }
bool Controls::lookZoomed() { return S().zoomed; }

float Controls::LookFactor(std::string_view name) {
    auto& s = S();
    auto it = s.axisIndex.find(name);
    return it == s.axisIndex.end() ? 1.f : lookFactor(s, s.axes[it->second]);
}

bool Controls::SetBinding(std::string_view name, bool positive, std::vector<KeyCode> keys,
                          std::vector<GamepadButton> pads) {
    auto& s = S();
    auto it = s.axisIndex.find(name);
    if (it == s.axisIndex.end()) return false;
    // None entries are dropped, so a list holding just None leaves this side without keys.
    std::erase(keys, KeyCode::None);
    auto& side = s.bindings[std::string(name)][positive ? 1 : 0];
    side = {true, std::move(keys), std::move(pads)};
    // The choice is stored by name, which lets it outlive LoadAxes, and is applied to the live
    // entry at once.
    applyBindings(s, s.axes[it->second]);
    return true;
}

std::pair<std::vector<KeyCode>, std::vector<GamepadButton>> Controls::Binding(std::string_view name, bool positive) {
    auto& s = S();
    auto it = s.axisIndex.find(name);
    if (it == s.axisIndex.end()) return {};
    const AxisDef& a = s.axes[it->second];
    return positive ? std::pair{a.positive, a.padPositive} : std::pair{a.negative, a.padNegative};
}

void Controls::RemapKey(KeyCode action, KeyCode physical) {
    // None is refused as an action but accepted as the physical key, which unbinds the action. The
    // range check also guards the array index below.
    if (int(action) <= 0 || action >= KeyCode::Count || int(physical) < 0 || physical >= KeyCode::Count) return;
    S().keyRemap[std::size_t(action)] = physical;
}

void Controls::RemapGamepadButton(GamepadButton action, GamepadButton physical) {
    // Count is one past the last button and means no button, so it passes as the physical value
    // but not as the action, which indexes padRemap.
    if (int(action) < 0 || action >= GamepadButton::Count || int(physical) < 0 || physical > GamepadButton::Count)
        return;
    S().padRemap[std::size_t(action)] = physical;
}

KeyCode Controls::PhysicalKeyDown() {
    auto& s = S();
    // Starts at 1 to skip None. When several keys go down in one frame, the lowest code wins.
    for (std::size_t k = 1; k < s.keys.size(); ++k)
        if (s.keys[k].down) return KeyCode(int(k));
    return KeyCode::None;
}

GamepadButton Controls::PhysicalGamepadButtonDown() {
    auto& s = S();
    for (std::size_t b = 0; b < s.padButtons.size(); ++b)
        if (s.padButtons[b].down) return GamepadButton(int(b));
    return GamepadButton::Count;
}

void Controls::ResetBindings() {
    auto& s = S();
    // Stored choices must go as well as the live lists, or the next LoadAxes could apply them
    // again.
    s.bindings.clear();
    s.clearRemaps();
    for (AxisDef& a : s.axes) {
        auto it = s.fileBindings.find(a.name);
        if (it == s.fileBindings.end()) continue;
        a.negative = it->second[0].keys;
        a.padNegative = it->second[0].pads;
        a.positive = it->second[1].keys;
        a.padPositive = it->second[1].pads;
    }
}

}  // namespace engine
