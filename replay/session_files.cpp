/*
 * Picks and prepares the folder for recorded sessions, names a new file in it by the UTC second,
 * and trims the folder to its newest files. No index is kept: age is read from the names, so the
 * pattern built for a new file and the one matched when trimming have to change together.
 */
#include "replay/session_files.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/base_folder.h"

namespace commando::replay {

namespace fs = std::filesystem;

std::string session_dir(std::string& error) {
    const fs::path base = platform::base_folder("XDG_STATE_HOME", ".local/state");
    if (base.empty()) {
        error = "no folder for recorded sessions: neither XDG_STATE_HOME nor HOME is set";
        return {};
    }
    const fs::path dir = base / "commando" / "replays";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        error = dir.string() + ": cannot be made: " + (ec ? ec.message() : std::string("not a folder"));
        return {};
    }
    return dir.string();
}

void keep_newest_sessions(const std::string& dir) {
    std::error_code ec;
    std::vector<fs::path> old;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".rpl" && it->path().filename().string().rfind("session-", 0) == 0)
            old.push_back(it->path());
    // '.' sorts before '_', so the unnumbered file of a second counts as older than its _2.
    std::sort(old.begin(), old.end());
    // With 7 files, i takes 0 and 1, the two oldest. Adding on the left instead of subtracting
    // from the unsigned size keeps a folder of fewer than 5 files from wrapping round.
    for (std::size_t i = 0; i + kKeptSessions < old.size(); ++i)
        fs::remove(old[i], ec);
}

std::string next_session_file(const std::string& dir) {
    std::error_code ec;
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    // two sessions in one second: the second gets a number
    fs::path p = fs::path(dir) / ("session-" + std::string(stamp) + ".rpl");
    for (int n = 2; fs::exists(p, ec); ++n)
        p = fs::path(dir) / ("session-" + std::string(stamp) + "_" + std::to_string(n) + ".rpl");
    return p.string();
}

}  // namespace commando::replay
