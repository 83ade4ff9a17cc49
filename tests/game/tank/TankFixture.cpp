#include "TankFixture.h"

#include "engine/physics/PhysicsWorld.h"

namespace tanktest {

void TankFixture::SetUp() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "triad-tank-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    engine::App::SetDataFolder(dir_);
    engine::PrefsStore::Open(dir_);
    triad::InstallTankHooks();
    sink_ = engine::EventLog::AddSink([this](const nlohmann::json& e) {
        if (e["kind"] == "progression") progression.push_back(e["status"]);
    });
    rt = std::make_unique<engine::Runtime>();
    rt->AddSubsystem(std::make_unique<engine::InputSystem>());
    rt->AddSubsystem(std::make_unique<engine::PhysicsWorld>());
    rt->NewEmptyScene();
    // The tank controls' names, as the content's input definitions give them.
    engine::Controls::LoadAxesJson(nlohmann::json::parse(R"({"axes": [
            {"name": "Fire1", "positive": ["Mouse0"]}, {"name": "Fire2", "positive": ["Mouse1"]},
            {"name": "THorizontal", "negative": ["A"], "positive": ["D"]},
            {"name": "TVertical", "negative": ["S"], "positive": ["W"]},
            {"name": "TMouse X", "mouse": "X"}, {"name": "TMouse Y", "mouse": "Y"},
            {"name": "TCamera X", "mouse": "X"}, {"name": "TCamera Y", "mouse": "Y"}]})"),
                                   "test axes");
    // A test may start a second run: nothing of the first one's scene is kept.
    shell = nullptr;
    hud = nullptr;
    gp = nullptr;
    popups.clear();
    progression.clear();
}

void TankFixture::TearDown() {
    rt.reset();
    shell = nullptr;  // the shell template went with the runtime; a test that sets up again makes a new one
    engine::EventLog::RemoveSink(sink_);
    engine::PrefsStore::Close();
    std::filesystem::remove_all(dir_);
}

}  // namespace tanktest
