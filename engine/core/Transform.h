#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Transform final : public Component {
    TRIAD_COMPONENT(Transform, Component)

public:
    static void Describe(Describer<Transform>& d);

    // Local values, relative to the parent.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    /// Sets the three local values at once: the pose counts as changed once, and not at all when
    /// every value stays as it was.
    void SetLocalPose(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    // World values.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& degrees);
    /// Both world values at once, as one change (none when both stay as they were).
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    void SetForward(const Vector3& dir);

    /// Local-to-world matrix (cached until something above changes).
    const Matrix4& localToWorldMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;

    /// Moves by `delta`, in local axes (default) or world axes.
    void Translate(const Vector3& delta, bool worldSpace = false);
    /// Rotates by Euler angles in degrees, about local axes (default) or world axes.
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void Rotate(const Vector3& axis, float degrees, bool worldSpace = false);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& target, const Vector3& worldUp = math::up);
    void LookAt(const Transform& target, const Vector3& worldUp = math::up);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    /// Re-parents; keeps the world pose when `worldPositionStays`.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return int(children_.size()); }
    /// Child by index; throws MissingReference when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    /// Descendant by relative path ("Arm/Hand"), or nullptr.
    Transform* Find(std::string_view path) const;
    Transform* root() const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);

    /// Counts every change of this transform's world pose (own or inherited); physics and
    /// renderers compare it to see whether the game moved the object.
    uint64_t version() const { return version_; }
    /// Counts re-parentings of any transform; while it stands, what is above each object is as
    /// it was (physics need not look again for the body a moved collider belongs to).
    static uint64_t hierarchyChanges() { return hierarchyChanges_; }
    /// Counts changes of any transform's world pose; while it stands, no version() moved (a
    /// burst of queries need not look for moved objects again).
    static uint64_t poseChanges() { return poseChanges_; }

    bool WantsUpdates() const override { return false; }

private:
    void markDirty();
    void detachFromParent();

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4 world_{1};
    mutable bool dirty_ = true;
    uint64_t version_ = 0;
    static inline uint64_t hierarchyChanges_ = 0;
    static inline uint64_t poseChanges_ = 0;

    friend class SceneObject;
    friend class Runtime;
};

}  // namespace engine
