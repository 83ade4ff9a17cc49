// Scene and template files: what loads, and a table of bad files with their messages.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Terrain.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SettingSwitch.h"

using namespace engine;

namespace {

// The order is part of the tests: the position of a name in EnumNames<Mode> is its number, so
// "Tank" is 2, and the bad-file table uses 3 as the first number outside the enum.
enum class Mode { Sniper, Infantry, Tank };

}  // namespace

// A specialization has to stand in a namespace that encloses its template, so the unnamed
// namespace is closed around it. It comes before Probe because Describe hands over a Mode field,
// and a specialization must be declared before anything instantiates the template for that type.
template <>
struct engine::EnumNames<Mode> {
    // Entry i names the enumerator of value i. A new enumerator needs its name at the same
    // position and a larger array size, and the error texts in the bad-file table quote this list
    // in this order.
    static constexpr std::array<std::string_view, 3> values{"Sniper", "Infantry", "Tank"};
};

namespace {

// Log shared by the probes and the tests: OnCreate and Press append to it, and tests read it to
// see what ran and with which values. Being global it outlives a test, so SetUp empties it.
std::vector<std::string> calls;

// Test component with a field for each kind of value the scene files here write: numbers, text,
// flag, vector, colour, enum, ranged number, references, a list of references, a template and
// bindings. Its two methods leave a trace in `calls`, so a test can tell when it was created and
// which binding reached it.
class Probe : public Behaviour {
    TRIAD_COMPONENT(Probe, Behaviour)

public:
    // The strings are the keys used in the JSON, and the name given to Op is what a binding writes
    // as "call". Renaming one breaks the scene texts and the expected messages, not the build.
    // Only "ratio" carries bounds, which the table tests with 1.5 against 0 to 1.
    static void Describe(Describer<Probe>& d) {
        d.Field("count", &Probe::count)
            .Field("speed", &Probe::speed)
            .Field("label", &Probe::label)
            .Field("flag", &Probe::flag)
            .Field("offset", &Probe::offset)
            .Field("tint", &Probe::tint)
            .Field("mode", &Probe::mode)
            .Field("ratio", &Probe::ratio, Range::Between(0, 1))
            .Field("other", &Probe::other)
            .Field("peer", &Probe::peer)
            .Field("points", &Probe::points)
            .Field("prefab", &Probe::prefab)
            .Field("onClick", &Probe::onClick)
            .Field("onShow", &Probe::onShow)
            .Op("Press", &Probe::Press);
    }
    // Records `count` as it stands at this moment. "OnCreate Soldier3 count=9" can therefore only
    // appear if the loader had already applied the instance's name and fields, since the default
    // is 1 and the template says 7.
    void OnCreate() override {
        calls.push_back("OnCreate " + sceneObject()->name() + " count=" + std::to_string(count));
    }
    // `n` is the binding's "arg", so giving each binding its own number tells from the log which
    // one fired: 4 for Game, 1 for the Button template, 2 for Caller.
    void Press(int n) { calls.push_back("Press " + std::to_string(n)); }

