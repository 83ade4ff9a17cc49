// The ads drawn in a window: where the pieces of a banner, an interstitial and a rewarded video
// sit on two screen sizes, when the close button appears, the countdown, and the pointer: a click
// on close answers the ad, a click on a banner opens it, and the game gets no touch while an ad
// covers the screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "packages/adsdk/AdsSdk.h"
#include "packages/adsdk/WindowAdPresenter.h"

using namespace adsdk;
using engine::Rect;

namespace {

void SetScreen(int w, int h) {
    engine::Viewport::width = w;
    engine::Viewport::height = h;
}

// Searches from the end, so when a part occurs twice the piece drawn last is returned. The
// reference points into `els` and lasts only as long as that vector is left alone. A missing part
// records a failure without stopping the test and hands back a shared empty element, so the
// caller's next checks still run.
const AdElement& Part(const std::vector<AdElement>& els, AdPart part) {
    for (auto it = els.rbegin(); it != els.rend(); ++it)
        if (it->part == part) return *it;
    static AdElement none;
    ADD_FAILURE() << "no piece of part " << int(part);
    return none;
}

// The quiet counterpart of `Part`: it answers without recording a failure, which makes it the one
// to use when a piece is expected to be absent.
bool Has(const std::vector<AdElement>& els, AdPart part) {
    for (const AdElement& e : els)
        if (e.part == part) return true;
    return false;
}

// Shared edges count as inside, so a rectangle is inside itself. There is no tolerance: a piece
// that sticks out by a fraction of a pixel fails.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.xMin() >= outer.xMin() && inner.yMin() >= outer.yMin() && inner.xMax() <= outer.xMax() &&
           inner.yMax() <= outer.yMax();
}

FullScreenInfo InterstitialInfo(double shown) {
    FullScreenInfo f;
    f.format = AdFormat::Interstitial;
    f.unit = TestAdUnits::Interstitial;
    f.secondsShown = shown;
    return f;
}

FullScreenInfo Rewarded(double shown, double length = 15) {
    FullScreenInfo f;
    f.format = AdFormat::Rewarded;
    f.unit = TestAdUnits::Rewarded;
    f.secondsShown = shown;
    f.rewardSeconds = length;
    f.rewardEarned = shown >= length;
    return f;
}

// ---------------------------------------------------------------- layout

