/*
 * Tells whether a shadow map drawn earlier still holds. BeginFrame empties two digests, then
 * Observe adds each caster to the still or the moving one, by how long its pose has held. The
 * shadow pass compares them, and the light matrix's digest, with those of the maps it last drew.
 */
#include "engine/render/ShadowCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

// splitmix64's finaliser: spreads the bits so sums of digests do not cancel out.
uint64_t Mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Takes whole 8-byte words only, so `size` should be a multiple of 8, as a matrix of 16 floats is.
uint64_t HashBytes(const void* data, std::size_t size, uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = Mix(h ^ w);
    }
    return h;
}

}  // namespace

uint64_t MatrixDigest(const Matrix4& m) { return HashBytes(&m, sizeof m, 0x5eed); }

void ShadowCasterTracker::BeginFrame() {
    ++frame_;
    still_ = {};
    moving_ = {};
}

bool ShadowCasterTracker::Observe(uint64_t key, const Matrix4& world, const void* model) {
    auto [it, added] = entries_.try_emplace(key);
    Entry& e = it->second;
    if (added || e.model != model || e.world != world) {
        e.world = world;
        e.model = model;
        // The first sighting counts 0, so an unchanging caster becomes still at its 31st Observe.
        e.stillFor = 0;
    } else if (e.stillFor < kStillFrames) {
        ++e.stillFor;
    }
    e.seen = frame_;
    const bool isStill = e.stillFor >= kStillFrames;
    const uint64_t h = HashBytes(&world, sizeof world, Mix(key ^ reinterpret_cast<uintptr_t>(model)));
    CasterDigest& d = isStill ? still_ : moving_;
    // Addition makes the order of the casters irrelevant.
    d.sum += Mix(h);
    ++d.count;
    return isStill;
}

void ShadowCasterTracker::Sweep(uint32_t frames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Adding on the left avoids `frame_ - frames`, which would wrap round in the first frames.
        if (it->second.seen + frames < frame_) it = entries_.erase(it);
        else ++it;
    }
}

Matrix4 ShadowLightViewProj(const Vector3& focus, const Vector3& towardsSun, float radius, float step) {
    const Vector3 dir = glm::normalize(towardsSun);
    // With the sun nearly overhead, the Y axis would be almost parallel to it and the cross
    // product close to zero.
    const Vector3 upHint = std::abs(dir.y) > 0.95f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    const Vector3 right = glm::normalize(glm::cross(upHint, dir));
    const Vector3 up = glm::cross(dir, right);
    // Snap the centre in the light's own axes: across them it keeps texels in place, along the
    // light it keeps the depth range.
    auto snap = [&](const Vector3& axis) { return axis * (std::round(glm::dot(focus, axis) / step) * step); };
    // With step 4, a focus at 9 along an axis snaps to round(2.25) * 4 = 8.
    const Vector3 center = step > 0 ? snap(right) + snap(up) + snap(dir) : focus;
    const Matrix4 view = glm::lookAt(center + dir * (radius * 3), center, up);
    const Matrix4 proj = glm::ortho(-radius, radius, -radius, radius, 0.1f, radius * 6);
    return proj * view;
}

}  // namespace engine
