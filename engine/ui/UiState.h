#pragma once
// A record of everything a canvas's picture is made from, compared frame to frame: when two
// records match, last frame's draw list still shows the canvas right. The UI's fields are plain
// data that game code and scene data write directly, so no setter could see every change; the
// record reads them all instead, which costs a walk but no layout, text or geometry.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>

namespace engine {

class UiState {
public:
    /// Adds the bytes of a plain value.
    template <typename T>
    void Add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Put(&v, sizeof(T));  // NOLINT(bugprone-sizeof-expression): a pointer is recorded as its own bytes (an identity)
    }
    void AddText(std::string_view s) {
        Add(s.size());
        Put(s.data(), s.size());
    }
    /// Adds what another record holds.
    void Append(const UiState& o) {
        Put(o.data(), o.size());
        volatile_ = volatile_ || o.volatile_;
    }
    /// What is drawn depends on something the record cannot hold: it never matches.
    void Volatile() { volatile_ = true; }
    bool isVolatile() const { return volatile_; }

    bool Matches(const UiState& o) const {
        return !volatile_ && !o.volatile_ && size_ == o.size_ &&
               (size_ == 0 || std::memcmp(data(), o.data(), size_) == 0);
    }
    void Clear() {
        size_ = 0;
        volatile_ = false;
    }
    std::size_t size() const { return size_; }
    const uint8_t* data() const { return bytes_.get(); }

private:
    void Put(const void* p, std::size_t n) {
        if (size_ + n > capacity_) {
            std::size_t cap = capacity_ ? capacity_ : 1024;
            while (cap < size_ + n) cap *= 2;
            std::unique_ptr<uint8_t[]> grown(new uint8_t[cap]);
            if (size_) std::memcpy(grown.get(), bytes_.get(), size_);
            bytes_ = std::move(grown);
            capacity_ = cap;
        }
        if (n) std::memcpy(bytes_.get() + size_, p, n);
        size_ += n;
    }

    std::unique_ptr<uint8_t[]> bytes_;
    std::size_t size_ = 0, capacity_ = 0;
    bool volatile_ = false;
};

}  // namespace engine
