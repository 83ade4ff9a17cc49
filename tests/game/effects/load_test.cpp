// The effects as scene data: defaults by name, the sample UI templates working in a scene, and
// bad values rejected with the file and the JSON path.

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "EffectsFixture.h"
#include "engine/data/SceneLoader.h"
#include "engine/ui/Button.h"
#include "game/effects/Motions.h"
#include "game/effects/SpriteChanger.h"
#include "game/effects/TweenEffects.h"

namespace effects_test {
namespace {

using nlohmann::json;

// Loads scenes from real files on disk: SetUp makes a temporary directory, WriteScene puts a
// scene's JSON text there and returns its path, and TearDown removes the directory again. The
// tests go from the registry alone (names and default fields), through a scene built of templates
// that is run for half a second, to single bad components whose load must throw. The runtime also
// gets a scene source over the content directory.
class EffectsLoadTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        rt.SetSceneSource(std::make_unique<SceneFiles>(TRIAD_CONTENT_DIR));
        // The process id keeps test processes running side by side out of each other's directory.
        // Tests within one process share the name, so TearDown has to empty it between them.
        dir = std::filesystem::temp_directory_path() / ("triad-effects-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        EffectsTest::TearDown();
    }
    // Overwrites the same Effects.json on every call, so a test can write again once the last
    // scene is loaded. The temporary stream is closed at the end of its statement, which flushes
    // the text before the path is handed back.
    std::string WriteScene(const std::string& text) {
        auto path = dir / "Effects.json";
        std::ofstream(path) << text;
        return path.string();
    }
    std::filesystem::path dir;
};

// Goes through the registry without any scene: the type is looked up by name, a component is
// created on its own and one field is read back as JSON. A missing type or field ends the whole
// test, since the next line would use a null pointer; a wrong default lets the other rows run.
TEST_F(EffectsLoadTest, EveryComponentIsFoundByNameWithItsDefaults) {
    struct Case {
        const char* type;
        const char* field;
        // Compared as JSON, where 1 equals 1.0, so whole numbers here match float fields. The
        // fraction is written 0.2f because a float widened to double is not the double 0.2.
        json value;
    } cases[] = {
        {"LoopRotate", "movement", "xRotate"},
        {"boatEffect", "time", 1},
        {"boatEffect", "movement", "xMove"},
        {"OpenBoatGate", "delay", 5},
        {"ArrowAnimation", "speed", 1},
        {"ArrowAnimation", "attractorMode", false},
        {"AxisRotator", "smooth", 1},
        {"ScrollScript", "speed", {3, 0}},
        {"ScrollScript", "direction", {-1, 0}},
        {"UISlideIn", "slideType", "FromBottom"},
        {"UpdateRotation", "count", 0},
        {"RotationHelper", "rotation", 0},
        {"AS_rotation", "Speed", {0, 0, 0}},
        {"GlowObject", "firstDelay", 1},
        {"GlowObject", "secondDelay", 1},
        {"EmissionM", "firstDelay", 1},
        {"EmissionM", "secondDelay", 1},
        {"FpsDisplay", "interval", 0.2f},
        {"Look_At", "speed", 0},
        {"SpriteChanger", "clicked", false},
        {"DestroyObject", "time", 1},
        {"DisableObject", "time", 1},
        {"InvokeSoundController", "time", 3},
        {"WaypointManagerWS", "Waypoints", json::array()},
        {"BlinkEffect", "time", 0},
        {"bgScrollling", "speed", 0},
        {"BillboardBar", "m_Camera", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        const TypeInfo* type = TypeRegistry::Find(c.type);
        ASSERT_NE(type, nullptr);
        auto component = type->create();
        const FieldInfo* field = type->FindField(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->write(*component), c.value);
    }
    // These names are checked for registration alone, with no default looked at.
    for (const char* name :
         {"Rotation", "StartCameraMover", "ArrowEffect", "ButtonEffect", "DownArrowEffect", "LeftArrowEffect",
          "ScaleBtnEffect", "ArrowLookAt", "TargetLookat", "Waypoint", "CollisionScript", "ObjectSpawner"})
        EXPECT_NE(TypeRegistry::Find(name), nullptr) << name;
}

TEST_F(EffectsLoadTest, TheSampleTemplatesWorkOnACanvas) {
    rt.LoadSceneNow(WriteScene(R"({"name": "Effects", "objects": [
        {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"template": "effects_pulse_button", "name": "Play"},
            {"template": "effects_sound_toggle", "name": "Sound", "position": [500, 300, 0]},
            {"template": "effects_slide_panel", "name": "Panel"}]},
        {"template": "effects_fps"},
        {"name": "Prop", "components": [{"type": "LoopRotate", "movement": "yRotateOpposite", "speed": 90},
                                        {"type": "boatEffect", "movement": "yMove", "time": 2}]}]})"));
    SceneObject* play = SceneObject::Find("/Canvas/Play");
    SceneObject* sound = SceneObject::Find("/Canvas/Sound");
    SceneObject* panel = SceneObject::Find("/Canvas/Panel");
    ASSERT_TRUE(play && sound && panel);
    // Read before the first frame, while the panel is still at its starting offset. The later
    // check multiplies that distance by 0.896 for each of 30 frames, which leaves about 26.7 of
    // the 720 units.
    const float topOff = panel->Get<UiRect>()->offset.y;
    rt.RunFrames(30);  // half a second

    EXPECT_NEAR(play->transform()->localScale().x, 1.1f, 1e-3);  // the pulse at its peak
    EXPECT_EQ(topOff, 720.f);                                    // the panel came from above
    // smooth 0.2 closes 3(0.2)² - 2(0.2)³ = 10.4% of the way a frame
    EXPECT_NEAR(panel->Get<UiRect>()->offset.y, 720 * std::pow(0.896, 30), 0.01);
    SceneObject* prop = SceneObject::Find("/Prop");
    // The Opposite movements turn the positive way: 90 degrees a second for half a second gives
    // +45.
    EXPECT_TRUE(SameRotation(prop->transform()->localRotation(), math::Euler(0, 45, 0)));
    // A rise of 0.1 spread over 2 s is a quarter done after half a second, hence 0.025.
    EXPECT_NEAR(prop->transform()->localPosition().y, 0.025f, 1e-3);

    // Three presses of the sound button: off, on, off.
    auto* button = sound->Get<Button>();
    auto* image = sound->Get<Image>();
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        // The sprite is read straight after the press with no frame between, so the button's
        // handler must change it during Press.
        button->Press();
        shown.push_back(Assets::NameOf(image->sprite.get()));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"sound_off", "sound_on", "sound_off"}));
}

