#pragma once
// The shared game state: one process-wide record every screen and play mode reads and writes
// directly. Not saved (that is ProgressPrefs) and not part of any scene: it is created on first
// use and lives until the application ends, untouched by scene loads. Main thread only.

#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace triad {

class GameManager {
public:
    /// The single record. The first call creates it with the creation values below and keeps it
    /// in `instance`; every later call returns that same object until the application ends.
    static GameManager& Instance();
    /// Holder of the single record; empty until the first Instance(). Tests reset it to start a
    /// new run.
    static std::unique_ptr<GameManager> instance;

    GameManager(const GameManager&) = delete;  // `auto gm = Instance()` would silently copy
    GameManager& operator=(const GameManager&) = delete;

    // Declaration order matters to FieldNames. "Per level": put back by ResetVariables when a
    // gameplay scene is created; "per run": kept until the application ends.
    bool gameover = false;              ///< per level: the level is lost
    bool timeover = false;              ///< per level: mission time ran out (nothing sets it)
    bool win = false;                   ///< per level: the level is won, or its win sequence began
    bool b_ExitDialogEnable = false;    ///< per run; nothing reads it
    bool tag = false;                   ///< per run: play began on sniper/infantry level 1
    bool onetime = true;                ///< per run: the infantry tutorial hint is still to show
    bool Fade = false;                  ///< per level: the fade should follow with a second FadeOut
    bool MobileControls = true;         ///< per level: on-screen controls (true) or keyboard/mouse
    int CountForRateUs = 0;             ///< per run: levels won since the last rate-us prompt
    int Mode = 1;                       ///< per run: 1 sniper, 2 infantry, 3 tank
    int TotalEnemy = 10;                ///< kill target of the level; written by the level set-up
    int Enemy = 0;                      ///< per level: kills in the current level
    int gernade = 3;                    ///< per level: grenades left
    int headshots = 0;                  ///< per run; nothing reads it
    int CountBombForInfantory = 0;      ///< per level: bombs planted in the infantry bomb mission
    bool onetimeSniperToturial = true;  ///< per run: the sniper tutorial hint is still to show
    bool isSwipe = false;               ///< per run: the tank view was dragged in the tank tutorial
    bool isEnemyLocked = false;         ///< per level: the sniper weapon is aimed at an enemy
    bool isZoom = false;                ///< per level: the character camera is in its scope view
    bool sound = true;                  ///< per run: the player's sound switch

    /// Reads the field called `name` (exact spelling and case) of the record as a JSON bool or
    /// number, creating the record first if no one has read it yet. Returns false, leaving `out`
    /// unchanged, when there is no such field. Serves the script verb `expect state FIELD VALUE`.
    static bool ReadField(std::string_view name, nlohmann::json& out);
    /// Every field name, in declaration order (for listing them in a failed expectation).
    static const std::vector<std::string_view>& FieldNames();

private:
    GameManager() = default;
};

}  // namespace triad
