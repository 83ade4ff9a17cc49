/*
 * Rotation, vector, angle and scalar helpers over glm, which wants radians where callers here pass
 * and get degrees. The functions keep no state. AngleAxis and LookRotation rely on Normalized
 * returning an exact zero for a direction too short to use, and answer it with the identity. The
 * angle helpers build on Repeat and DeltaAngle, so they take the short way round the circle.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

namespace engine {

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = math::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

namespace math {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.f;

float Wrap360(float deg) {
    float r = std::fmod(deg, 360.f);
    // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here.
    if (r < 0) r += 360.f;
    // Rounding can give exactly 360.
    if (r >= 360.f) r -= 360.f;
    return r;
}
}  // namespace

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Normalized(axis);
    if (n == zero) return identity;
    return glm::angleAxis(degrees * kDeg, n);
}

Quaternion Euler(const Vector3& d) { return AngleAxis(d.y, up) * AngleAxis(d.x, right) * AngleAxis(d.z, forward); }

Vector3 EulerAngles(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    // Rotation matrix of q (column-major: m[col][row]).
    glm::mat3 m = glm::mat3_cast(q);
    // R = Ry * Rx * Rz; element (row 1, col 2) = -sin(x).
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin would give NaN.
    sx = std::clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    // Near x = 90 or -90 both arguments of these atan2 calls approach zero, so y and z can't be
    // told apart. The other branch keeps only their combined turn: Euler(90, 50, 20) comes back as
    // about (90, 30, 0), the same rotation.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold all yaw into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {Wrap360(x / kDeg), Wrap360(y / kDeg), Wrap360(z / kDeg)};
}

Quaternion LookRotation(const Vector3& fwd, const Vector3& upwards) {
    Vector3 f = Normalized(fwd);
    if (f == zero) return identity;
    Vector3 r = glm::cross(upwards, f);
    // With `upwards` parallel to f, or zero, the cross product has no direction and normalizing it
    // would give NaN. World up stands in, or right when f itself is nearly vertical.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.99f ? up : right, f);
    r = glm::normalize(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f);
    return 2.f * std::acos(d) / kDeg;
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= 1e-4f) return to;
    // With 90 degrees to go and maxDegrees 30, this slerps by a third.
    return glm::slerp(from, to, std::min(1.f, maxDegrees / angle));
}

float Angle(const Vector3& a, const Vector3& b) {
    float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0;
    return std::acos(std::clamp(glm::dot(a, b) / denom, -1.f, 1.f)) / kDeg;
}

float SignedAngle(const Vector3& a, const Vector3& b, const Vector3& axis) {
    float angle = Angle(a, b);
    // From forward to right about up gives +90, the reverse -90; a zero dot product counts as
    // positive.
    float sign = glm::dot(axis, glm::cross(a, b)) < 0 ? -1.f : 1.f;
    return angle * sign;
}

float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }
float Magnitude(const Vector3& v) { return glm::length(v); }

Vector3 Normalized(const Vector3& v) {
    float len = glm::length(v);
    return len > 1e-5f ? v / len : zero;
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta) {
    Vector3 d = target - current;
    float len = glm::length(d);
    // The length test also prevents a division by zero when maxDelta is negative.
    if (len <= maxDelta || len < 1e-9f) return target;
    return current + d / len * maxDelta;
}

float Clamp(float v, float lo, float hi) { return std::max(lo, std::min(hi, v)); }
float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v) { return a == b ? 0.f : Clamp01((v - a) / (b - a)); }

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// floor makes negative input wrap upwards: Repeat(-30, 360) is 330. The clamp absorbs rounding.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.f);
    // For length 3, t = 4 gives 2 and t = 5 gives 1.
    return length - std::abs(t - length);
}

float DeltaAngle(float current, float target) {
    // From 350 to 10, Repeat gives 20; from 10 to 350 it gives 340, which becomes -20.
    float d = Repeat(target - current, 360.f);
    if (d > 180.f) d -= 360.f;
    return d;
}

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // The result isn't wrapped: from 350 towards 10 by 15 gives 365.
    return MoveTowards(current, current + delta, maxDelta);
}

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The curve is flat at both ends: t = 0.25 becomes 0.15625.
    t = -2.f * t * t * t + 3.f * t * t;
    return to * t + from * (1.f - t);
}

}  // namespace math
}  // namespace engine
