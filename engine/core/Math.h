#pragma once
// Vectors, quaternions and colours. Axes: +X right, +Y up, +Z forward. Angles in degrees
// wherever the game sees them; Euler angles apply Z, then X, then Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

/// RGBA colour, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static Color Lerp(const Color& a, const Color& b, float t);
};

namespace math {

inline constexpr Vector3 forward{0, 0, 1};
inline constexpr Vector3 back{0, 0, -1};
inline constexpr Vector3 up{0, 1, 0};
inline constexpr Vector3 down{0, -1, 0};
inline constexpr Vector3 right{1, 0, 0};
inline constexpr Vector3 left{-1, 0, 0};
inline constexpr Vector3 zero{0, 0, 0};
inline constexpr Vector3 one{1, 1, 1};

inline const Quaternion identity{1, 0, 0, 0};

/// Rotation from Euler angles in degrees (Z first, then X, then Y).
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
/// Euler angles in degrees, each in [0, 360), of a rotation; inverse of Euler.
Vector3 EulerAngles(const Quaternion& q);
/// Rotation of `degrees` about `axis` (need not be unit length).
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// Rotation whose forward is `forward` and whose up is as close to `upwards` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = up);
/// Moves `from` towards `to` by at most `maxDegrees`.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
/// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

/// Angle in degrees between two vectors, 0..180.
float Angle(const Vector3& a, const Vector3& b);
/// Signed angle in degrees from `a` to `b` about `axis`.
float SignedAngle(const Vector3& a, const Vector3& b, const Vector3& axis);
float Distance(const Vector3& a, const Vector3& b);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDelta);
/// Unit vector, or zero for a (near) zero vector.
Vector3 Normalized(const Vector3& v);
float Magnitude(const Vector3& v);

float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float v);
float MoveTowards(float current, float target, float maxDelta);
/// Shortest signed difference between two angles in degrees, -180..180.
float DeltaAngle(float current, float target);
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);
/// `t` wrapped into [0, length).
float Repeat(float t, float length);
float PingPong(float t, float length);
float SmoothStep(float from, float to, float t);

}  // namespace math

/// A half-line in world space; `direction` is unit length. Shared by cameras and ray casts.
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
