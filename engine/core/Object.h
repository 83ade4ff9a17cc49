#pragma once
// Base of everything in a scene, and handles that read as missing once their object is gone.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

/// Slot index plus generation: a stale id fails lookup instead of finding a reused slot.
struct ObjectId {
    uint32_t index = 0;  ///< 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
    explicit operator bool() const { return index != 0; }
};

/// Thrown when code reaches through a reference whose object is missing (never set or
/// destroyed). The frame loop catches it, logs it once and skips the rest of that step.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SceneObject;
class Component;

/// An engine object: a scene object, a component or an asset. Registered in the handle table
/// for its whole life; destroyed objects are looked up as missing.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }
    virtual const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    /// Destroys `obj` at the end of this frame, or `delay` game seconds later.
    static void Destroy(Object* obj, float delay = 0);
    static void Destroy(SceneObject* obj, float delay = 0);
    static void Destroy(Component* obj, float delay = 0);
    /// Keeps a root scene object (or the root of a component's object) across scene loads.
    static void KeepAcrossScenes(Object* obj);

    /// The live object of an id, or nullptr.
    static Object* Lookup(ObjectId id);

protected:
    std::string name_;

private:
    ObjectId id_;
};

/// A weak handle to an object. Reads as missing (false, nullptr) once the object is destroyed;
/// reaching through a missing handle with -> or * throws MissingReference.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) : id_(obj ? static_cast<const Object*>(obj)->id() : ObjectId{}) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The object, or nullptr when never set or destroyed.
    T* get() const {
        if (!id_) return nullptr;
        return static_cast<T*>(Object::Lookup(id_));
    }
    T* operator->() const { return checked(); }
    T& operator*() const { return *checked(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    /// True if the handle was set once, whether or not its object still lives.
    bool assigned() const { return bool(id_); }
    ObjectId id() const { return id_; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* o) const { return get() == o; }

private:
    T* checked() const {
        T* p = get();
        if (!p) throw MissingReference(id_ ? "the referenced object has been destroyed" : "a reference is not set");
        return p;
    }
    ObjectId id_;
};

/// A list field whose indexing is checked: an index out of range throws MissingReference
/// (scene data lacks the entry), which the frame loop logs once and skips.
template <typename T>
class Array : public std::vector<T> {
public:
    using std::vector<T>::vector;
    T& operator[](std::size_t i) { return this->at_checked(i); }
    const T& operator[](std::size_t i) const { return const_cast<Array*>(this)->at_checked(i); }
    int Length() const { return int(this->size()); }

private:
    T& at_checked(std::size_t i) {
        if (i >= this->size())
            throw MissingReference("index " + std::to_string(i) + " is out of range (" + std::to_string(this->size()) +
                                   " entries)");
        return std::vector<T>::operator[](i);
    }
};

}  // namespace engine
