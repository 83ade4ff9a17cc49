/*
 * Keeps a list of cameras with at most one switched on by each cycle, and makes the crosshair, the
 * zoom overlay and the look sensitivity follow the selected index. The rig adds its own camera on
 * creation and AddCameras appends the tank's later, so list order decides which view is which.
 * OnFrame is the fallback: it turns the rig's own camera on when none is enabled and finds
 * something to follow while Target is empty. The other two components add the shake offset to a
 * mounted camera and publish the overlay object that SwitchCameras toggles.
 */
#include "game/tank/TankCamera.h"

#include "engine/audio/Audio.h"
#include "engine/input/Controls.h"
#include "game/flow/GameSettings.h"
#include "game/tank/Tank.h"
#include "game/tank/TankController.h"
#include "game/tank/TankUtil.h"
#include "packages/tankkit/CameraShake.h"

namespace triad {

namespace {
constexpr int kGunnerView = 1;
const engine::Vector2 kGunnerCrosshair{-2, 0};
const engine::Vector2 kChaseCrosshair{-2, 25};
constexpr float kChaseCrosshairScale = 0.6f;

// The audio listener goes on and off with its camera, so sound is heard from the selected view.
void SwitchCamera(engine::Camera* cam, bool on) {
    cam->SetEnabled(on);
    if (auto* listener = cam->Get<engine::AudioListener>()) listener->SetEnabled(on);
}
}  // namespace

// ---------------------------------------------------------------- TankCamera

void TankCamera::Describe(engine::Describer<TankCamera>& d) {
    d.Field("crosshair", &TankCamera::crosshair).Field("Cameras", &TankCamera::Cameras);
    d.Op("SwitchCameras", &TankCamera::SwitchCameras);
}

// Runs at creation so that the rig's camera is in the list before a controller's first frame
// appends the tank's cameras.
void TankCamera::OnCreate() {
    if (auto* own = Get<engine::Camera>()) Cameras.push_back(own);
}

void TankCamera::AddCameras(engine::SceneObject* root) {
    if (!root) return;
    for (engine::Camera* c : root->AllInChildren<engine::Camera>(true)) Cameras.push_back(c);
}

// Steps the index with wrap-around: with three cameras, 2 becomes 3 and then 0. All cameras go off
// before the selected one goes on, so two listed views are not left enabled together. If the
// selected entry is gone, everything stays off and OnFrame brings the rig's own camera back.
void TankCamera::SwitchCameras() {
    if (Cameras.empty()) return;
    indexCamera += 1;
    if (indexCamera >= Cameras.Length()) indexCamera = 0;
    for (auto& c : Cameras)
        if (engine::Camera* cam = c.get()) SwitchCamera(cam, false);
    // The player's zoomed look sensitivity follows the gunner's sight.
    engine::Controls::SetLookZoomed(indexCamera == kGunnerView);
    engine::Camera* selected = Cameras[std::size_t(indexCamera)].get();
    if (!selected) return;
    TankZoomEffect* zoom = TankZoomEffect::Static.get();
    engine::UiRect* cross = crosshair.get();
    if (indexCamera == kGunnerView) {
        if (zoom && zoom->effect) zoom->effect->Activate(true);
        if (cross) {
            cross->offset = kGunnerCrosshair;
            cross->transform()->SetLocalScale({1, 1, 1});
        }
    } else {
        if (zoom && zoom->effect) zoom->effect->Activate(false);
        if (cross) {
            cross->offset = kChaseCrosshair;
            cross->transform()->SetLocalScale(engine::Vector3(kChaseCrosshairScale));
        }
    }
    SwitchCamera(selected, true);
}

void TankCamera::OnFrame() {
    // The chase view takes the player's field of view; the gunner's sight keeps its own zoom.
    if (auto* own = Get<engine::Camera>()) own->fieldOfView = ViewFieldOfView();
    bool anyOn = false;
    for (auto& c : Cameras)
        if (engine::Camera* cam = c.get(); cam && cam->enabled()) anyOn = true;
    if (!anyOn)
        if (auto* own = Get<engine::Camera>()) SwitchCamera(own, true);
    // Searched only while there is no target. The first player entry with a tank wins, and the gun
    // is preferred to the turret, the turret to the whole tank.
    if (!Target) {
        for (TankPlayer* p : tank::FindAllInScene<TankPlayer>()) {
            Tank* t = p->tank.get();
            if (!t) continue;
            if (t->MainGun) Target = t->MainGun.get();
            else if (t->Turret) Target = t->Turret.get();
            else Target = t->sceneObject();
            break;
        }
    }
}

// ---------------------------------------------------------------- TankCameraFPS

void TankCameraFPS::OnFirstFrame() { positionTemp = transform()->localPosition(); }

// The offset is added to the resting position saved on the first frame, not to the current one, so
// shakes cannot add up and move the camera away.
void TankCameraFPS::OnFrame() {
    if (tankkit::CameraShake* s = tankkit::CameraShake::Get())
        transform()->SetLocalPosition(positionTemp + s->ShakeOffset());
}

// ---------------------------------------------------------------- TankZoomEffect

void TankZoomEffect::Describe(engine::Describer<TankZoomEffect>& d) { d.Field("effect", &TankZoomEffect::effect); }

void TankZoomEffect::OnFirstFrame() { Static = this; }

}  // namespace triad
