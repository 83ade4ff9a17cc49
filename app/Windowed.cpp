#include "app/Windowed.h"

#include <SDL2/SDL.h>

#include <charconv>
#include <chrono>
#include <thread>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Options.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneLook.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"
#include "packages/adsdk/WindowAdPresenter.h"

namespace triad {

std::string Screenshot(const std::filesystem::path& path) {
    engine::Renderer* r = engine::Renderer::current();
    if (!r || !r->active()) return "screenshots need a window (this run is headless)";
    r->RequestScreenshot(path);
    return {};
}

namespace {
/// The load error over everything else (the UI and the ads' own views): white text on a dark
/// red banner across the top of the window.
void AddLoadError(const std::string& text, engine::DrawList& out) {
    engine::DrawQuad banner;
    banner.min = {0, 0};
    banner.max = {float(engine::Viewport::width), float(kErrorBannerHeight)};
    banner.color = kErrorBannerColor;
    out.AddQuad(banner);
    engine::LabelStyle style;
    style.fontSize = 18;
    style.wordWrap = true;
    for (engine::DrawItem& item : engine::Labels::LabelItems(
             engine::Rect(12, 8, float(engine::Viewport::width) - 24, float(kErrorBannerHeight) - 16), text, style))
        out.items.push_back(std::move(item));
}
}  // namespace

int FrameRateLimit() {
    int rate = engine::App::frameRateTarget > 0 ? engine::App::frameRateTarget : 0;
    const std::string cap = engine::Options::GetChoiceName("display.frameRateCap");
    int capped = 0;
    std::from_chars(cap.data(), cap.data() + cap.size(), capped);  // "unlimited" reads 0
    if (capped > 0 && (rate == 0 || capped < rate)) rate = capped;
    return rate;
}

int RunWindowed(engine::Runtime& rt, const WindowedOptions& opt) {
    using SteadyClock = std::chrono::steady_clock;
    engine::Window window;
    engine::WindowConfig config;
    config.title = opt.title;
    config.width = opt.width;
    config.height = opt.height;
    config.fullscreen = opt.fullscreen;
    config.vsync = opt.vsync;
    std::string error;
    if (!window.Open(config, &error)) {
        engine::Log::Error("cannot open the window: {}", error);
        return 2;
    }
    engine::App::SetHeadless(false);
    if (!rt.GetSubsystem<engine::SceneLookSystem>()) {
        rt.AddSubsystem(std::make_unique<engine::SceneLookSystem>());
        engine::SceneLook::Load(rt.activeScene());
    }
    // The runtime owns the renderer and may outlive this window: it is shut down (inert) below.
    auto* renderer = rt.AddSubsystem(std::make_unique<engine::Renderer>(window));
    // A scene that fails to load during play leaves the current one playing; the error stays on
    // screen (a banner over the top of the window) until another scene is switched to.
    std::string loadError;
    const engine::Scene* failedIn = nullptr;
    bool anyLoadFailed = false;
    rt.SetSceneLoadFailed([&](const std::string& scene, const engine::DataError& e) {
        anyLoadFailed = true;
        engine::Log::Error("cannot load scene {}: {} (the current scene plays on)", scene, e.what());
        loadError = "Cannot load scene " + scene + ": " + e.what();
        failedIn = &rt.activeScene();
    });
    struct Unhook {
        engine::Runtime& rt;
        ~Unhook() { rt.SetSceneLoadFailed({}); }
    } unhook{rt};

    std::function<const engine::DrawList*()> ui = opt.drawList;
    if (!ui)
        ui = [&rt]() -> const engine::DrawList* {
            auto* system = rt.GetSubsystem<engine::UiSystem>();
            const engine::DrawList* list = system ? &system->drawList() : nullptr;
            // The ads' own views lie over the game's UI.
            if (auto* ads = adsdk::WindowAdPresenter::current()) return ads->Over(list);
            return list;
        };
    engine::DrawList withError;
    renderer->SetUiSource([ui, &loadError, &withError]() -> const engine::DrawList* {
        const engine::DrawList* list = ui ? ui() : nullptr;
        if (loadError.empty()) return list;
        withError = list ? *list : engine::DrawList{};
        withError.screenWidth = engine::Viewport::width;
        withError.screenHeight = engine::Viewport::height;
        AddLoadError(loadError, withError);
        return &withError;
    });
    window.AddEventListener([](const SDL_Event& e) { engine::Controls::HandleEvent(e); });
    // The player's display options apply at once; full screen by F11 is the player's choice too.
    bool lastFullscreen = window.fullscreen();
    const int optionsListener = engine::Options::AddListener([&](const engine::OptionDef& def, double value) {
        if (def.path == "display.fullscreen" && window.fullscreen() != (value != 0)) {
            window.SetFullscreen(value != 0);
            lastFullscreen = window.fullscreen();
        } else if (def.path == "display.vsync") {
            window.SetVsync(value != 0);
        }
    });
    struct Unlisten {
        int id;
        ~Unlisten() { engine::Options::RemoveListener(id); }
    } unlisten{optionsListener};
    if (opt.onEvent) window.AddEventListener(opt.onEvent);
    window.onFocusChanged = opt.onFocusChanged;

    // However the loop ends (bad scene data throws out of a frame), GL resources go before the
    // context they belong to.
    struct Teardown {
        engine::Renderer* renderer;
        engine::Window& window;
        ~Teardown() {
            renderer->Shutdown();
            window.Close();
            engine::App::SetHeadless(true);
        }
    } teardown{renderer, window};

    if (opt.onOpened) opt.onOpened();
    int frames = 0;
    bool shotTaken = false;
    auto last = SteadyClock::now();
    double realDelta = rt.config().fixedFrameTime;
    while (true) {
        const auto frameStart = SteadyClock::now();
        if (frames > 0) realDelta = std::chrono::duration<double>(frameStart - last).count();
        last = frameStart;

        window.PollEvents();
        if (window.closeRequested()) break;
        if (window.fullscreen() != lastFullscreen) {
            lastFullscreen = window.fullscreen();
            if (opt.onFullscreen) opt.onFullscreen(lastFullscreen);
            if (engine::Options::Has("display.fullscreen")) engine::Options::Set("display.fullscreen", lastFullscreen);
        }
        if (opt.beforeFrame && !opt.beforeFrame()) break;
        if (!loadError.empty() && &rt.activeScene() != failedIn) loadError.clear();
        if (opt.onFrame) opt.onFrame(realDelta);
        rt.Frame(realDelta);
        ++frames;
        const bool shootNow =
            !shotTaken && !opt.screenshotPath.empty() && frames >= std::max(1, opt.screenshotAfterFrames);
        if (shootNow) renderer->RequestScreenshot(opt.screenshotPath);
        renderer->EndFrame();
        window.Swap();
        renderer->FrameTook(std::chrono::duration<double>(SteadyClock::now() - frameStart).count(), FrameRateLimit());
        if (shootNow) {
            shotTaken = true;
            if (opt.quitAfterScreenshot) break;
        }
        if (engine::App::quitRequested()) break;

        // With a target rate (the game's or the player's cap, the lower), sleep out the rest of
        // the frame; vsync paces the rest.
        if (int rate = FrameRateLimit(); rate > 0) {
            auto due = frameStart +
                       std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / rate));
            std::this_thread::sleep_until(due);
        }
    }
    rt.Quit();
    // Either is a failure the player was shown, not a run that went as asked.
    if (renderer->failedScreenshots() > 0) return 2;
    return anyLoadFailed ? 2 : 0;
}

}  // namespace triad
