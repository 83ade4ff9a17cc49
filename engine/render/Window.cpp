/*
 * Owns the SDL window and its OpenGL context, and turns SDL events into window state and calls to
 * listeners. Open builds everything in order and undoes it on failure, and Close tears it down
 * again. PollEvents passes each event first to handle, which updates the size, focus and close
 * flags, and then to the listeners. One window at a time can be open, tracked in g_current, and
 * its size is mirrored in the static Viewport.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "engine/core/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/core/Viewport.h"
#include "engine/input/Controls.h"

namespace engine {

namespace {
// Set only when Open has fully succeeded and cleared by Close, so current() does not return a
// half-built window.
Window* g_current = nullptr;
}

Window* Window::current() { return g_current; }

Window::~Window() { Close(); }

bool Window::Open(const WindowConfig& config, std::string* error) {
    // The SDL error is read before Close, whose own SDL calls could replace it.
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + SDL_GetError();
        Close();
        return false;
    };
    // Opening an open window succeeds and ignores the new config.
    if (window_) return true;
    if (g_current) {
        if (error) *error = "another window is already open";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    // SDL applies these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                               config.height, flags);
    if (!window_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        if (error) *error = std::string("cannot create the window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail("cannot create an OpenGL 3.3 core context");
    if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0)
        return fail("cannot use the GL context");
    // epoxy reports 3.3 as 33, and can only ask once a context is current. This branch does not
    // use fail, since SDL has no error to append here.
    if (epoxy_gl_version() < 33) {
        if (error) *error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version());
        Close();
        return false;
    }
    g_current = this;
    Controls::StartGamepads();
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    SetVsync(config.vsync);
    if (config.fullscreen) SetFullscreen(true);
    // Fills in the size even when the window did not go full screen; the log line below needs it.
    updateSize();
    closeRequested_ = false;
    Log::Info("window {}x{}, {} on {}", width_, height_, reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

// Takes apart whatever Open got done, so it also serves a partly opened window, and a second call
// does nothing. The context goes before the window it was made for, and the video subsystem last.
void Window::Close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) {
        Controls::StopGamepads();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    window_ = nullptr;
    if (g_current == this) g_current = nullptr;
}

void Window::updateSize() {
    if (!window_) return;
    // The drawable size is in pixels and can exceed the window size on high-density displays.
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    // Viewport stays at 1 or more, so code dividing by it for an aspect ratio does not meet a
    // zero; width_ and height_ keep the real values.
    Viewport::width = std::max(1, width_);
    Viewport::height = std::max(1, height_);
    Viewport::fullScreen = fullscreen_;
}

void Window::SetFullscreen(bool on) {
    if (!window_) return;
    // Saved only on the way into full screen. Asking for it twice would otherwise overwrite the
    // windowed size with the desktop's.
    if (on && !fullscreen_) SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Error("cannot switch full screen {}: {}", on ? "on" : "off", SDL_GetError());
        // On failure fullscreen_ keeps its old value, so the next toggle tries the same switch
        // again.
        return;
    }
    // Without a window manager to answer, the window keeps the desktop's size when full screen
    // ends: put back the size it had.
    if (!on && fullscreen_ && windowedWidth_ > 0 && windowedHeight_ > 0)
        SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
    fullscreen_ = on;
    updateSize();
}

bool Window::SetVsync(bool on) {
    if (!window_) return false;
    // Adaptive vsync first (tears rather than stalls on a late frame), then plain.
    bool taken = on && SDL_GL_SetSwapInterval(-1) == 0;
    // Also the path for turning vsync off, with interval 0. Success then returns true while
    // vsync() is false.
    if (!taken) taken = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
    vsync_ = on && taken;
    return taken;
}

void Window::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// Ids count up from 1 and are not reused, so an old id cannot remove a later listener.
int Window::AddEventListener(EventListener listener) {
    listeners_.emplace_back(nextListener_, std::move(listener));
    return nextListener_++;
}

void Window::RemoveEventListener(int id) {
    std::erase_if(listeners_, [id](auto& l) { return l.first == id; });
}

void Window::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: closeRequested_ = true; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: updateSize(); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:  // not every window manager takes the focus away
                case SDL_WINDOWEVENT_FOCUS_GAINED: {
                    bool focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                    // Minimizing may send both a minimize and a focus-lost event. Comparing with
                    // the last state makes onFocusChanged fire once per real change.
                    if (focused != focused_) {
                        focused_ = focused;
                        if (onFocusChanged) onFocusChanged(focused);
                    }
                    break;
                }
                default: break;
            }
            break;
        case SDL_KEYDOWN:
            // Holding a key down sends repeats, which would flip full screen or the debug view
            // over and over.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F11 ||
                ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                 (e.key.keysym.mod & KMOD_ALT)))
                ToggleFullscreen();
            else if (e.key.keysym.sym == SDLK_F3) DebugDraw::enabled = !DebugDraw::enabled;
            break;
        default: break;
    }
}

void Window::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Runs before the listeners, so on a resize they already find the new Viewport size.
        handle(e);
        // By index: a listener may add another.
        for (std::size_t i = 0; i < listeners_.size(); ++i) listeners_[i].second(e);
    }
}

}  // namespace engine
