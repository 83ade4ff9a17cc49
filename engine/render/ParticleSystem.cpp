/*
 * Simulates particles in world space and emits new ones along a repeatable spiral. Play, Stop and
 * Clear only change state; the work is done in OnFrame, which moves and ages the live particles,
 * drops the expired ones, then turns the emission owed for the frame into new ones. Size and
 * colour are not stored per particle: SizeAt and ColorAt compute them from the fraction of life
 * passed.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"

namespace engine {

void ParticleSystem::Describe(Describer<ParticleSystem>& d) {
    d.Field("duration", &ParticleSystem::duration, Range::Above(0).In("s"))
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnCreate", &ParticleSystem::playOnCreate)
        .Field("startLifetime", &ParticleSystem::startLifetime, Range::AtLeast(0).In("s"))
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize, Range::AtLeast(0).In("m"))
        .Field("startColor", &ParticleSystem::startColor)
        .Field("rateOverTime", &ParticleSystem::rateOverTime, Range::AtLeast(0).In("per second"))
        .Field("coneAngle", &ParticleSystem::coneAngle, Range::Between(0, 90).In("degrees"))
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("maxParticles", &ParticleSystem::maxParticles, Range::AtLeast(0))
        .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime, Range::AtLeast(0))
        .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("drag", &ParticleSystem::drag, Range::AtLeast(0).In("per second"))
        .Field("speedSpread", &ParticleSystem::speedSpread, Range::Between(0, 1))
        .Op("Play", &ParticleSystem::Play)
        .Op("Stop", &ParticleSystem::Stop)
        .Op("Clear", &ParticleSystem::Clear);
}

void ParticleLook::Describe(Describer<ParticleLook>& d) { d.Field("sortingOrder", &ParticleLook::sortingOrder); }

float ParticleSystem::SizeAt(float lifeFraction) const {
    const float t = math::Clamp(lifeFraction, 0, 1);
    // With startSize 0.2 and sizeOverLifetime 3, a particle halfway through its life measures 0.2
    // × (1 + 2 × 0.5) = 0.4 m.
    return std::max(0.f, startSize) * (1 + (std::max(0.f, sizeOverLifetime) - 1) * t);
}

Color ParticleSystem::ColorAt(float lifeFraction) const {
    if (!colorOverLifetime) return startColor;
    if (lifeFraction >= 1) return endColor;
    const float t = std::max(0.f, lifeFraction);
    const Color& a = startColor;
    const Color& b = endColor;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

ParticleLook* ParticleSystem::renderer() const { return Get<ParticleLook>(); }

void ParticleSystem::OnCreate() {
    // Scene data may leave the renderer out; a system always has one, made with its defaults.
    if (!renderer()) sceneObject()->Add<ParticleLook>();
}

ParticleSystem::~ParticleSystem() = default;

EnabledList<ParticleSystem> ParticleSystem::activeSystems() { return Runtime::Enabled<ParticleSystem>(); }

void ParticleSystem::OnEnabled() {
    if (playOnCreate) Play();
}

void ParticleSystem::Play() {
    // Enabling a system that is still playing therefore does not restart its cycle. A real restart
    // keeps emitted_, so directions go on along the spiral.
    if (playing_) return;
    playing_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::OnFrame() {
    const float dt = Clock::frameTime();
    if (dt <= 0) return;
    const Vector3 gravity{0, -9.81f * gravityModifier, 0};
    // Floored at 0 so that strong drag or a long frame stops a particle instead of reversing it:
    // drag 20 over 0.1 s would give -1.
    const float keep = std::max(0.f, 1 - drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    // Comes before emission, so places freed here can be refilled in the same frame.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (!playing_) return;
    double emitFor = dt;
    // The floor keeps the divisor of fmod above zero.
    const double cycle = std::max(1e-3f, duration);
    // The last frame of a one-shot emits only for what is left of the cycle: at 4.98 s of 5, a
    // 0.05 s frame counts as 0.02 s.
    if (!looping && cycleTime_ + emitFor >= cycle) {
        emitFor = std::max(0.0, cycle - cycleTime_);
        playing_ = false;
    }
    cycleTime_ = std::fmod(cycleTime_ + dt, cycle);
    // At 10 a second and 0.016 s a frame this adds 0.16, so the first particle comes on the
    // seventh frame.
    emitDebt_ += emitFor * std::max(0.f, rateOverTime);
    const Transform* t = transform();
    const Vector3 origin = t->position();
    const Quaternion rotation = t->rotation();
    const float cone = glm::radians(math::Clamp(coneAngle, 0, 90));
    while (emitDebt_ >= 1) {
        emitDebt_ -= 1;
        // At the cap the debt is still paid off, so no burst follows when room appears.
        if (int(particles_.size()) >= maxParticles) continue;
        // A golden-angle spiral over the cone: evenly spread and the same on every run.
        const uint32_t n = emitted_++;
        const float azimuth = float(n) * 2.39996323f;
        // The square root keeps directions from crowding around the axis: a fraction of 0.25
        // already lands at half the cone angle.
        const float polar = cone * std::sqrt(float(std::fmod(n * 0.6180339887, 1.0)));
        const Vector3 local{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
        // A second low-discrepancy sequence spreads the speeds, independent of the direction.
        const float spread = math::Clamp(speedSpread, 0, 1) * float(std::fmod(n * 0.7548776662, 1.0));
        Particle p;
        p.position = origin;
        // With startSpeed 5 and speedSpread 0.4, speeds lie between 3 and 5.
        p.velocity = rotation * local * (startSpeed * (1 - spread));
        p.lifetime = std::max(0.f, startLifetime);
        particles_.push_back(p);
    }
}

}  // namespace engine
