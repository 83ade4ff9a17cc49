#pragma once
// Draws a model of the mesh catalogue ("box", "tank"...) at its object's transform.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Meshes.h"

namespace engine {

/// A model name from the catalogue. Scene data naming an unknown model fails to load, with the
/// file, the JSON path and the known names.
struct MeshName {
    std::string name = "box";
    MeshName() = default;
    MeshName(std::string n) : name(std::move(n)) {}
    MeshName(const char* n) : name(n) {}
    bool operator==(const MeshName&) const = default;
};
template <>
struct FieldCodec<MeshName> {
    static void Read(const nlohmann::json& j, MeshName& v, LoadContext& ctx);
    static nlohmann::json Write(const MeshName& v) { return v.name; }
    static void Copy(const MeshName& s, MeshName& d, const CloneMap&) { d = s; }
};

class MeshView : public Behaviour {
    TRIAD_COMPONENT(MeshView, Behaviour)

public:
    static constexpr bool ListedWhileEnabled = true;
    static void Describe(Describer<MeshView>& d);
    ~MeshView() override;

    MeshName mesh;                   ///< model drawn; an unknown name (set in code) draws nothing
    Ref<Material> material;          ///< slot 0, when `materials` is empty; none draws plain white
    Array<Ref<Material>> materials;  ///< slots 0, 1... of the model's parts, when given
    bool castShadows = true;
    bool receiveShadows = true;

    /// The model of `mesh`, or nullptr (logged once per renderer) when the name is unknown.
    const Model* model() const;
    /// The material of a slot, shared with every renderer that names it; nullptr if none.
    Material* sharedMaterialAt(int slot) const;
    Material* sharedMaterial() const { return sharedMaterialAt(0); }
    void SetSharedMaterial(Material* m);
    /// This renderer's own copy of its first material, made on first use: changes to it show on
    /// this renderer only. Lives as long as the renderer.
    Material* GetMaterial();

    /// Every enabled renderer on an active object (unordered). Valid until the next change.
    static EnabledList<MeshView> activeRenderers();

    bool WantsUpdates() const override { return false; }

private:
    std::unique_ptr<Material> instance_;
    mutable std::string cachedName_;
    mutable const Model* cachedModel_ = nullptr;
    mutable bool reported_ = false;
};

/// Dresses a whole model tree at once: on creation every MeshView at or below this object takes
/// `materials` as its slot materials, so one figure template serves every look by naming one
/// list (uniform, gear, skin...) on its root.
class MaterialSet : public Behaviour {
    TRIAD_COMPONENT(MaterialSet, Behaviour)

public:
    static void Describe(Describer<MaterialSet>& d);

    Array<Ref<Material>> materials;

    void OnCreate() override;
    bool WantsUpdates() const override { return false; }
};

}  // namespace engine
