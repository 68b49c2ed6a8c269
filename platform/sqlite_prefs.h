// The durable preference store: one SQLite file. Reads come from memory; the changes of a frame are
// written in one transaction at its end, so a crash loses at most that frame.
#pragma once

#include <memory>
#include <string>

#include "platform/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace commando::platform {

class SqlitePrefStore : public PrefStore {
  public:
    // Opens the save at `path`, creating it (and its folder) when it does not exist and `create` is
    // set (otherwise a missing file is refused). A file that is
    // not a save store of this game, or is damaged or unreadable, is refused: nullptr, with `error`
    // naming the path and the fault; the file is left untouched.
    static std::unique_ptr<SqlitePrefStore> open(const std::string& path, std::string& error,
                                                 bool create = true);
    ~SqlitePrefStore() override;

    bool has(std::string_view key) const override { return cache_.has(key); }
    int32_t get(std::string_view key) const override { return cache_.get(key); }
    void set(std::string_view key, int32_t value) override { cache_.set(key, value); }
    void remove(std::string_view key) override { cache_.remove(key); }
    void commit() override;
    std::vector<std::pair<std::string, int32_t>> entries() const override { return cache_.entries(); }

    const std::string& path() const { return path_; }
    // The last commit's failure, if any (the changes stay pending and are tried again next commit).
    const std::string& last_error() const { return last_error_; }

  private:
    SqlitePrefStore() = default;
    struct Pending {
        std::string key;
        int32_t value;
        bool removed;
    };

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    MemoryPrefStore cache_;
    std::vector<Pending> pending_;
    std::string last_error_;
};

// The default save location: $XDG_DATA_HOME/commando/save.db, or ~/.local/share/commando/save.db.
std::string default_save_path();

}  // namespace commando::platform
