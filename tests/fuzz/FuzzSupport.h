#pragma once
// Shared by the fuzz targets: a private scratch folder, and the rule every target checks — bad
// input is a DataError naming the file, nothing else (another exception, a crash, a sanitizer
// report) is allowed.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Codec.h"

namespace fuzz {

/// A folder of this process's own under the temp folder, made on first use.
inline const std::filesystem::path& Scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("triad-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

/// Runs `body`; a DataError must name a file (the input's, or a template it places), any other
/// exception is a finding.
template <typename Body>
void ExpectDataErrorsOnly(Body&& body) {
    try {
        body();
    } catch (const engine::DataError& e) {
        if (e.file().empty()) {
            std::fprintf(stderr, "fuzz: a data error without a file: %s\n", e.what());
            std::abort();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz: escaped as %s instead of a data error\n", e.what());
        std::abort();
    }
}

}  // namespace fuzz
