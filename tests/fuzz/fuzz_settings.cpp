// The settings file and a --set value, through the option layer as a run takes them: the first
// line is a PATH=VALUE argument, the rest the file; the player's options are then defined over
// them (which reads, checks and reports the values).

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Options.h"
#include "engine/core/Runtime.h"
#include "engine/core/Settings.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto file = fuzz::Scratch() / "settings.json";
    engine::Log::Capture quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto newline = text.find('\n');
    const std::string argument = text.substr(0, newline);
    const std::string body = newline == std::string::npos ? std::string() : text.substr(newline + 1);
    fuzz::WriteFile(file, reinterpret_cast<const uint8_t*>(body.data()), body.size());
    engine::Settings::Set(nlohmann::json::object());
    fuzz::ExpectDataErrorsOnly([&] {
        engine::Settings::Load(file);
        engine::Settings::OverrideFromArgument(argument);
        engine::Runtime rt;
        engine::OptionDef vsync{"display.vsync", engine::OptionKind::Bool, 1};
        engine::OptionDef look{"controls.lookSensitivityX", engine::OptionKind::Number, 1, 0.1, 5};
        engine::OptionDef cap{"display.frameRateCap", engine::OptionKind::Choice, 3};
        cap.choices = {"30", "60", "120", "unlimited"};
        for (const engine::OptionDef& d : {vsync, look, cap}) engine::Options::Define(d);
        engine::Settings::Get<double>("adNetwork.fillRate", 1);
    });
    return 0;
}
