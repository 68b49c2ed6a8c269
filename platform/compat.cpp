/*
 * Tells whether a descriptor is a terminal, puts a finished file in place under a free name, and
 * turns floating-point numbers into text and back. The number functions at the end go through
 * format_any and parse_any, which choose at compile time between the standard library's to_chars
 * and from_chars and the portable pair. That pair is compiled either way: shortest() tries printf
 * precisions until the text reads back equal, and parse() narrows what strtof and strtod accept.
 * Nothing is kept between calls.
 */
#include "platform/compat.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace commando::platform {

#if defined(__EMSCRIPTEN__)
// clang-format off
EM_JS(int, commando_is_terminal, (int fd), {
    if (typeof process == "object" && typeof require == "function") return require("tty").isatty(fd) ? 1 : 0;
    return 0;
});
// clang-format on

bool is_terminal(int fd) {
    // Outside node, where process or require is absent, the script answers 0, so the result is
    // false.
    return commando_is_terminal(fd) != 0;
}
#else
bool is_terminal(int fd) {
    return ::isatty(fd) != 0;
}
#endif

int place_new_file(const char* from, const char* to) {
    // link() fails with EEXIST when the name is taken, so nothing is overwritten. After it
    // succeeds the file has both names; the rename below leaves only `to`.
    if (::link(from, to) == 0) return 0;
    const int e = errno;
    // Only errors saying that a link can't be made here lead to the rename; the rest, EEXIST
    // included, go back to the caller.
    if (e != EMLINK && e != EPERM && e != ENOSYS && e != EOPNOTSUPP) return e;
    struct stat st {};
    // rename() would silently replace an existing file, hence this look first. lstat() makes a
    // dangling symbolic link count as taken too.
    if (::lstat(to, &st) == 0) return EEXIST;
    if (std::rename(from, to) != 0) return errno;
    return 0;
}

