#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context (functions through libepoxy). Keeps
// engine::Viewport at the drawable size, toggles full screen (F11, Alt+Enter) and the debug view
// (F3), reports focus changes and forwards every SDL event to its listeners.

#include <functional>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace engine {

struct WindowConfig {
    std::string title = "Triad Ops";
    int width = 1280;  ///< pixels, the window's client area
    int height = 720;
    bool resizable = true;
    bool fullscreen = false;  ///< desktop-sized full screen
    bool vsync = true;        ///< swap on the display's refresh
};

class Window {
public:
    using EventListener = std::function<void(const SDL_Event&)>;

    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens the window and makes its GL context current. False, with `error` set, when SDL has
    /// no display or the driver lacks OpenGL 3.3 core.
    bool Open(const WindowConfig& config, std::string* error = nullptr);
    bool isOpen() const { return window_ != nullptr; }
    void Close();

    /// Drains SDL's event queue: handles close, resize, focus and the window keys, then hands
    /// each event to the listeners in the order they were added.
    void PollEvents();
    /// The user asked to close the window (or SDL to quit) since it opened.
    bool closeRequested() const { return closeRequested_; }

    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    bool fullscreen() const { return fullscreen_; }
    /// Turns vsync on or off; false if the driver refused.
    bool SetVsync(bool on);
    /// The swap waits for the display's refresh (vsync on and taken by the driver).
    bool vsync() const { return vsync_; }

    /// Shows the frame drawn into the back buffer.
    void Swap();

    /// Drawable size in pixels (also in engine::Viewport).
    int width() const { return width_; }
    int height() const { return height_; }

    /// Adds a listener for every SDL event; returns an id for RemoveEventListener.
    int AddEventListener(EventListener listener);
    void RemoveEventListener(int id);
    /// Called with false when the window loses the input focus, true when it regains it.
    std::function<void(bool focused)> onFocusChanged;

    SDL_Window* handle() const { return window_; }
    /// The open window, or nullptr.
    static Window* current();

private:
    void updateSize();
    void handle(const SDL_Event& e);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0, height_ = 0;
    bool fullscreen_ = false;
    bool vsync_ = false;
    int windowedWidth_ = 0, windowedHeight_ = 0;  ///< the size to go back to when full screen ends
    bool closeRequested_ = false;
    bool focused_ = true;
    int nextListener_ = 1;
    std::vector<std::pair<int, EventListener>> listeners_;
};

}  // namespace engine
