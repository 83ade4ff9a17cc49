// The renderer in a real window: a lit scene with a sky, shadows and models, a hand-made HUD
// on top, read back from screenshots. Runs under Xvfb (tests/support/on-display); skipped without a display.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/Windowed.h"
#include "engine/core/DebugDraw.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "engine/core/Viewport.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshView.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/SceneLook.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

using namespace engine;

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    explicit Image(const std::filesystem::path& file) {
        int n = 0;
        uint8_t* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
        if (data) px.assign(data, data + std::size_t(w) * h * 4);
        stbi_image_free(data);
    }
    /// Pixel at x, y from the top-left.
    Color at(int x, int y) const {
        const uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
        return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, 1};
    }
    /// Pixel of a screen point (bottom-left origin, as cameras give them).
    Color atScreen(const Vector3& s) const { return at(int(s.x), h - 1 - int(s.y)); }
};

bool Near(const Color& a, const Color& b, float tol = 0.02f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
std::string Text(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class RenderE2E : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("triad_render_e2e_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        rt.NewEmptyScene("RenderTest");
        RegisterRenderTypes();
        SceneLook::Reset();
        BuildScene();
    }
    // TRIAD_KEEP_SHOTS=1 keeps the screenshots for a look.
    void TearDown() override {
        if (!std::getenv("TRIAD_KEEP_SHOTS")) std::filesystem::remove_all(dir);
    }

    MeshView* Model(const char* name, const char* mesh, Vector3 pos, Vector3 euler = {}, Vector3 scale = {1, 1, 1},
                    Material* mat = nullptr) {
        SceneObject* go = SceneObject::Create(name);
        go->transform()->SetPosition(pos);
        go->transform()->SetEulerAngles(euler);
        go->transform()->SetLocalScale(scale);
        auto* r = go->Add<MeshView>();
        r->mesh = mesh;
        r->material = mat;
        return r;
    }

    void BuildScene() {
        SceneObject* camGo = SceneObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camGo->transform()->SetPosition({0, 4, -14});
        camGo->transform()->LookAt(Vector3{0, 1, 0});
        cam = camGo->Add<Camera>();

        SceneObject* sun = SceneObject::Create("Sun");
        sun->transform()->SetEulerAngles({50, -30, 0});
        auto* light = sun->Add<Light>();
        light->shadows = LightShadows::Soft;
        light->intensity = 1.1f;

        Model("Ground", "plane", {0, 0, 0}, {}, {6, 1, 6}, Material::Find("grass"));
        Model("Tank", "tank", {3, 0, 2}, {0, -30, 0}, {1, 1, 1}, Material::Find("camo"));
        Model("Soldier", "soldier", {-1, 0, -3});
        Model("House", "building", {-8, 0, 12});
        for (int i = 0; i < 6; ++i) Model("Tree", "tree", {-14.f + 5.5f * float(i), 0, 22});

        redUnlit = std::make_unique<Material>();
        redUnlit->shader = ShaderKind::Unlit;
        redUnlit->color = Color::red();
        Model("Marker", "box", {-5, 1, -2}, {}, {1.2f, 1.2f, 1.2f}, redUnlit.get());
        // Straight behind the marker as the camera sees it, and drawn after it: depth must hide it.
        blueUnlit = std::make_unique<Material>();
        blueUnlit->shader = ShaderKind::Unlit;
        blueUnlit->color = Color::blue();
        Vector3 eye = camGo->transform()->position();
        Model("Hidden", "box", eye + (Vector3{-5, 1, -2} - eye) * 1.3f, {}, {1.2f, 1.2f, 1.2f}, blueUnlit.get());

        // The HUD: a bar with its fill, a button, a textured icon, a clipped panel and a fan.
        hud.screenWidth = 1280;
        hud.screenHeight = 720;
        hud.AddQuad({{20, 20}, {420, 50}, {0, 0, 1, 1}, {0.1f, 0.1f, 0.1f, 1}});
        hud.AddQuad({{20, 20}, {320, 50}, {0, 0, 1, 1}, {0.1f, 0.8f, 0.2f, 1}});
        hud.AddQuad({{1000, 600}, {1200, 680}, {0, 0, 1, 1}, {0.1f, 0.4f, 0.9f, 1}});
        icon = std::make_unique<Texture2D>(2, 2);
        const uint8_t pixels[] = {255, 255, 0, 255, 255, 255, 0, 255, 255, 0, 255, 255, 255, 0, 255, 255};
        icon->pixels.assign(std::begin(pixels), std::end(pixels));  // top row yellow, bottom magenta
        hud.AddQuad({{600, 20}, {680, 100}, {0, 0, 1, 1}, Color::white(), icon.get()});
        DrawQuad clipped{{100, 300}, {400, 400}, {0, 0, 1, 1}, {1, 0.5f, 0, 1}};
        clipped.clip = {100, 300, 250, 400};
        hud.AddQuad(clipped);
        DrawFan fan;
        fan.points = {{900, 100}, {960, 100}, {900, 40}, {840, 100}};
        fan.uvs = {{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 0.5f}};
        fan.color = {0.9f, 0.9f, 0.9f, 0.5f};
        hud.AddFan(fan);
    }

    triad::WindowedOptions Options() {
        triad::WindowedOptions opt;
        opt.vsync = false;
        opt.drawList = [this] { return &hud; };
        return opt;
    }

    Runtime rt;
    std::filesystem::path dir;
    Camera* cam = nullptr;
    std::unique_ptr<Material> redUnlit, blueUnlit;
    std::unique_ptr<Texture2D> icon;
    DrawList hud;
};

TEST_F(RenderE2E, SceneAndHudLandWhereTheyShould) {
    auto opt = Options();
    opt.screenshotPath = dir / "shot.png";
    opt.screenshotAfterFrames = 3;
    opt.quitAfterScreenshot = true;
    int frames = 0;
    opt.beforeFrame = [&] { return ++frames < 100; };
    int code = triad::RunWindowed(rt, opt);
    if (code == 2) GTEST_SKIP() << "no display to open a window on";
    ASSERT_EQ(code, 0);
    EXPECT_EQ(frames, 3) << "stops right after the screenshot";

    Image img(opt.screenshotPath);
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);
    std::set<uint32_t> colours;
    for (std::size_t i = 0; i < img.px.size(); i += 4 * 97)
        colours.insert(uint32_t(img.px[i]) << 16 | uint32_t(img.px[i + 1]) << 8 | img.px[i + 2]);
    EXPECT_GT(colours.size(), 200u) << "a blank or flat frame";

    // HUD pixels, top-left origin.
    EXPECT_TRUE(Near(img.at(1100, 640), {0.1f, 0.4f, 0.9f})) << Text(img.at(1100, 640));
    EXPECT_TRUE(Near(img.at(170, 35), {0.1f, 0.8f, 0.2f})) << Text(img.at(170, 35));
    EXPECT_TRUE(Near(img.at(370, 35), {0.1f, 0.1f, 0.1f})) << Text(img.at(370, 35));
    EXPECT_TRUE(Near(img.at(640, 25), {1, 1, 0}, 0.05f)) << "top texel up: " << Text(img.at(640, 25));
    EXPECT_TRUE(Near(img.at(640, 95), {1, 0, 1}, 0.05f)) << Text(img.at(640, 95));
    EXPECT_TRUE(Near(img.at(200, 350), {1, 0.5f, 0})) << Text(img.at(200, 350));
    EXPECT_FALSE(Near(img.at(300, 350), {1, 0.5f, 0}, 0.1f)) << "drawn outside its clip";
    Color fanPixel = img.at(900, 80);
    EXPECT_GT(fanPixel.r, 0.4f) << "the half-transparent fan blends over the scene: " << Text(fanPixel);

    // The unlit marker shows where the camera maths says.
    Vector3 marker = cam->WorldToScreenPoint({-5, 1, -2});
    EXPECT_TRUE(Near(img.atScreen(marker), Color::red(), 0.03f)) << "nearer wins: " << Text(img.atScreen(marker));
    // The sky above the horizon is blue-ish, the ground below green-ish.
    Color sky = img.at(640, 200);
    EXPECT_GT(sky.b, sky.r) << Text(sky);
    Vector3 ground = cam->WorldToScreenPoint({-10, 0, -6});
    Color grass = img.atScreen(ground);
    EXPECT_GT(grass.g, grass.b) << Text(grass);
}

