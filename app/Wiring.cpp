#include "app/Wiring.h"

#include "app/Verbs.h"
#include "engine/core/Transform.h"
#include "game/flow/GameManager.h"
#include "game/flow/ResetVariables.h"
#include "packages/adsdk/AdsSystem.h"

namespace triad {

void RegisterAllTypes() {
    engine::TypeRegistry::Add<engine::Transform>();
    RegisterFlowStateTypes();
}

void InstallSubsystems(engine::Runtime& rt, bool headless) {
    rt.AddSubsystem(std::make_unique<adsdk::AdsSystem>());
}

void AddLayerVerbs(ScriptRunner& runner) {
    runner.AddVerb("ad", [](const ScriptAction& a) -> std::string {
        if (a.args.size() != 1) return "usage: ad close|reward|fail";
        if (adsdk::AdScreen::Answer(a.args[0])) return {};
        return adsdk::AdScreen::covered() ? "usage: ad close|reward|fail" : "no ad is on screen";
    });
    runner.AddVerb("expect state", [](const ScriptAction& a) -> std::string {
        if (a.args.size() != 3) return "usage: expect state FIELD VALUE";
        nlohmann::json value;
        if (!GameManager::ReadField(a.args[1], value)) {
            std::string names;
            for (auto n : GameManager::FieldNames()) names += (names.empty() ? "" : ", ") + std::string(n);
            return "the game state has no field \"" + a.args[1] + "\" (" + names + ")";
        }
        return MatchesExpected(value, a.args[2]) ? "" : "the value is " + value.dump();
    });
}

}  // namespace triad
