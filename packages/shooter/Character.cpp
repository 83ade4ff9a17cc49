/*
 * Moves a walking character and the third-person camera that follows it, both steered by one input
 * component that reads either on-screen controls or the engine's input. The character moves in
 * physics steps: horizontally against walls first, then vertically onto the ground, then it turns.
 * The camera turns yaw and pitch in its frame update and places itself in the late frame from
 * those angles and the target's position. Optional hooks can replace the motion, the look input
 * and the wide field of view. Both halves use one ray helper that skips the character's own
 * colliders.
 */
#include "packages/shooter/Character.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/input/Controls.h"
#include "engine/render/Camera.h"
#include "packages/shooter/Health.h"
#include "packages/shooter/ShooterHooks.h"

namespace shooter {

using namespace engine;

// The root counts as part of its own hierarchy; a null `t` gives false.
bool InHierarchy(const Transform* t, const Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

// Climbs to the nearest ancestor that carries movement or health, so a camera aimed at a child
// pivot still skips the whole character's colliders. Without such an ancestor it returns `t`
// itself.
const Transform* BodyOf(const Transform* t) {
    for (const Transform* p = t; p; p = p->parent())
        if (p->sceneObject()->Get<CharacterMovement>() || p->sceneObject()->Get<Health>()) return p;
    return t;
}

// Takes the first hit that is outside `ignore`, in the order CastRayAll returns them. A null
// `ignore` skips nothing, and `hit` is left untouched when the result is false.
bool RaycastIgnoring(const Vector3& origin, const Vector3& dir, float length, int mask, const Transform* ignore,
                     RayHit& hit) {
    for (RayHit& h : Physics::CastRayAll(origin, dir, length, mask)) {
        Collider* c = h.collider.get();
        if (!c || (ignore && InHierarchy(c->transform(), ignore))) continue;
        hit = h;
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ ShooterInput

void ShooterInput::Describe(Describer<ShooterInput>& d) {
    d.Field("forceMobileInput", &ShooterInput::forceMobileInput)
        .Field("useMobileInput", &ShooterInput::useMobileInput)
        .Field("horizontalAxis", &ShooterInput::horizontalAxis)
        .Field("verticalAxis", &ShooterInput::verticalAxis)
        .Field("lookXAxis", &ShooterInput::lookXAxis)
        .Field("lookYAxis", &ShooterInput::lookYAxis)
        .Field("mobileLookXAxis", &ShooterInput::mobileLookXAxis)
        .Field("mobileLookYAxis", &ShooterInput::mobileLookYAxis)
        .Field("fireButton", &ShooterInput::fireButton)
        .Field("zoomButton", &ShooterInput::zoomButton)
        .Field("switchButton", &ShooterInput::switchButton);
}

void ShooterInput::OnCreate() {
    if (auto& hook = Hooks().onInputCreated) hook(*this);
}

// The desktop build has no touch device of its own: `useMobileInput` alone keeps desktop input.
bool ShooterInput::mobile() const { return forceMobileInput; }

float ShooterInput::EngineAxis(const std::string& name, bool raw) {
    // Names without an engine definition read as zero instead of reaching the engine's lookup.
    // Buttons below pass the same axis test, since they are looked up among the same names.
    if (name.empty() || !Controls::HasAxis(name)) return 0;
    return raw ? Controls::RawAxis(name) : Controls::Axis(name);
}
bool ShooterInput::EngineButton(const std::string& name, bool down) {
    if (name.empty() || !Controls::HasAxis(name)) return false;
    return down ? Controls::ButtonPressed(name) : Controls::ButtonHeld(name);
}
float ShooterInput::Axis(const std::string& name, bool raw) const {
    // In mobile mode an installed hook is the sole source; without a hook the engine's input
    // answers even then.
    if (mobile() && Hooks().onScreenAxis) return name.empty() ? 0.f : Hooks().onScreenAxis(name, raw);
    return EngineAxis(name, raw);
}
bool ShooterInput::Button(const std::string& name) const {
    if (mobile() && Hooks().onScreenButton) return !name.empty() && Hooks().onScreenButton(name, false);
    return EngineButton(name);
}
bool ShooterInput::ButtonDown(const std::string& name) const {
    if (mobile() && Hooks().onScreenButton) return !name.empty() && Hooks().onScreenButton(name, true);
    return EngineButton(name, true);
}

Vector2 ShooterInput::Move() const {
    Vector2 m{Axis(horizontalAxis, mobile()), Axis(verticalAxis, mobile())};
    float len = glm::length(m);
    // Only lengths above 1 are scaled down: (1, 1) becomes about (0.71, 0.71), so diagonals are no
    // faster, while a half-tilted stick still walks at half speed.
    return len > 1 ? m / len : m;
}

Vector2 ShooterInput::Look() const {
    if (mobile()) return {Axis(mobileLookXAxis), Axis(mobileLookYAxis)};
    return {Axis(lookXAxis), Axis(lookYAxis)};
}

bool ShooterInput::FireHeld() const { return Button(fireButton); }
bool ShooterInput::FirePressed() const { return ButtonDown(fireButton); }
bool ShooterInput::ZoomPressed() const { return ButtonDown(zoomButton); }
bool ShooterInput::SwitchPressed() const { return ButtonDown(switchButton); }

// ------------------------------------------------------------------ CharacterMovement

void CharacterMovement::Describe(Describer<CharacterMovement>& d) {
    d.Field("walkSpeed", &CharacterMovement::walkSpeed, Range::AtLeast(0))
        .Field("turnSpeed", &CharacterMovement::turnSpeed, Range::AtLeast(0))
        .Field("gravity", &CharacterMovement::gravity)
        .Field("stepHeight", &CharacterMovement::stepHeight)
        .Field("slopeLimit", &CharacterMovement::slopeLimit)
        .Field("radius", &CharacterMovement::radius)
        .Field("height", &CharacterMovement::height)
        .Field("faceCamera", &CharacterMovement::faceCamera)
        .Field("cameraTransform", &CharacterMovement::cameraTransform)
        .Field("collisionMask", &CharacterMovement::collisionMask);
}

// May stay null when no parent has an input component; the physics step then relies on the hook
// alone.
void CharacterMovement::OnFirstFrame() { input_ = FindInParents<ShooterInput>(); }

// Skips everything under this transform, so the character's own colliders never block it.
bool CharacterMovement::Probe(const Vector3& origin, const Vector3& dir, float length, RayHit& hit) const {
    return RaycastIgnoring(origin, dir, length, collisionMask, transform(), hit);
}

// Moves by a fan of rays rather than a swept shape and returns the distance covered, slide
// included. The height part of `delta` is ignored; UpdateGround owns the vertical position.
float CharacterMovement::MoveHorizontal(Vector3 delta) {
    delta.y = 0;
    constexpr float kSkin = 0.02f;
    float moved = 0;
    Vector3 pos = transform()->position();
    // Two passes: the second slides along the wall the first one met.
    for (int pass = 0; pass < 2; ++pass) {
        float len = glm::length(delta);
        if (len < 1e-6f) break;
        Vector3 dir = delta / len;
        float allowed = len;
        Vector3 wallNormal{0, 0, 0};
        // Probes from just above a step to the head, at the centre and both sides of the capsule.
        const float heights[] = {stepHeight + 0.05f, height * 0.5f, std::max(stepHeight + 0.1f, height - 0.1f)};
        // `up` and `dir` are perpendicular unit vectors, so the side rays run 0.8 radius from the
        // centre line.
        Vector3 side = glm::cross(math::up, dir) * (radius * 0.8f);
        for (float h : heights)
            for (Vector3 lateral : {Vector3(0), side, -side}) {
                RayHit hit;
                Vector3 origin = pos + math::up * h + lateral;
                // Rays start at the centre line, so they must reach a radius and the skin beyond
                // the step to notice a wall the body would touch.
                if (!Probe(origin, dir, len + radius + kSkin, hit)) continue;
                // Walkable ground ahead is climbed by the ground probe, not blocked.
                if (math::Angle(hit.normal, math::up) <= slopeLimit) continue;
                // With radius 0.4, a wall hit at 0.5 leaves 0.08 to move. A wall already closer
                // than radius plus skin gives 0, never a step backwards.
                float free = std::max(0.f, hit.distance - radius - kSkin);
                if (free < allowed) {
                    allowed = free;
                    wallNormal = hit.normal;
                }
            }
        pos += dir * allowed;
        moved += allowed;
        if (allowed >= len) break;
        // The normal is flattened so sliding cannot lift or sink the character. One that is almost
        // vertical leaves no usable direction, and the move ends there.
        Vector3 n{wallNormal.x, 0, wallNormal.z};
        if (glm::length(n) < 1e-4f) break;
        n = glm::normalize(n);
        Vector3 rest = dir * (len - allowed);
        // Removes the part that runs into the wall: a remaining (0.1, 0.1) in x and z against a
        // wall with normal (0, -1) leaves (0.1, 0) for the second pass.
        delta = rest - n * glm::dot(rest, n);
    }
    transform()->SetPosition(pos);
    return moved;
}

void CharacterMovement::UpdateGround(float dt) {
    Vector3 pos = transform()->position();
    float fall = std::max(0.f, -verticalSpeed_ * dt);
    float above = stepHeight + 0.05f;
    // While grounded the rays look a full step below the feet, so walking down stairs or slopes
    // does not become a fall. With stepHeight 0.3 and no fall speed, reach is 0.35 + 0.3 + 0.01 =
    // 0.66, which finds ground down to 0.31 under the feet. In the air only this step's fall
    // counts, so the character is not pulled down early.
    float reach = above + std::max(fall, grounded_ ? stepHeight : 0.f) + 0.01f;
    // The highest walkable ground under the centre and four points of the capsule's base.
    bool found = false;
    float groundY = -1e30f;
    // The outer points lie inside the radius, so ledges that the body merely brushes are not taken
    // as ground.
    float r = radius * 0.7f;
    const Vector3 feet[] = {{0, 0, 0}, {r, 0, 0}, {-r, 0, 0}, {0, 0, r}, {0, 0, -r}};
    for (const Vector3& f : feet) {
        RayHit hit;
        if (!Probe(pos + f + math::up * above, math::down, reach, hit)) continue;
        if (math::Angle(hit.normal, math::up) > slopeLimit) continue;
        if (hit.point.y > groundY) {
            groundY = hit.point.y;
            found = true;
        }
    }
    // Ground is taken only when not rising, so an upward speed is not cancelled at once. Snapping
    // to groundY works both ways: up onto a step and down onto a lower one.
    if (found && verticalSpeed_ <= 0) {
        pos.y = groundY;
        verticalSpeed_ = 0;
        grounded_ = true;
    } else {
        grounded_ = false;
        // Speed changes before position, so the first airborne step already drops: with gravity 10
        // and dt 0.02 the speed becomes -0.2 and the height falls by 0.004.
        verticalSpeed_ -= gravity * dt;
        pos.y += verticalSpeed_ * dt;
    }
    transform()->SetPosition(pos);
}

void CharacterMovement::OnPhysicsStep() {
    float dt = Clock::stepTime;
    Vector2 move{0, 0};
    bool replaced = false;
    if (auto& hook = Hooks().movementInput) replaced = hook(*this, move);
    // The component's own input is read only when the hook did not report that it replaced the
    // motion.
    if (!replaced && input_) move = input_->Move();
    moveInput = move;

    Transform* cam = cameraTransform.get();
    if (!cam)
        if (Camera* main = Camera::main()) cam = main->transform();
    Vector3 fwd = cam ? cam->forward() : transform()->forward();
    fwd.y = 0;
    // A camera looking straight up or down has no horizontal forward, so world forward stands in
    // and the normalisation never divides by zero.
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : math::forward;
    Vector3 right = glm::cross(math::up, fwd);
    Vector3 wish = right * move.x + fwd * move.y;

    // Horizontal motion comes first so the ground probe runs at the new place and lifts the
    // character onto a step in the same physics step. UpdateGround runs even without input, as
    // gravity must still act.
    if (glm::length(wish) > 1e-3f) MoveHorizontal(wish * walkSpeed * dt);
    UpdateGround(dt);

    // Turn towards the motion, or keep facing where the camera looks.
    Vector3 face = faceCamera ? fwd : wish;
    if (glm::length(face) > 1e-3f) {
        // With x before z, the angle is 0 along +Z and 90 along +X, matching the yaw about the up
        // axis.
        float want = glm::degrees(std::atan2(face.x, face.z));
        float yawNow = transform()->eulerAngles().y;
        // Pitch and roll are set to zero, which keeps the character upright whatever tilted it.
        // When `face` is zero the heading stays as it was.
        transform()->SetEulerAngles({0, math::MoveTowardsAngle(yawNow, want, turnSpeed * dt), 0});
    }

    if (auto* anim = FindInChildren<Animator>()) {
        // The parameter is looked up first because a controller need not define it. The value is
        // the wished speed, so it does not drop when a wall stops the motion.
        if (anim->controller && anim->controller->FindParam("Speed") >= 0)
            anim->SetFloat("Speed", glm::length(wish) * walkSpeed);
    }
}

// ------------------------------------------------------------------ CameraHandler

void CameraHandler::Describe(Describer<CameraHandler>& d) {
    d.Field("target", &CameraHandler::target)
        .Field("viewMode", &CameraHandler::viewMode)
        .Field("pivotHeight", &CameraHandler::pivotHeight)
        .Field("distance", &CameraHandler::distance)
        .Field("offset", &CameraHandler::offset)
        .Field("fieldOfView", &CameraHandler::fieldOfView)
        .Field("zoomDistance", &CameraHandler::zoomDistance)
        .Field("zoomOffset", &CameraHandler::zoomOffset)
        .Field("zoomFieldOfView", &CameraHandler::zoomFieldOfView)
        .Field("transitionSpeed", &CameraHandler::transitionSpeed)
        .Field("yawSensitivity", &CameraHandler::yawSensitivity)
        .Field("pitchSensitivity", &CameraHandler::pitchSensitivity)
        .Field("minPitch", &CameraHandler::minPitch)
        .Field("maxPitch", &CameraHandler::maxPitch)
        .Field("collisionRadius", &CameraHandler::collisionRadius)
        .Field("collisionMask", &CameraHandler::collisionMask)
        .Field("yaw", &CameraHandler::yaw)
        .Field("pitch", &CameraHandler::pitch)
        .Field("isZoom", &CameraHandler::isZoom)
        .Op("Zoom", &CameraHandler::Zoom);
}

void CameraHandler::Zoom() {
    // Only the request flips here; OnFrame copies it to zoomed_, and OnLateFrame then eases the
    // view towards it.
    isZoom = !isZoom;
    // The player's zoomed look sensitivity follows the scope.
    Controls::SetLookZoomed(isZoom);
    if (auto& hook = Hooks().onZoom) hook(*this);
}

void CameraHandler::SetZoomState(bool zoom) { zoomed_ = zoom; }

void CameraHandler::OnFirstFrame() {
    camera_ = FindInChildren<Camera>();
    if (target) input_ = target->sceneObject()->FindInParents<ShooterInput>();
    // The target's own input wins; the camera's parents are searched only when that yields
    // nothing.
    if (!input_) input_ = FindInParents<ShooterInput>();
    // A yaw of 0 counts as unset and takes the target's heading, so the view starts behind the
    // target. Snap then places the camera without easing.
    if (target && yaw == 0) yaw = target->eulerAngles().y;
    Snap();
}

void CameraHandler::OnFrame() {
    // Zoom first: this frame's look input already turns the zoomed view.
    if (isZoom != zoomed_) SetZoomState(isZoom);
    Vector2 look{0, 0};
    bool replaced = false;
    // The RPG view never asks the hook: its look input comes from the input component and depends
    // on the drag button, which is the zoom button here.
    if (viewMode != CameraViewMode::RPG)
        if (auto& hook = Hooks().lookInput) replaced = hook(*this, look);
    if (!replaced && input_) {
        look = input_->Look();
        // The RPG view turns only while its drag button is held.
        if (viewMode == CameraViewMode::RPG && !input_->Button(input_->zoomButton)) look = {0, 0};
    }
    lookInput = look;
    // A narrower view turns slower by the same ratio, so the aim crosses the screen alike.
    const float wide = WideFieldOfView();
    // With a wide view of 60 and a zoomed one of 30, a finished zoom gives 0.5, half the turning
    // speed; halfway through the blend it is 0.75. A wide view of zero or less skips the division.
    float scale = wide > 0 ? math::Lerp(wide, zoomFieldOfView, blend_) / wide : 1.f;
    yaw = math::Repeat(yaw + look.x * scale * yawSensitivity, 360);
    // Pitch is clamped where yaw wraps around, so the camera cannot tip over the top of its
    // target.
    pitch = math::Clamp(pitch - look.y * scale * pitchSensitivity, minPitch, maxPitch);
}

void CameraHandler::OnLateFrame() {
    float goal = zoomed_ ? 1.f : 0.f;
    // Uses real frame time, so the zoom eases at the same pace when game time is slowed or
    // stopped. At transitionSpeed 4 a full change takes a quarter of a second.
    blend_ = math::MoveTowards(blend_, goal, transitionSpeed * Clock::realFrameTime());
    Place(blend_);
}

void CameraHandler::Snap() {
    blend_ = zoomed_ ? 1.f : 0.f;
    Place(blend_);
}

// Positions the camera for blend `b`, from 0 (wide) to 1 (zoomed), and does nothing without a
// target. Both distance and offset are blended and turned with the view, so a shoulder offset
// stays on the same side of the screen.
void CameraHandler::Place(float b) {
    if (!target) return;
    Vector3 pivot = target->position() + math::up * pivotHeight;
    Quaternion rot = math::Euler(pitch, yaw, 0);
    float dist = math::Lerp(distance, zoomDistance, b);
    Vector3 off = glm::mix(offset, zoomOffset, b);
    Vector3 wanted = pivot + rot * Vector3(off.x, off.y, -dist);
    Vector3 line = wanted - pivot;
    float len = glm::length(line);
    Vector3 pos = wanted;
    if (len > 1e-4f) {
        RayHit hit;
        Vector3 dir = line / len;
        // The ray runs collisionRadius past the wanted place, and the camera stops that far before
        // the hit. With length 3 and radius 0.2, a wall at 3.1 already pulls it in to 2.9. The max
        // keeps it from passing behind the pivot.
        if (RaycastIgnoring(pivot, dir, len + collisionRadius, collisionMask, BodyOf(target.get()), hit))
            pos = pivot + dir * std::max(0.f, hit.distance - collisionRadius);
    }
    transform()->SetPositionAndRotation(pos, rot);
    if (camera_) camera_->fieldOfView = math::Lerp(WideFieldOfView(), zoomFieldOfView, b);
}

// The hook, when set, replaces the field, and look scaling and placement both ask here, so they
// agree on the wide view.
float CameraHandler::WideFieldOfView() const {
    if (auto& hook = Hooks().fieldOfView) return hook(*this);
    return fieldOfView;
}

// Casts along the view from the camera's present place, skipping the target's body so the
// character cannot be its own aim point. When nothing is hit it returns the point at maxDistance,
// so callers always get a usable position.
Vector3 CameraHandler::AimPoint(float maxDistance) const {
    Vector3 origin = transform()->position();
    Vector3 dir = transform()->forward();
    RayHit hit;
    const Transform* ignore = target ? BodyOf(target.get()) : nullptr;
    if (RaycastIgnoring(origin, dir, maxDistance, Physics::DefaultRayLayers, ignore, hit)) return hit.point;
    return origin + dir * maxDistance;
}

}  // namespace shooter
