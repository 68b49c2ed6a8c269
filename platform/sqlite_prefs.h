// The durable preference store: one SQLite file. Reads come from memory; the changes of a frame are
// written in one transaction at its end, so a crash loses at most that frame.
//
// One process holds a save for as long as its store is open (a lock file beside it, "F.lock", that
// also names the holder's pid), so a second game or tool on the same save is refused instead of
// undoing the first one's progress. The lock file also records the state of the save file that the
// write-ahead log ("F-wal") was written against: a log left by a killed process is replayed only into
// that same file, never into a file put in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace commando::platform {

// Why a save could not be opened.
enum class SaveFault {
    None,
    NotASave,  // not a save of this game, damaged, or crafted: the file is bad input
    InUse,     // another commando has it open
    Failed,    // it could not be opened or made (folder, disk, permission)
};

struct SaveOpenOptions {
    bool create = true;       // make a new save when none is there
    bool read_only = false;   // only look: nothing is written into the save
    double wait_seconds = 0;  // how long to wait for another commando to let go of the save
    // Told what was done beside the save: a stale log set aside, leftovers of a killed process removed.
    std::function<void(const std::string&)> notice;
};

class SqlitePrefStore : public PrefStore {
  public:
    // Opens the save at `path`, creating it (and its folder) when it does not exist and `create` is
    // set (otherwise a missing file is refused). A file that is not a save store of this game, or is
    // damaged, crafted or unreadable, is refused: nullptr, with `error` naming the path and the
    // cause, and `fault` (when given) saying which kind of refusal it is; the file is left untouched.
    static std::unique_ptr<SqlitePrefStore> open(const std::string& path, const SaveOpenOptions& options,
                                                 std::string& error, SaveFault* fault = nullptr);
    static std::unique_ptr<SqlitePrefStore> open(const std::string& path, std::string& error,
                                                 bool create = true);
    ~SqlitePrefStore() override;

    bool has(std::string_view key) const override { return cache_.has(key); }
    int32_t get(std::string_view key) const override { return cache_.get(key); }
    void set(std::string_view key, int32_t value) override { cache_.set(key, value); }
    void remove(std::string_view key) override { cache_.remove(key); }
    // Writes the pending changes. On a failure they stay pending and are tried again next commit;
    // the failure is told to the problem handler once (and again when its cause changes).
    void commit() override;
    std::vector<std::pair<std::string, int32_t>> entries() const override { return cache_.entries(); }

    const std::string& path() const { return path_; }
    // The last commit's failure, if any.
    const std::string& last_error() const { return last_error_; }
    // Changed keys not yet in the file.
    std::size_t pending() const { return pending_.size(); }
    // Some write failed since the store was opened (even if a later one succeeded); a save that was
    // only busy for a while does not count.
    bool had_failures() const { return failures_ > 0; }
    // The save stayed locked by another program for longer than the busy limit: commits stop.
    bool gave_up() const { return gave_up_; }

    // Called with a line for each new commit problem, for giving up, and when saving works again.
    void on_problem(std::function<void(const std::string&)> fn) { on_problem_ = std::move(fn); }
    // How long the save may stay locked by another program before the store gives up (default 10 s);
    // `now` (seconds, any origin) replaces the steady clock, for tests.
    void set_busy_limit(double seconds, std::function<double()> now = {});

  private:
    SqlitePrefStore() = default;
    struct Pending {
        int32_t value;
        bool removed;
    };
    // What the lock file says of the save file: Keep what it said; Folding: the log is being folded
    // into the file, which is changing; Steady: the file as it is now, the log goes with it.
    enum class Record { Keep, Folding, Steady };

    // The steps of open(), in order: each gives SaveFault::None to go on, or why the save is refused
    // (with `error` saying so).
    struct Opening;
    SaveFault lock(Opening& at, std::string& error);
    SaveFault read_header(Opening& at, std::string& error);
    SaveFault set_aside_stale_log(Opening& at, std::string& error);
    SaveFault check_header(Opening& at, std::string& error);
    SaveFault create_missing(Opening& at, std::string& error);
    SaveFault open_file(Opening& at, std::string& error);
    SaveFault verify(Opening& at, std::string& error);
    SaveFault start_log(Opening& at, std::string& error);
    SaveFault load(Opening& at, std::string& error);
    SaveFault prepare(Opening& at, std::string& error);

    void problem(const std::string& message);
    void write_failed(const std::string& message);
    int write_pending(std::string& message);
    bool checkpoint();
    bool write_record(Record mode);
    double now() const;

    std::string path_;
    bool read_only_ = false;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    int lock_fd_ = -1;
    std::string lock_path_;
    std::string record_save_;  // the record's save line, kept as found when this store writes none
    int wal_frames_ = 0;
    MemoryPrefStore cache_;
    std::map<std::string, Pending, std::less<>> pending_;
    std::string last_error_, reported_;
    long long failures_ = 0;
    double busy_limit_ = 10;
    double busy_since_ = -1;
    bool gave_up_ = false;
    std::function<double()> now_;
    std::function<void(const std::string&)> on_problem_;
};

// The default save location: $XDG_DATA_HOME/commando/save.db, or ~/.local/share/commando/save.db. A
// relative or empty XDG_DATA_HOME is ignored, as the base-directory rules say. With neither it nor an
// absolute HOME there is no location to use: "" with `error` (when given) saying so.
std::string default_save_path(std::string* error = nullptr);

}  // namespace commando::platform