    // Tests rely on this default: "OnCreate Pause count=1" and the untouched Popup template both
    // expect 1 because their files give no count.
    int count = 1;
    float speed = 2.5f;
    std::string label = "none";
    bool flag = false;
    Vector3 offset{0, 0, 0};
    Color tint;
    // Starts at value 0, while the level file asks for "Tank", so a field that was skipped in
    // loading would show.
    Mode mode = Mode::Sniper;
    float ratio = 0.5f;
    // Written as a path to an object, such as "/Canvas/Pause". A path that leads nowhere is an
    // error, not an empty reference.
    Ref<SceneObject> other;
    // Written with the component after a hash, as in "/Canvas/Pause#Probe". Pointing it at an
    // object that has no Probe is refused with "is not a Probe".
    Ref<Probe> peer;
    // The entries are plain object paths, yet each resolves to that object's Transform. A bad
    // entry is reported with its index, as in points[1].
    Array<Ref<Transform>> points;
    // Takes "template:Soldier" and then refers to the template itself, for which isTemplate()
    // holds, not to an object in the scene.
    Ref<SceneObject> prefab;
    // Used with a component as target, where "call" names one of its operations. The resolved
    // component is then in the binding's `target`.
    Binding onClick;
    // Used with a whole object as target and the call "Activate", whose arg must be 0 or 1. The
    // resolved object is then in the binding's `object`, not in `target`.
    Binding onShow;
};

// Gives each test its own data directory and a Runtime that reads scenes and templates from it. A
// test writes its JSON with Write, loads by file name without the extension, and then inspects the
// resulting objects or the DataError.
class LoaderTest : public ::testing::Test {
protected:
    // Types are registered before any load because the loader looks components up by name and
    // refuses unknown ones. The directories exist before a test calls Write, which creates files
    // but no folders.
    void SetUp() override {
        TypeRegistry::Add<Probe>();
        TypeRegistry::Add<Transform>();
        TypeRegistry::Add<Terrain>();
        // The process id keeps test processes that run at the same time out of each other's files.
        // Ids get reused, so whatever an earlier run left under this name is removed before the
        // folders are made.
        dir = std::filesystem::temp_directory_path() / ("triad-loader-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "templates");
        rt.SetSceneSource(std::make_unique<SceneFiles>(dir));
        // Leaves a scene running before the test starts. The tests of refused loads check that
        // this one, named "Test", is still active afterwards.
        rt.NewEmptyScene();
        calls.clear();
    }
    // Runs after a failed assertion too, so the files do not pile up. `rt` is still alive here,
    // since members are destroyed only after TearDown.
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Replaces a file that already exists, which lets one test reuse a scene name. The stream is a
    // temporary, so the file is closed and complete when the statement ends and can be loaded on
    // the next line.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }

    /// "Button": a Probe whose click presses itself, and a "Label". "Popup": a "Panel" with a
    /// "Title" and a "Body", and an "Ok" button (a template inside the template) whose label it
    /// changes. "BigPopup": a popup with its own title (a template whose root is an instance).
    void WritePopupTemplates() {
        // References in a template start at the template's own root name. The binding says
        // "/Button#Probe", and in an instance renamed "Ok" it has to lead to that instance's
        // Probe.
        Write("templates/Button.json", R"({"name": "Button",
            "components": [{"type": "Probe", "onClick": {"target": "/Button#Probe", "call": "Press", "arg": 1}}],
            "children": [{"name": "Label", "components": [{"type": "Probe", "label": "Button"}]}]})");
        // Two kinds of path meet in the "Ok" entry. Keys such as "Label#Probe" are relative to the
        // placed Button, with "#Probe" meaning its root, while the target "/Popup/Panel" starts at
        // the root of the template this file describes.
        Write("templates/Popup.json",
              R"({"name": "Popup", "components": [{"type": "Probe", "other": "/Popup/Panel/Title"}],
            "children": [
              {"name": "Panel", "children": [
                {"name": "Title", "components": [{"type": "Probe", "label": "Title", "peer": "/Popup#Probe"}]},
                {"name": "Body"}]},
              {"template": "Button", "name": "Ok", "Label#Probe": {"label": "Ok"},
               "#Probe": {"onShow": {"target": "/Popup/Panel", "call": "Activate", "arg": 0}}}]})");
        // The key "Panel/Title#Probe" reaches a part that Popup defines, though this file has no
        // children of its own. Everything else, including the "Ok" button, must come through from
        // Popup.
        Write("templates/BigPopup.json", R"({"template": "Popup", "name": "BigPopup", "scale": [2, 2, 2],
            "Panel/Title#Probe": {"label": "Big"}})");
    }

    std::filesystem::path dir;
    Runtime rt;
};

/// Child names of an object, in order.
std::string ChildNames(SceneObject* go) {
    std::string out;
    // The space goes in front of every name but the first, so the result compares directly with a
    // literal such as "Panel Ok". No children gives an empty string.
    for (Transform* c : go->transform()->children()) out += (out.empty() ? "" : " ") + c->sceneObject()->name();
    return out;
}