TEST_F(RenderE2E, WorldSpaceBarsHideBehindTheSceneButNeverBehindTheirOwnObject) {
    constexpr Color kMagenta{1, 0, 1};
    // Magenta bars, 3 m by 0.6 m: one behind the house as the camera sees it, one in the open,
    // and one sunk into the tank's hull it belongs to (its own models never hide it).
    auto bar = [&](const char* name, Vector3 at, Transform* parent) {
        SceneObject* go = SceneObject::Create(name);
        if (parent) go->transform()->SetParent(parent, false);
        go->transform()->SetPosition(at);
        go->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
        go->Add<Canvas>()->renderMode = RenderMode::WorldSpace;
        go->Add<UiRect>()->size = {300, 60};
        go->Add<engine::Image>()->color = kMagenta;
        return at;
    };
    const Vector3 eye = cam->transform()->position();
    const Vector3 behind = bar("Behind", eye + (Vector3{-8, 3, 12} - eye) * 1.35f, nullptr);
    const Vector3 open = bar("Open", {-3, 5, 8}, nullptr);
    SceneObject* tank = SceneObject::FindByPath("/Tank");
    ASSERT_TRUE(tank);
    const Vector3 sunk = bar("Sunk", {3, 1, 2}, tank->transform());

    auto opt = Options();
    opt.screenshotPath = dir / "bars.png";
    opt.screenshotAfterFrames = 2;
    opt.quitAfterScreenshot = true;
    int code = triad::RunWindowed(rt, opt);
    if (code == 2) GTEST_SKIP() << "no display to open a window on";
    ASSERT_EQ(code, 0);
    Image img(opt.screenshotPath);
    auto at = [&](const Vector3& p) { return img.atScreen(cam->WorldToScreenPoint(p)); };
    EXPECT_FALSE(Near(at(behind), kMagenta, 0.1f)) << "shows through the house: " << Text(at(behind));
    EXPECT_TRUE(Near(at(open), kMagenta, 0.03f)) << Text(at(open));
    // Across the sunk bar: the hull's nearest face is in front of its middle.
    for (float dx : {-1.2f, 0.f, 1.2f}) {
        Vector3 p = sunk + cam->transform()->right() * dx;
        EXPECT_TRUE(Near(at(p), kMagenta, 0.03f)) << "hidden by its own hull at " << dx << ": " << Text(at(p));
    }
}