TEST(WindowAdLayout, BannerSizeAndPlaceFollowTheScreen) {
    struct Case {
        const char* name;
        int w, h;
        AdSize size;
        AdPosition position;
        Rect expected;
    };
    // Sizes scale with width / 1280: a strip 50 high becomes 75 at 1920 and 25 at 640. Height
    // matters too: 1280 x 1024 has the same scale as 720p but gets a strip of 90, placed at 1024 -
    // 90 = 934. A fixed banner keeps its own width, so bottom right starts at 1280 - 320 = 960. In
    // the narrow case the scale is 600 / 1280 = 0.46875, and centring the 342 x 42 result gives x
    // = (600 - 342) / 2 = 129 and y = (720 - 42) / 2 = 339.
    const Case cases[] = {
        {"smart banner, 720p", 1280, 720, AdSize::SmartBanner, AdPosition::Top, {0, 0, 1280, 50}},
        {"smart banner, 1080p", 1920, 1080, AdSize::SmartBanner, AdPosition::Top, {0, 0, 1920, 75}},
        {"smart banner, small window", 640, 360, AdSize::SmartBanner, AdPosition::Top, {0, 0, 640, 25}},
        {"smart banner, tall screen", 1280, 1024, AdSize::SmartBanner, AdPosition::Bottom, {0, 934, 1280, 90}},
        {"fixed banner, bottom right", 1280, 720, AdSize::Banner, AdPosition::BottomRight, {960, 670, 320, 50}},
        {"fixed banner, top, 1080p", 1920, 1080, AdSize::Banner, AdPosition::Top, {720, 0, 480, 75}},
        {"fixed banner, narrow screen", 600, 720, AdSize::Leaderboard, AdPosition::Center, {129, 339, 342, 42}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto els = WindowAdPresenter::Layout({{"unit-a", c.size, c.position}}, nullptr, c.w, c.h);
        const AdElement& strip = Part(els, AdPart::Banner);
        EXPECT_EQ(strip.rect, c.expected);
        EXPECT_EQ(strip.unit, "unit-a");
        EXPECT_EQ(Part(els, AdPart::BannerBadge).text, "Test Ad");
        EXPECT_TRUE(Inside(Part(els, AdPart::BannerBadge).rect, strip.rect));
        EXPECT_TRUE(Inside(Part(els, AdPart::BannerLabel).rect, strip.rect));
        // A backdrop belongs to full-screen ads. A banner on its own must leave the rest of the
        // game visible.
        EXPECT_FALSE(Has(els, AdPart::Backdrop));
    }
}

TEST(WindowAdLayout, InterstitialCardAndCloseButtonAfterOneSecond) {
    struct Case {
        int w, h;
        Rect close;
    };
    // The button is 44 wide with a margin of 14 at 1280, so x = 1280 - 14 - 44 = 1222. At 1920
    // everything is multiplied by 1.5: 1920 - 21 - 66 = 1833.
    const Case cases[] = {{1280, 720, {1222, 14, 44, 44}}, {1920, 1080, {1833, 21, 66, 66}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const Rect screen(0, 0, float(c.w), float(c.h));
        // 0.99 here and 1.0 further down bracket the moment when the close button appears; the
        // bound itself counts as reached.
        FullScreenInfo early = InterstitialInfo(0.99);
        auto els = WindowAdPresenter::Layout({}, &early, c.w, c.h);
        EXPECT_EQ(Part(els, AdPart::Backdrop).rect, screen);
        EXPECT_LT(Part(els, AdPart::Backdrop).color.a, 1.f) << "the game shows through, dimmed";
        // A copy, not a reference, because `els` is assigned again later in this loop.
        const Rect card = Part(els, AdPart::Card).rect;
        EXPECT_TRUE(Inside(card, screen));
        // One pixel of slack, since a centred card with whole-pixel edges can be off by a
        // fraction.
        EXPECT_NEAR(card.center().x, c.w / 2.f, 1);
        EXPECT_NEAR(card.center().y, c.h / 2.f, 1);
        for (AdPart p : {AdPart::Badge, AdPart::Title, AdPart::Image, AdPart::UnitLabel})
            EXPECT_TRUE(Inside(Part(els, p).rect, card)) << int(p);
        EXPECT_GT(Part(els, AdPart::Image).rect.width * Part(els, AdPart::Image).rect.height,
                  0.5f * card.width * card.height)
            << "the picture takes most of the card";
        EXPECT_EQ(Part(els, AdPart::Badge).text, "Test Ad");
        EXPECT_EQ(Part(els, AdPart::UnitLabel).text, TestAdUnits::Interstitial);
        EXPECT_FALSE(Has(els, AdPart::Close)) << "no way out during the first second";

        FullScreenInfo later = InterstitialInfo(1.0);
        els = WindowAdPresenter::Layout({}, &later, c.w, c.h);
        // Looked up after `els` was replaced and kept as a reference, because the check on drawing
        // order below compares addresses.
        const AdElement& close = Part(els, AdPart::Close);
        EXPECT_EQ(close.rect, c.close);
        EXPECT_EQ(close.text, "X");
        EXPECT_EQ(&close, &els.back()) << "the close button is drawn on top";
    }
}

TEST(WindowAdLayout, RewardedCountsDownThenOffersClose) {
    struct Case {
        double shown;
        const char* countdown;
        float played;  // share of the progress bar
        bool close;
    };
    // The remaining time is rounded up: 15 - 3.5 = 11.5 shows 12, 15 - 7.5 = 7.5 shows 8, and 0.01
    // still shows 1, so the text never reaches 0 before the reward is earned. The bar's share is
    // shown / 15 and stays at 1 once the time is over, as the 20 second case checks.
    const Case cases[] = {
        {0, "Reward in 15 s", 0, false},     {3.5, "Reward in 12 s", 3.5f / 15, false},
        {7.5, "Reward in 8 s", 0.5f, false}, {14.99, "Reward in 1 s", 14.99f / 15, false},
        {15, "Reward earned", 1, true},      {20, "Reward earned", 1, true},
    };
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        const Rect screen(0, 0, float(w), float(h));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(w) + " wide, " + std::to_string(c.shown) + " s");
            FullScreenInfo ad = Rewarded(c.shown);
            auto els = WindowAdPresenter::Layout({}, &ad, w, h);
            EXPECT_EQ(Part(els, AdPart::Card).rect, screen) << "the card is the whole screen";
            EXPECT_EQ(Part(els, AdPart::Backdrop).color.a, 1.f);
            EXPECT_EQ(Part(els, AdPart::Countdown).text, c.countdown);
            // Both are copies. The fill must start exactly at the track's left edge, while its
            // width may differ by a pixel from the computed share.
            const Rect track = Part(els, AdPart::ProgressTrack).rect, fill = Part(els, AdPart::ProgressFill).rect;
            EXPECT_TRUE(Inside(track, screen));
            EXPECT_EQ(fill.x, track.x);
            EXPECT_NEAR(fill.width, track.width * c.played, 1);
            EXPECT_EQ(Has(els, AdPart::Close), c.close);
            if (c.close) {
                // The margin on the right scales with the width: 1280 - 14 = 1266 and 1920 - 21 =
                // 1899, the same right edge as the interstitial's button.
                EXPECT_EQ(Part(els, AdPart::Close).rect.xMax(), w - std::round(14 * w / 1280.f));
            }
        }
    }
}

