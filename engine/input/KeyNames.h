/*
 * Holds the name tables for keys, gamepad buttons and gamepad axes, each indexed by its enum's
 * value. The lookups turn a name into an enum by its position and an enum into a name by indexing,
 * so order and length must match the enum exactly. The EnumNames specializations hand the same
 * tables to the codecs, so data files and name lookups share one spelling.
 */
#pragma once
// The names of keys, gamepad buttons and gamepad axes, as scripts, settings and the axes file write
// them, and their field codecs. Internal to engine/input.

#include <array>
#include <string_view>

#include "engine/core/Codec.h"
#include "engine/input/Controls.h"

namespace engine {

namespace key_names {
// Built from the same macro list as the enum, so a key added there gets its name here in the right
// place.
inline constexpr std::string_view kKeyNames[] = {
#define TRIAD_KEY_NAME(k) #k,
    TRIAD_KEYCODES(TRIAD_KEY_NAME)
#undef TRIAD_KEY_NAME
};
static_assert(std::size(kKeyNames) == std::size_t(KeyCode::Count));

// Written by hand, so a new button must be inserted at the same position as in GamepadButton; the
// lookup casts the index straight to the enum.
inline constexpr std::string_view kPadButtonNames[] = {"A",
                                                       "B",
                                                       "X",
                                                       "Y",
                                                       "Back",
                                                       "Guide",
                                                       "Start",
                                                       "LeftStick",
                                                       "RightStick",
                                                       "LeftShoulder",
                                                       "RightShoulder",
                                                       "DPadUp",
                                                       "DPadDown",
                                                       "DPadLeft",
                                                       "DPadRight",
                                                       "LeftTrigger",
                                                       "RightTrigger"};
// Catches a missing or extra name at compile time, but not two names that are swapped.
static_assert(std::size(kPadButtonNames) == std::size_t(GamepadButton::Count));

inline constexpr std::string_view kPadAxisNames[] = {"LeftX",  "LeftY",       "RightX",
                                                     "RightY", "LeftTrigger", "RightTrigger"};
// Compares the count only; the order has to be kept by hand, as for the buttons.
static_assert(std::size(kPadAxisNames) == std::size_t(GamepadAxis::Count));
}  // namespace key_names

template <>
struct EnumNames<KeyCode> {
    // `to_array` copies the plain array into a `std::array`, the form the other EnumNames
    // specializations use. "None" is among these values, although KeyCodeFromName refuses it.
    static constexpr auto values = std::to_array(key_names::kKeyNames);
    static constexpr const char* kind = "key";
};
template <>
struct EnumNames<GamepadButton> {
    static constexpr auto values = std::to_array(key_names::kPadButtonNames);
    static constexpr const char* kind = "gamepad button";
};
template <>
struct EnumNames<GamepadAxis> {
    static constexpr auto values = std::to_array(key_names::kPadAxisNames);
    static constexpr const char* kind = "gamepad axis";
};

}  // namespace engine
