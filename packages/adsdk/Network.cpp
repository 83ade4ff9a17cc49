/*
 * Simulates an ad network: calls such as Load, Show and Answer change state at once and queue
 * their callbacks with a due time, and BeginFrame delivers those that are due. Each ad belongs to
 * a session, and Reset raises the session number, so earlier ads stop being live. The ad in
 * screen_ and the run's interrupted flag change together: Show sets both, while Answer, Destroy
 * and Reset clear both. Queue entries share ownership of their ad, which is why the callbacks can
 * use raw pointers.
 */
#include "packages/adsdk/Network.h"

#include <algorithm>
#include <cctype>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/input/Controls.h"

namespace adsdk {

namespace {

// Time comparisons absorb the rounding of a clock summed from frame times.
constexpr double kEpsilon = 1e-7;

// The state is the whole generator: it advances by a fixed step and the result is mixed from it,
// so putting the seed back into rng_ replays the same series.
uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

/// A publisher or unit name: lower-case letters, digits and '-'.
bool UnitPart(std::string_view s) {
    // The empty check is needed because all_of is true for an empty range. Taking unsigned char
    // keeps islower and isdigit defined for bytes above 127.
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](unsigned char c) { return std::islower(c) || std::isdigit(c) || c == '-'; });
}

// The network's ad unit form: "triad-ads:<publisher>/<unit>".
bool ValidUnit(std::string_view unit) {
    constexpr std::string_view prefix = "triad-ads:";
    if (!unit.starts_with(prefix)) return false;
    unit.remove_prefix(prefix.size());
    auto slash = unit.find('/');
    // The split is at the first slash; a second one lands in the unit part and fails there. So
    // "triad-ads:pub/level-1" passes, while "triad-ads:pub/a/b" and "triad-ads:/a" don't.
    if (slash == std::string_view::npos) return false;
    return UnitPart(unit.substr(0, slash)) && UnitPart(unit.substr(slash + 1));
}

AdError MakeError(AdErrorCode code, std::string message) { return AdError{code, std::move(message)}; }

}  // namespace

const char* FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner: return "banner";
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
    }
    return "banner";
}

Network& Network::Get() {
    static Network network;
    return network;
}

void Network::Reset(AdNetworkConfig config) {
    config_ = std::move(config);
    // Ads made before this point keep the old number, so Live is false for them. A BeginFrame that
    // is in the middle of delivering also sees the change and stops.
    ++session_;
    rng_ = config_.seed;
    nextSeq_ = 0;
    queue_.clear();
    loadsSeen_.clear();
    initialized_ = initializing_ = false;
    initDue_ = 0;
    iosPause = false;
    screen_.reset();
    // The reset may come while a full-screen ad is up; without this the run would stay interrupted
    // with no ad left to answer.
    Cover(false);
    banners_.clear();
}

void Network::Cover(bool on) {
    if (engine::Runtime::Exists()) engine::Runtime::Get().SetInterrupted(on);
}

double Network::Now() const { return engine::Runtime::Exists() ? engine::Runtime::Get().realTime() : 0.0; }

bool Network::Online() const { return config_.online && engine::App::network() != engine::NetworkState::Offline; }

// Dropping 11 of the 64 bits leaves 53, the precision of a double, and scaling by 2^-53 keeps the
// result below 1. In Load a fillRate of 1 therefore fills every draw and a fillRate of 0 fills
// none.
double Network::Draw() { return double(SplitMix(rng_) >> 11) * 0x1.0p-53; }

void Network::Emit(std::string_view call, const Ad* ad, nlohmann::json extra) {
    nlohmann::json fields = {{"call", call}};
    if (ad) {
        fields["unit"] = ad->GetAdUnitID();
        fields["format"] = FormatName(ad->format());
    }
    // The extra fields go in last, so one with the same key replaces "call", "unit" or "format".
    for (auto& [k, v] : extra.items()) fields[k] = std::move(v);
    engine::EventLog::Emit("adsdk", std::move(fields));
}

void Network::Queue(double delay, std::shared_ptr<Ad> ad, std::string call, std::function<void()> deliver) {
    // The sequence number settles ties: entries with equal due times are delivered in the order
    // they were queued.
    queue_.push_back({Now() + delay, nextSeq_++, std::move(ad), std::move(call), std::move(deliver)});
}

