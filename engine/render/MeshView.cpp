/*
 * Connects scene objects to the model catalogue and their materials. A mesh name is checked when
 * scene data loads and looked up again, through a cache, when the model is asked for. Slot
 * materials come from the list if it has entries, otherwise from the single material, and reads
 * and writes of slot 0 follow the same choice.
 */
#include "engine/render/MeshView.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
std::string KnownModels() {
    std::string s;
    for (auto& n : ModelNames()) s += (s.empty() ? "" : ", ") + n;
    return s;
}
}  // namespace

void FieldCodec<MeshName>::Read(const nlohmann::json& j, MeshName& v, LoadContext& ctx) {
    if (!j.is_string()) ctx.Fail("expected a model name, found " + detail::JsonTypeName(j));
    std::string name = j.get<std::string>();
    if (!FindModel(name)) ctx.Fail("unknown model \"" + name + "\" (one of " + KnownModels() + ")");
    v.name = std::move(name);
}

void MeshView::Describe(Describer<MeshView>& d) {
    d.Field("mesh", &MeshView::mesh)
        .Field("material", &MeshView::material)
        .Field("materials", &MeshView::materials)
        .Field("castShadows", &MeshView::castShadows)
        .Field("receiveShadows", &MeshView::receiveShadows);
}

MeshView::~MeshView() = default;

const Model* MeshView::model() const {
    // The second test covers an empty name, which equals the initial cache key before any lookup.
    // After a failed lookup, reported_ stops further searches and log lines until the name
    // changes.
    if (mesh.name != cachedName_ || (!cachedModel_ && !reported_)) {
        cachedName_ = mesh.name;
        cachedModel_ = FindModel(mesh.name);
        reported_ = false;
        if (!cachedModel_) {
            reported_ = true;
            Log::Error("{}: unknown model \"{}\" (one of {}); nothing is drawn", Path(), mesh.name, KnownModels());
        }
    }
    return cachedModel_;
}

Material* MeshView::sharedMaterialAt(int slot) const {
    if (slot < 0) return nullptr;
    // A non-empty list hides `material` altogether, even for slots past its end.
    if (!materials.empty())
        return std::size_t(slot) < materials.size() ? materials.at(std::size_t(slot)).get() : nullptr;
    return slot == 0 ? material.get() : nullptr;
}

void MeshView::SetSharedMaterial(Material* m) {
    if (!materials.empty()) materials.at(0) = m;
    else material = m;
}

Material* MeshView::GetMaterial() {
    Material* current = sharedMaterial();
    // If another material has been put in slot 0 since, that one is cloned and the earlier copy is
    // destroyed. An empty slot gets a default Material.
    if (instance_ && current == instance_.get()) return current;
    instance_ = current ? current->Clone() : std::make_unique<Material>();
    SetSharedMaterial(instance_.get());
    return instance_.get();
}

void MaterialSet::Describe(Describer<MaterialSet>& d) { d.Field("materials", &MaterialSet::materials); }

void MaterialSet::OnCreate() {
    for (MeshView* v : sceneObject()->AllInChildren<MeshView>(true)) v->materials = materials;
}

EnabledList<MeshView> MeshView::activeRenderers() { return Runtime::Enabled<MeshView>(); }

}  // namespace engine