// The order of the vector is the drawing order, so the first element lies lowest and the last one
// on top.
TEST(WindowAdLayout, BannersStayUnderAFullScreenAd) {
    FullScreenInfo ad = InterstitialInfo(2);
    auto els = WindowAdPresenter::Layout({{"b", AdSize::SmartBanner, AdPosition::Top}}, &ad, 1280, 720);
    ASSERT_FALSE(els.empty());
    EXPECT_EQ(els.front().part, AdPart::Banner);
    EXPECT_EQ(els.back().part, AdPart::Close);
    // Two ways to get nothing: no ads at all, and a screen of size zero, which yields no pieces
    // even with a banner and an interstitial given.
    EXPECT_TRUE(WindowAdPresenter::Layout({}, nullptr, 1280, 720).empty());
    EXPECT_TRUE(WindowAdPresenter::Layout({{"b", AdSize::SmartBanner, AdPosition::Top}}, &ad, 0, 0).empty());
}

// ---------------------------------------------------------------- drawing

class WindowPresenterDraw : public ::testing::Test {
protected:
    void SetUp() override { engine::InitUiAssets(); }  // the fonts
    engine::Runtime rt;  // the screen's size belongs to a run: each test starts at 1280 x 720
};

TEST_F(WindowPresenterDraw, ItemsStayOnScreenAndTextIsDrawn) {
    WindowAdPresenter p;
    FullScreenInfo ad = Rewarded(3.5);
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        // The size has to be set before `Present`, which lays the ads out for the current
        // viewport; the list's own width and height are checked against it.
        SetScreen(w, h);
        p.Present({{"b", AdSize::SmartBanner, AdPosition::Top}}, &ad);
        const engine::DrawList& list = p.drawList();
        EXPECT_EQ(list.screenWidth, w);
        EXPECT_EQ(list.screenHeight, h);
        ASSERT_FALSE(list.items.empty());
        int glyphs = 0;
        for (const engine::DrawItem& item : list.items) {
            // Fatal, because the lines below read `item.quad`, which only means something for this
            // kind of item.
            ASSERT_EQ(item.kind, engine::DrawItem::Kind::Quad);
            const engine::DrawQuad& q = item.quad;
            EXPECT_LE(q.min.x, q.max.x);
            EXPECT_LE(q.min.y, q.max.y);
            // The clip holds left, top, right and bottom in x, y, z and w. A right edge smaller
            // than the left one marks a quad without a clip. Only text is clipped here, so the
            // clipped quads serve as the count of glyphs.
            const bool clipped = q.clip.z >= q.clip.x;
            if (clipped) ++glyphs;
            // Text may be laid out past its piece, but it is clipped to it; shapes stay on screen.
            Rect bounds = clipped ? Rect(q.clip.x, q.clip.y, q.clip.z - q.clip.x, q.clip.w - q.clip.y)
                                  : Rect(0, 0, float(w), float(h));
            // This is a real check for glyphs, whose clip must lie on the screen. For shapes
            // `bounds` is the screen itself, and the quad is tested against it below.
            EXPECT_TRUE(Inside(bounds, Rect(0, 0, float(w), float(h))));
            if (!clipped) {
                EXPECT_TRUE(Inside(Rect(q.min.x, q.min.y, q.max.x - q.min.x, q.max.y - q.min.y), bounds));
            }
        }
        // "Reward in 12 s", "Rewarded test ad", "Test Ad" twice, the banner's label, the unit id.
        EXPECT_GT(glyphs, 40);
        EXPECT_EQ(p.Find(AdPart::Countdown)->text, "Reward in 12 s");
    }
}