TEST_F(RenderE2E, CoveredUiIsLeftOutWithoutChangingAPixel) {
    // Menus as they stack: a dimmer over the scene, a panel sliding in (half off the screen), a
    // dialog of opaque panels with what lies under them, and over all a few things to see.
    DrawList ui;
    ui.screenWidth = 1280;
    ui.screenHeight = 720;
    for (int i = 0; i < 12; ++i)
        ui.AddQuad({{40.f + 100 * float(i), 500},
                    {130.f + 100 * float(i), 700},
                    {0, 0, 1, 1},
                    {0.1f * float(i % 5), 0.6f, 0.9f - 0.07f * float(i), 1}});
    ui.AddQuad({{0, 0}, {1280, 720}, {0, 0, 1, 1}, {0, 0, 0, 0.62f}});
    ui.AddQuad({{-300.5f, 80}, {400.25f, 460}, {0, 0, 1, 1}, {0.3f, 0.3f, 0.35f, 1}});  // sliding, partly covered
    Texture2D rounded(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &rounded.pixels[(std::size_t(y) * 16 + x) * 4];
            p[0] = uint8_t(120 + 8 * x), p[1] = uint8_t(90 + 9 * y), p[2] = 60;
            p[3] = (x == 0 || y == 0 || x == 15 || y == 15) ? 0 : 255;
        }
    // Under the dialog: its shadow, labels, an icon, a radial fill and a clipped bar.
    ui.AddQuad({{306, 158}, {1012.5f, 568.5f}, {0, 0, 1, 1}, {0, 0, 0, 0.5f}});
    for (int i = 0; i < 8; ++i)
        ui.AddQuad({{320.f + 40 * float(i), 200}, {350.f + 40 * float(i), 240}, {0, 0, 1, 1}, {1, 1, 1, 0.9f}});
    ui.AddQuad({{700, 300}, {780, 380}, {0, 0, 1, 1}, Color::white(), icon.get()});
    DrawFan fan;
    fan.points = {{850, 400}, {900, 400}, {850, 350}, {800, 400}};
    fan.uvs = {{0.5f, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 0.5f}};
    fan.color = {0.9f, 0.2f, 0.2f, 0.7f};
    ui.AddFan(fan);
    DrawQuad bar{{320, 480}, {980, 520}, {0, 0, 1, 1}, {0.2f, 0.9f, 0.3f, 1}};
    bar.clip = {320, 480, 640, 520};
    ui.AddQuad(bar);
    ui.AddQuad({{300.5f, 150.5f}, {1000.5f, 560.5f}, {0, 0, 1, 1}, {0.13f, 0.16f, 0.11f, 1}});  // the dialog
    ui.AddQuad({{340, 180}, {960, 540}, {4 / 16.f, 4 / 16.f, 12 / 16.f, 12 / 16.f}, Color::white(), &rounded});
    ui.AddQuad({{400, 250}, {600, 300}, {0, 0, 1, 1}, {0.9f, 0.8f, 0.2f, 1}});  // on top: drawn
    ui.AddQuad({{0, 0}, {1280, 60}, {0, 0, 1, 1}, {0.2f, 0.5f, 1, 1}});         // a banner

    auto shoot = [&](bool skip, const char* name, Renderer::Stats& stats) {
        Renderer::skipCoveredUi = skip;
        auto opt = Options();
        opt.drawList = [&] { return &ui; };
        opt.screenshotPath = dir / name;
        opt.screenshotAfterFrames = 3;
        opt.quitAfterScreenshot = true;
        opt.beforeFrame = [&] {
            if (auto* r = Renderer::current()) stats = r->stats();
            return true;
        };
        const int code = triad::RunWindowed(rt, opt);
        Renderer::skipCoveredUi = true;
        return code;
    };
    Renderer::Stats all, skipped;
    const int code = shoot(false, "all.png", all);
    if (code == 2) GTEST_SKIP() << "no display to open a window on";
    ASSERT_EQ(code, 0);
    ASSERT_EQ(shoot(true, "skipped.png", skipped), 0);
    EXPECT_EQ(all.uiHidden, 0);
    EXPECT_EQ(skipped.uiHidden, 11) << "the labels, the icon, the fill and the bar (the shadow reaches out)";
    Image a(dir / "all.png"), b(dir / "skipped.png");
    ASSERT_EQ(a.px.size(), b.px.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.px.size(); ++i) differ += a.px[i] != b.px[i];
    EXPECT_EQ(differ, 0u);
    EXPECT_TRUE(Near(a.at(500, 275), {0.9f, 0.8f, 0.2f})) << Text(a.at(500, 275));
}

