#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/Options.h"
#include "engine/core/Settings.h"
#include "engine/core/Viewport.h"
#include "engine/render/Camera.h"
#include "engine/render/GlResources.h"
#include "engine/render/Light.h"
#include "engine/render/MeshView.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderPasses.h"
#include "engine/render/SceneLook.h"
#include "engine/render/Window.h"
#include "engine/render/WorldCanvasDepth.h"
#include "engine/ui/WorldCanvas.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/core/OutputFile.h"

namespace engine {

namespace {
Renderer* g_renderer = nullptr;
}  // namespace

Renderer* Renderer::current() { return g_renderer; }

Renderer::Renderer(Window& window) : window_(&window) {
    gl_ = std::make_unique<GlResources>();
    g_renderer = this;
}

Renderer::~Renderer() { Shutdown(); }

// May run twice, by hand and again from the destructor. The global is cleared only while it still
// points here, so a renderer created later stays current.
void Renderer::Shutdown() {
    gl_.reset();
    if (g_renderer == this) g_renderer = nullptr;
}

bool Renderer::ShadowsAllowed() {
    if (!gl_) return false;
    // The player's option, where the game defines one, already checked and applied at once.
    if (Options::Has("display.shadows")) return Options::GetBool("display.shadows", true);
    try {
        return Settings::Get<bool>("display.shadows", true);
    } catch (const std::exception& e) {
        // Render can ask this every frame, so the flag limits an unreadable setting to one log
        // line.
        if (!gl_->shadowSettingReported) Log::Error("{}; shadows stay on", e.what());
        gl_->shadowSettingReported = true;
        return true;
    }
}

namespace {
/// The camera world-space canvases face: the last one drawn that covers the whole screen (not an
/// inset such as a map view).
Camera* FullScreenCamera(const std::vector<Camera*>& all) {
    // Walks backwards because the cameras are in depth order. A rect of (0, 0, 1, 1) qualifies;
    // (0.7, 0.7, 0.3, 0.3) is an inset and is passed over.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Vector4 r = (*it)->rect;
        if (r.x <= 0 && r.y <= 0 && r.z >= 1 && r.w >= 1) return *it;
    }
    return Camera::main();
}
}  // namespace

void Renderer::WorldCanvasPass(Camera& view, unsigned target, int width, int height) {
    worldUi_.Clear();
    worldUi_.screenWidth = Viewport::width;
    worldUi_.screenHeight = Viewport::height;
    const float tanHalf = std::tan(glm::radians(view.fieldOfView) * 0.5f);
    const float viewHeight = view.pixelRect().w;
    BuildWorldCanvases(worldUi_, [&](const Transform& canvas, WorldCanvasPlace& place) {
        Vector3 s = view.WorldToScreenPoint(canvas.position());
        if (s.z <= view.nearClipPlane || s.z > view.farClipPlane || tanHalf <= 0) return false;
        place.screen = {s.x, s.y};
        place.pixelsPerMetre = viewHeight / (2 * s.z * tanHalf);
        place.depth = WorldCanvasDepth(view, canvas);
        return true;
    });
    UiPass(*gl_, worldUi_, width, height, stats_, target);
}

void Renderer::Render() {
    if (!gl_) return;
    GlResources& g = *gl_;
    stats_ = {};
    ++g.frames;
    if (g.frames % 120 == 0) g.SweepTextures();

    FrameView frame;
    const int windowWidth = window_->width(), windowHeight = window_->height();
    frame.width = windowWidth;
    frame.height = windowHeight;
    frame.frame = g.frames;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, frame.width, frame.height);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    // Below full resolution the 3D view goes to a smaller target, stretched onto the window at
    // the end; the UI is drawn over it at the window's own resolution.
    const float fixed = std::clamp(float(Options::Get("display.resolutionScale", 1)), 0.25f, 1.f);
    frame.scale = Options::GetBool("display.adaptiveResolution", false) ? std::min(fixed, adaptive_.scale) : fixed;
    const bool scaled = frame.scale < 0.999f && windowWidth > 1 && windowHeight > 1;
    // A scaled view's stretch covers every pixel of the window's colour: only its depth is
    // cleared (software GL pays for each full-size clear in memory traffic).
    glClear(scaled ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (scaled) {
        frame.width = std::max(1, int(std::lround(windowWidth * frame.scale)));
        frame.height = std::max(1, int(std::lround(windowHeight * frame.scale)));
        g.BindSceneTarget(frame.width, frame.height);
        frame.target = g.sceneFbo;
        glViewport(0, 0, frame.width, frame.height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        frame.scale = 1;
    }
    sceneScale_ = frame.scale;
    // However the frame ends, the scaled view reaches the window.
    struct Present {
        const FrameView& frame;
        int width, height;
        ~Present() {
            if (!frame.target) return;
            glDisable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.target);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glViewport(0, 0, width, height);
        }
    } present{frame, windowWidth, windowHeight};

    // ---- what this frame draws, from the live lists
    frame.cameras = Camera::allCameras();
    stats_.cameras = int(frame.cameras.size());
    if (frame.cameras.empty()) return;
    frame.focus = Camera::main() ? Camera::main() : frame.cameras.back();
    frame.focusEye = frame.focus->transform()->position();
    frame.lights = GatherLights(Light::activeLights(), frame.focusEye, g.pointLights);
    frame.renderers = MeshView::activeRenderers();
    frame.particleSystems = ParticleSystem::activeSystems();
    frame.fog = SceneLook::fog ? Vector4(Rgb(SceneLook::fogColor), std::max(0.f, SceneLook::fogDensity)) : Vector4(0);
    frame.sky = SceneLook::skybox.get();
    frame.shadows = frame.lights.sun && frame.lights.sun->shadows != LightShadows::None && ShadowsAllowed();

    if (frame.shadows) ShadowPass(g, frame, stats_);
    Camera* const worldCanvasView = FullScreenCamera(frame.cameras);
    g.counted.assign(frame.renderers.size(), 0);
    for (Camera* cam : frame.cameras) {
        const Vector4 px = cam->pixelRect();
        if (px.z < 1 || px.w < 1) continue;
        CameraView cv(frame, *cam);
        ClearPass(cv);
        CullAndBatchPass(g, frame, cv, stats_);
        LitPass(g, frame, cv, stats_);
        TerrainPass(g, frame, cv, stats_);
        SkyPass(g, frame, cv, stats_);
        BlendedPass(g, frame, cv, stats_);
        ParticlePass(g, frame, cv, stats_);
        EndCameraPass();
        // World-space canvases face the camera that fills the screen, drawn while its depth is
        // there to hide them behind the scene, and under any inset view drawn after it.
        if (cam == worldCanvasView) WorldCanvasPass(*cam, frame.target, frame.width, frame.height);
    }
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, frame.width, frame.height);
    glBindVertexArray(0);
}