void Network::Initialize(std::function<void(const SdkStatus&)> onComplete) {
    Emit("Initialize", nullptr);
    if (!initialized_ && !initializing_) {
        initializing_ = true;
        // Only the first call sets the due time. With an initLatency of 2, a call at second 10
        // sets it to 12, and another at second 11 waits the remaining 1, so both complete at 12.
        initDue_ = Now() + config_.initLatency;
    }
    // Each call gets its completion; calls while starting complete with the first one.
    double delay = initialized_ ? 0.0 : std::max(0.0, initDue_ - Now());
    Queue(delay, nullptr, "OnInitializationComplete", [this, cb = std::move(onComplete)] {
        // The flags change before cb runs, so a handler that calls Initialize again gets a
        // completion with no delay instead of starting over.
        initialized_ = true;
        initializing_ = false;
        SdkStatus status;
        status.adapters["triad.ads.simulated"] = {Online(), Online() ? "Ready" : "Network unavailable"};
        Emit("OnInitializationComplete", nullptr);
        if (cb) cb(status);
    });
}

void Network::Load(Ad& ad, const AdRequest& request) {
    if (!Live(ad)) {
        Emit("LoadAd", &ad, {{"ignored", "destroyed"}});
        return;
    }
    // Only a load still in flight blocks a new one. An ad that is loaded, failed or already shown
    // goes back to Loading, and Show refuses it until the new answer arrives.
    if (ad.state_ == Ad::State::Loading) {
        Emit("LoadAd", &ad, {{"ignored", "already loading"}});
        return;
    }
    nlohmann::json extra = nlohmann::json::object();
    if (!request.keywords.empty()) extra["keywords"] = request.keywords;
    Emit("LoadAd", &ad, std::move(extra));
    ad.state_ = Ad::State::Loading;

    // The outcome is drawn now, in call order, so a run with the same calls repeats exactly.
    std::optional<AdError> error;
    if (!ValidUnit(ad.unit_)) {
        error = MakeError(AdErrorCode::InvalidRequest,
                          "Invalid ad unit id \"" + ad.unit_ + "\" (expected triad-ads:<publisher>/<unit>).");
    } else if (!Online()) {
        error = MakeError(AdErrorCode::NetworkError, "Network error: the device is offline.");
    } else {
        // Loads with a bad id or while offline never get here, so they don't use up configured
        // failures. With a failure count of 2, seen is 1 and then 2 for the failing loads, and the
        // third depends on the fill draw alone.
        int seen = ++loadsSeen_[ad.unit_];
        auto f = config_.failures.find(ad.unit_);
        bool configured = f != config_.failures.end() && (f->second == AdNetworkConfig::Always || seen <= f->second);
        // Drawing before the configured failure is looked at keeps the random series in step:
        // adding a failure for one unit doesn't shift the fill results of later loads.
        bool filled = Draw() < config_.fillRate;  // drawn on every online load, failing or not
        if (configured)
            error = MakeError(AdErrorCode::InternalError,
                              "Internal error (configured failure " + std::to_string(seen) + ").");
        else if (!filled) error = MakeError(AdErrorCode::NoFill, "No fill.");
    }

    // The ad must already be owned by a shared_ptr here. The queue entry holds a share of it, so
    // raw stays valid until the callback has run.
    auto self = ad.shared_from_this();
    Ad* raw = self.get();
    if (error) {
        Queue(config_.loadLatency, self, "OnAdFailedToLoad", [raw, e = *error] {
            raw->state_ = Ad::State::Failed;
            Emit("OnAdFailedToLoad", raw, {{"code", e.GetCode()}, {"message", e.message}});
            raw->OnAdFailedToLoad.Fire(e);
        });
    } else {
        Queue(config_.loadLatency, self, "OnAdLoaded", [raw] {
            raw->state_ = Ad::State::Loaded;
            // The failure callback leaves filled_ alone, so a reload that fails doesn't clear a
            // fill from an earlier load.
            if (raw->format() == AdFormat::Banner) static_cast<Banner*>(raw)->filled_ = true;
            Emit("OnAdLoaded", raw);
            raw->OnAdLoaded.Fire();
        });
    }
}

