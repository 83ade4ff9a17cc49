#pragma once
// The ads as a window shows them: banner strips, the interstitial card and the rewarded video,
// drawn over the game's UI, and the pointer input they take.
//
// Each frame Present lays the ads on screen out as pieces (AdElement) and turns them into a draw
// list; Over() puts that list on top of the UI's for the renderer. The look is the network's test
// ad: a coloured strip with a "Test Ad" badge for a banner; a dark backdrop, a card with a title,
// a big picture, a "Test Ad" badge and, after kCloseDelay real seconds, a close button "X" in the
// screen's top-right corner for an interstitial; a full-screen card with a moving progress bar
// and the countdown "Reward in N s", then "Reward earned" and the close button, for a rewarded
// video. Sizes follow the screen: 1 unit is one pixel on a 1280 x 720 screen, and scales with the
// smaller of width / 1280 and height / 720 (so a smart banner is 50 px tall at 720p).
//
// Input: the presenter sees every window event first (engine::Controls::eventFilter). While a
// full-screen ad covers the screen the game gets no press, move or wheel of the mouse or the
// fingers. A pointer the game was already holding when the ad opened is released off the screen,
// so it clicks nothing under the ad and nothing stays pressed. A press on a banner is the
// banner's too. A click (press and release on the same piece) on the close button answers the ad
// with "close"; on a banner it opens the banner's landing page (AdScreen::ClickBanner).

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Font.h"
#include "engine/ui/Rect.h"
#include "packages/adsdk/AdsSystem.h"

namespace adsdk {

/// The pieces an ad is drawn from.
enum class AdPart {
    Banner,         ///< a banner's strip; a click on it opens the landing page
    BannerBadge,    ///< "Test Ad" on the banner
    BannerLabel,    ///< the banner's small label
    Backdrop,       ///< full-screen shade behind the card
    Card,           ///< the ad's card (the whole screen for a rewarded video)
    Badge,          ///< "Test Ad" on the card
    Title,          ///< the card's title
    Image,          ///< the big coloured picture
    UnitLabel,      ///< the ad unit id, small
    Countdown,      ///< "Reward in N s" / "Reward earned"
    ProgressTrack,  ///< the rewarded video's progress bar, empty
    ProgressFill,   ///< the part of it played
    Close,          ///< the close button "X"
};

/// One piece of an ad as drawn this frame: a filled (maybe rounded) rectangle, its text, or both.
struct AdElement {
    AdPart part = AdPart::Card;
    engine::Rect rect;                             ///< pixels from the screen's top-left, y down (as DrawQuad)
    engine::Color color = engine::Color::clear();  ///< the fill; clear: text only
    float radius = 0;                              ///< corner radius in pixels (half the height: a pill)
    std::string text;                              ///< its words, clipped to `rect`; empty for shapes
    float fontSize = 0;                            ///< pixels
    bool bold = false;
    engine::TextAnchor align = engine::TextAnchor::MiddleCenter;
    engine::Color textColor = engine::Color::white();
    std::string unit;  ///< the ad unit it shows
};

class WindowAdPresenter : public AdPresenter {
public:
    /// Real seconds an interstitial shows before its close button appears.
    static constexpr double kCloseDelay = FullScreenInfo::kCloseDelay;
    /// Pointer id of the mouse (its left button); fingers use SDL's finger ids.
    static constexpr int64_t kMousePointer = -1;

    /// Becomes the current presenter and takes the window's events first (Controls::eventFilter)
    /// until it is destroyed.
    WindowAdPresenter();
    ~WindowAdPresenter() override;
    WindowAdPresenter(const WindowAdPresenter&) = delete;
    WindowAdPresenter& operator=(const WindowAdPresenter&) = delete;

    /// The live presenter (the last one made), or nullptr.
    static WindowAdPresenter* current();

    /// Lays out and builds the draw items of what is on screen, for a screen of engine::Viewport's
    /// size.
    void Present(const std::vector<BannerInfo>& banners, const FullScreenInfo* fullScreen) override;

    /// The pieces of the last Present, back to front.
    const std::vector<AdElement>& elements() const { return elements_; }
    /// The frontmost piece of that part in the last Present, or nullptr.
    const AdElement* Find(AdPart part) const;
    /// The draw items of the last Present.
    const engine::DrawList& drawList() const { return list_; }
    /// `ui` (may be null) with the ads drawn over it. That is `ui` itself while no ad shows, else a
    /// list of the presenter's, valid until the next Over or Present.
    const engine::DrawList* Over(const engine::DrawList* ui);

    /// What Present shows for these ads on a screen of `width` x `height` pixels, back to front.
    /// Pure: the same arguments give the same pieces.
    static std::vector<AdElement> Layout(const std::vector<BannerInfo>& banners, const FullScreenInfo* fullScreen,
                                         int width, int height);

    // ---- pointer input: screen pixels from the bottom-left corner, y up (engine::Controls's) ----
    /// A press. True when the ads take it (a full-screen ad shows, or it is on a banner).
    bool PointerDown(int64_t pointerId, engine::Vector2 screenPos);
    /// A move. True when the ads take it (a full-screen ad shows, or the ads hold the pointer).
    bool PointerMove(int64_t pointerId, engine::Vector2 screenPos);
    /// A release. True when the ads held the pointer; a click on the close button or a banner
    /// acts here. The release of a pointer the game holds is the game's (false).
    bool PointerUp(int64_t pointerId, engine::Vector2 screenPos);
    /// A window event, as Controls::eventFilter: the left mouse button and fingers become pointer
    /// calls; the wheel and presses of the other buttons are taken while a full-screen ad shows.
    /// True: taken from the game.
    bool HandleEvent(const SDL_Event& e);

private:
    struct Press {
        AdPart target;     ///< Close, Banner, or Backdrop when it hit nothing that acts
        std::string unit;  ///< the banner's unit
    };
    const AdElement* HitAt(engine::Vector2 topLeftPos, bool covered) const;
    /// Builds list_ from elements_; the picture of the `rewarded` kind or the other fills the
    /// Image piece.
    void Draw(bool rewarded);
    /// The picture of an ad kind, painted when first shown.
    const engine::Texture2D& Art(bool rewarded);
    /// Hands the game the release `e` moved off the screen; true.
    bool ReleaseOffScreen(const SDL_Event& e);

    std::vector<AdElement> elements_;
    engine::DrawList list_;
    engine::DrawList merged_;
    std::map<int64_t, Press> presses_;                    ///< pointers the ads hold, by id
    bool forwarding_ = false;                             ///< ReleaseOffScreen is handing an event to Input
    std::shared_ptr<engine::Texture2D> disc_;             ///< white disc: round corners, the close button
    std::shared_ptr<engine::Texture2D> artInterstitial_;  ///< the pictures of the two kinds, once shown
    std::shared_ptr<engine::Texture2D> artRewarded_;
};

}  // namespace adsdk