// Loads one broken component at a time and looks for two pieces in the error: the file's name and
// the path with its reason. Both are substring checks, so the text around them is free to change.
TEST_F(EffectsLoadTest, BadValuesNameTheFileAndThePath) {
    struct Case {
        const char* component;
        const char* message;
    } cases[] = {
        {R"({"type": "LoopRotate", "movement": "sideways"})",
         "components[0].movement: unknown value \"sideways\" (one of xRotate, yRotate, zRotate, xRotateOpposite"},
        {R"({"type": "UISlideIn", "slideType": "FromAbove"})", "components[0].slideType: unknown value \"FromAbove\""},
        {R"({"type": "ArrowAnimation", "objects": ["/Nowhere"]})", "objects[0]: no object at \"/Nowhere\""},
        {R"({"type": "ScrollScript", "speed": [3]})", "components[0].speed"},
        {R"({"type": "FpsDisplay", "interval": "fast"})", "components[0].interval: expected a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // One object with one component, so the faulty part is at index 0 in the messages expected
        // above.
        std::string path = WriteScene(std::string(R"({"name": "Bad", "objects": [{"name": "A", "components": [)") +
                                      c.component + "]}]}");
        try {
            rt.LoadSceneNow(path);
            // Reached when the load did not throw. It records a failure without leaving the loop,
            // so the remaining rows are still tried.
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("Effects.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace effects_test
