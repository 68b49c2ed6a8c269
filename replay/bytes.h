// Little-endian bytes, LEB128 varints and zigzag signed numbers: the replay file's building blocks.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/compat.h"

namespace commando::replay {

inline uint64_t zigzag(int64_t v) {
    return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
inline int64_t unzigzag(uint64_t v) {
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
}

// FNV-1a: small, stable across builds and machines, good enough to spot a changed byte.
inline uint64_t fnv64(std::string_view bytes, uint64_t h = 0xcbf29ce484222325ull) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}
inline uint32_t fnv32(std::string_view bytes) {
    uint32_t h = 0x811c9dc5u;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x01000193u;
    }
    return h;
}

class ByteWriter {
  public:
    void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void varint(uint64_t v) {
        while (v >= 0x80) {
            u8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        u8(static_cast<uint8_t>(v));
    }
    void svarint(int64_t v) { varint(zigzag(v)); }
    void fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            u8(static_cast<uint8_t>(v >> (8 * i)));
    }
    void f64(double d) { fixed(platform::bit_cast<uint64_t>(d), 8); }
    void str(std::string_view s) {
        varint(s.size());
        out_.append(s);
    }
    void raw(std::string_view s) { out_.append(s); }

    std::string& bytes() { return out_; }
    std::size_t size() const { return out_.size(); }
    void clear() { out_.clear(); }

  private:
    std::string out_;
};

// Reads until the first fault; after that every read returns 0 and ok() is false, so a decoder
// checks once at the end of a unit instead of after every field.
class ByteReader {
  public:
    explicit ByteReader(std::string_view in) : in_(in) {}

    bool ok() const { return ok_; }
    // The fault was running out of bytes (a file cut short), not a malformed value.
    bool ran_out() const { return ran_out_; }
    bool at_end() const { return pos_ >= in_.size(); }
    std::size_t pos() const { return pos_; }
    std::size_t left() const { return in_.size() - pos_; }
    void fail() { ok_ = false; }

    uint8_t u8() {
        if (!ok_ || pos_ >= in_.size()) return short_of_bytes(), 0;
        return static_cast<uint8_t>(in_[pos_++]);
    }
    uint64_t varint() {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = u8();
            if (!ok_) return 0;
            if (shift == 63 && b > 1) break;  // more than 64 bits
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        fail();
        return 0;
    }
    int64_t svarint() { return unzigzag(varint()); }
    uint64_t fixed(int bytes) {
        if (!ok_ || left() < static_cast<std::size_t>(bytes)) return short_of_bytes(), 0;
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<uint64_t>(static_cast<unsigned char>(in_[pos_++])) << (8 * i);
        return v;
    }
    double f64() { return platform::bit_cast<double>(fixed(8)); }
    // A string no longer than `max` bytes.
    std::string_view str(std::size_t max) {
        uint64_t n = varint();
        if (!ok_ || n > max) return fail(), std::string_view{};
        if (n > left()) return short_of_bytes(), std::string_view{};
        std::string_view s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }
    std::string_view take(std::size_t n) {
        if (!ok_ || n > left()) return short_of_bytes(), std::string_view{};
        std::string_view s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }

  private:
    void short_of_bytes() {
        if (ok_) ran_out_ = true;
        ok_ = false;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
    bool ran_out_ = false;
};

}  // namespace commando::replay
