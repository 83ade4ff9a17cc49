#pragma once
// Files a run writes (events, screenshots, recordings): written beside their place as NAME.part
// and renamed over NAME once whole, so a run that fails or is killed leaves the old file as it
// was. A character device (/dev/null, /dev/full) is written in place. Every failure to write,
// flush or rename is reported with the file's name; none is ever taken for success.

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// The temporary name an output is written under before it is renamed into place.
std::filesystem::path PartPath(const std::filesystem::path& path);

/// Writes `bytes` to `path` through PartPath(path) and a rename (its folder is made when
/// missing). Returns an empty string on success, else why it failed (the part file is removed).
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// An output written a piece at a time (the events stream): the pieces go to the part file at
/// once, so a running game can be watched there, and Commit renames it into place.
class StreamedOutput {
public:
    StreamedOutput() = default;
    StreamedOutput(const StreamedOutput&) = delete;
    StreamedOutput& operator=(const StreamedOutput&) = delete;
    /// Removes a part file that was never committed.
    ~StreamedOutput();

    /// Creates the part file (and its folder). Returns why it cannot, or an empty string.
    std::string Open(const std::filesystem::path& path);
    /// Appends `bytes`; false once any write has failed (the first failure's reason is kept).
    bool Write(std::string_view bytes);
    /// Flushes to the disk, closes and renames into place. Returns why it failed, or an empty
    /// string; after a failed write it fails with that write's reason.
    std::string Commit();

    bool open() const { return fd_ >= 0; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::filesystem::path& path() const { return path_; }

private:
    int fd_ = -1;
    bool inPlace_ = false;  // a device, written directly
    std::filesystem::path path_, part_;
    std::string error_;
};

}  // namespace engine