// Loads one scene that uses each kind of field and an instance of a template, then checks the
// values, where the references lead, and which objects have been created so far.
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
            "onShow": {"target": "/Canvas/Pause", "call": "Activate", "arg": 1}}]},
        {"template": "Soldier", "name": "Soldier3", "position": [5, 0, 0],
         "components": [{"type": "Probe", "count": 9}]}
      ]})");
    // The argument is the file's name, while the active scene's name comes from the "name" key
    // inside it, hence "SniperMode" below.
    rt.LoadSceneNow("Level");
    EXPECT_EQ(Scenes::Active().name(), "SniperMode");
    EXPECT_EQ(Scenes::Active().buildIndex(), 3);
    EXPECT_EQ(Scenes::Active().settings()["navmesh"]["cellSize"], 0.3);

    SceneObject* game = SceneObject::Find("/Game");
    ASSERT_NE(game, nullptr);
    auto* p = game->Get<Probe>();
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 0.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->offset, Vector3(1, 0, -1));
    // The last two of the eight hex digits are alpha: 80 in hex is 128, and 128 / 255 is about
    // 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.f, 1e-6);
    EXPECT_EQ(p->mode, Mode::Tank);
    EXPECT_EQ(game->layer(), 8);
    EXPECT_NEAR(game->transform()->eulerAngles().y, 90, 1e-3);
    SceneObject* pause = SceneObject::FindByPath("/Canvas/Pause");
    EXPECT_EQ(p->other.get(), pause);
    EXPECT_EQ(p->peer.get(), pause->Get<Probe>());
    ASSERT_EQ(p->points.size(), 2u);
    EXPECT_EQ(p->points[1].get(), pause->transform());
    ASSERT_TRUE(p->prefab);
    EXPECT_TRUE(p->prefab->isTemplate());
    p->onClick.Fire();
    EXPECT_EQ(calls.back(), "Press 4");

    // The instance overrides the template's field; its inner reference points into the instance.
    SceneObject* soldier = SceneObject::FindByPath("/Soldier3");
    ASSERT_NE(soldier, nullptr);
    auto* sp = soldier->Get<Probe>();
    EXPECT_EQ(sp->count, 9);
    // The template wrote "/Soldier/Gun", but the instance is called Soldier3. The reference must
    // follow the copy's own Gun rather than look for an object named Soldier.
    EXPECT_EQ(sp->other.get(), soldier->transform()->Find("Gun")->sceneObject());
    EXPECT_EQ(soldier->tag(), "Enemy");
    // Fields are set before OnCreate; the inactive panel has not woken.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "OnCreate Soldier3 count=9"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "OnCreate Pause count=1"), calls.end());
    // A binding may switch an object on, as a button opening a panel.
    p->onShow.Fire();
    EXPECT_TRUE(pause->ownActive());
    // The same search found nothing before the binding fired: switching the object on is what runs
    // its OnCreate.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "OnCreate Pause count=1"), calls.end());
}

