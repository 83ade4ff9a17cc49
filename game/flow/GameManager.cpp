/*
 * Creates the shared state record on first use and lets callers read its fields by name. One table
 * pairs each name with a pointer to member and serves both ReadField and FieldNames, so a new
 * field must be added there by hand to be visible to them.
 */
#include "game/flow/GameManager.h"

#include <variant>

namespace triad {

std::unique_ptr<GameManager> GameManager::instance;

GameManager& GameManager::Instance() {
    // Created lazily by whichever screen reads it first; only the main thread touches it.
    if (!instance) instance.reset(new GameManager());
    return *instance;
}

namespace {

using Member = std::variant<bool GameManager::*, int GameManager::*>;

// The variant holds bool and int members only; a field of another type needs its own alternative.
struct FieldEntry {
    std::string_view name;
    Member member;
};

// Every field, in declaration order.
const FieldEntry kFields[] = {
    {"gameover", &GameManager::gameover},
    {"timeover", &GameManager::timeover},
    {"win", &GameManager::win},
    {"b_ExitDialogEnable", &GameManager::b_ExitDialogEnable},
    {"tag", &GameManager::tag},
    {"onetime", &GameManager::onetime},
    {"Fade", &GameManager::Fade},
    {"MobileControls", &GameManager::MobileControls},
    {"CountForRateUs", &GameManager::CountForRateUs},
    {"Mode", &GameManager::Mode},
    {"TotalEnemy", &GameManager::TotalEnemy},
    {"Enemy", &GameManager::Enemy},
    {"gernade", &GameManager::gernade},
    {"headshots", &GameManager::headshots},
    {"CountBombForInfantory", &GameManager::CountBombForInfantory},
    {"onetimeSniperToturial", &GameManager::onetimeSniperToturial},
    {"isSwipe", &GameManager::isSwipe},
    {"isEnemyLocked", &GameManager::isEnemyLocked},
    {"isZoom", &GameManager::isZoom},
    {"sound", &GameManager::sound},
};

}  // namespace

bool GameManager::ReadField(std::string_view name, nlohmann::json& out) {
    for (const FieldEntry& f : kFields) {
        if (f.name != name) continue;
        GameManager& gm = Instance();
        // The visitor receives the member pointer in its real type, so `win` becomes a JSON bool
        // and `Enemy` a number.
        std::visit([&](auto member) { out = gm.*member; }, f.member);
        return true;
    }
    return false;
}

const std::vector<std::string_view>& GameManager::FieldNames() {
    // Built on the first call and then kept; the views point at string literals, which never
    // expire.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> v;
        for (const FieldEntry& f : kFields) v.push_back(f.name);
        return v;
    }();
    return names;
}

}  // namespace triad