namespace {

// The length of the plain form of d.ddd x 10^exp with n digits.
std::size_t plain_length(bool negative, std::size_t n, int exp) {
    const std::size_t sign = negative ? 1 : 0;
    // 1.5e-3 has n = 2 and exp = -3: "0." is 2, then 2 zeros and 2 digits, 6 in all for 0.0015.
    if (exp < 0) return sign + 2 + static_cast<std::size_t>(-exp - 1) + n;
    const std::size_t whole = static_cast<std::size_t>(exp) + 1;
    // The point counts only when digits remain after the whole part: 1.25e1 gives 12.5, 4 long,
    // while 1e2 gives 100, 3 long.
    return sign + (n > whole ? n + 1 : whole);
}

// Writes that plain form (out has room for plain_length()).
std::size_t plain_form(char* out, bool negative, const char* digits, std::size_t n, int exp) {
    std::size_t k = 0;
    if (negative) out[k++] = '-';
    if (exp < 0) {
        out[k++] = '0';
        out[k++] = '.';
        for (int i = 0; i < -exp - 1; ++i)
            out[k++] = '0';
        std::memcpy(out + k, digits, n);
        return k + n;
    }
    const std::size_t whole = static_cast<std::size_t>(exp) + 1;
    for (std::size_t i = 0; i < whole; ++i)
        out[k++] = i < n ? digits[i] : '0';
    if (n > whole) {
        out[k++] = '.';
        std::memcpy(out + k, digits + whole, n - whole);
        k += n - whole;
    }
    return k;
}

template <typename T>
FormatResult shortest(char* first, char* last, T value, int max_digits) {
    char text[64];
    int len = 0;
    if (std::isnan(value)) {
        len = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-nan" : "nan");
    } else if (std::isinf(value)) {
        len = std::snprintf(text, sizeof text, "%s", value < 0 ? "-inf" : "inf");
    } else if (value == 0) {
        // Negative zero compares equal to zero, so its sign has to come from signbit.
        len = std::snprintf(text, sizeof text, "%s", std::signbit(value) ? "-0" : "0");
    } else {
        // the fewest significant digits that read back as the same value
        char sci[48];
        // The loop may end with digits at max_digits without a test, since that many always read
        // back. A float is compared through strtof, at its own precision: 0.1f already stops at
        // one digit.
        int digits = 1;
        for (; digits < max_digits; ++digits) {
            std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
            T back;
            if constexpr (sizeof(T) == sizeof(float))
                back = std::strtof(sci, nullptr);
            else
                back = std::strtod(sci, nullptr);
            if (back == value) break;
        }
        const int sci_len = std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        const bool negative = sci[0] == '-';
        const char* m = sci + (negative ? 1 : 0);
        char mantissa[24];
        std::size_t n = 0;
        const char* e = m;
        for (; *e && *e != 'e'; ++e)
            if (*e != '.') mantissa[n++] = *e;
        const int exp = std::atoi(e + 1);
        // 10000 ties with 1e+04 at 5 characters and stays plain; 100000 needs 6 against 5 and
        // becomes 1e+05. This also keeps the plain form well within text.
        if (plain_length(negative, n, exp) <= static_cast<std::size_t>(sci_len)) {
            // a whole number past its shortest digits is written exactly, as the library does
            if (exp + 1 > static_cast<int>(n))
                len = std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
            else
                len = static_cast<int>(plain_form(text, negative, mantissa, n, exp));
        } else {
            std::memcpy(text, sci, static_cast<std::size_t>(sci_len));
            len = sci_len;
        }
    }
    // With too little room nothing is written. The text gets no terminating null; the returned
    // pointer marks its end.
    if (last - first < len) return {last, std::errc::value_too_large};
    std::memcpy(first, text, static_cast<std::size_t>(len));
    return {first + len, std::errc{}};
}

template <typename T>
ParseResult parse(const char* first, const char* last, T& value) {
    const std::size_t size = static_cast<std::size_t>(last - first);
    // strtod takes what from_chars does not: leading blanks, a '+' and hexadecimal
    if (size == 0 || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
        return {first, std::errc::invalid_argument};
    // strtod needs a terminating null, which the caller's range need not have.
    std::string text(first, size);
    // Cutting "-0x1F" to "-0" makes the result negative zero, with the stop at the 'x'.
    const std::size_t digits_at = text[0] == '-' ? 1 : 0;
    if (text.size() > digits_at + 1 && text[digits_at] == '0' && (text[digits_at + 1] | 0x20) == 'x')
        text.resize(digits_at + 1);
    char* end = nullptr;
    // strtod leaves errno alone on success, so an old ERANGE would be mistaken for its own.
    errno = 0;
    T parsed;
    if constexpr (sizeof(T) == sizeof(float))
        parsed = std::strtof(text.c_str(), &end);
    else
        parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    // The same offset in the caller's range: for "1.5abc" it points at the 'a', and trailing text
    // is no error.
    const char* stop = first + (end - text.c_str());
    // strtod also says ERANGE for a number it read as subnormal, which the library takes
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {stop, std::errc::result_out_of_range};
    // Reached only on success, so value keeps its old content on either error.
    value = parsed;
    return {stop, std::errc{}};
}

}  // namespace

namespace portable {
FormatResult format_number(char* first, char* last, float value) {
    // Nine significant digits tell any two floats apart, as seventeen do for doubles.
    return shortest(first, last, value, 9);
}
FormatResult format_number(char* first, char* last, double value) {
    return shortest(first, last, value, 17);
}
ParseResult parse_number(const char* first, const char* last, float& value) {
    return parse(first, last, value);
}
ParseResult parse_number(const char* first, const char* last, double& value) {
    return parse(first, last, value);
}
}  // namespace portable

namespace {

// The library's own where it has them, else the portable forms.
template <typename T>
FormatResult format_any(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
    const auto r = std::to_chars(first, last, value);
    return {r.ptr, r.ec};
#else
    return portable::format_number(first, last, value);
#endif
}

template <typename T>
ParseResult parse_any(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
    const auto r = std::from_chars(first, last, value);
    return {r.ptr, r.ec};
#else
    return portable::parse_number(first, last, value);
#endif
}

}  // namespace

FormatResult format_number(char* first, char* last, float value) {
    return format_any(first, last, value);
}
FormatResult format_number(char* first, char* last, double value) {
    return format_any(first, last, value);
}
ParseResult parse_number(const char* first, const char* last, float& value) {
    return parse_any(first, last, value);
}
ParseResult parse_number(const char* first, const char* last, double& value) {
    return parse_any(first, last, value);
}

}  // namespace commando::platform