// Changes an instance of Popup in each way a scene can: fields by path, an object description by
// path, and children merged by name. A second instance goes through BigPopup, and at the end the
// templates are checked for leaks from their copies.
TEST_F(LoaderTest, InstancesChangePartsBelowTheRootAndMergeChildrenByName) {
    WritePopupTemplates();
    // Keys like "Panel/Title#Probe" are relative to the instance, but references in their values
    // are scene paths and so begin with the instance's new name, as in "/A/Panel/Body".
    Write("scenes/S.json", R"({"objects": [
        {"template": "Popup", "name": "A",
         "Panel/Title#Probe": {"label": "Hello", "other": "/A/Panel/Body"},
         "Ok/Label#Probe": {"count": 5},
         "Panel/Body": {"tag": "Body", "components": [{"type": "Probe", "label": "added"}]},
         "children": [
           {"name": "Panel", "position": [1, 2, 3], "children": [{"name": "Title", "active": false}, {"name": "Footer"}]},
           {"name": "Extra"}, {"name": "Extra"}]},
        {"template": "BigPopup", "name": "B"},
        {"name": "Caller", "components": [{"type": "Probe", "onClick": {"target": "/B/Ok#Probe", "call": "Press", "arg": 2}}]}
      ]})");
    rt.LoadSceneNow("S");
    SceneObject* a = SceneObject::FindByPath("/A");
    ASSERT_NE(a, nullptr);
    // Children of a name the template gave merge, in the template's order; new names follow;
    // two new entries of one name stay two objects.
    EXPECT_EQ(ChildNames(a), "Panel Ok Extra Extra");
    SceneObject* panel = a->transform()->Find("Panel")->sceneObject();
    EXPECT_EQ(ChildNames(panel), "Title Body Footer");
    EXPECT_EQ(panel->transform()->localPosition(), Vector3(1, 2, 3));
    // An override by path sets fields of the part's component; other fields keep the template's.
    SceneObject* title = SceneObject::FindByPath("/A/Panel/Title");
    ASSERT_NE(title, nullptr);
    auto* tp = title->Get<Probe>();
    EXPECT_EQ(tp->label, "Hello");
    // Title is changed from two places, its label by the path key and its active flag by the
    // merged child entry. Neither may undo the other.
    EXPECT_FALSE(title->ownActive());
    // References in overrides point into this instance, those of the template follow the copy.
    EXPECT_EQ(tp->other.get(), SceneObject::FindByPath("/A/Panel/Body"));
    EXPECT_EQ(tp->peer.get(), a->Get<Probe>());
    EXPECT_EQ(a->Get<Probe>()->other.get(), title);
    // A path without a component merges an object description into that part.
    SceneObject* body = SceneObject::FindByPath("/A/Panel/Body");
    EXPECT_EQ(body->tag(), "Body");
    ASSERT_NE(body->Get<Probe>(), nullptr);
    EXPECT_EQ(body->Get<Probe>()->label, "added");
    // Into a template inside the template: the outer template's change and the instance's both hold.
    auto* label = SceneObject::FindByPath("/A/Ok/Label")->Get<Probe>();
    // Three layers meet here: Button says "Button", Popup changes that to "Ok", and the scene adds
    // only the count of 5.
    EXPECT_EQ(label->label, "Ok");
    EXPECT_EQ(label->count, 5);
    // The inner button's binding presses the inner button of this copy; the outer template's
    // binding switches this copy's panel.
    auto* ok = SceneObject::FindByPath("/A/Ok")->Get<Probe>();
    // Loading has already logged the OnCreate lines of the probes. The log is emptied so that the
    // next check can compare it whole and prove that one press happened, not several.
    calls.clear();
    ok->onClick.Fire();
    EXPECT_EQ(calls, std::vector<std::string>{"Press 1"});
    EXPECT_EQ(ok->onClick.target.get(), ok);
    ok->onShow.Fire();
    EXPECT_FALSE(panel->ownActive());

    // A template whose root is an instance of another: its own change, the rest of the base.
    SceneObject* b = SceneObject::FindByPath("/B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(SceneObject::FindByPath("/B/Panel/Title")->Get<Probe>()->label, "Big");
    EXPECT_EQ(SceneObject::FindByPath("/B/Ok/Label")->Get<Probe>()->label, "Ok");
    EXPECT_EQ(ChildNames(b), "Panel Ok");
    // Caller is a plain object whose binding points at "/B/Ok#Probe", a part that comes from
    // Button by way of Popup and BigPopup.
    SceneObject::FindByPath("/Caller")->Get<Probe>()->onClick.Fire();
    EXPECT_EQ(calls.back(), "Press 2");
    EXPECT_EQ(SceneObject::FindByPath("/B/Ok")->Get<Probe>()->onShow.object.get(), SceneObject::FindByPath("/B/Panel"));

    // The templates themselves are unchanged by what their instances did.
    SceneObject* popup = SceneFiles::Template("Popup");
    EXPECT_EQ(ChildNames(popup), "Panel Ok");
    EXPECT_EQ(popup->transform()->Find("Panel/Title")->sceneObject()->Get<Probe>()->label, "Title");
    // Instance A set this same field to 5, so 1 shows that the change went into the copy.
    EXPECT_EQ(popup->transform()->Find("Ok/Label")->sceneObject()->Get<Probe>()->count, 1);
}

/// `levels` objects each the only child of the one before, innermost "Leaf".
std::string Chain(int levels) {
    // Chain(3) gives L > L > Leaf: levels - 1 opening pieces, the leaf, and as many closing ones.
    // Chain(1) is the leaf alone. It loops instead of recursing because one test asks for 20000
    // levels.
    std::string out;
    for (int i = 1; i < levels; ++i) out += R"({"name": "L", "children": [)";
    out += R"({"name": "Leaf"})";
    for (int i = 1; i < levels; ++i) out += "]}";
    return out;
}

