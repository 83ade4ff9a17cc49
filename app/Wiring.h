#pragma once
// Puts the layers together for a run: where the content is, every layer's component types and
// asset loaders, its services and the script verbs it answers. A new layer or package adds its
// row to the layer table in Wiring.cpp (types, verbs) and its services to InstallSubsystems, in
// frame order; nothing else lists the layers.

#include <filesystem>

#include "app/Script.h"
#include "engine/core/Runtime.h"

namespace triad {

/// Where a run's content is: one root, every file and folder the layers read under it.
struct ContentPaths {
    std::filesystem::path root;  ///< scenes/, templates/, controllers/, sounds/, materials/, input/

    /// The source tree's content folder, absolute: for tests and benchmarks. The program itself
    /// looks for its content (ContentSearch.h), so no build path is linked into it.
    static ContentPaths BuiltIn();

    std::filesystem::path settings() const { return root / "settings.json"; }
    std::filesystem::path axes() const { return root / "input" / "axes.json"; }
    std::filesystem::path materials() const { return root / "materials"; }
};

/// Registers every layer's component types and asset loaders, with their files under `content`
/// (idempotent).
void RegisterAllTypes(const ContentPaths& content);
/// Gives a new runtime its scenes (from `content`) and every layer's services, in frame order.
/// `adViews` shows the ads as a window does (drawn, taking the pointer); by default only in a
/// window (headless, scripts answer them).
void InstallSubsystems(engine::Runtime& rt, bool headless, const ContentPaths& content, int adViews = -1);
/// Adds every layer's script verbs.
void AddVerbs(ScriptRunner& runner);

}  // namespace triad