TEST_F(RenderE2E, ScreenshotsFollowTheSkyRotationAndShowDebugLines) {
    auto opt = Options();
    opt.drawList = [] { return nullptr; };
    Material* sky = SceneLook::skybox.get();
    ASSERT_NE(sky, nullptr);
    int frame = 0;
    std::string shotError;
    opt.beforeFrame = [&] {
        ++frame;
        if (frame == 2) shotError += triad::Screenshot(dir / "a.png");
        if (frame == 3) {
            sky->SetFloat("_Rotation", 120);
            DebugDraw::enabled = true;
        }
        if (frame >= 3) DebugDraw::AddLine({-3, 2, 0}, {3, 2, 0}, {1, 0, 1, 1});
        if (frame == 4) shotError += triad::Screenshot(dir / "b.png");
        return frame < 5;
    };
    int code = triad::RunWindowed(rt, opt);
    DebugDraw::enabled = false;
    if (code == 2) GTEST_SKIP() << "no display to open a window on";
    ASSERT_EQ(code, 0);
    EXPECT_EQ(shotError, "");
    EXPECT_EQ(triad::Screenshot(dir / "c.png"), "screenshots need a window (this run is headless)");

    Image a(dir / "a.png"), b(dir / "b.png");
    ASSERT_EQ(a.w, 1280);
    ASSERT_EQ(b.w, 1280);
    int changed = 0;
    for (int y = 0; y < 150; y += 5)
        for (int x = 0; x < 1280; x += 10) changed += !Near(a.at(x, y), b.at(x, y), 0.01f);
    EXPECT_GT(changed, 20) << "turning the sky moves its clouds";

    // The magenta debug line crosses the middle of the view at the height the camera gives.
    Vector3 mid = cam->WorldToScreenPoint({0, 2, 0});
    bool found = false;
    for (int dy = -2; dy <= 2 && !found; ++dy)
        found = Near(b.at(int(mid.x), b.h - 1 - int(mid.y) + dy), {1, 0, 1}, 0.05f);
    EXPECT_TRUE(found);
    EXPECT_FALSE(Near(a.at(int(mid.x), a.h - 1 - int(mid.y)), {1, 0, 1}, 0.05f)) << "no lines while off";
}