TEST_F(WindowPresenterDraw, OverPutsTheAdsOnTopOfTheUi) {
    WindowAdPresenter p;
    engine::DrawList ui;
    engine::DrawQuad q;
    q.max = {10, 10};
    ui.AddQuad(q);

    // With nothing presented, `Over` passes its argument straight through, a null pointer
    // included, so no merged list is needed.
    p.Present({}, nullptr);
    EXPECT_EQ(p.Over(&ui), &ui) << "nothing on screen: the UI's own list";
    EXPECT_EQ(p.Over(nullptr), nullptr);

    FullScreenInfo ad = InterstitialInfo(2);
    p.Present({}, &ad);
    const engine::DrawList* both = p.Over(&ui);
    ASSERT_NE(both, &ui);
    // One quad from the UI plus all those of the ad: nothing is dropped or drawn twice in the
    // merge.
    ASSERT_EQ(both->items.size(), 1 + p.drawList().items.size());
    EXPECT_EQ(both->items.front().quad.max, q.max) << "the UI first, under the ad";
    // With no UI list the ads are still returned, on their own.
    EXPECT_EQ(p.Over(nullptr)->items.size(), p.drawList().items.size());
}

// ---------------------------------------------------------------- the pointer

/// Counts the clicks the game's UI gets.
class ClickCounter : public engine::Behaviour, public engine::ClickTarget {
    TRIAD_COMPONENT(ClickCounter, engine::Behaviour)

public:
    int clicks = 0;
    void OnClick(engine::PointerEvent&) override { ++clicks; }
};

// A window's frame loop without the window: input, UI events and the ads with the presenter; a
// full-screen button in the game's UI; window events fed as SDL would.
class WindowPresenterInput : public ::testing::Test {
protected:
    // The runtime comes first because the scene and the subsystems belong to it. Input, UI events
    // and ads are then added in that order, before the objects that use them exist.
    void SetUp() override {
        rt = std::make_unique<engine::Runtime>();
        rt->NewEmptyScene();
        rt->AddSubsystem(std::make_unique<engine::InputSystem>());
        rt->AddSubsystem(std::make_unique<engine::EventSystem>());
        AdNetworkConfig c;
        // Without latency an ad is loaded one frame after `LoadAd`, which the tests rely on when
        // they run a single frame before `Show`.
        c.loadLatency = 0;
        // Two seconds keep the rewarded test to 120 frames.
        c.rewardedSeconds = 2;
        ads = rt->AddSubsystem(std::make_unique<AdsSystem>(c));
        auto owned = std::make_unique<WindowAdPresenter>();
        // The plain pointer is taken before ownership moves to the ads system. It stays valid
        // until the presenter is replaced or the runtime goes.
        presenter = owned.get();
        ads->SetPresenter(std::move(owned));

        engine::SceneObject* canvas = engine::SceneObject::Create("Canvas");
        canvas->Add<engine::Canvas>();
        engine::SceneObject* button = engine::SceneObject::Create("Button", canvas->transform());
        auto* rect = button->Add<engine::UiRect>();
        // Anchors from 0 to 1 with no extra size stretch the button over the whole canvas, so a
        // click anywhere that is not taken by an ad has to raise `clicks`.
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->size = {0, 0};
        button->Add<engine::Image>();
        game = button->Add<ClickCounter>();
        rt->Frame();
    }
    // Destroys the runtime while the counters that the ad callbacks write to still exist. `ads`,
    // `presenter` and `game` dangle from here on.
    void TearDown() override { rt.reset(); }

