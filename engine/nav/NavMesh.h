#pragma once
// Navigation: the navmesh baked with Recast from a scene's static colliders, and the service
// that moves NavMeshAgents over it with DetourCrowd.
//
// What is baked: every enabled, non-trigger BoxCollider, MeshCollider and TerrainCollider (within
// its navArea) on an object active in its hierarchy, on a layer of `layers`, with no Rigidbody on it or above it and no NavAgent
// on it or above it (agents and moving bodies never carve the mesh they walk on). The bake runs
// when a scene becomes ready, before its objects wake, with the settings of the scene file's
// "settings": {"navmesh": {...}}.
//
// When agents move: once per frame, in BeginFrame (phase 1), by that frame's scaled frame time.
// Requests made during a frame (MoveTo) are processed, sliced, by the next update, so
// `planning` is true at least until then. Headless runs are repeatable bit for bit.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
class dtQueryFilter;

namespace engine {

class NavAgent;

/// Bake settings; JSON keys are the field names. Limits in brackets.
struct NavMeshSettings {
    float agentRadius = 0.5f;    ///< m, clearance kept from walls [> 0]
    float agentHeight = 2.f;     ///< m, headroom needed [> 0]
    float agentMaxClimb = 0.4f;  ///< m, highest step walked up [>= 0]
    float agentMaxSlope = 45.f;  ///< degrees, steepest walkable slope [0, 90)
    float cellSize = 0.3f;       ///< m, horizontal voxel size [> 0]; smaller is finer and slower
    float cellHeight = 0.1f;     ///< m, vertical voxel size [> 0]; the mesh floats up to this high
    int layers = -1;             ///< mask of the layers whose colliders are baked
    int maxAgents = 256;         ///< agents the crowd holds at once [1, 4096]
    float maxAgentRadius = 3.f;  ///< m, the widest agent radius the crowd plans for [> 0]

    /// Limits and units are in the description; "layers" reads a mask or a list of layers.
    static void Describe(Describer<NavMeshSettings>& d);
    LayerSet layerMask() const { return {layers}; }
    void SetLayerMask(LayerSet m) { layers = m.value; }

    /// Reads "navmesh" of a scene's settings (absent keys keep their defaults). Throws DataError
    /// naming `file` and the JSON path ("settings.navmesh.cellSize") of a bad value.
    static NavMeshSettings FromSceneSettings(const nlohmann::json& settings, const std::string& file);
};

/// A baked navmesh and a query object over it.
class NavMesh {
public:
    ~NavMesh();
    /// Bakes world-space triangles (three vertices each). Returns nullptr, with `error` set,
    /// when there is nothing walkable or Recast fails. A bake of the same triangles and settings
    /// by this program is made once: kept for the run and in the user's cache folder.
    static std::unique_ptr<NavMesh> Bake(const std::vector<Vector3>& triangles, const NavMeshSettings& settings,
                                         std::string& error);

    /// Drops the bakes kept for this run (the disk cache stays), so the next bake reads the
    /// disk or bakes anew (tests, tools).
    static void ForgetKeptBakes();

    /// The closest point on the mesh within `maxDistance` (horizontally; twice that vertically)
    /// of `position`.
    bool SamplePosition(const Vector3& position, float maxDistance, Vector3& out) const;
    /// Length of the shortest path between two points on the mesh; false if there is none.
    bool PathLength(const Vector3& from, const Vector3& to, float& length) const;
    int polygonCount() const;

    dtNavMesh* mesh() const { return mesh_; }
    dtNavMeshQuery* query() const { return query_; }
    const dtQueryFilter& filter() const { return *filter_; }
    const NavMeshSettings& settings() const { return settings_; }
    /// Polygon edges, pairs of points, for the debug view.
    const std::vector<Vector3>& edges() const { return edges_; }

private:
    NavMesh() = default;
    /// A mesh over Detour tile data (as the bake makes and the cache keeps).
    static std::unique_ptr<NavMesh> FromData(const std::vector<unsigned char>& data, const NavMeshSettings& settings,
                                             std::string& error);
    /// The Recast pipeline: triangles to Detour tile data.
    static bool BakeTiles(const std::vector<Vector3>& triangles, const NavMeshSettings& settings,
                          std::vector<unsigned char>& out, std::string& error);
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    NavMeshSettings settings_;
    std::vector<Vector3> edges_;
};

/// Gathers what a scene's navmesh is baked from (see the top of this file).
class NavMeshBuilder {
public:
    /// World-space triangles of the scene's static colliders.
    static std::vector<Vector3> CollectSources(const Scene& scene, int layerMask);
};

/// The navigation service: bakes at SceneReady and runs the crowd in BeginFrame.
class NavSystem : public Subsystem {
public:
    NavSystem();
    ~NavSystem() override;
    const char* name() const override { return "nav"; }
    void BeginFrame() override;
    void Render() override;
    void SceneReady(Scene& scene) override;
    void SceneUnloading(Scene& scene) override;

    /// The service of the running runtime, or nullptr.
    static NavSystem* current();

    /// Bakes `scene` now with its settings (tests, editors). Returns false and logs when there is
    /// nothing to bake or the settings are bad. Agents move onto the new mesh.
    bool Bake(Scene& scene);
    /// Bakes from given triangles and settings.
    bool Bake(const std::vector<Vector3>& triangles, const NavMeshSettings& settings);
    /// The current mesh, or nullptr.
    const NavMesh* navMesh() const { return mesh_.get(); }
    dtCrowd* crowd() const { return crowd_; }
    /// Moves every agent by `dt` seconds (BeginFrame calls it with the frame's scaled time).
    void Step(float dt);

    // Used by NavAgent.
    void Register(NavAgent* a);
    void Unregister(NavAgent* a);

private:
    friend class NavAgent;
    void dropCrowd();
    bool place(NavAgent& a);

    std::unique_ptr<NavMesh> mesh_;
    dtCrowd* crowd_ = nullptr;
    std::vector<NavAgent*> agents_;  ///< registration order: the crowd's update order
};

/// Adds the navigation component types to the registry.
void RegisterNavTypes();

}  // namespace engine
