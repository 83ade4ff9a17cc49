#pragma once
// Assembles a composite model of the catalogue from placed primitives (internal to the renderer;
// Meshes.cpp and LevelModels.cpp build with it).

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <utility>

#include "engine/render/Meshes.h"

namespace engine {

// Details drawn only while their radius covers this many pixels: a far figure keeps its limbs
// and drops its eyes, straps and pouches, which a software rasteriser would pay for unseen.
constexpr float kDetailPixels = 2.5f;

class ModelBuilder {
public:
    explicit ModelBuilder(std::string name) { model_.name = std::move(name); }
    /// A part at `pos` with size `scale` (of the primitive's unit size), turned by Euler degrees.
    ModelBuilder& Add(Primitive p, Vector3 pos, Vector3 scale, Color color, int slot = 0, Vector3 euler = {0, 0, 0}) {
        Matrix4 local =
            glm::translate(Matrix4(1), pos) * glm::mat4_cast(math::Euler(euler)) * glm::scale(Matrix4(1), scale);
        model_.parts.push_back({p, local, color, slot});
        return *this;
    }
    /// A part placed by a whole matrix (a shape squashed after it is turned, such as a gable).
    ModelBuilder& AddPlaced(Primitive p, const Matrix4& local, Color color, int slot = 0) {
        model_.parts.push_back({p, local, color, slot});
        return *this;
    }
    /// Marks the last part a detail: left out once its radius is below `pixels` on screen.
    ModelBuilder& Detail(float pixels = kDetailPixels) {
        model_.parts.back().minPixels = pixels;
        return *this;
    }
    /// Marks every part so far a detail: a small prop goes as a whole once it is a few pixels.
    ModelBuilder& AllDetail(float pixels) {
        for (ModelPart& part : model_.parts) part.minPixels = std::max(part.minPixels, pixels);
        return *this;
    }
    Model Build() {
        model_.boundsMin = Vector3(1e9f);
        model_.boundsMax = Vector3(-1e9f);
        for (auto& part : model_.parts) {
            const MeshData& mesh = PrimitiveMesh(part.primitive);
            // Over the vertices, not the part's box: turned round parts would overstate it.
            for (const Vertex& v : mesh.vertices) {
                Vector3 w = Vector3(part.local * Vector4(v.position, 1));
                model_.boundsMin = glm::min(model_.boundsMin, w);
                model_.boundsMax = glm::max(model_.boundsMax, w);
            }
        }
        model_.center = (model_.boundsMin + model_.boundsMax) * 0.5f;
        model_.radius = glm::length(model_.boundsMax - model_.center);
        return std::move(model_);
    }

private:
    Model model_;
};

}  // namespace engine
