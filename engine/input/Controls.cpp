// The pointer lock and the input's place in the frame loop; the rest of the input is split by
// concern: KeyNames, Bindings, FrameStep, Queries, WindowEvents (ControlsState.h is their state).
#include "engine/input/ControlsState.h"

namespace engine {

using namespace controls_state;

// ---------------------------------------------------------------- cursor

PointerLock Cursor::lock() { return S().lock; }
void Cursor::SetLock(PointerLock mode) {
    S().lock = mode;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetRelativeMouseMode(mode == PointerLock::Locked ? SDL_TRUE : SDL_FALSE);
}
bool Cursor::visible() { return S().cursorVisible; }
void Cursor::SetVisible(bool visible) {
    S().cursorVisible = visible;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// ---------------------------------------------------------------- subsystem

InputSystem::InputSystem(const std::filesystem::path& axesFile) {
    if (!axesFile.empty()) Controls::LoadAxes(axesFile);
}

InputSystem::~InputSystem() = default;

void InputSystem::BeginFrame() { Controls::NextFrame(Clock::realFrameTime()); }

// A key that acted in the scene before (the back key that left it) must not act again here.
void InputSystem::SceneActivated(Scene&) {
    Controls::IgnoreHeld();
    // A zoomed view belongs to its scene.
    Controls::SetLookZoomed(false);
}

}  // namespace engine