void Renderer::FrameTook(double seconds, int targetRate) {
    const float fixed = std::clamp(float(Options::Get("display.resolutionScale", 1)), 0.25f, 1.f);
    if (!Options::GetBool("display.adaptiveResolution", false)) {
        adaptive_.scale = fixed;  // switched on again, it starts from the player's scale
        return;
    }
    adaptive_.paced = window_->vsync();
    adaptive_.Frame(seconds, 1.0 / (targetRate > 0 ? targetRate : 60), fixed);
}

void Renderer::EndFrame() {
    if (!gl_) return;
    const int W = window_->width(), H = window_->height();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, W, H);

    // ---- debug lines, over the scene, through the main camera
    Camera* cam = Camera::main();
    if (!cam) {
        auto all = Camera::allCameras();
        if (!all.empty()) cam = all.back();
    }
    DebugLinePass(*gl_, cam, W, H, stats_);

    // ---- the UI over all
    if (uiSource_)
        if (const DrawList* list = uiSource_()) DrawUi(*list);

    for (auto& path : pendingShots_) {
        std::string error;
        if (!CaptureBackBuffer(path, &error)) {
            Log::Error("screenshot {}: {}", path.string(), error);
            ++failedScreenshots_;
        }
    }
    pendingShots_.clear();
    glBindVertexArray(0);
}

void Renderer::DrawUi(const DrawList& list) {
    if (!gl_) return;
    UiPass(*gl_, list, window_->width(), window_->height(), stats_);
}

void Renderer::RequestScreenshot(std::filesystem::path path) { pendingShots_.push_back(std::move(path)); }

// Gives tightly packed RGBA rows, top row first. The result is empty when the window has no area
// and all zeros after Shutdown.
std::vector<uint8_t> Renderer::ReadBackBuffer(int& width, int& height) {
    width = window_->width();
    height = window_->height();
    std::vector<uint8_t> rows(std::size_t(width) * height * 4);
    if (!gl_ || rows.empty()) return rows;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // With an alignment of 8, a row 3 pixels wide (12 bytes) would be padded to 16 and overrun the
    // buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> gl(rows.size());
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, gl.data());
    // GL reads bottom row first; files and the draw list go top row first.
    const std::size_t stride = std::size_t(width) * 4;
    // In a picture 3 rows high, output row 0 comes from GL row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rows[std::size_t(y) * stride], &gl[std::size_t(height - 1 - y) * stride], stride);
    // Blending can leave any alpha in the back buffer; forcing 255 keeps the saved picture opaque.
    for (std::size_t i = 3; i < rows.size(); i += 4) rows[i] = 255;
    return rows;
}

bool Renderer::CaptureBackBuffer(const std::filesystem::path& path, std::string* error) {
    if (!gl_) {
        if (error) *error = "the renderer is shut down";
        return false;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = ReadBackBuffer(w, h);
    if (w <= 0 || h <= 0) {
        if (error) *error = "the window has no size";
        return false;
    }
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
    };
    if (!stbi_write_png_to_func(append, &png, w, h, 4, pixels.data(), w * 4)) {
        if (error) *error = "cannot encode the PNG";
        return false;
    }
    // Whole or not at all: a full disk or a folder in the way is an error, never a cut file.
    if (std::string why = WriteFileAtomically(path, png); !why.empty()) {
        if (error) *error = "cannot write the file: " + why;
        return false;
    }
    return true;
}

}  // namespace engine