// Particles and the shadow switch, in a scene of their own: single still particles (one per
// system, so soft edges do not pile up) placed along camera rays in front of, behind and over
// unlit boxes whose colours are known exactly.
class ParticlesE2E : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("triad_particles_e2e_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        rt.NewEmptyScene("ParticleTest");
        RegisterRenderTypes();
        SceneLook::Reset();

        SceneObject* camGo = SceneObject::Create("Main Camera");
        camGo->SetTag("MainCamera");
        camGo->transform()->SetPosition({0, 8, -8});
        camGo->transform()->LookAt(Vector3{0, 0, 1});
        cam = camGo->Add<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color::black();
        eye = camGo->transform()->position();

        SceneObject* sunGo = SceneObject::Create("Sun");
        sunGo->transform()->SetEulerAngles({75, 20, 0});
        sunGo->Add<Light>()->shadows = LightShadows::Soft;
        sun = sunGo->transform();

        Box("Ground", {0, 0, 0}, {3, 1, 3}, nullptr, "plane");
        // Floats over the ground so that its shadow falls in the open.
        caster = Box("Caster", {-4, 2.5f, 3}, {1.5f, 1.5f, 1.5f}, Unlit(Color::white()))->transform()->position();

        Sprite("Round", {0, 1, 0}, Color::red());
        // Hidden: a blue box nearer the camera on the same line.
        const Vector3 hidden{3, 1, 2};
        Sprite("Hidden", hidden, Color::green());
        Box("Occluder", Along(hidden, 0.8f), {1, 1, 1}, Unlit(Color::blue()));
        // Over a green box: half-transparent red blends over it.
        const Vector3 over{-3, 1, -2};
        Sprite("Over", over, {1, 0, 0, 0.5f});
        Box("Backdrop", Along(over, 1.15f), {1.5f, 1.5f, 1.5f}, Unlit(Color::green()));
        // Same sorting order: the nearer one lands on top although it came first.
        const Vector3 pair{3, 1, -3};
        Sprite("Near", pair, Color(1, 0, 1));
        Sprite("Far", Along(pair, 1.1f), Color(0, 1, 1));
        // A higher sorting order lands on top although it is farther.
        const Vector3 ordered{-1, 1, -4};
        Sprite("Plain", ordered, Color::white());
        Sprite("Raised", Along(ordered, 1.1f), Color::yellow())->renderer()->sortingOrder = 1;
    }
    void TearDown() override {
        Settings::Set(nlohmann::json::object());
        if (!std::getenv("TRIAD_KEEP_SHOTS")) std::filesystem::remove_all(dir);
    }

    Vector3 Along(const Vector3& p, float k) const { return eye + (p - eye) * k; }
    Material* Unlit(Color c) {
        auto m = std::make_unique<Material>();
        m->shader = ShaderKind::Unlit;
        m->color = c;
        materials.push_back(std::move(m));
        return materials.back().get();
    }
    MeshView* Box(const char* name, Vector3 pos, Vector3 scale, Material* mat, const char* mesh = "box") {
        SceneObject* go = SceneObject::Create(name);
        go->transform()->SetPosition(pos);
        go->transform()->SetLocalScale(scale);
        auto* r = go->Add<MeshView>();
        r->mesh = mesh;
        r->material = mat;
        return r;
    }
    ParticleSystem* Sprite(const char* name, Vector3 pos, Color c) {
        SceneObject* go = SceneObject::Create(name);
        go->Activate(false);
        go->transform()->SetPosition(pos);
        auto* ps = go->Add<ParticleSystem>();
        ps->startSpeed = 0;
        ps->startSize = 1.2f;
        ps->startColor = c;
        ps->startLifetime = 1000;
        ps->rateOverTime = 1000;
        ps->maxParticles = 1;
        go->Activate(true);
        return ps;
    }
    /// Runs a few frames and reads the screenshot; false when there is no display.
    bool Shoot(Image*& out) {
        triad::WindowedOptions opt;
        opt.vsync = false;
        opt.drawList = [] { return nullptr; };
        opt.screenshotPath = dir / "particles.png";
        opt.screenshotAfterFrames = 4;
        opt.quitAfterScreenshot = true;
        opt.beforeFrame = [this] {
            if (auto* r = Renderer::current()) stats = r->stats();
            return true;
        };
        const int code = triad::RunWindowed(rt, opt);
        if (code == 2) return false;
        EXPECT_EQ(code, 0);
        shot = std::make_unique<Image>(opt.screenshotPath);
        out = shot.get();
        return true;
    }
    Color At(const Image& img, const Vector3& world) const { return img.atScreen(cam->WorldToScreenPoint(world)); }
    /// Where the sun's light through `p` meets the ground.
    Vector3 OnGroundBelow(const Vector3& p) const {
        const Vector3 f = sun->forward();
        return p + f * (-p.y / f.y);
    }

    Runtime rt;
    std::filesystem::path dir;
    Camera* cam = nullptr;
    Transform* sun = nullptr;
    Vector3 eye{0}, caster{0};
    std::vector<std::unique_ptr<Material>> materials;
    std::unique_ptr<Image> shot;
    Renderer::Stats stats;
};

