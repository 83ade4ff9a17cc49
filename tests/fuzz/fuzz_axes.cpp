// The input axes file.

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Controls.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto file = fuzz::Scratch() / "axes.json";
    static engine::Runtime* run = new engine::Runtime;  // the axes belong to a run's input state
    (void)run;
    engine::Log::Capture quiet;
    fuzz::WriteFile(file, data, size);
    fuzz::ExpectDataErrorsOnly([] { engine::Controls::LoadAxes(file); });
    return 0;
}
