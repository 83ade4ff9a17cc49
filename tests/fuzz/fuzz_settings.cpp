// The settings file.

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "tests/fuzz/FuzzSupport.h"

// Loads the input bytes as settings from a scratch file rewritten for each input, accepting a
// DataError that names its file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto file = fuzz::Scratch() / "settings.json";
    engine::Log::Capture quiet;
    fuzz::WriteFile(file, data, size);
    fuzz::ExpectDataErrorsOnly([] { engine::Settings::Load(file); });
    return 0;
}
