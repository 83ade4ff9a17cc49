#pragma once
// The bot's eyes: only what a player sees. The HUD (which elements show, their texts and bar
// fills), what the ray through the centre of the view (the crosshair) hits, the things of a tag
// that stand on screen with nothing between them and the camera, and the contacts the HUD's
// mini-map or radar shows. Nothing here reads a hidden position or the game's rules.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class Camera;
}

namespace autoplay {

/// Something the player sees: where on the screen, where to aim, how far.
struct Sighting {
    engine::Ref<engine::SceneObject> object;
    engine::Vector3 aimPoint{0, 0, 0};  ///< a point of it in plain sight
    engine::Vector2 screen{0, 0};       ///< pixels from the bottom-left
    float distance = 0;                 ///< from the camera, m
};

/// What the sight lines have cost so far in this process, for benchmarks.
struct SightCost {
    long rays = 0;       ///< rays cast by Visible
    double seconds = 0;  ///< wall time spent in Visible
};

/// Two numbers as a counter shows them ("3 / 10").
struct Counter {
    int value = 0;
    int total = 0;
};

class Eyes {
public:
    // ---- the screen ----

    /// True when the UI element at `path` shows: active, on an enabled canvas.
    static bool Shows(const std::string& path);
    /// True when `path` shows and a click at its centre would reach it (nothing covers it, it
    /// takes clicks).
    static bool Clickable(const std::string& path);
    /// The text of the label at `path` (its own Text or the first one below it), empty if none.
    static std::string Text(const std::string& path);
    /// A counter label "A / B" at `path`.
    static std::optional<Counter> ReadCounter(const std::string& path);
    /// The fill of the bar image at `path`, 0..1 (nullopt when it does not show).
    static std::optional<float> Fill(const std::string& path);
    /// The scene on screen.
    static std::string SceneName();

    // ---- the view ----

    /// The camera the player looks through (the main camera), or nullptr.
    static engine::Camera* ViewCamera();
    static engine::Vector3 ViewPosition();
    static engine::Vector3 ViewForward();
    /// The view's heading about +Y (degrees, 0 along +Z, clockwise seen from above) and its
    /// elevation (degrees, up positive).
    static float ViewYaw();
    static float ViewElevation();
    /// What the crosshair (the centre of the view) is on, the player's own body left out.
    static bool CentreRay(engine::RayHit& hit, float maxDistance = 500);
    /// True when the crosshair's ray meets a collider of `object` (or below it) first.
    static bool CrosshairOn(const engine::SceneObject* object, float maxDistance = 500);
    /// Things tagged `tag` on screen, in front of the camera, nearer than `maxDistance`, with a
    /// clear line from the camera to a point of theirs; nearest first. A tagged thing inside
    /// another of the tag is part of that one (a soldier's arm), not a thing of its own. A dead
    /// soldier, whose colliders are gone, is never seen. A line found clear or blocked is kept for
    /// a few frames (as long as the thing stays on screen and in range), as a player's glance
    /// lasts, and for longer while neither the eye nor the thing moves: a thing stepping out from
    /// cover is seen up to that many frames later, one far off later still.
    static std::vector<Sighting> Visible(std::string_view tag, float maxDistance = 300);
    static SightCost SightSpent();
    /// The world places of the mini-map's or radar's contacts of `kind` ("Enemy") within the
    /// range the HUD's map shows.
    static std::vector<engine::Vector3> Radar(std::string_view kind = "Enemy");

    /// A guiding beacon the level shows (an arrow over the place to go to), on screen now;
    /// nullptr when none shows.
    static engine::SceneObject* Beacon();
    /// True when `p` lies inside the view (in front of the camera, within the screen).
    static bool OnScreen(const engine::Vector3& p);

    // ---- the player ----

    /// The player's body (tagged "Player"), or nullptr.
    static engine::SceneObject* Player();
    /// Where the player stands (its foot point), or the camera when there is no body.
    static engine::Vector3 PlayerPosition();
};

/// True when `t` is `root` or below it.
bool Below(const engine::Transform* t, const engine::Transform* root);

}  // namespace autoplay
