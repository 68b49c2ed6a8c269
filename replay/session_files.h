// Where the front end keeps the sessions it records on its own: $XDG_STATE_HOME/commando/replays (or
// ~/.local/state/commando/replays), the last few, so a player who met a fault can hand it over.
#pragma once

#include <string>

namespace commando::replay {

inline constexpr int kKeptSessions = 5;

// The folder, made if missing; empty with `error` when it cannot be.
std::string session_dir(std::string& error);

// A new file's path in `dir` for a session starting now (UTC), named so that names sort by time.
std::string next_session_file(const std::string& dir);

// Removes the oldest sessions in `dir` beyond the newest kKeptSessions. Called once the new session
// is on the disk, so a session that cannot be written never costs the old ones.
void keep_newest_sessions(const std::string& dir);

}  // namespace commando::replay
