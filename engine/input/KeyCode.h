#pragma once
// Key codes by their printed names, and the gamepad's buttons and sticks.

#include <optional>
#include <string_view>

namespace engine {

// X-macro: one entry per key, in enum order; the text is the name scripts and data use.
// clang-format off
#define TRIAD_KEYCODES(X)                                                                           \
    X(None)                                                                                         \
    X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R) X(S) \
    X(T) X(U) X(V) X(W) X(X) X(Y) X(Z)                                                              \
    X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8)       \
    X(Alpha9) X(Space) X(Return) X(Escape) X(Backspace) X(Tab) X(LeftShift) X(RightShift)           \
    X(LeftControl) X(RightControl) X(LeftAlt) X(RightAlt)                                           \
    X(UpArrow) X(DownArrow) X(LeftArrow) X(RightArrow)                                              \
    X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)                      \
    X(Mouse0) X(Mouse1) X(Mouse2)
// clang-format on

enum class KeyCode : int {
#define TRIAD_KEY_ENUM(k) k,
    TRIAD_KEYCODES(TRIAD_KEY_ENUM)
#undef TRIAD_KEY_ENUM
        Count
};

/// The key of that name ("Escape", "W", "Alpha1", "Mouse0"), or nothing.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
/// The name of a key ("None" for out-of-range values).
std::string_view KeyCodeName(KeyCode key);

/// Gamepad buttons, by the standard controller layout. The triggers count as buttons when
/// pressed past half way.
enum class GamepadButton : int {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    LeftTrigger,
    RightTrigger,
    Count
};
std::optional<GamepadButton> GamepadButtonFromName(std::string_view name);
/// The name scripts and settings use for `button`; "" for Count or out of range.
std::string_view GamepadButtonName(GamepadButton button);

/// Gamepad analog axes, each -1..1 (sticks: right and up positive) or 0..1 (triggers).
enum class GamepadAxis : int { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
std::optional<GamepadAxis> GamepadAxisFromName(std::string_view name);

}  // namespace engine
