// Scene and template files: what loads, and a table of bad files with their messages.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/MonoBehaviour.h"
#include "engine/core/Settings.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SettingSwitch.h"

using namespace engine;

namespace {

enum class Mode { Sniper, Infantry, Tank };

}  // namespace

template <>
struct engine::EnumNames<Mode> {
    static constexpr std::array<std::string_view, 3> values{"Sniper", "Infantry", "Tank"};
};

namespace {

std::vector<std::string> calls;

class Probe : public MonoBehaviour {
    TRIAD_COMPONENT(Probe, MonoBehaviour)

public:
    static void Describe(Describer<Probe>& d) {
        d.Field("count", &Probe::count)
            .Field("speed", &Probe::speed)
            .Field("label", &Probe::label)
            .Field("flag", &Probe::flag)
            .Field("offset", &Probe::offset)
            .Field("tint", &Probe::tint)
            .Field("mode", &Probe::mode)
            .Field("other", &Probe::other)
            .Field("peer", &Probe::peer)
            .Field("points", &Probe::points)
            .Field("prefab", &Probe::prefab)
            .Field("onClick", &Probe::onClick)
            .Field("onShow", &Probe::onShow)
            .Op("Press", &Probe::Press);
    }
    void Awake() override { calls.push_back("Awake " + gameObject()->name() + " count=" + std::to_string(count)); }
    void Press(int n) { calls.push_back("Press " + std::to_string(n)); }

    int count = 1;
    float speed = 2.5f;
    std::string label = "none";
    bool flag = false;
    Vector3 offset{0, 0, 0};
    Color tint;
    Mode mode = Mode::Sniper;
    Ref<GameObject> other;
    Ref<Probe> peer;
    Array<Ref<Transform>> points;
    Ref<GameObject> prefab;
    Binding onClick;
    Binding onShow;
};

class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        TypeRegistry::Add<Probe>();
        TypeRegistry::Add<Transform>();
        dir = std::filesystem::temp_directory_path() / ("triad-loader-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "templates");
        rt.SetSceneSource(std::make_unique<SceneFiles>(dir));
        rt.NewEmptyScene();
        calls.clear();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void Write(const std::string& rel, const std::string& text) {
        std::ofstream(dir / rel) << text;
    }

    std::filesystem::path dir;
    Runtime rt;
};

TEST_F(LoaderTest, LoadsObjectsFieldsReferencesAndTemplates) {
    Write("templates/Soldier.json", R"({"name": "Soldier", "tag": "Enemy",
        "components": [{"type": "Probe", "count": 7, "other": "/Soldier/Gun"}],
        "children": [{"name": "Gun", "position": [0, 1, 0]}]})");
    Write("scenes/Level.json", R"({"name": "SniperMode", "settings": {"navmesh": {"cellSize": 0.3}},
      "objects": [
        {"name": "Canvas", "children": [{"name": "Pause", "active": false,
            "components": [{"type": "Probe", "label": "paused"}]}]},
        {"name": "Game", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "Probe", "count": 3, "speed": 0.5, "label": "hi", "flag": true,
            "offset": [1, 0, -1], "tint": "#ff000080", "mode": "Tank",
            "other": "/Canvas/Pause", "peer": "/Canvas/Pause#Probe",
            "points": ["/Canvas", "/Canvas/Pause"], "prefab": "template:Soldier",
            "onClick": {"target": "/Game#Probe", "call": "Press", "arg": 4},
            "onShow": {"target": "/Canvas/Pause", "call": "SetActive", "arg": 1}}]},
        {"template": "Soldier", "name": "Soldier3", "position": [5, 0, 0],
         "components": [{"type": "Probe", "count": 9}]}
      ]})");
    rt.LoadSceneNow("Level");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "SniperMode");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 3);
    EXPECT_EQ(SceneManager::GetActiveScene().settings()["navmesh"]["cellSize"], 0.3);

    GameObject* game = GameObject::Find("/Game");
    ASSERT_NE(game, nullptr);
    auto* p = game->GetComponent<Probe>();
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 0.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->offset, Vector3(1, 0, -1));
    EXPECT_NEAR(p->tint.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(p->mode, Mode::Tank);
    EXPECT_EQ(game->layer(), 8);
    EXPECT_NEAR(game->transform()->eulerAngles().y, 90, 1e-3);
    GameObject* pause = GameObject::FindByPath("/Canvas/Pause");
    EXPECT_EQ(p->other.get(), pause);
    EXPECT_EQ(p->peer.get(), pause->GetComponent<Probe>());
    ASSERT_EQ(p->points.size(), 2u);
    EXPECT_EQ(p->points[1].get(), pause->transform());
    ASSERT_TRUE(p->prefab);
    EXPECT_TRUE(p->prefab->isTemplate());
    p->onClick.Invoke();
    EXPECT_EQ(calls.back(), "Press 4");

    // The instance overrides the template's field; its inner reference points into the instance.
    GameObject* soldier = GameObject::FindByPath("/Soldier3");
    ASSERT_NE(soldier, nullptr);
    auto* sp = soldier->GetComponent<Probe>();
    EXPECT_EQ(sp->count, 9);
    EXPECT_EQ(sp->other.get(), soldier->transform()->Find("Gun")->gameObject());
    EXPECT_EQ(soldier->tag(), "Enemy");
    // Fields are set before Awake; the inactive panel has not woken.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Awake Soldier3 count=9"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "Awake Pause count=1"), calls.end());
    // A binding may switch an object on, as a button opening a panel.
    p->onShow.Invoke();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Awake Pause count=1"), calls.end());
}