    // Window events at a point given from the top-left, as SDL gives them.
    static void Mouse(bool down, int x, int y) {
        // The event goes directly to `Controls`, so no SDL window or queue is needed. It is zeroed
        // first, leaving the fields not set here at 0.
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        engine::Controls::HandleEvent(e);
    }
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        // SDL reports finger positions as shares of the window, from 0 to 1, unlike the mouse's
        // pixels. At 1280 x 720, x = 320 becomes 0.25.
        e.tfinger.x = x / 1280.f;
        e.tfinger.y = y / 720.f;
        engine::Controls::HandleEvent(e);
    }
    // A click in its own frame, as a player's: down, a frame, up, a frame. Returns whether the
    // game saw the button held in between.
    bool Click(int x, int y) {
        Mouse(true, x, y);
        rt->Frame();
        // Read between press and release. False means the press was kept from the game, which is
        // how the tests tell whether an ad took the pointer.
        bool held = engine::Controls::MouseHeld(0);
        Mouse(false, x, y);
        rt->Frame();
        return held;
    }
    static engine::Vector2 Centre(const AdElement* e) { return e->rect.center(); }

    // One frame after `LoadAd` lets the load finish, and one after `Show` puts the ad on the
    // screen. The callback is attached before loading, so no close can be missed.
    std::shared_ptr<Interstitial> ShowInterstitial() {
        auto ad = Interstitial::Create(TestAdUnits::Interstitial);
        ad->OnAdClosed += [this] { closed++; };
        ad->LoadAd(AdRequest{});
        rt->Frame();
        ad->Show();
        rt->Frame();
        return ad;
    }

    std::unique_ptr<engine::Runtime> rt;
    AdsSystem* ads = nullptr;
    WindowAdPresenter* presenter = nullptr;
    ClickCounter* game = nullptr;
    // Raised by the close callbacks. Each test gets a new fixture, so it starts at 0.
    int closed = 0;
};

TEST_F(WindowPresenterInput, ClickOnCloseAnswersTheInterstitial) {
    auto ad = ShowInterstitial();
    ASSERT_TRUE(AdScreen::covered());
    ASSERT_EQ(presenter->Find(AdPart::Close), nullptr);
    // The centre of the button's future place: 1222 + 22 = 1244 and 14 + 22 = 36.
    Click(1244, 36);  // where the button will be
    EXPECT_TRUE(AdScreen::covered()) << "no close button during the first second";

    // Sixty frames advance the clock by a second, enough for the close button to appear.
    rt->RunFrames(60);
    const AdElement* close = presenter->Find(AdPart::Close);
    ASSERT_NE(close, nullptr);
    // Copies the position out, so the later clicks don't depend on a pointer to an element that
    // belongs to the presenter.
    engine::Vector2 c = Centre(close);

    // Pressed on the button and released off it: no click.
    Mouse(true, int(c.x), int(c.y));
    // A click needs both halves on the button, so the ad must still be open after this release.
    Mouse(false, 640, 360);
    EXPECT_TRUE(AdScreen::covered());

    Click(int(c.x), int(c.y));
    EXPECT_FALSE(AdScreen::covered());
    // One more frame, so that the close callback has surely run before it is counted.
    rt->Frame();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(presenter->drawList().items.empty()) << "gone from the screen";
    EXPECT_EQ(game->clicks, 0) << "the clicks on the ad never reached the game";
}

TEST_F(WindowPresenterInput, TouchOnCloseAnswersTheRewardedOnceEarned) {
    auto ad = RewardedVideo::Create(TestAdUnits::Rewarded);
    int rewards = 0;
    ad->OnUserEarnedReward += [&](const Reward&) { ++rewards; };
    ad->OnAdClosed += [&] { ++closed; };
    ad->LoadAd(AdRequest{});
    rt->Frame();
    ad->Show();
    // At 60 frames a second this is 0.5 s of 2, and the remaining 1.5 rounds up to 2. After 60
    // more frames 0.5 s is left, shown as 1, and the last 30 complete the two seconds.
    rt->RunFrames(30);
    EXPECT_EQ(presenter->Find(AdPart::Countdown)->text, "Reward in 2 s");
    EXPECT_EQ(presenter->Find(AdPart::Close), nullptr);
    rt->RunFrames(60);
    EXPECT_EQ(presenter->Find(AdPart::Countdown)->text, "Reward in 1 s");
    EXPECT_EQ(presenter->Find(AdPart::Close), nullptr) << "closing early would forfeit the reward";
    rt->RunFrames(30);
    EXPECT_EQ(presenter->Find(AdPart::Countdown)->text, "Reward earned");
    const AdElement* close = presenter->Find(AdPart::Close);
    ASSERT_NE(close, nullptr);

    engine::Vector2 c = Centre(close);
    // The same finger id is used for down and up, which ties the release to this press.
    Finger(SDL_FINGERDOWN, 7, c.x, c.y);
    rt->Frame();
    EXPECT_EQ(engine::Controls::touchCount(), 0) << "the touch is the ad's";
    Finger(SDL_FINGERUP, 7, c.x, c.y);
    rt->Frame();
    EXPECT_FALSE(AdScreen::covered());
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closed, 1);
}