void Network::Show(FullScreenAd& ad) {
    if (!Live(ad)) {
        Emit("Show", &ad, {{"ignored", "destroyed"}});
        return;
    }
    Emit("Show", &ad);
    auto self = std::static_pointer_cast<FullScreenAd>(ad.shared_from_this());
    // The outer lambda may capture by reference because it runs only inside Show; the queued one
    // inside copies what it needs, since it runs later.
    auto fail = [&](AdErrorCode code, std::string message) {
        Queue(0, self, "OnAdFailedToShow", [raw = self.get(), e = MakeError(code, std::move(message))] {
            Emit("OnAdFailedToShow", raw, {{"code", e.GetCode()}, {"message", e.message}});
            raw->OnAdFailedToShow.Fire(e);
        });
    };
    // A refusal leaves the state as it was: an ad turned away because another is showing stays
    // Loaded and can be shown later.
    if (ad.state_ != Ad::State::Loaded) return fail(AdErrorCode::NotReady, "The ad is not ready to be shown.");
    if (screen_) return fail(AdErrorCode::AlreadyShowing, "Another full-screen ad is already showing.");
    ad.state_ = Ad::State::Shown;  // a loaded full-screen ad shows once
    // The ad counts as on screen from this call on, and its countdown starts here, although
    // OnAdOpening still has to go through the queue.
    screen_ = OnScreen{self, Now()};
    Cover(true);
    Queue(0, self, "OnAdOpening", [raw = self.get()] {
        Emit("OnAdOpening", raw);
        raw->OnAdOpening.Fire();
    });
}

void Network::SetHidden(Banner& banner, bool hidden) {
    if (!Live(banner)) {
        Emit(hidden ? "Hide" : "Show", &banner, {{"ignored", "destroyed"}});
        return;
    }
    Emit(hidden ? "Hide" : "Show", &banner);
    banner.hidden_ = hidden;
}

void Network::Destroy(Ad& ad) {
    if (!Live(ad)) return;
    Emit("Destroy", &ad);
    ad.destroyed_ = true;
    // Destroying the ad on screen ends the interruption without queuing OnAdClosed, so game code
    // that resumes in that handler won't hear of it.
    if (screen_ && screen_->ad.get() == &ad) {
        screen_.reset();
        Cover(false);
    }
    // Its queued answers are skipped at delivery (Live fails); drop them now to free the ad.
    std::erase_if(queue_, [&](const Pending& p) { return p.ad.get() == &ad; });
}

void Network::RegisterBanner(const std::shared_ptr<Banner>& banner) {
    // Weak pointers let a banner die with its last owner, and its dead entry is cleared out here.
    // Appending keeps the order of registration, which Banners and ClickBanner follow.
    std::erase_if(banners_, [](const std::weak_ptr<Banner>& w) { return w.expired(); });
    banners_.push_back(banner);
}

std::optional<FullScreenInfo> Network::FullScreen() const {
    if (!screen_) return std::nullopt;
    FullScreenInfo info;
    info.format = screen_->ad->format();
    info.unit = screen_->ad->GetAdUnitID();
    info.secondsShown = std::max(0.0, Now() - screen_->shownAt);
    info.rewardSeconds = info.format == AdFormat::Rewarded ? config_.rewardedSeconds : 0;
    info.rewardEarned = screen_->rewardEarned;
    return info;
}

std::vector<BannerInfo> Network::Banners() const {
    std::vector<BannerInfo> out;
    for (auto& weak : banners_)
        if (auto b = weak.lock(); b && b->IsVisible()) out.push_back({b->GetAdUnitID(), b->size(), b->position()});
    return out;
}

void Network::QueueReward(const std::shared_ptr<FullScreenAd>& ad) {
    // The cast holds only for a rewarded ad; both callers check the format first.
    auto* rewarded = static_cast<RewardedVideo*>(ad.get());
    Queue(0, ad, "OnUserEarnedReward", [rewarded, reward = config_.reward] {
        Emit("OnUserEarnedReward", rewarded, {{"type", reward.type}, {"amount", reward.amount}});
        rewarded->OnUserEarnedReward.Fire(reward);
    });
}

