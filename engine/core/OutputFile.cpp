/*
 * Bytes go to a sibling part file through one descriptor, and a rename then puts them under the
 * final name; a character device is written directly. The calls run Open, Write any number of
 * times, then Commit, sharing the descriptor and the first error text. Failures come back as text,
 * with an empty string for success.
 */
#include "engine/core/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

// stat follows symlinks, so a link to a device counts as one; a missing path gives false.
bool IsDevice(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// write may take only part of the data: if 6 of 10 bytes go out, done is 6 and the next call
// offers the last 4.
bool WriteAll(int fd, std::string_view bytes, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // Zero must end the loop too, or it could spin without progress; errno says nothing then.
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

fs::path PartPath(const fs::path& path) { return fs::path(path) += ".part"; }

StreamedOutput::~StreamedOutput() {
    if (fd_ < 0) return;
    ::close(fd_);
    if (!inPlace_) ::unlink(part_.c_str());
}

std::string StreamedOutput::Open(const fs::path& path) {
    path_ = path;
    inPlace_ = IsDevice(path);
    part_ = inPlace_ ? path : PartPath(path);
    std::error_code ec;
    if (fs::path parent = path.parent_path(); !parent.empty() && !inPlace_) {
        fs::create_directories(parent, ec);
        if (ec) return "cannot make its folder: " + ec.message();
    }
    // Non-blocking, so a FIFO put there since the caller's checks fails instead of hanging.
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (inPlace_ ? 0 : O_CREAT | O_TRUNC);
    fd_ = ::open(part_.c_str(), flags, 0644);
    if (fd_ < 0) return std::strerror(errno);
    struct stat st {};
    // Checks the descriptor, not the path, so the answer holds for what was really opened.
    if (::fstat(fd_, &st) != 0 || !(S_ISREG(st.st_mode) || (inPlace_ && S_ISCHR(st.st_mode)))) {
        ::close(fd_);
        fd_ = -1;
        return "not a regular file";
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    return {};
}

bool StreamedOutput::Write(std::string_view bytes) {
    if (fd_ < 0 || failed()) return false;
    std::string why;
    if (WriteAll(fd_, bytes, why)) return true;
    error_ = why;
    return false;
}

std::string StreamedOutput::Commit() {
    if (fd_ < 0) return failed() ? error_ : std::string("not open");
    const int fd = fd_;
    // Cleared first, so neither the destructor nor a second Commit closes the descriptor again.
    fd_ = -1;
    // A full disk may only show at the flush; a file renamed into place must be whole.
    if (!failed() && !inPlace_ && ::fsync(fd) != 0) error_ = std::strerror(errno);
    if (::close(fd) != 0 && !failed()) error_ = std::strerror(errno);
    if (inPlace_) return error_;
    if (failed()) {
        ::unlink(part_.c_str());
        return error_;
    }
    if (::rename(part_.c_str(), path_.c_str()) != 0) {
        error_ = "cannot rename " + part_.string() + " into place: " + std::strerror(errno);
        ::unlink(part_.c_str());
    }
    return error_;
}

std::string WriteFileAtomically(const fs::path& path, std::string_view bytes) {
    StreamedOutput out;
    if (std::string why = out.Open(path); !why.empty()) return why;
    // The result can be ignored: a failed write leaves its reason in error_, which Commit returns.
    out.Write(bytes);
    return out.Commit();
}

}  // namespace engine