TEST_F(WindowPresenterInput, TheGameGetsNoTouchWhileCovered) {
    // Proves first that the button does receive clicks; without this, the unchanged count under
    // the ad would show nothing.
    EXPECT_TRUE(Click(640, 360)) << "no ad: the game sees the press";
    EXPECT_EQ(game->clicks, 1);

    auto ad = ShowInterstitial();
    // Beyond the first second, so the close button is up and the clicks below miss it on purpose:
    // one in the middle, one near the bottom edge.
    rt->RunFrames(70);
    EXPECT_FALSE(Click(640, 360));
    EXPECT_FALSE(Click(1244, 700));
    Finger(SDL_FINGERDOWN, 3, 300, 300);
    Finger(SDL_FINGERMOTION, 3, 320, 300);
    rt->Frame();
    EXPECT_EQ(engine::Controls::touchCount(), 0);
    Finger(SDL_FINGERUP, 3, 320, 300);
    rt->Frame();
    EXPECT_EQ(game->clicks, 1);

    // Closes the ad without the pointer, so no release from the ad is pending when the game is
    // clicked next.
    AdScreen::Answer("close");
    rt->Frame();
    EXPECT_TRUE(Click(640, 360)) << "the ad gone, the game has the pointer again";
    EXPECT_EQ(game->clicks, 2);
}

TEST_F(WindowPresenterInput, APressHeldWhenTheAdOpensIsReleasedToTheGame) {
    auto ad = Interstitial::Create(TestAdUnits::Interstitial);
    ad->LoadAd(AdRequest{});
    rt->Frame();
    // Pressed while no ad is open, so this press belongs to the game. The release must follow the
    // press to its owner even though an ad covers the screen by then.
    Mouse(true, 100, 100);
    rt->Frame();
    ASSERT_TRUE(engine::Controls::MouseHeld(0));
    ad->Show();
    rt->Frame();
    Mouse(false, 100, 100);
    rt->Frame();
    EXPECT_FALSE(engine::Controls::MouseHeld(0)) << "the release reaches the game: nothing stays pressed";
    EXPECT_EQ(game->clicks, 0) << "but off the screen: it clicks nothing under the ad";

    // And the other way: pressed on the ad, which then closes, released later: the game never
    // sees that release either.
    Mouse(true, 200, 200);
    // Closes the ad between press and release. The press was the ad's, so the release must be
    // withheld from the game although nothing covers it any more.
    AdScreen::Answer("close");
    rt->Frame();
    Mouse(false, 200, 200);
    rt->Frame();
    EXPECT_FALSE(engine::Controls::MouseReleased(0));
    EXPECT_EQ(game->clicks, 0);
}

TEST_F(WindowPresenterInput, ClickOnTheBannerOpensItAndStaysOffTheGame) {
    auto banner = Banner::Create(TestAdUnits::Banner, AdSize::SmartBanner, AdPosition::Top);
    std::vector<std::string> got;
    banner->OnAdOpening += [&] { got.push_back("opening"); };
    banner->OnAdClosed += [&] { got.push_back("closed"); };
    banner->LoadAd(AdRequest{});
    rt->RunFrames(2);
    const AdElement* strip = presenter->Find(AdPart::Banner);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->rect, Rect(0, 0, 1280, 50));

    // y = 25 is the middle of the strip, which is 50 high. False shows that the banner took the
    // press.
    EXPECT_FALSE(Click(640, 25));
    rt->Frame();
    // Checks the order as well as the count: opening comes first, and each callback fires once.
    EXPECT_EQ(got, (std::vector<std::string>{"opening", "closed"}));
    EXPECT_EQ(game->clicks, 0);
    EXPECT_TRUE(Click(640, 300)) << "below the banner the game has the pointer";
    EXPECT_EQ(game->clicks, 1);
}

TEST_F(WindowPresenterInput, ThePresenterLetsGoOfTheInputWhenItGoes) {
    EXPECT_EQ(WindowAdPresenter::current(), presenter);
    ASSERT_TRUE(engine::Controls::eventFilter);
    // Afterwards `presenter` no longer points to a live object, so only the static state is read.
    // A filter left behind would still be called for every event, on a presenter that is gone.
    ads->SetPresenter(nullptr);
    EXPECT_EQ(WindowAdPresenter::current(), nullptr);
    EXPECT_FALSE(engine::Controls::eventFilter);
}

}  // namespace
