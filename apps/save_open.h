// Opens a durable save for the console and tools.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "platform/sqlite_prefs.h"

namespace commando::apps {

// The exit status for a save that could not be opened: a file that is not a save (or is damaged) is
// bad input; a save in use or one that could not be opened or made is a failed job.
inline int save_fault_status(platform::SaveFault fault) {
    return fault == platform::SaveFault::NotASave ? 2 : 1;
}

// A game's save: held for the whole session (a second game on it is refused at once). What was done
// beside it (a stale log set aside) and every later commit problem is told on `err` (when given) as
// it happens. On a refusal `status` is the exit status to end with.
inline std::unique_ptr<platform::SqlitePrefStore> open_save(const std::string& path, std::string& error,
                                                            std::ostream* err, int& status) {
    platform::SaveOpenOptions o;
    auto tell = [err](const std::string& line) {
        if (err) *err << line << '\n' << std::flush;
    };
    o.notice = tell;
    platform::SaveFault fault = platform::SaveFault::None;
    auto store = platform::SqlitePrefStore::open(path, o, error, &fault);
    status = save_fault_status(fault);
    if (store) store->on_problem(tell);
    return store;
}

}  // namespace commando::apps
