// Writing a whole file so that nobody ever reads a part of it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace commando::platform {

// Writes all `n` bytes from `p` to `fd`, going on after an interrupted write; false (errno set) when a
// write fails.
bool write_all(int fd, const char* p, std::size_t n);

// Writes `bytes` to a new file of its own beside `path` (".NAME.XXXXXX", with `mode`) and renames it
// over `path`: a reader sees the old file or the whole new one, a failed write leaves nothing behind,
// and a link planted at `path` is replaced, never followed. 0, or the errno of what failed.
int replace_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode);

}  // namespace commando::platform
