#pragma once
// The application shell as the game sees it: quitting, opening links, network state, device rumble.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// What the device's network connection allows; a setting of the run, not a probe.
enum class NetworkState { Offline, Carrier, Lan };

class App {
public:
    /// Asks the frame loop to stop after the current frame. Safe to call from a signal handler.
    static void Quit();
    /// True once Quit was called, until ResetQuit.
    static bool quitRequested();
    static void ResetQuit();

    /// Opens `url` in the user's browser. Logs "OpenAddress <address>" and emits the "url" event
    /// {address} in every mode. Headless, that is all. In a window, starts the system opener
    /// (xdg-open) directly, without a shell, and does not wait for it; its exit is reaped in the
    /// background. An empty address, or one starting with '-' (it would read as an option), is
    /// refused with an error. `what` names the link for the player ("the privacy policy"): an
    /// opener that cannot start, or that ends in failure (no browser or store app), is reported
    /// with it by TakeFailedLinks.
    static void OpenAddress(const std::string& url, const std::string& what = {});

    /// A link the opener could not open.
    struct FailedLink {
        std::string url, what;
    };
    /// The links that failed since the last call, oldest first (the opener's exit is seen in the
    /// background, so a failure may come a few frames after the request). Thread-safe.
    static std::vector<FailedLink> TakeFailedLinks();
    /// Adds a link that could not be opened for a reason of the caller's own (an address the
    /// settings give that is not one), so the player hears of it as of the opener's failures.
    static void ReportFailedLink(const FailedLink& link);

    /// The network state the game sees; local network until set otherwise.
    static NetworkState network();
    static void SetNetwork(NetworkState reachability);
    /// Parses "none" | "carrier" | "lan" (exact, lower case) into `out`; false, with `out`
    /// unchanged, on anything else.
    static bool ParseNetwork(std::string_view text, NetworkState& out);

    /// Frames per second the windowed loop aims for; -1 for the display's rate. Headless runs ignore it.
    static inline int frameRateTarget = -1;

    /// True when there is no window (tests, headless runs); the default until the app opens a window.
    static bool isHeadless();
    static void SetHeadless(bool headless);

    /// Folder for saved data (prefs, analytics); PrefsStore::DefaultFolder() until set.
    static std::filesystem::path dataFolder();
    static void SetDataFolder(std::filesystem::path path);
};

class Device {
public:
    /// Emits the "vibrate" event {} and logs "Vibrate"; then calls rumbleHook if one is set.
    static void Vibrate();
    /// Set by the input layer when a gamepad in a window can rumble; empty otherwise.
    static inline std::function<void()> rumbleHook;
};

}  // namespace engine
