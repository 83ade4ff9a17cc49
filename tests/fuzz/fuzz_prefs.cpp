// Opening the prefs store on whatever bytes are in prefs.db: it must open (or be set aside as
// damaged and replaced, or be refused with a DataError naming it) and then read and write, never
// crash.

#include "engine/core/Log.h"
#include "engine/core/PrefsStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto folder = fuzz::Scratch() / "prefs";
    engine::Log::Capture quiet;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    fuzz::WriteFile(folder / "prefs.db", data, size);
    bool opened = false;
    fuzz::ExpectDataErrorsOnly([&] {
        engine::PrefsStore::Open(folder);
        opened = true;
    });
    if (!opened) return 0;
    int level = engine::PrefsStore::Read("SniperLevel");
    engine::PrefsStore::Write("SniperLevel", level + 1);
    if (engine::PrefsStore::Read("SniperLevel") != level + 1 && !quiet.Contains("could not save")) {
        std::fprintf(stderr, "fuzz: a write neither stored nor reported\n");
        std::abort();
    }
    engine::PrefsStore::Close();
    return 0;
}
