#include "engine/core/Object.h"

#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};

// Slot 0 stays empty so that a zero id is never live. The tables are never freed: objects held
// by other function statics (asset tables, generated textures) unregister during exit, possibly
// after a static table here would already have been destroyed.
std::vector<Slot>& slots() {
    static auto* s = new std::vector<Slot>(1);
    return *s;
}
std::vector<uint32_t>& freeSlots() {
    static auto* f = new std::vector<uint32_t>;
    return *f;
}
}  // namespace

Object::Object() {
    auto& s = slots();
    uint32_t index;
    if (!freeSlots().empty()) {
        index = freeSlots().back();
        freeSlots().pop_back();
    } else {
        index = uint32_t(s.size());
        s.push_back({});
    }
    s[index].object = this;
    id_ = {index, s[index].generation};
}

Object::~Object() {
    auto& slot = slots()[id_.index];
    assert(slot.object == this);
    slot.object = nullptr;
    // A new generation makes every handle to this slot stale.
    ++slot.generation;
    freeSlots().push_back(id_.index);
}

Object* Object::Lookup(ObjectId id) {
    if (!id) return nullptr;
    auto& s = slots();
    if (id.index >= s.size()) return nullptr;
    const Slot& slot = s[id.index];
    return slot.generation == id.generation ? slot.object : nullptr;
}

void Object::Destroy(Object* obj, float delay) {
    if (!obj) return;
    Runtime::Get().QueueDestroy(obj, delay);
}
void Object::Destroy(SceneObject* obj, float delay) { Destroy(static_cast<Object*>(obj), delay); }
void Object::Destroy(Component* obj, float delay) { Destroy(static_cast<Object*>(obj), delay); }

void Object::KeepAcrossScenes(Object* obj) {
    SceneObject* go = dynamic_cast<SceneObject*>(obj);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->sceneObject();
    if (!go) return;
    if (go->transform()->parent()) {
        Log::Error("KeepAcrossScenes only works for root objects ({} has a parent)", go->Path());
        return;
    }
    Runtime::Get().MakePersistent(go);
}

}  // namespace engine
