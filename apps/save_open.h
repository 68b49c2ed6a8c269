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

// The save a command names, or the game's own location when it names none; "" (and `error`) when
// there is no location to use.
inline std::string save_path_or_default(const std::string& given, std::string& error) {
    return given.empty() ? platform::default_save_path(&error) : given;
}

// At the end of a session: the last commit is checked too, and what never reached the file is told.
// False when some change is not in the file or a write failed on the way.
inline bool close_save(platform::SqlitePrefStore& store, std::ostream& err) {
    store.commit();
    if (store.pending() > 0)
        err << store.path() << ": " << store.pending() << " changed keys could not be saved\n";
    return store.pending() == 0 && !store.had_failures();
}

}  // namespace commando::apps
