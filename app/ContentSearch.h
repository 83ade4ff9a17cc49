#pragma once
// Where a run's content is when no --content names it: beside the program as it is installed
// (BINDIR/../share/triad-ops; the build tree is laid out the same way), else in the XDG data
// folders. The working directory is never looked in, so where the game is started from cannot
// change what it loads.

#include <filesystem>
#include <functional>
#include <vector>

#include "app/Wiring.h"

namespace triad {

/// Reads an environment variable; nullptr when it is not set.
using EnvReader = std::function<const char*(const char*)>;

/// The folders looked in, in order: `programFolder`/../share/triad-ops (skipped when
/// `programFolder` is empty), $XDG_DATA_HOME/triad-ops (else ~/.local/share/triad-ops), then
/// DIR/triad-ops for each DIR of $XDG_DATA_DIRS (else /usr/local/share and /usr/share).
/// Relative entries are not valid XDG folders and are left out; duplicates are listed once.
std::vector<std::filesystem::path> ContentCandidates(const std::filesystem::path& programFolder, const EnvReader& env);

/// The first candidate that holds a scenes/ folder. Throws engine::DataError listing every
/// folder it looked in when none does.
ContentPaths FindContent(const std::filesystem::path& programFolder, const EnvReader& env);

/// The folder of the running program's file, symlinks resolved; empty when it cannot be read.
std::filesystem::path ProgramFolder();

}  // namespace triad