TEST_F(ParticlesE2E, ParticlesAreSoftRoundSpritesBlendedInDepthAndSortingOrder) {
    Image* img = nullptr;
    if (!Shoot(img)) GTEST_SKIP() << "no display to open a window on";
    ASSERT_EQ(img->w, 1280);
    EXPECT_EQ(stats.particles, 7) << "every system's one particle, each drawn once";

    // Round and soft: solid at the centre, partly covering the (whitish) ground half-way out,
    // nothing in the corners of its square. The camera's own axes place the offsets on the
    // sprite's plane; green tells how much ground shows through.
    const Vector3 right = cam->transform()->right(), up = cam->transform()->up();
    const Vector3 round{0, 1, 0};
    EXPECT_TRUE(Near(At(*img, round), Color::red(), 0.03f)) << Text(At(*img, round));
    const Color halfway = At(*img, round + right * 0.3f), corner = At(*img, round + (right + up) * 0.55f);
    EXPECT_GT(corner.g, 0.5f) << "the ground in the corner: " << Text(corner);
    EXPECT_LT(corner.r - corner.g, 0.05f) << "a square, not a disc: " << Text(corner);
    EXPECT_GT(halfway.g, 0.05f) << "a hard edge: " << Text(halfway);
    EXPECT_LT(halfway.g, corner.g - 0.2f) << Text(halfway);

    // The box in front hides its particle; particles do not hide what lies behind them.
    EXPECT_TRUE(Near(At(*img, {3, 1, 2}), Color::blue(), 0.03f)) << Text(At(*img, {3, 1, 2}));
    const Color blended = At(*img, {-3, 1, -2});
    EXPECT_TRUE(Near(blended, {0.5f, 0.5f, 0}, 0.06f)) << "half red over green: " << Text(blended);

    EXPECT_TRUE(Near(At(*img, {3, 1, -3}), {1, 0, 1}, 0.03f)) << "far first: " << Text(At(*img, {3, 1, -3}));
    EXPECT_TRUE(Near(At(*img, {-1, 1, -4}), Color::yellow(), 0.03f))
        << "sorting order first: " << Text(At(*img, {-1, 1, -4}));
}

