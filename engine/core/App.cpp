#include "engine/core/App.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"

extern char** environ;

namespace engine {

namespace {

// Lock-free, so storing it is async-signal-safe.
std::atomic<bool> g_quit{false};
static_assert(std::atomic<bool>::is_always_lock_free);

NetworkState g_reachability = NetworkState::Lan;
bool g_headless = true;
std::filesystem::path g_dataPath;
bool g_dataPathSet = false;

// Links whose opener failed; the watching threads add to it.
std::mutex g_failedMutex;
std::vector<App::FailedLink> g_failed;

void Failed(const std::string& url, const std::string& what) {
    std::lock_guard lock(g_failedMutex);
    g_failed.push_back({url, what});
}

// Starts the desktop opener on `url` with an argv array (never a shell, so nothing in the address
// is interpreted) and returns at once; a detached thread waits for it so it leaves no zombie.
// Waiting on its own pid only, it never takes the exit status of another child of the process.
void Spawn(const std::string& url, const std::string& what) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener has no business reading the game's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    char program[] = "xdg-open";
    std::string address = url;
    char* argv[] = {program, address.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        Log::Error("OpenAddress: could not start xdg-open for {}: {}", url, std::strerror(rc));
        Failed(url, what);
        return;
    }
    try {
        std::thread([pid, url, what] {
            int status = 0;
            pid_t got = 0;
            while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
            }
            // The opener says whether anything could open the address (xdg-open exits 3 or 4
            // without a browser or a handler for the scheme).
            if (got == pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) Failed(url, what);
        }).detach();
    } catch (const std::system_error& e) {
        // The opener still runs; only its exit status lingers until the game ends.
        Log::Error("OpenAddress: could not watch xdg-open (pid {}): {}", pid, e.what());
    }
}

}  // namespace

void App::Quit() { g_quit.store(true, std::memory_order_relaxed); }
bool App::quitRequested() { return g_quit.load(std::memory_order_relaxed); }
void App::ResetQuit() { g_quit.store(false, std::memory_order_relaxed); }

void App::OpenAddress(const std::string& url, const std::string& what) {
    if (url.empty()) {
        Log::Error("OpenAddress: refused an empty address");
        return;
    }
    if (url.front() == '-') {
        Log::Error("OpenAddress: refused \"{}\": an address starting with '-' would be read as an option", url);
        return;
    }
    if (url.find('\0') != std::string::npos) {
        // The opener would see only the part before the NUL.
        Log::Error("OpenAddress: refused an address containing a NUL byte");
        return;
    }
    Log::Info("OpenAddress {}", url);
    EventLog::Emit("url", {{"address", url}});
    if (!g_headless) Spawn(url, what);
}

void App::ReportFailedLink(const FailedLink& link) { Failed(link.url, link.what); }

std::vector<App::FailedLink> App::TakeFailedLinks() {
    std::lock_guard lock(g_failedMutex);
    std::vector<FailedLink> out;
    out.swap(g_failed);
    return out;
}

NetworkState App::network() { return g_reachability; }
void App::SetNetwork(NetworkState reachability) { g_reachability = reachability; }

bool App::ParseNetwork(std::string_view text, NetworkState& out) {
    if (text == "none") out = NetworkState::Offline;
    else if (text == "carrier") out = NetworkState::Carrier;
    else if (text == "lan") out = NetworkState::Lan;
    else return false;
    return true;
}

bool App::isHeadless() { return g_headless; }
void App::SetHeadless(bool headless) { g_headless = headless; }

std::filesystem::path App::dataFolder() { return g_dataPathSet ? g_dataPath : PrefsStore::DefaultFolder(); }

void App::SetDataFolder(std::filesystem::path path) {
    g_dataPath = std::move(path);
    g_dataPathSet = true;
}

void Device::Vibrate() {
    EventLog::Emit("vibrate");
    Log::Info("Vibrate");
    if (rumbleHook) rumbleHook();
}

}  // namespace engine
