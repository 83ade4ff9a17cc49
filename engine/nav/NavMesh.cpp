/*
 * Turns a scene's static collision triangles into a Detour navmesh and runs the crowd that walks
 * on it. Scene loading leads to Bake, which gathers triangles, then takes finished data from
 * memory or disk, or builds it with Recast. That data becomes a mesh with its query and filter,
 * and a crowd is created on top. The crowd points into the mesh, so it must be dropped before the
 * mesh is. Agents stay registered across bakes and lose only their slots, which a later Step hands
 * out again.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>

#include "engine/core/DataReader.h"
#include "engine/core/DebugDraw.h"
#include "engine/core/DiskCache.h"
#include "engine/core/Log.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TerrainCollider.h"

namespace engine {

namespace {

// The system constructed last; agents reach it through current() and must expect null.
NavSystem* g_nav = nullptr;

// BakeTiles stamps this flag on polygons, and the filters of the query and the crowd ask for it.
// If they disagreed, searches would find nothing.
constexpr unsigned short kWalkable = 1;  // polygon flag of walkable ground

// Recast objects come from its own allocator and need its free functions. Owned this way, they are
// released on each early return of the bake.
template <typename T, void (*Free)(T*)>
struct RcDeleter {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// One moving ancestor is enough: a box below an object with a Rigidbody is left out, as it would
// leave its baked ground behind. Whether that component is enabled does not matter.
bool IsStatic(const SceneObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        for (auto& c : t->sceneObject()->components())
            if (dynamic_cast<Rigidbody*>(c.get()) || dynamic_cast<NavAgent*>(c.get())) return false;
    return true;
}

// An inactive object hides its whole subtree, while a layer outside the mask skips only the
// object's own colliders and still visits its children.
void Collect(const SceneObject* go, int mask, std::vector<Vector3>& out) {
    if (!go->ownActive()) return;
    // The range is tested before the shift, which is undefined for negative or too large counts.
    // Layer 3 tests bit value 8.
    bool onLayer = go->layer() >= 0 && go->layer() < 32 && (mask & (1 << go->layer()));
    if (onLayer) {
        bool checked = false, isStatic = false;
        for (auto& c : go->components()) {
            auto* col = dynamic_cast<Collider*>(c.get());
            if (!col || col->isTrigger || !col->enabled()) continue;
            if (!dynamic_cast<BoxCollider*>(col) && !dynamic_cast<MeshCollider*>(col) &&
                !dynamic_cast<TerrainCollider*>(col))
                continue;
            // IsStatic climbs to the root, so it runs at most once per object, and only when there
            // is a usable collider.
            if (!checked) isStatic = IsStatic(go), checked = true;
            if (isStatic) col->CollectTriangles(out);
        }
    }
    for (Transform* child : go->transform()->children()) Collect(child->sceneObject(), mask, out);
}

// Baked meshes of this run, newest last, so reloading a level never bakes it again; a few levels'
// worth (the disk cache holds the rest).
constexpr std::size_t kKeptBakes = 8;
using BakeData = std::shared_ptr<const std::vector<unsigned char>>;
// Hold KeptBakesMutex while using the list. Entries are shared pointers, so data already taken out
// survives its removal here.
std::list<std::pair<uint64_t, BakeData>>& KeptBakes() {
    static std::list<std::pair<uint64_t, BakeData>> kept;
    return kept;
}
std::mutex& KeptBakesMutex() {
    static std::mutex m;
    return m;
}

// Raised whenever the bake below changes what it makes from the same input.
constexpr uint32_t kBakeFormat = 1;

/// A key for the bake of `triangles` with `s`: everything the bake reads, the Detour data
/// version and the program.
uint64_t BakeKey(const std::vector<Vector3>& triangles, const NavMeshSettings& s) {
    // The layer mask acts only through the triangles it selects, and the crowd limits do not
    // affect the mesh, so none of them is in the key: changing maxAgents reuses the bake.
    DiskCache::Hasher h;
    h.Add(kBakeFormat).Add(int(DT_NAVMESH_VERSION)).Add(DiskCache::ProgramStamp());
    h.Add(s.agentRadius).Add(s.agentHeight).Add(s.agentMaxClimb).Add(s.agentMaxSlope).Add(s.cellSize).Add(s.cellHeight);
    h.Add(triangles);
    return h.value();
}

}  // namespace

// ---------------------------------------------------------------- settings

void NavMeshSettings::Describe(Describer<NavMeshSettings>& d) {
    constexpr double kBig = 1e4;  // metres: no level is larger, and Recast's grid would not fit
    d.Field("agentRadius", &NavMeshSettings::agentRadius, Range::Above(0).Below(kBig).In("m"))
        .Field("agentHeight", &NavMeshSettings::agentHeight, Range::Above(0).Below(kBig).In("m"))
        .Field("agentMaxClimb", &NavMeshSettings::agentMaxClimb, Range::AtLeast(0).Below(kBig).In("m"))
        .Field("agentMaxSlope", &NavMeshSettings::agentMaxSlope, Range::AtLeast(0).Below(90).In("degrees"))
        .Field("cellSize", &NavMeshSettings::cellSize, Range::AtLeast(0.01).Below(kBig).In("m"))
        .Field("cellHeight", &NavMeshSettings::cellHeight, Range::AtLeast(0.01).Below(kBig).In("m"))
        .Property("layers", &NavMeshSettings::layerMask, &NavMeshSettings::SetLayerMask)
        .Field("maxAgents", &NavMeshSettings::maxAgents, Range::Between(1, 4096))
        .Field("maxAgentRadius", &NavMeshSettings::maxAgentRadius, Range::Above(0).Below(kBig).In("m"));
}

// Without a navmesh block the defaults apply. Bad data throws a DataError, which NavSystem::Bake
// catches.
NavMeshSettings NavMeshSettings::FromSceneSettings(const nlohmann::json& settings, const std::string& file) {
    NavMeshSettings s;
    if (!settings.is_object() || !settings.contains("navmesh")) return s;
    DataReader(file, "settings.navmesh").Read(settings["navmesh"], s);
    return s;
}

// ---------------------------------------------------------------- bake

NavMesh::~NavMesh() {
    // The query refers to the mesh and goes first. Either may be null when FromData gave up
    // halfway; Detour's free functions accept that.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

std::unique_ptr<NavMesh> NavMesh::Bake(const std::vector<Vector3>& triangles, const NavMeshSettings& s,
                                       std::string& error) {
    const uint64_t key = BakeKey(triangles, s);
    BakeData data;
    {
        // The lock covers only the lookup, so the slow load or bake does not block other users of
        // the list.
        std::lock_guard lock(KeptBakesMutex());
        auto& kept = KeptBakes();
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->first == key) {
                data = it->second;
                // Moves the hit to the back without copying, which makes the front the least
                // recently used entry, the one dropped first.
                kept.splice(kept.end(), kept, it);
                break;
            }
    }
    // Means the data still has to be added to the kept list; a fresh bake sets it too.
    bool fromDisk = false;
    if (!data) {
        auto bytes = std::make_shared<std::vector<unsigned char>>();
        if (DiskCache::Load("navmesh", key, *bytes)) {
            data = std::move(bytes);
            fromDisk = true;
        }
    }
    std::unique_ptr<NavMesh> nav;
    if (data) nav = FromData(*data, s, error);
    if (!nav) {
        // Not kept, or the kept data was damaged: bake again and keep the new data.
        auto bytes = std::make_shared<std::vector<unsigned char>>();
        if (!BakeTiles(triangles, s, *bytes, error)) return nullptr;
        nav = FromData(*bytes, s, error);
        if (!nav) return nullptr;
        // Stored only after FromData has accepted the bytes, so a bake that Detour rejects does
        // not reach the disk cache.
        DiskCache::Store("navmesh", key, bytes->data(), bytes->size());
        data = std::move(bytes);
        fromDisk = true;
    }
    if (fromDisk) {
        std::lock_guard lock(KeptBakesMutex());
        auto& kept = KeptBakes();
        kept.emplace_back(key, data);
        // The ninth entry pushes out the front one, which can still be loaded from disk.
        if (kept.size() > kKeptBakes) kept.pop_front();
    }
    return nav;
}

// Clears memory only; the next Bake of the same input may still be answered by the disk cache.
void NavMesh::ForgetKeptBakes() {
    std::lock_guard lock(KeptBakesMutex());
    KeptBakes().clear();
}

std::unique_ptr<NavMesh> NavMesh::FromData(const std::vector<unsigned char>& bytes, const NavMeshSettings& s,
                                           std::string& error) {
    // Detour owns (and frees) the tile data it is given: a copy, so the kept bytes stay.
    auto* data = static_cast<unsigned char*>(dtAlloc(int(bytes.size()), DT_ALLOC_PERM));
    if (!data) {
        error = "out of memory for the navmesh";
        return nullptr;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    std::unique_ptr<NavMesh> nav(new NavMesh());
    nav->settings_ = s;
    // The mesh takes over the data only when init succeeds, through DT_TILE_FREE_DATA. Until then
    // it is ours to free.
    nav->mesh_ = dtAllocNavMesh();
    if (!nav->mesh_ || dtStatusFailed(nav->mesh_->init(data, int(bytes.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "Detour rejected the mesh";
        return nullptr;
    }
    nav->query_ = dtAllocNavMeshQuery();
    // 4096 is the number of search nodes the query may use, which bounds how far one path search
    // can spread.
    if (!nav->query_ || dtStatusFailed(nav->query_->init(nav->mesh_, 4096))) {
        error = "out of memory for navmesh queries";
        return nullptr;
    }
    nav->filter_ = std::make_unique<dtQueryFilter>();
    nav->filter_->setIncludeFlags(kWalkable);
    nav->filter_->setExcludeFlags(0);

    // Edges for the debug view, drawn a cell above the polygons.
    const dtNavMesh* m = nav->mesh_;
    // The mesh is initialised from a single block of data, so tile 0 holds all of it.
    const dtMeshTile* tile = m->getTile(0);
    if (tile && tile->header)
        for (int i = 0; i < tile->header->polyCount; ++i) {
            const dtPoly& p = tile->polys[i];
            if (p.getType() != DT_POLYTYPE_GROUND) continue;
            for (int j = 0; j < p.vertCount; ++j) {
                // Each edge is pushed as two points, the last vertex pairing with the first: a
                // quad gives 4 edges and 8 points. Render depends on this pairing. An edge shared
                // by two polygons is stored twice.
                for (int k : {int(p.verts[j]), int(p.verts[(j + 1) % p.vertCount])}) {
                    const float* v = &tile->verts[k * 3];
                    nav->edges_.push_back({v[0], v[1] + s.cellHeight, v[2]});
                }
            }
        }
    return nav;
}

// Expects three consecutive vertices per triangle. On failure `error` is set and `out` is left
// untouched. The stages run from voxels through regions and contours to polygons, each reading the
// one before.
bool NavMesh::BakeTiles(const std::vector<Vector3>& triangles, const NavMeshSettings& s,
                        std::vector<unsigned char>& out, std::string& error) {
    const int ntris = int(triangles.size() / 3);
    if (ntris == 0) {
        error = "no static geometry to bake";
        return false;
    }
    // Reads the vectors as one flat float array, so Vector3 must be three packed floats. The empty
    // case has already returned, so element 0 exists.
    const float* verts = &triangles[0].x;
    const int nverts = ntris * 3;
    std::vector<int> tris(static_cast<std::size_t>(nverts));
    // Triangles share no vertices, so the index list simply counts up.
    for (int i = 0; i < nverts; ++i) tris[i] = i;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the grid never allows more than the
    // settings do. With 0.2 m cells, a height of 1.9 m is 9.5 and becomes 10, and a climb of 0.5 m
    // is 2.5 and becomes 2.
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    // A limit of 12 m expressed in cells: 24 at a cell size of 0.5 m.
    cfg.maxEdgeLen = int(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas count cells, so they grow with cellSize. At 0.5 m, isolated regions under 64 cells, 16
    // m², are dropped, and those under 400 cells are merged into neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Six is the most vertices Detour allows in a polygon.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Multiplied as double because an int would overflow: 50,000 x 50,000 is 2.5 billion. The
    // limit stops the bake before it tries to allocate such a grid; 8,000 x 8,000 is just allowed.
    if (cfg.width <= 0 || cfg.height <= 0 || double(cfg.width) * cfg.height > 64e6) {
        error = fmt::format("the level spans {} x {} cells of {} m; raise cellSize", cfg.width, cfg.height, cfg.cs);
        return false;
    }

    rcContext ctx(false);
    HeightfieldPtr hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the heightfield";
        return false;
    }
    // Everything starts as not walkable, and only triangles within the slope limit are marked.
    // Steep ones are still rasterised, so they block the way.
    std::vector<unsigned char> areas(std::size_t(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, tris.data(), areas.data(), ntris, *hf, cfg.walkableClimb)) {
        error = "rasterising the geometry failed";
        return false;
    }
    // This filter makes low steps walkable and the next two take ground away. Run last, it could
    // bring back spans they had rejected.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        error = "building the compact heightfield failed";
        return false;
    }
    // The compact field replaces it from here on; freeing it now lowers the peak memory of the
    // later stages.
    hf.reset();
    // Eroding by the agent's radius comes before the regions, so the finished polygons hold
    // positions for the agent's centre, clear of walls. The regions in turn need the distance
    // field.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "building regions failed";
        return false;
    }
    ContoursPtr cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "building contours failed";
        return false;
    }
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "building polygons failed";
        return false;
    }
    // Adds height detail that the flat polygons lose. It samples the compact heightfield, which
    // must therefore live until here.
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "building the detail mesh failed";
        return false;
    }
    if (pmesh->npolys == 0) {
        error = "nothing is walkable";
        return false;
    }
    // Recast leaves the polygon flags for the caller to set. Without this step the filters would
    // match no polygon.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkable : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour wants these in metres, unlike the cell counts given to Recast above.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "the mesh is too large for one tile (" + std::to_string(pmesh->nverts) + " vertices); raise cellSize";
        return false;
    }
    // The block comes from Detour's allocator, so it is copied out and returned there.
    out.assign(data, data + size);
    dtFree(data);
    return true;
}

// The distance sets a box, not a sphere: 2 reaches 2 m to each side and 4 m up and down. `out`
// changes only on success.
bool NavMesh::SamplePosition(const Vector3& position, float maxDistance, Vector3& out) const {
    float ext[3] = {maxDistance, maxDistance * 2, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(&position.x, ext, filter_.get(), &ref, nearest)) || !ref) return false;
    out = {nearest[0], nearest[1], nearest[2]};
    return true;
}

bool NavMesh::PathLength(const Vector3& from, const Vector3& to, float& length) const {
    float ext[3] = {2, 4, 2};
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    // The status is not needed: a failed or empty search leaves the reference at 0, which is
    // tested below.
    query_->findNearestPoly(&from.x, ext, filter_.get(), &a, pa);
    query_->findNearestPoly(&to.x, ext, filter_.get(), &b, pb);
    if (!a || !b) return false;
    constexpr int kMax = 512;
    dtPolyRef path[kMax];
    int n = 0;
    if (dtStatusFailed(query_->findPath(a, b, pa, pb, filter_.get(), path, &n, kMax)) || n == 0) return false;
    // Detour returns the best path it has even if the goal is cut off or the buffer fills, so the
    // last polygon must be the goal's.
    if (path[n - 1] != b) return false;  // partial: no path to the point
    float straight[kMax * 3];
    int ns = 0;
    query_->findStraightPath(pa, pb, path, n, straight, nullptr, nullptr, &ns, kMax);
    length = 0;
    // Starts at 1 because each step measures back to the previous corner; `from` and `to` count
    // from their nearest points on the mesh.
    for (int i = 1; i < ns; ++i) length += dtVdist(&straight[(i - 1) * 3], &straight[i * 3]);
    return true;
}

int NavMesh::polygonCount() const {
    const dtNavMesh* m = mesh_;
    const dtMeshTile* tile = m->getTile(0);
    return tile && tile->header ? tile->header->polyCount : 0;
}

std::vector<Vector3> NavMeshBuilder::CollectSources(const Scene& scene, int layerMask) {
    std::vector<Vector3> out;
    for (const SceneObject* root : scene.roots()) Collect(root, layerMask, out);
    return out;
}

// ---------------------------------------------------------------- service

NavSystem::NavSystem() { g_nav = this; }

NavSystem::~NavSystem() {
    // Agents can outlive the system. Clearing their state keeps their destructors from
    // unregistering with another one.
    for (NavAgent* a : agents_) {
        a->registered_ = false;
        a->index_ = -1;
    }
    dropCrowd();
    // A newer system may already have taken the place, and it must stay current.
    if (g_nav == this) g_nav = nullptr;
}

NavSystem* NavSystem::current() { return g_nav; }

// Slot numbers mean nothing without their crowd, so each agent is reset to -1 and gets a new one
// from place once a crowd exists again. Calling this without a crowd does no harm.
void NavSystem::dropCrowd() {
    for (NavAgent* a : agents_) a->index_ = -1;
    dtFreeCrowd(crowd_);
    crowd_ = nullptr;
}

// Whatever the outcome, the previous mesh goes: a scene with broken settings or no geometry must
// not keep the ground of the last one.
bool NavSystem::Bake(Scene& scene) {
    NavMeshSettings s;
    try {
        s = NavMeshSettings::FromSceneSettings(scene.settings(), scene.path().empty() ? scene.name() : scene.path());
    } catch (const DataError& e) {
        Log::Error("navmesh not baked: {}", e.what());
        dropCrowd();
        mesh_.reset();
        return false;
    }
    std::vector<Vector3> tris = NavMeshBuilder::CollectSources(scene, s.layers);
    if (tris.empty()) {
        // Menus and empty scenes have nothing to walk on; that is not an error.
        dropCrowd();
        mesh_.reset();
        return false;
    }
    return Bake(tris, s);
}

bool NavSystem::Bake(const std::vector<Vector3>& triangles, const NavMeshSettings& settings) {
    // The order matters, as the crowd still points into the mesh.
    dropCrowd();
    mesh_.reset();
    std::string error;
    mesh_ = NavMesh::Bake(triangles, settings, error);
    if (!mesh_) {
        Log::Error("navmesh not baked: {}", error);
        return false;
    }
    crowd_ = dtAllocCrowd();
    // If the crowd fails the mesh stays, so position and path queries still work although no agent
    // can move.
    if (!crowd_ || !crowd_->init(settings.maxAgents, settings.maxAgentRadius, mesh_->mesh())) {
        Log::Error("navmesh: the crowd could not be created");
        dropCrowd();
        return false;
    }
    // The crowd has its own filters, separate from the mesh's. Number 0 is the one ParamsOf
    // selects through queryFilterType.
    dtQueryFilter* f = crowd_->getEditableFilter(0);
    f->setIncludeFlags(kWalkable);
    f->setExcludeFlags(0);
    return true;
}

void NavSystem::SceneReady(Scene& scene) { Bake(scene); }

void NavSystem::SceneUnloading(Scene& scene) {
    dropCrowd();
    mesh_.reset();
}

// Registering twice has no effect, so an agent is stepped once per update. It has no slot yet and
// needs no crowd at this point.
void NavSystem::Register(NavAgent* a) {
    if (a->registered_) return;
    a->registered_ = true;
    a->index_ = -1;
    agents_.push_back(a);
}

void NavSystem::Unregister(NavAgent* a) {
    if (!a->registered_) return;
    // The slot is released while index_ still names it. Erasing from agents_ below shifts the
    // list, so this must not run inside Step's loops.
    if (crowd_ && a->index_ >= 0) crowd_->removeAgent(a->index_);
    a->index_ = -1;
    a->registered_ = false;
    agents_.erase(std::remove(agents_.begin(), agents_.end(), a), agents_.end());
}

void NavSystem::BeginFrame() { Step(Clock::frameTime()); }

void NavSystem::Render() {
    if (!DebugDraw::enabled || !mesh_) return;
    const auto& e = mesh_->edges();
    // Takes the points in pairs, one line per edge; i + 1 keeps the last read inside the list.
    for (std::size_t i = 0; i + 1 < e.size(); i += 2) DebugDraw::AddLine(e[i], e[i + 1], Color(0.1f, 0.7f, 1.f));
}

void RegisterNavTypes() { TypeRegistry::Add<NavAgent>(); }

}  // namespace engine
