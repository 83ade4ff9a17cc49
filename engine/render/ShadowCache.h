#pragma once
// Keeps the sun's shadow map from being drawn again when nothing in it changed (internal to the
// renderer; no GL here). Casters that stood still for a while are "still" and go into a map that
// is drawn only when that set changes; the others are "moving" and are drawn over a copy of it
// each frame they change. The light's frustum moves in steps, so a camera moving a little keeps
// the same map.

#include <cstdint>
#include <unordered_map>

#include "engine/core/Math.h"

namespace engine {

/// An order-independent digest of a set of casters: equal sets give equal digests.
struct CasterDigest {
    uint64_t sum = 0;
    uint32_t count = 0;
    bool operator==(const CasterDigest&) const = default;
};

/// Follows shadow casters from frame to frame by a key (the renderer's object id).
class ShadowCasterTracker {
public:
    /// Frames a caster must keep its pose to count as still.
    static constexpr uint32_t kStillFrames = 30;

    /// Starts a frame: the digests restart empty.
    void BeginFrame();
    /// Records a caster of the current frame with its world matrix and model (any pointer that
    /// changes when its shape does). True when it counts as still.
    bool Observe(uint64_t key, const Matrix4& world, const void* model);
    /// Forgets casters not observed in the last `frames` frames (removed, or out of the map).
    void Sweep(uint32_t frames);

    const CasterDigest& still() const { return still_; }
    const CasterDigest& moving() const { return moving_; }
    std::size_t tracked() const { return entries_.size(); }

private:
    struct Entry {
        Matrix4 world{0};
        const void* model = nullptr;
        uint32_t stillFor = 0;  ///< frames without a change, capped at kStillFrames
        uint64_t seen = 0;      ///< frame of the last Observe
    };
    std::unordered_map<uint64_t, Entry> entries_;
    uint64_t frame_ = 0;
    CasterDigest still_, moving_;
};

/// The sun's view-projection for a square shadow map `radius` metres about `focus` (half its
/// side), looking along -`towardsSun` (unit). The centre moves in steps of `step` metres across
/// and along the light, so nearby focus points give the same matrix and the map's texels stay
/// put in the world.
Matrix4 ShadowLightViewProj(const Vector3& focus, const Vector3& towardsSun, float radius, float step);

/// A digest of a matrix's bits, to tell whether the light moved.
uint64_t MatrixDigest(const Matrix4& m);

}  // namespace engine
