#pragma once
// The player's side of the kit: the input component, the character's movement and the camera
// handler that orbits it.

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class Camera;
}

namespace shooter {

/// Reads the player's input by the kit's names. On-screen input (the touch controls' axes and
/// buttons, which answer to keyboard and mouse under the same names too) is used when
/// `forceMobileInput` is set, or `useMobileInput` on a touch device; otherwise keyboard and mouse
/// axes. A name the input definitions lack reads as zero / released.
class ShooterInput : public engine::Behaviour {
    TRIAD_COMPONENT(ShooterInput, engine::Behaviour)

public:
    static void Describe(engine::Describer<ShooterInput>& d);

    bool forceMobileInput = false;  ///< on-screen input on every device
    bool useMobileInput = false;    ///< on-screen input on touch devices
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    std::string lookXAxis = "Mouse X";  ///< desktop look
    std::string lookYAxis = "Mouse Y";
    std::string mobileLookXAxis = "Camera X";  ///< on-screen swipe area
    std::string mobileLookYAxis = "Camera Y";
    std::string fireButton = "Fire1";
    std::string zoomButton = "Fire2";
    std::string switchButton = "SwitchWeapon";

    /// True when on-screen input is in use.
    bool mobile() const;
    /// Movement, x right and y forward, each -1..1.
    engine::Vector2 Move() const;
    /// Look input this frame (yaw, pitch), in axis units.
    engine::Vector2 Look() const;
    bool FireHeld() const;
    bool FirePressed() const;
    bool ZoomPressed() const;
    bool SwitchPressed() const;

    void OnCreate() override;
    bool WantsUpdates() const override { return false; }

    /// A named axis or button of the source in use (on-screen or the engine's); a name the
    /// engine's input lacks reads 0 / false there, without an error.
    float Axis(const std::string& name, bool raw = false) const;
    bool Button(const std::string& name) const;
    bool ButtonDown(const std::string& name) const;
    /// The engine's input only.
    static float EngineAxis(const std::string& name, bool raw = false);
    static bool EngineButton(const std::string& name, bool down = false);
};

/// A capsule character moved kinematically: walks relative to the camera's yaw, turns towards
/// its motion (or the camera when aiming), falls under gravity, climbs steps up to `stepHeight`
/// and slopes up to `slopeLimit`, and is stopped by the level's colliders. The object's position
/// is the capsule's foot point; its own colliders are never hit by its probes. Moves in fixed
/// steps, so a run is the same at any frame rate.
class CharacterMovement : public engine::Behaviour {
    TRIAD_COMPONENT(CharacterMovement, engine::Behaviour)

public:
    static void Describe(engine::Describer<CharacterMovement>& d);

    float walkSpeed = 4;                             ///< m/s at full stick
    float turnSpeed = 540;                           ///< degrees per second
    float gravity = 20;                              ///< m/s²
    float stepHeight = 0.4f;                         ///< m, highest ledge walked onto
    float slopeLimit = 45;                           ///< degrees, steepest walkable ground
    float radius = 0.4f;                             ///< m, capsule radius used by the probes
    float height = 1.8f;                             ///< m, capsule height
    bool faceCamera = false;                         ///< always face the camera's yaw (aiming, zoomed)
    engine::Ref<engine::Transform> cameraTransform;  ///< movement frame; the main camera when unset
    int collisionMask = engine::Physics::DefaultRayLayers;

    /// Movement input of the last step (x right, y forward).
    engine::Vector2 moveInput{0, 0};
    bool grounded() const { return grounded_; }
    float verticalSpeed() const { return verticalSpeed_; }

    /// Moves by `delta` (world) for one step, with collisions; returns the distance moved.
    float MoveHorizontal(engine::Vector3 delta);

    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    bool Probe(const engine::Vector3& origin, const engine::Vector3& dir, float length, engine::RayHit& hit) const;
    void UpdateGround(float dt);

    bool grounded_ = false;
    float verticalSpeed_ = 0;
    engine::Ref<ShooterInput> input_;
};

enum class CameraViewMode { ThirdPerson, RPG };

}  // namespace shooter

template <>
struct engine::EnumNames<shooter::CameraViewMode> {
    static constexpr std::array<std::string_view, 2> values{"ThirdPerson", "RPG"};
};

namespace shooter {

/// Orbits `target` at a distance, turned by yaw and pitch input; a zoom state has its own field
/// of view, distance and offset. Never sits inside a wall: it is pulled in along its view line to
/// the first collider between the pivot and the wanted place.
class CameraHandler : public engine::Behaviour {
    TRIAD_COMPONENT(CameraHandler, engine::Behaviour)

public:
    static void Describe(engine::Describer<CameraHandler>& d);

    engine::Ref<engine::Transform> target;  ///< followed; its colliders never pull the camera in
    CameraViewMode viewMode = CameraViewMode::ThirdPerson;
    float pivotHeight = 1.6f;               ///< m above the target's position
    float distance = 3.5f;                  ///< m behind the pivot
    engine::Vector3 offset{0.6f, 0.1f, 0};  ///< shoulder offset in the view's axes, m
    float fieldOfView = 60;                 ///< degrees
    float zoomDistance = 1.2f;
    engine::Vector3 zoomOffset{0.5f, 0.05f, 0};
    float zoomFieldOfView = 25;
    float transitionSpeed = 10;  ///< per second, how fast the view eases between states
    float yawSensitivity = 2;    ///< degrees per look unit
    float pitchSensitivity = 2;
    float minPitch = -40, maxPitch = 60;  ///< degrees, positive looks down
    float collisionRadius = 0.25f;        ///< m kept between the camera and a wall
    int collisionMask = engine::Physics::DefaultRayLayers;
    float yaw = 0, pitch = 10;  ///< current view angles, degrees

    /// Requested zoom, followed every frame.
    bool isZoom = false;
    /// Toggles `isZoom` (the zoom button); the game's zoom hook sees the new value.
    void Zoom();
    bool zoomed() const { return zoomed_; }
    /// Look input of this frame (yaw, pitch), set by the kit or by the game's look hook.
    engine::Vector2 lookInput{0, 0};

    /// Where the camera's centre ray meets a collider (ignoring the target), or a point far ahead.
    engine::Vector3 AimPoint(float maxDistance = 500) const;
    /// The zoom state's view: the camera controller enters or leaves it.
    void SetZoomState(bool zoom);

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnLateFrame() override;

    /// Places the camera at once (no easing); used on start and by tests.
    void Snap();
    /// The unzoomed field of view in force: the game's (the player's setting), else `fieldOfView`.
    float WideFieldOfView() const;

private:
    void Place(float blend);

    bool zoomed_ = false;
    float blend_ = 0;  ///< 0 normal view, 1 zoomed
    engine::Ref<engine::Camera> camera_;
    engine::Ref<ShooterInput> input_;
};

/// The body `t` belongs to: its nearest ancestor (or itself) with a movement or health
/// component, else `t`. Probes and rays of that body ignore everything below it.
const engine::Transform* BodyOf(const engine::Transform* t);
/// True if `t` is `root` or below it.
bool InHierarchy(const engine::Transform* t, const engine::Transform* root);
/// The nearest non-trigger hit along the ray that is not below `ignore`.
bool RaycastIgnoring(const engine::Vector3& origin, const engine::Vector3& dir, float length, int mask,
                     const engine::Transform* ignore, engine::RayHit& hit);

}  // namespace shooter
