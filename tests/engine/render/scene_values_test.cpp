// Values of the engine's components in scene data: enums outside their names and numbers outside
// their described ranges are refused with the file and the JSON path; the limits themselves load.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/data/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// Feeds small scene files through the real loader and checks which component values it refuses and
// how it reports them. Load wraps component JSON in a one-object scene, writes it to a temporary
// directory and turns a DataError into a string of path and message, with an empty string for
// success. The tests then search that string, or look at the scene that became active. SetUp must
// register the render and UI types before a scene naming them is loaded.
class SceneValues : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        RegisterUiTypes();
        // The process id keeps test processes running at the same time from overwriting or
        // deleting each other's files.
        dir = std::filesystem::temp_directory_path() / ("triad-values-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        rt.SetSceneSource(std::make_unique<SceneFiles>(dir));
        // The name marks the scene that must still be active after a refused load.
        rt.NewEmptyScene("Before");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    /// Loads a scene of one object with `component`; returns the error, or "" when it loaded.
    std::string Load(const std::string& component) {
        auto file = dir / "Values.json";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader opens it. The text goes inside the array brackets as it is,
        // so one call can pass several components separated by commas.
        std::ofstream(file) << R"({"objects": [{"name": "A", "components": [)" + component + "]}]}";
        try {
            rt.LoadSceneNow(file.string());
            return "";
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), file.string());
            return e.path() + ": " + e.what();
        }
    }

    std::filesystem::path dir;
    Runtime rt;
};

TEST_F(SceneValues, OutOfRangeEnumsAndAbsurdValuesAreRefused) {
    struct Case {
        const char* component;
        const char* path;  ///< under objects[0].components[0]
        const char* fragment;
    } cases[] = {
        {R"({"type": "Light", "lightType": 4})", "lightType",
         "value 4 is out of range: must be 0 to 2 (Directional, Point, Spot)"},
        {R"({"type": "Light", "shadows": -1})", "shadows", "out of range"},
        {R"({"type": "Light", "intensity": -2})", "intensity", "must not be negative"},
        {R"({"type": "Text", "alignment": 99})", "alignment", "value 99 is out of range: must be 0 to 8"},
        {R"({"type": "Text", "fontSize": -3})", "fontSize", "must not be negative (points)"},
        {R"({"type": "Camera", "fieldOfView": 2e9})", "fieldOfView", "must be above 0 and below 180 (degrees)"},
        {R"({"type": "Camera", "fieldOfView": 0})", "fieldOfView", "out of range"},
        {R"({"type": "Camera", "nearClipPlane": 0})", "nearClipPlane", "must be above 0 (m)"},
        {R"({"type": "Camera", "clearFlags": 4})", "clearFlags", "out of range"},
        {R"({"type": "Image", "fillAmount": 1.5})", "fillAmount", "1.5 is out of range: must be 0 to 1"},
        {R"({"type": "Image", "fillMethod": 12})", "fillMethod", "out of range"},
        {R"({"type": "CanvasGroup", "alpha": -0.1})", "alpha", "must be 0 to 1"},
        {R"({"type": "Canvas", "referenceResolution": [1280, 0]})", "referenceResolution", "0 is out of range"},
        {R"({"type": "ParticleSystem", "coneAngle": 120})", "coneAngle", "must be 0 to 90 (degrees)"},
        {R"({"type": "ParticleSystem", "startSize": 1e400})", "startSize", "beyond the range of a decimal number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        std::string error = Load(c.component);
        // The closing ": " makes the path end at the field: for referenceResolution the error
        // names the field, not the element that is 0. A value that loads by mistake returns "" and
        // fails both searches.
        EXPECT_NE(error.find(std::string("objects[0].components[0].") + c.path + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
        // The cases share one runtime, so this also shows that each case starts from the same
        // scene as the first.
        EXPECT_EQ(Scenes::Active().name(), "Before") << "the running scene stays";
    }
}

TEST_F(SceneValues, TheLimitsThemselvesLoad) {
    // Zero intensity, zero alpha and the highest enum values are limits that belong to their
    // ranges. The field of view must stay below 180, so 179.9 stands just inside; clearFlags 3 is
    // the neighbour of the refused 4.
    EXPECT_EQ(Load(R"({"type": "Camera", "fieldOfView": 179.9, "nearClipPlane": 0.01, "clearFlags": 3},
                     {"type": "Light", "lightType": 2, "intensity": 0},
                     {"type": "CanvasGroup", "alpha": 0})"),
              "");
    auto* camera = SceneObject::Find("A")->Get<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 179.9f);
    EXPECT_EQ(camera->clearFlags, CameraClearFlags::Nothing);
}

}  // namespace
