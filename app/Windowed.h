#pragma once
// The windowed run: opens the game window, adds the renderer and runs frames on the wall clock
// until the window closes, the game quits or the caller stops it.

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/ui/DrawList.h"

union SDL_Event;

namespace triad {

struct WindowedOptions {
    std::string title = "Triad Ops";
    int width = 1280;  ///< client area in pixels
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    /// Called once a frame before the frame runs (the script runner); returning false stops.
    std::function<bool()> beforeFrame;
    /// Written after `screenshotAfterFrames` frames when not empty.
    std::filesystem::path screenshotPath;
    int screenshotAfterFrames = 1;
    /// Stop once that screenshot is written.
    bool quitAfterScreenshot = false;
    /// Focus lost (false) and regained (true); the audio pause hangs here.
    std::function<void(bool focused)> onFocusChanged;
    /// Every SDL event, after the window and the input layer have seen it.
    std::function<void(const SDL_Event&)> onEvent;
    /// Once the window is open (the screen has its size), before the first frame.
    std::function<void()> onOpened;
    /// The window went to or left full screen (F11, Alt+Return), before the coming frame.
    std::function<void(bool on)> onFullscreen;
    /// Right before each frame runs, with the real seconds it is given.
    std::function<void(double realDelta)> onFrame;
    /// The UI to draw over the 3D view each frame. Unset: the UI system's list (none without a UI
    /// system), with the ads' views over it.
    std::function<const engine::DrawList*()> drawList;
};

/// Height and colour of the banner that shows a failed scene load (pixels from the top).
inline constexpr int kErrorBannerHeight = 72;
inline constexpr engine::Color kErrorBannerColor{0.55f, 0.f, 0.f, 1.f};

/// Runs the game in a window. Returns 0 when it ends normally (closed, quit, stopped by
/// beforeFrame, or after the screenshot), 2 when the window cannot be opened (logged), a
/// screenshot could not be written or a scene failed to load during play.
/// A scene that fails to load during play (bad data) is logged, the current scene plays on and
/// the error shows in a banner at the top of the window until another scene is switched to.
/// Runs OnQuit before returning.
int RunWindowed(engine::Runtime& rt, const WindowedOptions& opt);

/// Frames per second the window aims for: the game's target rate or the player's cap
/// ("display.frameRateCap"), the lower of those set; 0 for no limit.
int FrameRateLimit();

/// Asks for a screenshot of the frame being run (or the next one when called between frames),
/// written as PNG once it is drawn. Returns an empty string when accepted, else why not (no
/// window). A failed write is logged.
std::string Screenshot(const std::filesystem::path& path);

}  // namespace triad
