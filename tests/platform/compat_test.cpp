// The portable number text (used where the library lacks floating-point to_chars/from_chars) must give
// what the library gives: the saves, settings and replays are written and read with it.
#include "platform/compat.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

using namespace commando::platform;

namespace {

// Gives the expected text. Without a format or precision, to_chars writes the shortest text that
// reads back as the same value; the longest for a double has 24 characters, so 64 bytes are ample.
template <typename T>
std::string library_text(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The error code is checked here, so a refused value shows up as such and not just as a wrong
// text.
template <typename T>
std::string portable_text(T v) {
    char buf[64];
    auto r = portable::format_number(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc{});
    return std::string(buf, r.ptr);
}

// The listed values sit where the choice between plain and exponent form turns, at the ends of the
// range and at signed zero. The shorter form wins: 100 stays "100", but 1e6 becomes "1e+06", five
// characters against seven.
TEST(PortableNumbers, FormatsAsTheLibraryDoes) {
    const float floats[] = {0.0f,
                            -0.0f,
                            1.0f,
                            -1.5f,
                            0.1f,
                            1e6f,
                            1e7f,
                            123456.0f,
                            1234567.0f,
                            1e-4f,
                            1e-5f,
                            3.4028235e38f,
                            1.17549435e-38f,
                            1.4e-45f,
                            16777216.0f,
                            0.3f,
                            100.0f,
                            1e21f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::nanf("")};
    for (float f : floats)
        EXPECT_EQ(portable_text(f), library_text(f)) << library_text(f);
    const double doubles[] = {0.0, 1.0 / 3, 0.1, 1e22, 1e23, 5e-324, 1.7976931348623157e308, 123456789012.0,
                              0.05};
    for (double d : doubles)
        EXPECT_EQ(portable_text(d), library_text(d)) << library_text(d);
    // every kind of float, by bit pattern
    std::mt19937 bits(7);
    // The fixed seed gives the same patterns in each run, so a failure can be repeated from the
    // bits in its message. NaN patterns are skipped; one NaN is in the list above.
    for (int i = 0; i < 100000; ++i) {
        const float f = bit_cast<float>(static_cast<uint32_t>(bits()));
        if (std::isnan(f)) continue;
        ASSERT_EQ(portable_text(f), library_text(f)) << "bits " << bit_cast<uint32_t>(f);
    }
    // A double needs 64 random bits, hence the wider generator.
    std::mt19937_64 wide(7);
    for (int i = 0; i < 20000; ++i) {
        const double d = bit_cast<double>(static_cast<uint64_t>(wide()));
        if (std::isnan(d)) continue;
        ASSERT_EQ(portable_text(d), library_text(d)) << "bits " << bit_cast<uint64_t>(d);
    }
}

// "0.125" needs five characters and the buffer holds three, so the call must report an error
// instead of writing past the end or cutting the number short.
TEST(PortableNumbers, TooSmallABufferIsRefused) {
    char buf[3];
    EXPECT_EQ(portable::format_number(buf, buf + sizeof buf, 0.125f).ec, std::errc::value_too_large);
}

// Success, error code and stopping point must all agree. "3.5rest" stops after three characters,
// "0x10" after the zero, and "+1" is refused because from_chars takes no plus sign.
TEST(PortableNumbers, ParsesAsTheLibraryDoes) {
    const char* texts[] = {"1.5",   "-0.25", "1e3",     "0x10", "-0x1",  "+1",  " 1",   "",
                           "-",     ".5",    "5.",      "1e",   "1e+",   "inf", "-nan", "nan(1)",
                           "1e400", "abc",   "3.5rest", "0.1",  "1e-50", "INF"};
    for (const char* t : texts) {
        const std::string s = t;
        // Both start from the same value, which none of the texts spells.
        double want = -7, got = -7;
        const auto w = std::from_chars(s.data(), s.data() + s.size(), want);
        const auto g = portable::parse_number(s.data(), s.data() + s.size(), got);
        EXPECT_EQ(g.ec, w.ec) << '"' << s << '"';
        EXPECT_EQ(g.ptr - s.data(), w.ptr - s.data()) << '"' << s << '"';
        // NaN never equals itself, so for NaN texts just the code and the stopping point are
        // compared.
        if (w.ec == std::errc{} && !std::isnan(want)) {
            EXPECT_EQ(got, want) << '"' << s << '"';
        }
        // Floats need their own pass: 1e-50 is an ordinary double but lies below the smallest
        // float, about 1.4e-45.
        float wantf = -7, gotf = -7;
        const auto wf = std::from_chars(s.data(), s.data() + s.size(), wantf);
        const auto gf = portable::parse_number(s.data(), s.data() + s.size(), gotf);
        EXPECT_EQ(gf.ec, wf.ec) << '"' << s << '"';
        EXPECT_EQ(gf.ptr - s.data(), wf.ptr - s.data()) << '"' << s << '"';
        if (wf.ec == std::errc{} && !std::isnan(wantf)) {
            EXPECT_EQ(gotf, wantf) << '"' << s << '"';
        }
    }
    // what the library writes reads back the same
    std::mt19937 bits(3);
    for (int i = 0; i < 20000; ++i) {
        const float f = bit_cast<float>(static_cast<uint32_t>(bits()));
        if (!std::isfinite(f)) continue;
        const std::string s = library_text(f);
        float back = 0;
        portable::parse_number(s.data(), s.data() + s.size(), back);
        // Comparing bits instead of values also tells -0.0 from 0.0.
        ASSERT_EQ(bit_cast<uint32_t>(back), bit_cast<uint32_t>(f)) << s;
    }
}

}  // namespace
