/*
 * Turns the "adNetwork" settings into a checked configuration and links the frame loop and the
 * presenter to the one shared Network. Constructing the service resets that network with its
 * configuration, and destroying it resets it again to the defaults, so answers queued during its
 * life don't outlast it. Each frame BeginFrame forwards to the network, and Render hands the
 * presenter a snapshot of the banners and the full-screen ad. The AdScreen functions go to the
 * same network, so their callers need no AdsSystem in hand.
 */
#include "packages/adsdk/AdsSystem.h"

#include "engine/core/Codec.h"
#include "engine/core/Settings.h"
#include "packages/adsdk/Network.h"

namespace adsdk {

namespace {

// Throws in every case, so it can stand as the last branch of a check with nothing after it. With
// no settings file loaded, the error names "<settings>" in its place.
[[noreturn]] void Bad(const std::string& path, const std::string& message) {
    const auto& file = engine::Settings::file();
    throw engine::DataError(file.empty() ? "<settings>" : file.string(), path, message);
}

// With allowZero the value 0 passes, as for a latency; without it 0 is rejected, as for the
// rewarded countdown.
double Seconds(std::string_view path, double fallback, bool allowZero) {
    return engine::Settings::Get<double>(path, fallback,
                                         (allowZero ? engine::Range::AtLeast(0) : engine::Range::Above(0)).In("s"));
}

}  // namespace

AdNetworkConfig AdNetworkConfig::FromSettings() {
    using engine::Settings;
    AdNetworkConfig c;
    const nlohmann::json* section = Settings::Find("adNetwork");
    // A missing section is no error: the struct's own defaults stand. Most reads below likewise
    // pass the value already in c as their fallback.
    if (!section) return c;
    if (!section->is_object()) Bad("adNetwork", "must be an object");

    c.online = Settings::Get<bool>("adNetwork.online", c.online);
    c.fillRate = Settings::Get<double>("adNetwork.fillRate", c.fillRate, engine::Range::Between(0, 1));
    c.seed = Settings::Get<uint64_t>("adNetwork.seed", c.seed);
    c.loadLatency = Seconds("adNetwork.loadLatency", c.loadLatency, true);
    c.initLatency = Seconds("adNetwork.initLatency", c.initLatency, true);
    c.rewardedSeconds = Seconds("adNetwork.rewardedSeconds", c.rewardedSeconds, false);
    if (const auto* reward = Settings::Find("adNetwork.reward")) {
        if (!reward->is_object()) Bad("adNetwork.reward", "must be an object {\"type\": text, \"amount\": number}");
        c.reward.type = Settings::Get<std::string>("adNetwork.reward.type", c.reward.type);
        c.reward.amount = Settings::Get<double>("adNetwork.reward.amount", c.reward.amount);
    }
    if (const auto* failures = Settings::Find("adNetwork.failures")) {
        if (!failures->is_object()) Bad("adNetwork.failures", "must be an object {\"<ad unit id>\": n | \"always\"}");
        for (auto& [unit, value] : failures->items()) {
            // Always is -1, outside the accepted counts of 0 to INT32_MAX, so no number in the
            // settings can be mistaken for it. A count of 0 is accepted and fails no load.
            if (value.is_string() && value.get<std::string>() == "always") c.failures[unit] = Always;
            else if (value.is_number_integer() && value.get<long long>() >= 0 && value.get<long long>() <= INT32_MAX)
                c.failures[unit] = value.get<int>();
            else Bad("adNetwork.failures." + unit, "must be a count of 0 or more or \"always\"");
        }
    }
    if (const auto* answer = Settings::Find("adNetwork.autoAnswer")) {
        if (!answer->is_object())
            Bad("adNetwork.autoAnswer", "must be an object {\"action\": ..., \"after\": seconds}");
        // Once the section exists the action defaults to "close"; without the section autoAnswer
        // stays empty, which turns self-answering off.
        c.autoAnswer = Settings::Get<std::string>("adNetwork.autoAnswer.action", "close");
        if (c.autoAnswer != "close" && c.autoAnswer != "reward" && c.autoAnswer != "fail")
            Bad("adNetwork.autoAnswer.action", "must be \"close\", \"reward\" or \"fail\"");
        c.autoAnswerAfter = Seconds("adNetwork.autoAnswer.after", c.autoAnswerAfter, true);
    }
    return c;
}

AdsSystem::AdsSystem() : AdsSystem(AdNetworkConfig::FromSettings()) {}

AdsSystem::AdsSystem(AdNetworkConfig config) : presenter_(std::make_unique<NullAdPresenter>()) {
    Network::Get().Reset(std::move(config));
}

AdsSystem::~AdsSystem() { Network::Get().Reset(AdNetworkConfig{}); }

void AdsSystem::BeginFrame() { Network::Get().BeginFrame(); }

void AdsSystem::Render() {
    // Both results are copies held in locals, so the pointer passed on stays valid through Present
    // even if the presenter answers the ad meanwhile.
    auto banners = Network::Get().Banners();
    auto full = Network::Get().FullScreen();
    presenter_->Present(banners, full ? &*full : nullptr);
}

void AdsSystem::SetPresenter(std::unique_ptr<AdPresenter> presenter) {
    // presenter_ is never left null, which is why Render calls it unchecked.
    presenter_ = presenter ? std::move(presenter) : std::make_unique<NullAdPresenter>();
}

const AdNetworkConfig& AdsSystem::config() const { return Network::Get().config(); }

std::optional<FullScreenInfo> AdScreen::FullScreen() { return Network::Get().FullScreen(); }

bool AdScreen::covered() { return Network::Get().FullScreen().has_value(); }

std::vector<BannerInfo> AdScreen::Banners() { return Network::Get().Banners(); }

bool AdScreen::Answer(std::string_view action) { return Network::Get().Answer(action); }

bool AdScreen::ClickBanner(std::string_view unit) { return Network::Get().ClickBanner(unit); }

}  // namespace adsdk