bool Network::Answer(std::string_view action) {
    if (action != "close" && action != "reward" && action != "fail") {
        engine::Log::Error("adsdk: unknown ad answer \"{}\" (expected close, reward or fail)", action);
        return false;
    }
    if (!screen_) {
        Emit("Answer", nullptr, {{"action", action}, {"ignored", "no ad on screen"}});
        return false;
    }
    // The local copy keeps the ad owned after screen_ is cleared, until the queue entries below
    // have taken their own share.
    OnScreen shown = std::move(*screen_);
    screen_.reset();
    // The game is as it was before the ad before any handler hears of the answer.
    Cover(false);
    Emit("Answer", shown.ad.get(), {{"action", action}});
    if (action == "fail") {
        Queue(0, shown.ad, "OnAdFailedToShow", [raw = shown.ad.get()] {
            AdError e = MakeError(AdErrorCode::InternalError, "The ad failed to show.");
            Emit("OnAdFailedToShow", raw, {{"code", e.GetCode()}, {"message", e.message}});
            raw->OnAdFailedToShow.Fire(e);
        });
        return true;
    }
    // The reward is queued before the closing event, so it is delivered first. If the countdown
    // has already run down, BeginFrame has queued the reward and it must not be given twice. A
    // plain "close" before that moment queues no reward.
    if (action == "reward" && shown.ad->format() == AdFormat::Rewarded && !shown.rewardEarned) QueueReward(shown.ad);
    Queue(0, shown.ad, "OnAdClosed", [raw = shown.ad.get()] {
        Emit("OnAdClosed", raw);
        raw->OnAdClosed.Fire();
    });
    return true;
}

bool Network::ClickBanner(std::string_view unit) {
    for (auto& weak : banners_) {
        auto b = weak.lock();
        // The first visible banner of this unit takes the tap; a later one with the same id gets
        // no events.
        if (!b || !b->IsVisible() || b->GetAdUnitID() != unit) continue;
        Emit("ClickBanner", b.get());
        Queue(0, b, "OnAdOpening", [raw = b.get()] {
            Emit("OnAdOpening", raw);
            raw->OnAdOpening.Fire();
        });
        Queue(0, b, "OnAdClosed", [raw = b.get()] {
            Emit("OnAdClosed", raw);
            raw->OnAdClosed.Fire();
        });
        return true;
    }
    return false;
}

void Network::BeginFrame() {
    double now = Now();
    // rewardEarned makes this happen once per showing. The tolerance counts a summed clock of
    // 14.99999999 as the full 15 seconds, where an exact comparison would wait one more frame.
    if (screen_ && screen_->ad->format() == AdFormat::Rewarded && !screen_->rewardEarned &&
        now - screen_->shownAt + kEpsilon >= config_.rewardedSeconds) {
        screen_->rewardEarned = true;
        QueueReward(screen_->ad);
    }
    // Escape, Return and the pad's B are the close button's keys once it is offered.
    if (auto info = FullScreen(); info && info->closeOffered()) {
        using engine::Controls;
        // The snapshot is taken after the countdown step, so a reward earned in this frame already
        // lets these keys close the ad.
        if (Controls::PhysicalKeyWentDown(engine::KeyCode::Escape) ||
            Controls::PhysicalKeyWentDown(engine::KeyCode::Return) ||
            Controls::PhysicalGamepadButtonWentDown(engine::GamepadButton::B))
            Answer("close");
    }
    // If a key has just closed the ad, screen_ is empty and this is skipped. An autoAnswerAfter of
    // 0 answers at the first BeginFrame that finds the ad on screen.
    if (screen_ && !config_.autoAnswer.empty() && engine::App::isHeadless() &&
        now - screen_->shownAt + kEpsilon >= config_.autoAnswerAfter)
        Answer(config_.autoAnswer);

    // Answers queued by the handlers below wait for the next frame: a handler that reloads on
    // failure must not loop within one frame.
    std::vector<Pending> due, later;
    // Moving the due entries into a local list lets handlers add to queue_ without disturbing the
    // loop below. Answers queued by the steps above are already in queue_ and can go out in this
    // same call.
    for (auto& p : queue_) (p.due <= now + kEpsilon ? due : later).push_back(std::move(p));
    queue_ = std::move(later);
    if (due.empty()) return;
    std::sort(due.begin(), due.end(),
              [](const Pending& a, const Pending& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // Reset empties queue_ but can't reach the local list, so this number is what tells the loop
    // to stop.
    unsigned session = session_;
    for (auto& p : due) {
        if (session != session_) return;  // a handler ended the session
        // Destroy can't reach entries already moved to the local list either; this skips them when
        // an earlier handler destroyed their ad. Initialisation entries have no ad and pass.
        if (p.ad && !Live(*p.ad)) continue;
        // One failing handler must not cost the others their answers, since the entries have
        // already left queue_.
        try {
            p.deliver();
        } catch (const std::exception& e) {
            engine::Log::Error("adsdk: a handler of {}{}{} failed: {}", p.call, p.ad ? " for " : "",
                               p.ad ? p.ad->GetAdUnitID() : std::string(), e.what());
        }
    }
}

}  // namespace adsdk
