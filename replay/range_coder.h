// An adaptive binary range coder over bytes, each byte modelled on the byte before it: it shrinks the
// replay's varint stream (turns of the aim, mostly) to about what it holds. The model carries on from
// block to block, so both sides must see the blocks in the same order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace commando::replay {

class ByteModel {
  public:
    ByteModel() : probs_(256 * 256, kHalf) {}
    uint16_t& at(uint8_t ctx, unsigned node) { return probs_[ctx * 256u + node]; }
    static constexpr uint16_t kHalf = 1024;

  private:
    std::vector<uint16_t> probs_;
};

class RangeEncoder {
  public:
    // Appends the coded form of `in` to `out`.
    void encode(ByteModel& m, uint8_t& ctx, std::string_view in, std::string& out) {
        low_ = 0;
        range_ = 0xFFFFFFFFu;
        cache_ = 0;
        cache_size_ = 1;
        out_ = &out;
        for (unsigned char c : in) {
            unsigned node = 1;
            for (int i = 7; i >= 0; --i) {
                const unsigned bit = (c >> i) & 1;
                bit_(m.at(ctx, node), bit);
                node = (node << 1) | bit;
            }
            ctx = c;
        }
        for (int i = 0; i < 5; ++i)
            shift_low();
    }

  private:
    void bit_(uint16_t& p, unsigned bit) {
        const uint32_t bound = (range_ >> 11) * p;
        if (!bit) {
            range_ = bound;
            p = static_cast<uint16_t>(p + ((2048 - p) >> 5));
        } else {
            low_ += bound;
            range_ -= bound;
            p = static_cast<uint16_t>(p - (p >> 5));
        }
        while (range_ < (1u << 24)) {
            range_ <<= 8;
            shift_low();
        }
    }
    void shift_low() {
        if (static_cast<uint32_t>(low_) < 0xFF000000u || (low_ >> 32) != 0) {
            const auto carry = static_cast<uint8_t>(low_ >> 32);
            uint8_t temp = cache_;
            do {
                out_->push_back(static_cast<char>(static_cast<uint8_t>(temp + carry)));
                temp = 0xFF;
            } while (--cache_size_ != 0);
            cache_ = static_cast<uint8_t>(low_ >> 24);
        }
        ++cache_size_;
        low_ = (low_ & 0x00FFFFFFu) << 8;
    }

    uint64_t low_ = 0;
    uint32_t range_ = 0;
    uint8_t cache_ = 0;
    uint64_t cache_size_ = 0;
    std::string* out_ = nullptr;
};

// Decodes exactly `size` bytes; input past its end reads as zeros (a damaged block then decodes to
// nonsense that the parser refuses, never to a read out of bounds).
inline void range_decode(ByteModel& m, uint8_t& ctx, std::string_view in, std::size_t size,
                         std::string& out) {
    std::size_t pos = 0;
    auto next = [&]() -> uint32_t { return pos < in.size() ? static_cast<unsigned char>(in[pos++]) : 0u; };
    uint32_t range = 0xFFFFFFFFu, code = 0;
    for (int i = 0; i < 5; ++i)
        code = (code << 8) | next();
    out.clear();
    out.reserve(size);
    for (std::size_t k = 0; k < size; ++k) {
        unsigned node = 1;
        for (int i = 0; i < 8; ++i) {
            uint16_t& p = m.at(ctx, node);
            const uint32_t bound = (range >> 11) * p;
            unsigned bit;
            if (code < bound) {
                range = bound;
                p = static_cast<uint16_t>(p + ((2048 - p) >> 5));
                bit = 0;
            } else {
                code -= bound;
                range -= bound;
                p = static_cast<uint16_t>(p - (p >> 5));
                bit = 1;
            }
            node = (node << 1) | bit;
            while (range < (1u << 24)) {
                range <<= 8;
                code = (code << 8) | next();
            }
        }
        const auto c = static_cast<uint8_t>(node & 0xFF);
        out.push_back(static_cast<char>(c));
        ctx = c;
    }
}

}  // namespace commando::replay