TEST_F(ParticlesE2E, TheShadowsSettingTurnsTheSunsShadowOff) {
    // The ground is flat and evenly lit, so the shadowed spot differs from a spot beside it only
    // by the shadow.
    auto pair = [&](const Image& img) {
        const Vector3 shaded = OnGroundBelow(caster);
        return std::pair{At(img, shaded), At(img, shaded + Vector3{3, 0, 0})};
    };
    Image* img = nullptr;
    if (!Shoot(img)) GTEST_SKIP() << "no display to open a window on";
    auto [shadowed, open] = pair(*img);
    EXPECT_LT(shadowed.r, open.r - 0.15f) << Text(shadowed) << " vs " << Text(open);
    EXPECT_GT(stats.shadowCasters, 0);

    Settings::Set({{"display", {{"shadows", false}}}});
    ASSERT_TRUE(Shoot(img));
    std::tie(shadowed, open) = pair(*img);
    EXPECT_TRUE(Near(shadowed, open, 0.02f)) << Text(shadowed) << " vs " << Text(open);
    EXPECT_EQ(stats.shadowCasters, 0);

    // A value of the wrong type is reported once, naming the setting, and shadows stay on.
    Settings::Set({{"display", {{"shadows", "off"}}}});
    Log::Capture cap;
    ASSERT_TRUE(Shoot(img));
    std::tie(shadowed, open) = pair(*img);
    EXPECT_LT(shadowed.r, open.r - 0.15f) << Text(shadowed) << " vs " << Text(open);
    ASSERT_EQ(cap.errors.size(), 1u);
    EXPECT_NE(cap.errors[0].find("display.shadows"), std::string::npos) << cap.errors[0];
}

TEST_F(ParticlesE2E, ShadowsFollowCastersThatStopAndStartMoving) {
    // The caster stands still long enough to go into the still map, jumps aside, then stands
    // still again: its shadow must leave the old spot and show at the new one each time.
    Transform* t = SceneObject::Find("Caster")->transform();
    const Vector3 from = caster, to = caster + Vector3{5, 0, 0};
    triad::WindowedOptions opt;
    opt.vsync = false;
    opt.drawList = [] { return nullptr; };
    int frame = 0;
    Renderer::Stats settled;
    std::string shotError;
    opt.beforeFrame = [&] {
        ++frame;
        if (frame == 41) t->SetPosition(to);
        if (frame == 40) shotError += triad::Screenshot(dir / "before.png");
        if (frame == 41) shotError += triad::Screenshot(dir / "moved.png");
        if (frame == 90) shotError += triad::Screenshot(dir / "settled.png");
        if (frame == 91) settled = Renderer::current()->stats();  // of frame 90
        return frame < 91;
    };
    const int code = triad::RunWindowed(rt, opt);
    if (code == 2) GTEST_SKIP() << "no display to open a window on";
    ASSERT_EQ(code, 0);
    ASSERT_EQ(shotError, "");
    // Shadowed: clearly darker than open ground beside the two spots.
    auto dark = [&](const Image& img, const Vector3& spot) {
        return At(img, OnGroundBelow(spot)).r < At(img, OnGroundBelow(spot) + Vector3{0, 0, -3}).r - 0.15f;
    };
    const Image before(dir / "before.png"), moved(dir / "moved.png"), after(dir / "settled.png");
    EXPECT_TRUE(dark(before, from));
    EXPECT_FALSE(dark(before, to));
    EXPECT_FALSE(dark(moved, from)) << "a stale shadow where the caster stood";
    EXPECT_TRUE(dark(moved, to));
    EXPECT_FALSE(dark(after, from));
    EXPECT_TRUE(dark(after, to));
    EXPECT_EQ(settled.shadowPasses, 0) << "nothing moved: the maps hold";
    EXPECT_EQ(settled.movingShadowCasters, 0);
}

}  // namespace
