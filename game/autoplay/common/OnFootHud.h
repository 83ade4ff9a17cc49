#pragma once
// Where the sniper and infantry HUDs show what the on-foot bots read and press: one list, so a
// change of the scenes' HUD layout is made once for both bots.

namespace autoplay::hud {

inline constexpr const char* kCanvas = "/GamePlay/Canvas";                            ///< the HUD
inline constexpr const char* kHealthBar = "/GamePlay/Canvas/HealthBar/Fill";          ///< health, a fill
inline constexpr const char* kHealthButton = "/GamePlay/Canvas/HealthBar/Plus";       ///< the health offer
inline constexpr const char* kGrenadeCount = "/GamePlay/Canvas/GrenadeButton/Count";  ///< infantry: grenades left
inline constexpr const char* kScope = "/GamePlay/ScopeCanvas";                        ///< sniper: the scope overlay
inline constexpr const char* kSkip = "/GamePlay/CutSceneCanvas/Skip";                 ///< sniper: skips the cut scene
inline constexpr const char* kZoomButton = "/GamePlay/Canvas/ZoomButton";             ///< sniper: the scope on and off
inline constexpr const char* kSwitchButton = "/GamePlay/Canvas/SwitchButton";         ///< sniper: the weapon switch

}  // namespace autoplay::hud
