#pragma once
// Particle systems: short-lived points emitted from an object (sparks, smoke, splashes). The
// simulation runs headless on game time, so what the game sets (play, stop, sorting order) and
// how many particles live can be checked without a window. The GL renderer draws every live
// particle of every enabled system as a soft round sprite facing the camera.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

class ParticleLook;

/// One live particle, in world space.
struct Particle {
    Vector3 position{0, 0, 0};
    Vector3 velocity{0, 0, 0};
    float age = 0;       ///< seconds since it was emitted
    float lifetime = 1;  ///< seconds it lives
};

/// Emits particles from its object while playing: `rateOverTime` a second for `duration`
/// seconds (again and again when `looping`), each flying off within a cone about the object's up
/// axis at `startSpeed`, falling with `gravityModifier` times 9.81 m/s², for `startLifetime`
/// seconds. Over each particle's life its size goes from `startSize` to `sizeOverLifetime` times
/// it and, with `colorOverLifetime`, its colour from `startColor` to `endColor`; `drag` slows it
/// and `speedSpread` varies the start speed from one particle to the next (smoke that billows
/// and stops, a fireball that grows and fades, debris thrown at unequal speeds). A renderer
/// (ParticleLook) is added beside it on creation when there is none.
class ParticleSystem : public Behaviour {
    TRIAD_COMPONENT(ParticleSystem, Behaviour)

public:
    static constexpr bool ListedWhileEnabled = true;
    static void Describe(Describer<ParticleSystem>& d);
    ~ParticleSystem() override;

    float duration = 5;        ///< seconds of one emission cycle, > 0
    bool looping = true;       ///< start the next cycle when one ends
    bool playOnCreate = true;  ///< play when enabled
    float startLifetime = 1;   ///< seconds
    float startSpeed = 5;      ///< metres per second
    float startSize = 0.2f;    ///< metres across the drawn sprite
    Color startColor = Color::white();
    float rateOverTime = 10;          ///< particles per second, >= 0
    float coneAngle = 25;             ///< degrees off the up axis, 0..90
    float gravityModifier = 0;        ///< multiples of 9.81 m/s² downwards
    int maxParticles = 1000;          ///< live particles at most
    float sizeOverLifetime = 1;       ///< size at the end of a particle's life, as a multiple of startSize
    bool colorOverLifetime = false;   ///< blend to endColor over each particle's life
    Color endColor = Color::clear();  ///< colour at the end of a particle's life
    float drag = 0;                   ///< per second: a particle keeps 1 - drag × dt of its speed each frame
    float speedSpread = 0;            ///< 0..1: start speeds range from (1 - speedSpread) × startSpeed up

    /// Size (metres across) and colour of a particle `age / lifetime` of the way through its life.
    float SizeAt(float lifeFraction) const;
    Color ColorAt(float lifeFraction) const;

    /// Starts emitting (from the start of a cycle when stopped).
    void Play();
    /// Stops emitting; live particles fly on until they die.
    void Stop();
    /// Removes every live particle.
    void Clear();
    bool isPlaying() const { return playing_; }
    /// Seconds into the current cycle.
    float time() const { return float(cycleTime_); }
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// The renderer beside it, or nullptr.
    ParticleLook* renderer() const;

    /// Every enabled system on an active object (unordered). Valid until the next change.
    static EnabledList<ParticleSystem> activeSystems();

    void OnCreate() override;
    void OnEnabled() override;
    void OnFrame() override;

private:
    bool playing_ = false;
    double cycleTime_ = 0;
    double emitDebt_ = 0;   ///< fraction of a particle owed to the next frame
    uint32_t emitted_ = 0;  ///< numbers the emission directions, so runs repeat exactly
    std::vector<Particle> particles_;
};

/// How a particle system is drawn: its place among sorted transparent things.
class ParticleLook : public Behaviour {
    TRIAD_COMPONENT(ParticleLook, Behaviour)

public:
    static void Describe(Describer<ParticleLook>& d);

    int sortingOrder = 0;  ///< higher draws over lower among sorted transparent things
    bool WantsUpdates() const override { return false; }
};

}  // namespace engine