struct BadCase {
    const char* name;
    const char* scene;
    const char* message;  ///< a fragment of the error, which also names the file
};

TEST_F(LoaderTest, BadFilesAreRejectedWithFileAndPath) {
    const BadCase cases[] = {
        {"not json", "{ \"objects\": [", "not valid JSON"},
        {"not an object", "[1, 2]", "must be a JSON object"},
        {"unknown top key", R"({"objets": []})", "unknown key \"objets\""},
        {"unknown object key", R"({"objects": [{"name": "A", "postion": [0,0,0]}]})", "objects[0]: unknown key \"postion\""},
        {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "objects[0].components[0]: unknown component type \"Nope\""},
        {"missing type", R"({"objects": [{"name": "A", "components": [{"count": 1}]}]})", "needs \"type\""},
        {"unknown field", R"({"objects": [{"components": [{"type": "Probe", "cont": 1}]}]})",
         "unknown field \"cont\" of Probe"},
        {"wrong value type", R"({"objects": [{"components": [{"type": "Probe", "count": "three"}]}]})",
         "objects[0].components[0].count: expected a whole number, found a string"},
        {"bad vector", R"({"objects": [{"position": [1, 2]}]})", "objects[0].position: expected [x, y, z]"},
        {"bad enum", R"({"objects": [{"components": [{"type": "Probe", "mode": "Boat"}]}]})",
         "unknown value \"Boat\" (one of Sniper, Infantry, Tank)"},
        {"bad colour", R"({"objects": [{"components": [{"type": "Probe", "tint": "#zz0000"}]}]})", "bad colour"},
        {"dangling path", R"({"objects": [{"components": [{"type": "Probe", "other": "/Nowhere"}]}]})",
         "objects[0].components[0].other: no object at \"/Nowhere\""},
        {"missing component", R"({"objects": [{"name": "A"}, {"components": [{"type": "Probe", "peer": "/A"}]}]})",
         "is not a Probe"},
        {"bad list entry", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "points": ["/A", 3]}]}]})",
         "points[1]: expected a reference"},
        {"missing template", R"({"objects": [{"template": "Ghost"}]})", "no template called \"Ghost\""},
        {"binding without operation", R"({"objects": [{"name": "A", "components": [{"type": "Probe",
            "onClick": {"target": "/A#Probe", "call": "Fly"}}]}]})", "has no operation \"Fly\""},
        {"SetActive with a bad flag", R"({"objects": [{"name": "A", "components": [{"type": "Probe",
            "onClick": {"target": "/A", "call": "SetActive", "arg": 5}}]}]})", "SetActive takes 0 or 1"},
        {"layer out of range", R"({"objects": [{"layer": 40}]})", "layer must be 0..31"},
        {"unresolved asset", R"({"objects": [{"components": [{"type": "Probe", "other": "rock"}]}]})",
         "reference \"rock\" does not resolve"},
    };
    GameObject::Create("Survivor");
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Write("scenes/Bad.json", c.scene);
        try {
            rt.LoadSceneNow("Bad");
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("Bad.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
        // The scene that was running is untouched.
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Test");
        EXPECT_NE(GameObject::Find("Survivor"), nullptr);
    }
}

TEST_F(LoaderTest, TemplateThatIncludesItselfIsReported) {
    Write("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
    Write("scenes/S.json", R"({"objects": [{"template": "Loop"}]})");
    try {
        rt.LoadSceneNow("S");
        ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("includes itself"), std::string::npos) << e.what();
    }
}

TEST_F(LoaderTest, MissingSceneNamesTheFile) {
    try {
        rt.LoadSceneNow("Nowhere");
        ADD_FAILURE();
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("no scene called \"Nowhere\""), std::string::npos);
    }
}

TEST_F(LoaderTest, BackgroundLoadOfAFileSpreadsOverFrames) {
    std::string objects;
    for (int i = 0; i < 20; ++i) objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) + "\"}";
    Write("scenes/Big.json", R"({"objects": [)" + objects + "]}");
    rt.NewEmptyScene();
    auto op = SceneManager::LoadSceneAsync("Big");
    int frames = 0;
    while (!op->isDone() && frames < 50) {
        EXPECT_LE(op->progress(), 0.9f);
        rt.Frame();
        ++frames;
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_GT(frames, 3);
    EXPECT_NE(GameObject::Find("O19"), nullptr);
}

}  // namespace

namespace {

TEST_F(LoaderTest, SettingSwitchFollowsABooleanSetting) {
    TypeRegistry::Add<SettingSwitch>();
    Write("scenes/S.json", R"({"objects": [{"name": "Fps", "active": false},
        {"name": "Switch", "components": [{"type": "SettingSwitch", "setting": "display.showFps", "target": "/Fps"}]}]})");
    for (bool on : {true, false}) {
        Settings::Set({{"display", {{"showFps", on}}}});
        rt.LoadSceneNow("S");
        EXPECT_EQ(GameObject::FindByPath("/Fps")->activeSelf(), on);
    }
    Settings::Set({{"display", {{"showFps", "yes"}}}});
    Log::Capture cap;
    rt.LoadSceneNow("S");
    EXPECT_TRUE(cap.Contains("display.showFps"));
    EXPECT_FALSE(GameObject::FindByPath("/Fps")->activeSelf());
    Settings::Set(nlohmann::json::object());
}

}  // namespace
