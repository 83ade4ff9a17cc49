#pragma once
// What a run reads and what it writes, kept apart: a file the run writes (events, screenshots, a
// recording) is never one of its inputs (the script, the settings, a scene file, anything in the
// content folder, the progress store and its journals, the analytics log), never another of its
// outputs, and never a folder, FIFO or socket. Checked before anything is written.

#include <filesystem>
#include <string>
#include <vector>

namespace triad {

class RunFiles {
public:
    /// The run's files, as main fills them in; the `shot` verb checks its paths here.
    static RunFiles& Current();

    /// `label` names the input in messages ("the --script file"). A folder stands for
    /// everything inside it.
    void AddInput(std::string label, std::filesystem::path path);
    /// Checks `path` as an output and keeps it, so later outputs are kept off it. Throws
    /// engine::DataError naming the file and what it would overwrite.
    void AddOutput(std::string label, const std::filesystem::path& path);
    /// Why `path` cannot be an output, or an empty string.
    std::string Refuse(const std::filesystem::path& path) const;
    void Clear();

private:
    struct Entry {
        std::string label;
        std::filesystem::path path;
    };
    std::vector<Entry> inputs_, outputs_;
};

}  // namespace triad
