/*
 * Stores position, rotation and scale relative to the parent and derives world values from the
 * chain of parents. Changes to the pose mark the node and everything below it dirty, and
 * localToWorldMatrix rebuilds a matrix only when it is next read. World-space setters convert into
 * the parent's space and then use the local ones. SetParent keeps the child lists, the runtime's
 * roots and the cached matrices in step with each other.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

void Transform::Describe(Describer<Transform>& d) {
    // Copies set local values only; world values are there for reading and scripts.
    d.Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles);
}

// Visits the whole subtree, even nodes already dirty, so that version_ moves on every change for
// each node below. The cost grows with the number of descendants.
void Transform::markDirty() {
    dirty_ = true;
    ++version_;
    ++poseChanges_;
    for (Transform* c : children_) c->markDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    markDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    // Products of many rotations drift from unit length, and the matrix conversion expects a unit
    // quaternion.
    localRotation_ = glm::normalize(q);
    markDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    markDirty();
}
void Transform::SetLocalPose(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    // The rotation it holds is passed back as it is (normalizing it again may move its last bit).
    const Quaternion q = rotation == localRotation_ ? rotation : glm::normalize(rotation);
    // An identical pose leaves the flags and counters alone, so setting the same values again does
    // not disturb the subtree.
    if (position == localPosition_ && q == localRotation_ && scale == localScale_) return;
    localPosition_ = position;
    localRotation_ = q;
    localScale_ = scale;
    markDirty();
}
Vector3 Transform::localEulerAngles() const { return math::EulerAngles(localRotation_); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(math::Euler(degrees)); }

const Matrix4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // Read right to left: scale, then rotate, then move. With scale 2, no rotation and
        // position (5, 0, 0), the local point (1, 0, 0) lands at (7, 0, 0).
        Matrix4 local = glm::translate(Matrix4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(Matrix4(1), localScale_);
        // The recursion refreshes dirty ancestors first, so a clean node has clean parents.
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const { return Vector3(localToWorldMatrix()[3]); }

// Multiplies the local rotations up the chain, each parent on the left, instead of taking the
// rotation out of the matrix, where scale would be mixed in.
Quaternion Transform::rotation() const {
    Quaternion q = localRotation_;
    for (Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

Vector3 Transform::eulerAngles() const { return math::EulerAngles(rotation()); }

// Multiplies axis by axis and ignores rotation between the levels, so it is exact only when turned
// children do not sit under unevenly scaled parents.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const Vector3& p) {
    // Takes the world point into the parent's space: under a parent at x = 10 with scale 2, world
    // x = 14 becomes local 2. The parent's matrix must have an inverse, so no scale above may be
    // 0.
    SetLocalPosition(parent_ ? Vector3(glm::inverse(parent_->localToWorldMatrix()) * Vector4(p, 1)) : p);
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(math::Euler(degrees)); }

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    // One change of the pose, not two: whatever hangs below is marked once.
    SetLocalPose(parent_ ? Vector3(glm::inverse(parent_->localToWorldMatrix()) * Vector4(p, 1)) : p,
                 parent_ ? glm::inverse(parent_->rotation()) * q : q, localScale_);
}

Vector3 Transform::forward() const { return rotation() * math::forward; }
Vector3 Transform::right() const { return rotation() * math::right; }
Vector3 Transform::up() const { return rotation() * math::up; }
void Transform::SetForward(const Vector3& dir) { SetRotation(math::LookRotation(dir)); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * Vector4(p, 1)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(p, 1));
}
// Directions are turned only; neither position nor scale affects them, and their length is kept.
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    // A local delta is rotated but not scaled, so its length is in world units even under a scaled
    // parent.
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    Quaternion q = math::Euler(eulerDegrees);
    // Multiplying on the left turns about the world's axes, on the right about the object's own.
    if (worldSpace) SetRotation(q * rotation());
    else SetLocalRotation(localRotation_ * q);
}

void Transform::Rotate(const Vector3& axis, float degrees, bool worldSpace) {
    if (worldSpace) SetRotation(math::AngleAxis(degrees, axis) * rotation());
    else SetLocalRotation(localRotation_ * math::AngleAxis(degrees, axis));
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = math::AngleAxis(degrees, axis);
    // Swings the offset from the point, then turns the object by the same amount, so it keeps its
    // side towards the point. Half a turn about y around the origin takes (1, 0, 0) to (-1, 0, 0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(math::LookRotation(dir, worldUp));
}
void Transform::LookAt(const Transform& target, const Vector3& worldUp) { LookAt(target.position(), worldUp); }

// Cuts only the links between child and parent. Marking dirty and listing the object as a root are
// left to SetParent.
void Transform::detachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    ++hierarchyChanges_;
    SceneObject* go = sceneObject();
    // The world pose must be read before the links change, since it is computed through the old
    // parent.
    Vector3 pos = position();
    Quaternion rot = rotation();
    Vector3 scale = lossyScale();
    Runtime* rt = Runtime::Exists() ? &Runtime::Get() : nullptr;
    if (!parent_ && rt) rt->RemoveRoot(go);
    // Remembered so that an object becoming a root stays in its scene; the active scene is used
    // only if it had none.
    Scene* oldScene = go->scene();
    detachFromParent();
    parent_ = newParent;
    // A node with a parent is in that parent's child list; one without is listed with the runtime
    // instead, unless it is a template.
    if (newParent) newParent->children_.push_back(this);
    else if (rt && !go->isTemplate()) rt->AddRoot(go, oldScene ? oldScene : &rt->activeScene());
    if (worldPositionStays) {
        Vector3 parentScale = newParent ? newParent->lossyScale() : Vector3(1);
        // Solves parent * local = world for each axis: world 6 under a parent of -2 gives -3. The
        // floor avoids dividing by zero, and a parent scale of 0 yields 0 because its sign is 0.
        localScale_ = scale / glm::max(glm::abs(parentScale), Vector3(1e-6f)) * glm::sign(parentScale);
        // The scale was written directly, so the flag is set by hand; the two setters below then
        // mark the subtree.
        dirty_ = true;
        SetPosition(pos);
        SetRotation(rot);
    } else {
        // The local values stay, so the world pose changes with the new parent and cached matrices
        // are stale.
        markDirty();
    }
    // Called last, when links and pose are settled.
    go->onParentChanged();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= int(children_.size()))
        throw MissingReference("child index " + std::to_string(index) + " of " + sceneObject()->Path() +
                               " is out of range");
    return children_[index];
}

// Follows the path one direct child at a time: "arm/hand" takes the child "arm", then its child
// "hand". The first sibling with a matching name wins, a missing part gives nullptr, and an empty
// path gives this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->sceneObject()->name() == part) {
                next = c;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    // Roots report 0, as their order is not kept here.
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    // Removed first, so the index counts the remaining siblings: moving the first of three to 2
    // puts it last. The clamp allows the size itself, which appends.
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, this);
}

}  // namespace engine