// Covers three separate limits: how deep the raw data may nest, how deep objects may nest in one
// file, and how deep they nest once a template is put in place. The last part loads a chain of
// exactly the permitted depth.
TEST_F(LoaderTest, NestingPastTheLimitIsAnErrorNotACrash) {
    // The path is compared only as a prefix, because where the reader stops lies hundreds of steps
    // down. File and message are searched for as fragments.
    auto expectError = [&](const std::string& scene, const std::string& file, const std::string& path,
                           const std::string& message) {
        Write("scenes/Deep.json", scene);
        try {
            rt.LoadSceneNow("Deep");
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_NE(e.file().find(file), std::string::npos) << e.what();
            EXPECT_EQ(e.path().substr(0, path.size()), path) << e.what();
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    };
    // Deep enough to overflow the stack of a recursive loader in any build: refused as the file
    // is read, past the depth any data file may have.
    const int kHostile = 20000;
    expectError(R"({"objects": [)" + Chain(kHostile) + "]}", "Deep.json", "objects[0].children[0].children[0]",
                "the data nests deeper than 512 levels");
    // The same depth inside a template must be blamed on Tower.json, with a path that starts at
    // that file's root: "children[0]", without the "objects[0]" of the scene.
    Write("templates/Tower.json", Chain(kHostile));
    expectError(R"({"objects": [{"template": "Tower"}]})", "Tower.json", "children[0].children[0]",
                "the data nests deeper than 512 levels");
    // Past the objects' limit but inside the file's.
    expectError(R"({"objects": [)" + Chain(200) + "]}", "Deep.json", "objects[0].children[0].children[0]",
                "objects nest deeper than 128 levels");
    // Each file within the limit, the two together past it: reported where the template is placed.
    Write("templates/Tall.json", Chain(100));
    // The leaf at level 30 becomes an instance of Tall, so 29 objects stand above its 100. That
    // makes 129, one past the limit.
    std::string placed = Chain(30);
    // 16 is the length of the leaf's text {"name": "Leaf"}, so the whole entry is swapped and the
    // JSON stays valid.
    placed.replace(placed.find(R"({"name": "Leaf"})"), 16, R"({"template": "Tall"})");
    expectError(R"({"objects": [)" + placed + "]}", "Deep.json",
                std::string("objects[0]") +
                    [] {
                        std::string p;
                        // Twenty-nine steps down from objects[0] lead to the thirtieth object, the
                        // entry that names the template.
                        for (int i = 1; i < 30; ++i) p += ".children[0]";
                        return p;
                    }(),
                "template \"Tall\" placed here nests objects deeper than 128 levels");

    // At the limit it loads.
    Write("scenes/Deep.json", R"({"objects": [)" + Chain(128) + "]}");
    rt.LoadSceneNow("Deep");
    Transform* t = SceneObject::FindByPath("/L")->transform();
    // Starts at 1 for the root, so the count is comparable with the argument of Chain.
    int levels = 1;
    while (!t->children().empty()) {
        t = t->children().front();
        ++levels;
    }
    EXPECT_EQ(levels, 128);
    EXPECT_EQ(t->sceneObject()->name(), "Leaf");
}

// One row of the table: `name` labels a failure in the test output and `scene` is the complete
// text of the file to load.
struct BadCase {
    const char* name;
    const char* scene;
    const char* message;  ///< a fragment of the error, which also names the file
};

// Runs each bad text through a real load and expects a DataError that names the file and holds the
// row's fragment. Many fragments include the path to the value: list entries by index, template
// changes by their quoted key, as in objects[0]["Panel/Title#Probe"].
TEST_F(LoaderTest, BadFilesAreRejectedWithFileAndPath) {
    // The number rows test two bounds. 1e400 is past the largest double, about 1.8e308, and fails
    // as the file is read. 1e39 fits a double but not a float, whose limit is about 3.4e38, and
    // fails when the field is set.
    const BadCase cases[] = {
        {"not json", "{ \"objects\": [", "not valid JSON"},
        {"not an object", "[1, 2]", "must be a JSON object"},
        {"unknown top key", R"({"objets": []})", "unknown key \"objets\""},
        {"unknown object key", R"({"objects": [{"name": "A", "postion": [0,0,0]}]})",
         "objects[0]: unknown key \"postion\""},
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
        {"terrain grid of one point", R"({"objects": [{"components": [{"type": "Terrain", "resolution": 1}]}]})",
         "objects[0].components[0].resolution"},
        {"terrain flat zone without a size",
         R"({"objects": [{"components": [{"type": "Terrain", "flatZones": [{"center": [0, 0]}]}]}]})",
         "objects[0].components[0].flatZones[0]"},
        {"terrain flat zone of no width",
         R"({"objects": [{"components": [{"type": "Terrain", "flatZones": [{"center": [0, 0], "size": [0, 5]}]}]}]})",
         "objects[0].components[0].flatZones[0].size"},
        {"bad colour", R"({"objects": [{"components": [{"type": "Probe", "tint": "#zz0000"}]}]})", "bad colour"},
        {"dangling path", R"({"objects": [{"components": [{"type": "Probe", "other": "/Nowhere"}]}]})",
         "objects[0].components[0].other: no object at \"/Nowhere\""},
        {"missing component", R"({"objects": [{"name": "A"}, {"components": [{"type": "Probe", "peer": "/A"}]}]})",
         "is not a Probe"},
        {"bad list entry", R"({"objects": [{"name": "A", "components": [{"type": "Probe", "points": ["/A", 3]}]}]})",
         "points[1]: expected a reference"},
        {"missing template", R"({"objects": [{"template": "Ghost"}]})", "no template called \"Ghost\""},
        {"binding without operation", R"({"objects": [{"name": "A", "components": [{"type": "Probe",
            "onClick": {"target": "/A#Probe", "call": "Fly"}}]}]})",
         "has no operation \"Fly\""},
        {"Activate with a bad flag", R"({"objects": [{"name": "A", "components": [{"type": "Probe",
            "onClick": {"target": "/A", "call": "Activate", "arg": 5}}]}]})",
         "Activate takes 0 or 1"},
        {"layer out of range", R"({"objects": [{"layer": 40}]})", "layer must be 0..31"},
        {"unresolved asset", R"({"objects": [{"components": [{"type": "Probe", "other": "rock"}]}]})",
         "reference \"rock\" does not resolve"},
        // Changes below a template's root.
        {"override path to no object", R"({"objects": [{"template": "Popup", "Panel/Titel#Probe": {"count": 1}}]})",
         "objects[0][\"Panel/Titel#Probe\"]: no object \"Panel/Titel\" below \"Popup\" (\"Panel\" has children "
         "Title, Body)"},
        {"override path into a nested template to no object",
         R"({"objects": [{"template": "Popup", "Ok/Lable#Probe": {"count": 1}}]})",
         "no object \"Ok/Lable\" below \"Popup\" (\"Ok\" has children Label)"},
        {"override of a missing component", R"({"objects": [{"template": "Popup", "Panel/Body#Probe": {"count": 1}}]})",
         "objects[0][\"Panel/Body#Probe\"]: no Probe on \"Panel/Body\" (it has Transform)"},
        {"override of an unknown type", R"({"objects": [{"template": "Popup", "Panel#Nope": {}}]})",
         "objects[0][\"Panel#Nope\"]: unknown component type \"Nope\""},
        {"override of an unknown field", R"({"objects": [{"template": "Popup", "Panel/Title#Probe": {"cont": 1}}]})",
         "objects[0][\"Panel/Title#Probe\"]: unknown field \"cont\" of Probe"},
        {"override with a bad value", R"({"objects": [{"template": "Popup", "Panel/Title#Probe": {"count": "x"}}]})",
         "objects[0][\"Panel/Title#Probe\"].count: expected a whole number"},
        {"override with a type", R"({"objects": [{"template": "Popup", "#Probe": {"type": "Probe"}}]})",
         "leave out \"type\""},
        {"override of fields that is no object", R"({"objects": [{"template": "Popup", "Ok#Probe": 3}]})",
         "objects[0][\"Ok#Probe\"]: expected the fields to set"},
        {"override of an object that is no object", R"({"objects": [{"template": "Popup", "Panel/Title": [1]}]})",
         "objects[0][\"Panel/Title\"]: expected an object description"},
        {"override that sets a template",
         R"({"objects": [{"template": "Popup", "Panel/Title": {"template": "Button"}}]})",
         "\"template\" cannot change on a part of a template"},
        {"override path with an empty name", R"({"objects": [{"template": "Popup", "Panel//Title#Probe": {}}]})",
         "bad path \"Panel//Title\": an empty name between slashes"},
        {"override key on a plain object", R"({"objects": [{"name": "A", "B#Probe": {"count": 1}}]})",
         "objects[0]: \"B#Probe\" changes a part of a template; only a template instance takes such keys"},
        {"bad key in a merged child",
         R"({"objects": [{"template": "Popup", "children": [{"name": "Panel", "postion": [0, 0, 0]}]}]})",
         "objects[0].children[0]: unknown key \"postion\""},
        {"bad value in a merged grandchild", R"({"objects": [{"template": "Popup",
            "children": [{"name": "Panel", "children": [{"name": "Title", "components": [{"type": "Probe", "count": 0.5}]}]}]}]})",
         "objects[0].children[0].children[0].components[0].count: expected a whole number"},
        {"merged child given a template",
         R"({"objects": [{"template": "Popup", "children": [{"name": "Ok", "template": "Button"}]}]})",
         "objects[0].children[0]: the template already has a child called \"Ok\""},
        {"dangling reference in an override",
         R"({"objects": [{"template": "Popup", "name": "P", "Panel/Title#Probe": {"other": "/P/Nope"}}]})",
         "objects[0][\"Panel/Title#Probe\"].other: no object at \"/P/Nope\""},
        {"number beyond double range",
         R"({"objects": [{"name": "A"}, {"components": [{"type": "Probe", "speed": 1e400}]}]})",
         "objects[1].components[0].speed: a number is beyond the range of a decimal number"},
        {"number beyond float range", R"({"objects": [{"components": [{"type": "Probe", "speed": -1e39}]}]})",
         "objects[0].components[0].speed: number -1e+39 is beyond the range"},
        {"enum number outside its names", R"({"objects": [{"components": [{"type": "Probe", "mode": 3}]}]})",
         "objects[0].components[0].mode: value 3 is out of range: must be 0 to 2 (Sniper, Infantry, Tank)"},
        {"value outside the field's range", R"({"objects": [{"components": [{"type": "Probe", "ratio": 1.5}]}]})",
         "objects[0].components[0].ratio: 1.5 is out of range: must be 0 to 1"},
        {"position beyond double range", R"({"objects": [{"position": [0, 1e400, 0]}]})", "objects[0].position[1]"},
        {"position beyond float range", R"({"objects": [{"position": [0, 0, 1e39]}]})",
         "objects[0].position: number 1e+39 at [2] is beyond the range"},
        {"a key twice", R"({"objects": [{"name": "A", "layer": 1, "layer": 2}]})",
         "objects[0].layer: the key \"layer\" comes twice"},
        {"a name with a slash", R"({"objects": [{"name": "A/B"}]})",
         "objects[0].name: the name \"A/B\" holds '/' or '#'"},
        {"a name with a hash", R"({"objects": [{"name": "Ok", "children": [{"name": "C#2"}]}]})",
         "objects[0].children[0].name: the name \"C#2\""},
        {"an instance renamed with a slash", R"({"objects": [{"template": "Popup", "name": "P/Q"}]})",
         "holds '/' or '#'"},
    };
    // The rows about changes below a template's root need Popup and the Button inside it. Without
    // these files they would fail with "no template called" instead of the message they test.
    WritePopupTemplates();
    // Stands in the running scene as a witness: a load that cleared the scene before finding the
    // error would remove it.
    SceneObject::Create("Survivor");
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row overwrites the same file, so the loader has to read it afresh each time. Text
        // kept from an earlier row would produce that row's message.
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
        EXPECT_EQ(Scenes::Active().name(), "Test");
        EXPECT_NE(SceneObject::Find("Survivor"), nullptr);
    }
}

