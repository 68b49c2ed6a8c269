#include "platform/sqlite_prefs.h"

#include <sqlite3.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace commando::platform {

namespace {
// Marks a file as this game's save ("CMDO").
constexpr int kApplicationId = 0x434D444F;
constexpr int kSchemaVersion = 1;

std::string sqlite_message(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

bool exec(sqlite3* db, const char* sql, std::string& error) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        error = msg ? msg : sqlite_message(db);
        sqlite3_free(msg);
        return false;
    }
    return true;
}

bool query_int(sqlite3* db, const char* sql, int& out, std::string& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        error = sqlite_message(db);
        return false;
    }
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        out = sqlite3_column_int(st, 0);
    else if (rc != SQLITE_DONE)
        error = sqlite_message(db);
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Checks the file before SQLite writes anything to it.
bool precheck(const std::string& path, bool& exists, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto st = fs::status(path, ec);
    exists = fs::exists(st);
    if (!exists) return true;
    if (fs::is_directory(st)) {
        error = path + ": is a directory, not a save file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    char header[16] = {};
    in.read(header, sizeof header);
    if (in.gcount() == 0) {
        error = path + ": is empty, not a save file";
        return false;
    }
    if (in.gcount() < 16 || std::memcmp(header, "SQLite format 3", 16) != 0) {
        error = path + ": is not a save file (not an SQLite database)";
        return false;
    }
    return true;
}
}  // namespace

std::string default_save_path() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    if (xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local/share";
    else
        base = ".";
    return (base / "commando" / "save.db").string();
}

// Makes a new, empty save under a temporary name and links it into place only when it is whole, so a
// crash while creating it never leaves a half-made (or empty) file under the save's name.
static bool create_new(const std::string& path, std::string& error) {
    const std::string tmp = path + ".new-" + std::to_string(::getpid());
    std::remove(tmp.c_str());
    sqlite3* db = nullptr;
    std::string e;
    bool ok =
        sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
        exec(db,
             "PRAGMA application_id = 1129137231; PRAGMA user_version = 1;"
             "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID;",
             e);
    if (!ok && e.empty()) e = sqlite_message(db);
    sqlite3_close(db);
    if (ok && ::link(tmp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        e = std::strerror(errno);
        ok = false;
    }
    std::remove(tmp.c_str());
    if (!ok) error = path + ": cannot be created (" + e + ")";
    return ok;
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const std::string& path, std::string& error,
                                                       bool create) {
    bool exists = false;
    if (!precheck(path, exists, error)) return nullptr;
    if (!exists && !create) {
        error = path + ": no save there";
        return nullptr;
    }
    if (!exists) {
        std::error_code ec;
        auto dir = std::filesystem::path(path).parent_path();
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
        if (ec) {
            error = path + ": cannot create its folder (" + ec.message() + ")";
            return nullptr;
        }
        if (!create_new(path, error)) return nullptr;
        exists = true;
    }
    std::unique_ptr<SqlitePrefStore> s(new SqlitePrefStore());
    s->path_ = path;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &s->db_, flags, nullptr) != SQLITE_OK) {
        error = path + ": cannot be opened for reading and writing (" + sqlite_message(s->db_) + ")";
        return nullptr;
    }
    if (sqlite3_db_readonly(s->db_, "main") == 1) {
        error = path + ": cannot be written (no permission to write)";
        return nullptr;
    }
    sqlite3_busy_timeout(s->db_, 2000);
    std::string e;
    int app_id = 0, version = 0;
    if (exists) {
        if (!query_int(s->db_, "PRAGMA application_id", app_id, e) ||
            !query_int(s->db_, "PRAGMA user_version", version, e)) {
            error = path + ": is damaged or not a save file (" + e + ")";
            return nullptr;
        }
        if (app_id != kApplicationId) {
            error = path + ": is an SQLite database of another application, not a save file";
            return nullptr;
        }
        if (version != kSchemaVersion) {
            error = path + ": is a save of an unknown version " + std::to_string(version);
            return nullptr;
        }
        int ok = 0;
        if (!query_int(s->db_, "SELECT count(*) FROM pragma_quick_check WHERE quick_check = 'ok'", ok, e) ||
            !ok) {
            error = path + ": is damaged (" + (e.empty() ? std::string("integrity check failed") : e) + ")";
            return nullptr;
        }
    }
    // WAL: a killed process loses at most the transaction it had not committed.
    if (!exec(s->db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", e)) {
        error = path + ": cannot be opened for writing (" + e + ")";
        return nullptr;
    }
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(s->db_, "SELECT key, value FROM prefs", -1, &rows, nullptr) != SQLITE_OK) {
        error = path + ": is damaged or not a save file (" + sqlite_message(s->db_) + ")";
        return nullptr;
    }
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(rows, 0);
        sqlite3_int64 v = sqlite3_column_int64(rows, 1);
        if (!k || sqlite3_column_type(rows, 1) != SQLITE_INTEGER || v < INT32_MIN || v > INT32_MAX) {
            sqlite3_finalize(rows);
            error = path + ": holds a value that is not a 32-bit integer";
            return nullptr;
        }
        s->cache_.load(reinterpret_cast<const char*>(k), static_cast<int32_t>(v));
    }
    sqlite3_finalize(rows);
    if (rc != SQLITE_DONE) {
        error = path + ": is damaged (" + sqlite_message(s->db_) + ")";
        return nullptr;
    }
    if (sqlite3_prepare_v2(
            s->db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2",
            -1, &s->upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(s->db_, "DELETE FROM prefs WHERE key = ?1", -1, &s->erase_, nullptr) !=
            SQLITE_OK) {
        error = path + ": " + sqlite_message(s->db_);
        return nullptr;
    }
    SqlitePrefStore* self = s.get();
    s->cache_.on_change([self](std::string_view key, int32_t value, bool removed) {
        for (auto& p : self->pending_)
            if (p.key == key) {
                p.value = value;
                p.removed = removed;
                return;
            }
        self->pending_.push_back(Pending{std::string(key), value, removed});
    });
    return s;
}

SqlitePrefStore::~SqlitePrefStore() {
    if (db_) SqlitePrefStore::commit();  // this class's own: nothing derived is left to call
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    if (db_) sqlite3_close(db_);
}

void SqlitePrefStore::commit() {
    if (pending_.empty() || !db_) return;
    std::string e;
    if (!exec(db_, "BEGIN IMMEDIATE", e)) {
        last_error_ = path_ + ": " + e;
        return;
    }
    for (const auto& p : pending_) {
        sqlite3_stmt* st = p.removed ? erase_ : upsert_;
        sqlite3_bind_text(st, 1, p.key.data(), static_cast<int>(p.key.size()), SQLITE_STATIC);
        if (!p.removed) sqlite3_bind_int(st, 2, p.value);
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE) {
            last_error_ = path_ + ": " + sqlite_message(db_);
            exec(db_, "ROLLBACK", e);
            return;
        }
    }
    if (!exec(db_, "COMMIT", e)) {
        last_error_ = path_ + ": " + e;
        exec(db_, "ROLLBACK", e);
        return;
    }
    pending_.clear();
    last_error_.clear();
}

}  // namespace commando::platform
