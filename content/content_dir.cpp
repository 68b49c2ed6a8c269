/*
 * Finds the folder that holds the game's content and records why each rejected place was refused.
 * A set environment variable is the only place tried; otherwise the installed share folder comes
 * before the source tree. The search takes its inputs as arguments, and the overload without any
 * fills them in from the running process. Callers tell failure by an empty dir, and
 * content_not_found turns the recorded places into a message.
 */
#include "content/content_dir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace commando::content {

namespace fs = std::filesystem;

namespace {

// Why `dir` does not hold content, or empty when it does.
std::string lacks_content(const fs::path& dir) {
    // With an error code, an unreadable path counts as missing instead of throwing.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return "no such folder";
    if (!fs::is_directory(dir / "missions", ec)) return "no missions folder in it";
    return {};
}

}  // namespace

ContentSearch find_content(const char* env_dir, const std::string& exe, const std::string& source_dir) {
    ContentSearch s;
    // An explicit choice is obeyed: a wrong one is reported, not quietly replaced by another folder.
    if (env_dir && *env_dir) {
        const fs::path d = env_dir;
        if (std::string why = lacks_content(d); !why.empty())
            s.looked.push_back("$COMMANDO_CONTENT_DIR = " + d.string() + ": " + why);
        else
            s.dir = d.string();
        return s;
    }
    s.looked.push_back("$COMMANDO_CONTENT_DIR: not set");
    std::vector<fs::path> places;
    // Two parents up from the program: "/usr/bin/commando" gives "/usr/share/commando".
    if (!exe.empty()) places.push_back(fs::path(exe).parent_path().parent_path() / "share" / "commando");
    places.push_back(fs::path(source_dir) / "content");
    for (const fs::path& p : places) {
        if (std::string why = lacks_content(p); !why.empty()) {
            s.looked.push_back(p.lexically_normal().string() + ": " + why);
            continue;
        }
        s.dir = p.lexically_normal().string();
        return s;
    }
    return s;
}

ContentSearch find_content() {
    std::error_code ec;
    // If the link cannot be read, exe is passed empty and the share folder is skipped.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return find_content(std::getenv("COMMANDO_CONTENT_DIR"), ec ? std::string() : exe.string(),
                        COMMANDO_SOURCE_DIR);
}

std::string content_dir() {
    ContentSearch s = find_content();
    if (!s.dir.empty()) return s.dir;
    // Nothing was found, but a path is still returned, so a later failure to open a file can name
    // the place that was meant.
    if (const char* d = std::getenv("COMMANDO_CONTENT_DIR"); d && *d) return d;
    return (fs::path(COMMANDO_SOURCE_DIR) / "content").string();
}

std::string content_not_found(const ContentSearch& search) {
    std::string m = "no game content found; looked in:";
    for (const auto& l : search.looked)
        m += "\n  " + l;
    m += "\nSet COMMANDO_CONTENT_DIR to the folder that holds missions/ and settings/.";
    return m;
}

}  // namespace commando::content
