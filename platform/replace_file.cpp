/*
 * Writes the bytes to a temporary file in the target's own folder, so that the final rename stays
 * on one file system, and returns the first error met.
 */
#include "platform/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace commando::platform {

bool write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of 0 bytes is no progress and sets no errno, so it ends the loop as EIO.
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

int replace_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
    std::string tmp = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return errno;
    // mkstemp() creates the file for its owner alone; fchmod() then sets `mode` without the umask
    // taking bits away.
    int e = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (e == 0 && !write_all(fd, bytes.data(), bytes.size())) e = errno;
    if (::close(fd) != 0 && e == 0) e = errno;
    if (e == 0 && std::rename(tmp.c_str(), path.c_str()) != 0) e = errno;
    if (e != 0) ::unlink(tmp.c_str());
    return e;
}

}  // namespace commando::platform