// About a kilobyte of templates that each place ten of the one before expands to a million
// objects: refused while it is built, before it takes the memory.
TEST_F(LoaderTest, TemplatesThatMultiplyPastTheObjectCapAreRefused) {
    Write("templates/T0.json", R"({"name": "Leaf"})");
    // Each template holds its root and ten copies of the one before, so sizes run 1, 11, 111,
    // 1111, 11111, 111111, 1111111 from T0 to T6. T5 is the first past the cap of 100000, and T4
    // the largest that loads.
    for (int level = 1; level <= 6; ++level) {
        std::string children;
        for (int i = 0; i < 10; ++i)
            children += std::string(i ? ", " : "") + R"({"template": "T)" + std::to_string(level - 1) +
                        R"(", "name": "C)" + std::to_string(i) + "\"}";
        Write("templates/T" + std::to_string(level) + ".json", R"({"name": "N", "children": [)" + children + "]}");
    }
    Write("scenes/Many.json", R"({"objects": [{"template": "T6"}]})");
    try {
        rt.LoadSceneNow("Many");
        ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 100000 objects"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Scenes::Active().name(), "Test");
    // Below the cap it loads: ten thousand and some.
    Write("scenes/Many.json", R"({"objects": [{"template": "T4"}]})");
    rt.LoadSceneNow("Many");
    // N is the root of T4, and each C9 is the last copy one template further down, T3 to T0. The
    // innermost is T0's "Leaf", renamed where T1 places it.
    EXPECT_EQ(SceneObject::FindByPath("/N/C9/C9/C9/C9")->name(), "C9");
}

