// The few standard-library pieces that not every toolchain we build with has yet (the browser build's
// library lacks <coroutine> under that name, std::bit_cast and floating-point to_chars/from_chars): one
// place, so the rest of the tree reads the same everywhere.
#pragma once

#include <bit>
#include <string_view>
#include <system_error>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
namespace commando::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace commando::coro
#else
#include <experimental/coroutine>

#include "platform/compat.h"
namespace commando::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace commando::coro
#endif

namespace commando::platform {

// A browser page without cross-origin isolation has no threads: there the worker runs its jobs on the
// thread that waits for them, which gives the same order wherever every caller waits.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

// Whether a file keeps its device, inode and change time for as long as it exists. The browser's file
// system is copied in from storage at each start, so there a file is known only by its size and its
// modification time (which the copy keeps, to the millisecond).
#if defined(__EMSCRIPTEN__)
inline constexpr bool kStableFileIds = false;
#else
inline constexpr bool kStableFileIds = true;
#endif

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

// Whether the file descriptor is a terminal (under node the compiler's own answer is always yes, so node
// is asked).
bool is_terminal(int fd);

// Puts the finished file `from` in place at `to` unless a file is already there (0, else errno; EEXIST
// when there is one). A hard link does that in one step; a file system without links (the browser's)
// gets a rename after a look, which is as good where only one program uses the folder.
int place_new_file(const char* from, const char* to);

struct FormatResult {
    char* ptr;
    std::errc ec;
};
struct ParseResult {
    const char* ptr;
    std::errc ec;
};

// The shortest text that reads back as the same value, in the form std::to_chars gives with no format
// (plain or exponent, whichever is shorter, plain on a tie).
FormatResult format_number(char* first, char* last, float value);
FormatResult format_number(char* first, char* last, double value);
// Reads a number as std::from_chars does in its general form (no leading '+' nor blanks, "inf" and
// "nan" taken, ERANGE for an out-of-range value).
ParseResult parse_number(const char* first, const char* last, float& value);
ParseResult parse_number(const char* first, const char* last, double& value);

// The forms the above take where the library has no floating-point to_chars/from_chars, built on
// printf and strtod; everywhere, so the tests can hold them to the library's.
namespace portable {
FormatResult format_number(char* first, char* last, float value);
FormatResult format_number(char* first, char* last, double value);
ParseResult parse_number(const char* first, const char* last, float& value);
ParseResult parse_number(const char* first, const char* last, double& value);
}  // namespace portable

}  // namespace commando::platform
