// The input-script parser, with the verbs the game knows.

#include "app/Script.h"
#include "engine/core/Log.h"
#include "tests/fuzz/FuzzSupport.h"

// Writes each fuzz input to a scratch file and parses it as an input script against a fixed verb
// list. A DataError that names a file is accepted; any other standard exception, or a DataError
// without a file, aborts the process.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The path and the verb list are static, so they are built once per process and the lambda
    // below can use them without capturing.
    static const auto file = fuzz::Scratch() / "input.script";
    static const std::vector<std::string> verbs = {"expect scene",
                                                   "expect active",
                                                   "expect field",
                                                   "expect pref",
                                                   "expect timescale",
                                                   "expect state",
                                                   "damage",
                                                   "network",
                                                   "shot",
                                                   "key",
                                                   "button",
                                                   "axis",
                                                   "tap",
                                                   "press",
                                                   "click",
                                                   "down",
                                                   "up",
                                                   "drag",
                                                   "ad",
                                                   "pref"};
    // Lives for one input, so log lines captured from one run do not pile up into the next.
    engine::Log::Capture quiet;
    fuzz::WriteFile(file, data, size);
    fuzz::ExpectDataErrorsOnly([] { (void)triad::ParseScript(file, verbs); });
    // Zero tells libFuzzer that the input may be kept in its corpus.
    return 0;
}