// Each copy of Loop would need another copy inside it, so expanding it has no end. The loader must
// notice the repetition and say so.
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

// A name longer than the file system takes is reported as missing, not as a bare file system error.
TEST_F(LoaderTest, OverLongNamesAreMissingScenesAndTemplates) {
    // Common file systems allow 255 bytes for one name, so with 300 even asking whether the file
    // exists can fail with an error of its own.
    const std::string longName(300, 'x');
    Write("scenes/Long.json", R"({"objects": [{"template": ")" + longName + R"("}]})");
    // The first pair uses the long name as the scene itself, the second loads a scene with a short
    // name that places a template with the long one. "Long" is wrapped in std::string so both
    // pairs have the same type, which the braced list requires.
    for (const auto& [scene, message] :
         {std::pair{longName, "no scene called"}, std::pair{std::string("Long"), "no template called"}}) {
        try {
            rt.LoadSceneNow(scene);
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

// Drives a background load frame by frame, checking that it takes more than three frames and that
// progress stays at or below 0.9 until the operation is done.
TEST_F(LoaderTest, BackgroundLoadOfAFileSpreadsOverFrames) {
    std::string objects;
    for (int i = 0; i < 20; ++i) objects += std::string(i ? "," : "") + R"({"name": "O)" + std::to_string(i) + "\"}";
    Write("scenes/Big.json", R"({"objects": [)" + objects + "]}");
    rt.NewEmptyScene();
    auto op = Scenes::LoadInBackground("Big");
    int frames = 0;
    // The bound of 50 frames turns a load that never finishes into a failed check below instead of
    // a test that hangs.
    while (!op->isDone() && frames < 50) {
        EXPECT_LE(op->progress(), 0.9f);
        rt.Frame();
        ++frames;
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_GT(frames, 3);
    // The last of the twenty objects, so finding it shows the list was worked through to its end.
    EXPECT_NE(SceneObject::Find("O19"), nullptr);
}

}  // namespace

namespace {

// The scene file has Fps switched off and the switch pointing at it. No frame is run between load
// and check, so the setting must take effect within the load itself.
TEST_F(LoaderTest, SettingSwitchFollowsABooleanSetting) {
    TypeRegistry::Add<SettingSwitch>();
    Write("scenes/S.json", R"({"objects": [{"name": "Fps", "active": false},
        {"name": "Switch", "components": [{"type": "SettingSwitch", "setting": "display.showFps", "target": "/Fps"}]}]})");
    // The scene is loaded again for each value, which puts Fps back to inactive first. The `true`
    // round therefore shows the switch turning it on.
    for (bool on : {true, false}) {
        Settings::Set({{"display", {{"showFps", on}}}});
        rt.LoadSceneNow("S");
        EXPECT_EQ(SceneObject::FindByPath("/Fps")->ownActive(), on);
    }
    // Text instead of a boolean: the load goes through, a log message names the setting, and Fps
    // ends up inactive, as its file has it.
    Settings::Set({{"display", {{"showFps", "yes"}}}});
    // Has to exist before the load, since the message is logged during it.
    Log::Capture cap;
    rt.LoadSceneNow("S");
    EXPECT_TRUE(cap.Contains("display.showFps"));
    EXPECT_FALSE(SceneObject::FindByPath("/Fps")->ownActive());
    // Settings are global and outlive this test, so they are emptied to keep the bad value away
    // from tests that run later in the same process.
    Settings::Set(nlohmann::json::object());
}

}  // namespace
