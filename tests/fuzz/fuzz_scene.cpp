// Scene and template files: each input is loaded as a scene, and as a template placed by a scene,
// with the engine's component types and the game's real templates beside it.

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/data/SceneLoader.h"
#include "engine/ui/UiSystem.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;

struct World {
    fs::path dir = fuzz::Scratch() / "content";
    fs::path scene = dir / "scenes" / "FuzzScene.json";
    fs::path placing = dir / "scenes" / "Placing.json";
    fs::path templ = dir / "templates" / "FuzzTemplate.json";
    engine::Runtime rt;

    World() {
        fs::create_directories(dir / "scenes");
        fs::copy(fs::path(TRIAD_CONTENT_DIR) / "templates", dir / "templates",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::ofstream(placing) << R"({"name": "Placing", "objects": [{"template": "FuzzTemplate", "name": "A"},
            {"name": "B", "children": [{"template": "FuzzTemplate"}]}]})";
        engine::TypeRegistry::Add<engine::Transform>();
        engine::RegisterUiTypes();
        rt.SetSceneSource(std::make_unique<engine::SceneFiles>(dir));
        rt.NewEmptyScene();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World* w = new World;  // kept to exit: templates live as long as the runtime
    engine::Log::Capture quiet;
    fuzz::WriteFile(w->scene, data, size);
    fuzz::WriteFile(w->templ, data, size);
    // A template is read once; forget the last input's.
    engine::SceneFiles::SetTemplateFolder(w->dir);
    engine::SceneFiles::SetTemplateFolder(w->dir / "templates");
    fuzz::ExpectDataErrorsOnly([&] { w->rt.LoadSceneNow(w->scene.string()); });
    fuzz::ExpectDataErrorsOnly([&] { w->rt.LoadSceneNow(w->placing.string()); });
    w->rt.NewEmptyScene();
    return 0;
}
