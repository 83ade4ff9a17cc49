#pragma once
// The OpenGL renderer: every enabled camera in depth order (lit and unlit models with fog and the
// sun's shadow map, instanced by model part and material, near ones first; the sky behind them;
// then blended models and particles), then the debug lines and the UI draw list on top. The
// shadow map is drawn again only when the sun, the view (in steps) or a caster moved; the
// setting "display.shadows" (bool, default true) turns shadows off. Needs an open Window; nothing
// of it runs headless. The passes are in RenderPasses.h, the shaders in shaders/*.glsl (built in).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/AdaptiveScale.h"
#include "engine/ui/DrawList.h"

namespace engine {

class Camera;
class Window;
struct GlResources;

class Renderer final : public Subsystem {
public:
    /// What the last frame cost, for benchmarks and the debug view.
    struct Stats {
        int cameras = 0;
        int renderers = 0;            ///< renderers drawn by some camera (after culling)
        int instances = 0;            ///< model parts drawn, over every camera
        int drawCalls = 0;            ///< 3D and shadow draw calls
        int shadowCasters = 0;        ///< renderers in the shadow map's reach
        int movingShadowCasters = 0;  ///< of those, the ones that moved lately
        int shadowPasses = 0;         ///< shadow maps drawn this frame: 0 when the last ones still hold
        int particles = 0;            ///< particles drawn, over every camera
        int uiItems = 0;
        int uiHidden = 0;  ///< UI items left out, covered whole by an opaque quad above
        int uiDrawCalls = 0;
        int debugLines = 0;
    };

    /// Leaves out UI items that an opaque quad above covers whole (no pixel changes); off only
    /// to compare frames with and without.
    static inline bool skipCoveredUi = true;

    /// Builds the GL resources in `window`'s context, which must be current and stay open until
    /// Shutdown (or the renderer's end).
    explicit Renderer(Window& window);
    ~Renderer() override;

    const char* name() const override { return "Renderer"; }
    /// Frame phase 7: draws the 3D view of every camera into the back buffer.
    void Render() override;

    /// After the frame (the window loop calls it before swapping): the debug lines, the UI draw
    /// list on top, then any screenshot asked for.
    void EndFrame();

    /// Where the UI draw list comes from each frame; nullptr (or returning null) draws none.
    void SetUiSource(std::function<const DrawList*()> source) { uiSource_ = std::move(source); }
    /// Draws a draw list over what is in the back buffer now.
    void DrawUi(const DrawList& list);

    /// Writes the next finished frame to `path` as PNG (top row first), at the end of EndFrame.
    void RequestScreenshot(std::filesystem::path path);
    /// Reads the back buffer as it is now and writes it to `path` as PNG. False, with `error`,
    /// when it cannot be written.
    bool CaptureBackBuffer(const std::filesystem::path& path, std::string* error = nullptr);
    /// Screenshots asked for that could not be written (each logged).
    int failedScreenshots() const { return failedScreenshots_; }
    /// The back buffer as RGBA8, top row first (width x height from the window).
    std::vector<uint8_t> ReadBackBuffer(int& width, int& height);

    /// Frees the GL resources; the renderer draws nothing afterwards. Call before the window
    /// closes when the runtime outlives it.
    void Shutdown();
    bool active() const { return gl_ != nullptr; }

    const Stats& stats() const { return stats_; }

    /// After each frame: it took `seconds` of work (drawn and shown, before any wait for a frame
    /// cap), aiming at `targetRate` frames a second (0: 60). With "display.adaptiveResolution"
    /// on, the 3D view's scale follows: down when over budget, up with headroom, never above
    /// "display.resolutionScale"; off, that scale is fixed.
    void FrameTook(double seconds, int targetRate);
    /// The 3D view's resolution over the window's, per axis, as last drawn (1: full).
    float sceneScale() const { return sceneScale_; }
    /// The renderer of the open window, or nullptr.
    static Renderer* current();

private:
    AdaptiveScale adaptive_;
    float sceneScale_ = 1;
    /// "display.shadows" from the settings; a wrong type is reported once and leaves them on.
    bool ShadowsAllowed();
    /// The world-space canvases facing `view`, into `target` (width x height), depth-tested
    /// against the scene just drawn there.
    void WorldCanvasPass(Camera& view, unsigned target, int width, int height);

    std::unique_ptr<GlResources> gl_;
    Window* window_;
    std::function<const DrawList*()> uiSource_;
    DrawList worldUi_;  ///< this frame's world-space canvases
    std::vector<std::filesystem::path> pendingShots_;
    int failedScreenshots_ = 0;
    Stats stats_;
};

}  // namespace engine
