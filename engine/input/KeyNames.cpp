// Key, gamepad button and gamepad axis names, as scripts, settings and the axes file write them.
#include "engine/input/KeyNames.h"

#include <optional>

namespace engine {

using namespace key_names;

namespace {
// Returns the index of the first exact, case-sensitive match as the enum value, so the table must
// be in enum order with no gaps. `N` is deduced from the array.
template <typename E, std::size_t N>
std::optional<E> lookup(const std::string_view (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return E(int(i));
    return std::nullopt;
}
}  // namespace

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    auto k = lookup<KeyCode>(kKeyNames, name);
    // "None" is in the table, but as a name it counts as no key, the same as an unknown one.
    if (k && *k == KeyCode::None) return std::nullopt;
    return k;
}
std::string_view KeyCodeName(KeyCode key) {
    int i = int(key);
    // Index 0 is "None", the answer for anything outside the enum, Count included.
    return i >= 0 && i < int(KeyCode::Count) ? kKeyNames[i] : kKeyNames[0];
}
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name) {
    return lookup<GamepadButton>(kPadButtonNames, name);
}
std::string_view GamepadButtonName(GamepadButton button) {
    int i = int(button);
    return i >= 0 && i < int(GamepadButton::Count) ? kPadButtonNames[i] : std::string_view();
}
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name) {
    return lookup<GamepadAxis>(kPadAxisNames, name);
}

}  // namespace engine
