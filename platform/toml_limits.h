// Limits every TOML file is held to before the TOML reader sees it. The reader recurses once per
// level of nesting (dotted keys, tables, arrays), so a crafted file a few tens of kilobytes long
// could exhaust the stack; such input is refused with a reason instead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace commando::platform {

inline constexpr std::size_t kTomlMaxBytes = 1u << 20;  // 1 MiB: content files are a few KB
inline constexpr int kTomlMaxDepth = 64;                // levels of dotted keys, tables and arrays

// True when `text` may be parsed. Otherwise false, and `error` is "PATH: what" or
// "PATH:LINE: what".
bool toml_within_limits(std::string_view text, const std::string& path, std::string& error);

}  // namespace commando::platform
