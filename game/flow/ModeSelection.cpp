#include "game/flow/ModeSelection.h"

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/input/Controls.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "game/ads/Analytics.h"
#include "game/flow/FadeScript.h"
#include "game/flow/GameManager.h"
#include "game/flow/MenuTypes.h"

namespace triad {

namespace {
constexpr int kModes = 3;  // 1 sniper, 2 infantry, 3 tank

void SetInteractable(const engine::Ref<engine::SceneObject>& go, bool on) {
    auto* button = go->Get<engine::Button>();
    if (!button) {
        engine::Log::Error("{} has no Button to make {}", go->Path(), on ? "interactable" : "not interactable");
        return;
    }
    button->interactable = on;
}
}  // namespace

void ModeSelection::Describe(engine::Describer<ModeSelection>& d) {
    d.Field("modes", &ModeSelection::modes)
        .Field("outlines", &ModeSelection::outlines)
        .Field("loadingMenu", &ModeSelection::loadingMenu)
        .Field("filling", &ModeSelection::filling)
        .Field("left", &ModeSelection::left)
        .Field("right", &ModeSelection::right)
        .Field("click", &ModeSelection::click)
        .Field("levelNum", &ModeSelection::levelNum)
        .Field("isOk", &ModeSelection::isOk);
    d.Op("BtnBack", &ModeSelection::BtnBack)
        .Op("BtnMode", &ModeSelection::BtnMode)
        .Op("BtnSelect", &ModeSelection::BtnSelect)
        .Op("BtnLeft", &ModeSelection::BtnLeft)
        .Op("BtnRight", &ModeSelection::BtnRight)
        .Op("SetFade", &ModeSelection::SetFade);
}

void ModeSelection::OnFirstFrame() {
    engine::Clock::scale = 1;
    GameManager& gm = GameManager::Instance();
    if (gm.sound) engine::AudioListener::pause = false;
    levelNum = gm.Mode;
    // Only the chosen card's outline is switched on; the others stay as the scene data has them.
    if (levelNum >= 1 && levelNum <= outlines.Length()) outlines[std::size_t(levelNum - 1)]->Activate(true);
    // The page shown is the one holding the highlighted card, so Select starts the mode in view.
    if (int page = PageOf(levelNum); page >= 0 && !modes[std::size_t(page)]->ownActive()) SetPage(page);
    menu::SetMusicVolume(1, *this);
}

void ModeSelection::OnFrame() {
    // Requested again on every frame the key is held; the latest request wins in the loader.
    if (menu::BackHeld()) BtnBack();
    if (isOk && bar) {
        auto* image = filling->Get<engine::Image>();
        if (image) image->fillAmount = bar->isDone() ? 1.f : bar->progress() + 0.1f;
    }
}

void ModeSelection::OnQuit() { Analytics::LogEvent("ModeSelection", "QuitGame", 1); }

void ModeSelection::ShowOutline(int mode) {
    for (auto& o : outlines) o->Activate(false);
    outlines[std::size_t(mode - 1)]->Activate(true);
}

void ModeSelection::BtnBack() {
    menu::PlayClick(click, *this);
    engine::Scenes::Load("0_MainMenu");
}

void ModeSelection::BtnMode(int num) {
    menu::PlayClick(click, *this);
    if (num < 1 || num > kModes) {
        // A card bound to a mode that does not exist: leave the highlight as it is.
        engine::Log::Error("{}: BtnMode({}) is not a mode (1 sniper, 2 infantry, 3 tank)", Path(), num);
        return;
    }
    levelNum = num;
    ShowOutline(levelNum);
}

void ModeSelection::BtnSelect() {
    if (isOk) return;  // the load is under way; a second tap would restart it and report twice
    menu::PlayClick(click, *this);
    GameManager::Instance().Mode = levelNum;
    loadingMenu->Activate(true);
    Analytics::LogEvent("ModeSelection", "ModeSelected " + std::to_string(levelNum), 1);
    bar = engine::Scenes::LoadInBackground("2_LevelSelection");
    isOk = true;
}

int ModeSelection::PageOf(int mode) const {
    if (mode < 1 || mode > outlines.Length() || !outlines[std::size_t(mode - 1)]) return -1;
    const engine::Transform* card = outlines[std::size_t(mode - 1)]->transform();
    for (int p = 0; p < modes.Length(); ++p)
        if (modes[std::size_t(p)] && card->IsChildOf(modes[std::size_t(p)]->transform())) return p;
    return -1;
}

void ModeSelection::FollowPage(int page) {
    const int from = PageOf(levelNum);
    if (from == page) return;
    if (from >= 0 && from < kPages) lastOnPage_[from] = levelNum;
    // The card chosen last on that page, else its first.
    int pick = page < kPages && PageOf(lastOnPage_[page]) == page ? lastOnPage_[page] : 0;
    for (int m = 1; m <= kModes && !pick; ++m)
        if (PageOf(m) == page) pick = m;
    if (!pick) return;
    levelNum = pick;
    ShowOutline(levelNum);
}

void ModeSelection::SetPage(int page) {
    modes[0]->Activate(page == 0);
    modes[1]->Activate(page == 1);
    // The button that would show the page already shown is switched off.
    SetInteractable(right, page == 0);
    SetInteractable(left, page == 1);
}

void ModeSelection::BtnLeft() {
    menu::PlayClick(click, *this);
    SetPage(0);
    FollowPage(0);
}

void ModeSelection::BtnRight() {
    menu::PlayClick(click, *this);
    SetPage(1);
    FollowPage(1);
}

void ModeSelection::SetFade() { FadeScript::Static->FadeOut(); }

}  // namespace triad
