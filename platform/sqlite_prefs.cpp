#include "platform/sqlite_prefs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <thread>

#include "platform/base_folder.h"
#include "platform/compat.h"

namespace commando::platform {

namespace fs = std::filesystem;

namespace {
// Marks a file as this game's save ("CMDO").
constexpr uint32_t kApplicationId = 0x434D444F;
constexpr uint32_t kSchemaVersion = 1;
constexpr int kCheckpointFrames = 1000;  // log frames after which the log is folded into the file

std::string errno_text(int e) {
    return std::strerror(e);
}

// The database library's message, with the operating system's reason when it has one.
std::string sqlite_message(sqlite3* db) {
    if (!db) return "out of memory";
    std::string m = sqlite3_errmsg(db);
    int e = sqlite3_system_errno(db);
    if (e != 0 && m.find(std::strerror(e)) == std::string::npos) m += ": " + errno_text(e);
    return m;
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

uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool read_prefix(const std::string& path, unsigned char* buf, std::size_t n, std::size_t& got, int& err) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        err = errno;
        return false;
    }
    got = 0;
    while (got < n) {
        ssize_t r = ::read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            err = errno;
            ::close(fd);
            return false;
        }
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    ::close(fd);
    return true;
}

// Identity and state of the save file, as the lock file records it.
struct FileState {
    unsigned long long dev = 0, ino = 0, size = 0;
    long long mtime_ns = 0, ctime_ns = 0;
    bool operator==(const FileState&) const = default;
};

bool stat_of(const std::string& path, FileState& s) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = static_cast<unsigned long long>(st.st_size);
    s.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.ctime_ns = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    if constexpr (!kStableFileIds) {
        s.dev = s.ino = 0;
        s.ctime_ns = 0;
        s.mtime_ns -= s.mtime_ns % 1000000;
    }
    return true;
}

std::string save_line(const FileState& s, bool steady) {
    std::ostringstream o;
    o << "save " << s.dev << ' ' << s.ino << ' ' << s.size << ' ' << s.mtime_ns << ' ' << s.ctime_ns << ' '
      << (steady ? "steady" : "folding");
    return o.str();
}

struct ParsedRecord {
    long pid = 0;
    bool has_save = false;
    bool steady = false;
    FileState file;
    std::string save_line;
};

ParsedRecord parse_record(const std::string& text) {
    ParsedRecord r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string word;
        l >> word;
        if (word == "pid") {
            l >> r.pid;
        } else if (word == "save") {
            std::string state;
            if (l >> r.file.dev >> r.file.ino >> r.file.size >> r.file.mtime_ns >> r.file.ctime_ns >> state &&
                (state == "steady" || state == "folding")) {
                r.has_save = true;
                r.steady = state == "steady";
                r.save_line = line;
            }
        }
    }
    return r;
}

std::string read_fd(int fd) {
    std::string text;
    char buf[512];
    off_t off = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, off);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        off += n;
        if (text.size() > 4096) break;  // a record is a few dozen bytes
    }
    return text;
}

bool write_fd(int fd, const std::string& text, bool sync) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 && (!sync || ::fdatasync(fd) == 0);
}

bool process_alive(long pid) {
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Takes the save's lock file. 0: taken; 1: another process holds it (`holder` its pid, 0 unknown);
// -1: the lock file cannot be made (`err` is errno).
int take_lock(const std::string& lock_path, double wait_seconds, int& fd_out, long& holder, int& err) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait_seconds);
    for (;;) {
        int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            err = errno;
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before us may have removed the file as it let go: then lock the new one.
            struct stat a {
            }, b{};
            if (::fstat(fd, &a) == 0 && ::stat(lock_path.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
                a.st_dev == b.st_dev) {
                fd_out = fd;
                return 0;
            }
            ::close(fd);
            continue;
        }
        int e = errno;
        holder = parse_record(read_fd(fd)).pid;
        ::close(fd);
        if (e != EWOULDBLOCK) {
            err = e;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= until) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Removes the temporary files of save creations whose process is gone.
void remove_dead_creations(const std::string& path, const SaveOpenOptions& o) {
    const fs::path p(path);
    const std::string prefix = p.filename().string() + ".new-";
    std::error_code ec;
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::string rest = name.substr(prefix.size());
        std::size_t digits = rest.find_first_not_of("0123456789");
        std::string pid = rest.substr(0, digits);
        std::string tail = digits == std::string::npos ? "" : rest.substr(digits);
        if (pid.empty() || pid.size() > 9 || (tail != "" && tail != "-journal")) continue;
        if (process_alive(std::stol(pid))) continue;
        std::error_code rm;
        if (fs::remove(it->path(), rm) && o.notice)
            o.notice(it->path().string() + ": removed, left by a commando stopped while it made the save");
    }
}

// A path as the path part of a file: URI.
std::string uri_path(const std::string& p) {
    std::string u;
    for (unsigned char c : p) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            u += buf;
        } else {
            u += static_cast<char>(c);
        }
    }
    return u;
}

std::string free_name(const std::string& base) {
    std::error_code ec;
    if (!fs::exists(base, ec)) return base;
    for (int i = 2;; ++i) {
        std::string n = base + "-" + std::to_string(i);
        if (!fs::exists(n, ec)) return n;
    }
}

// Reasons a log beside the save was not written for the file now there; empty: it was.
std::string stale_reason(const std::string& path, bool exists, const unsigned char* header,
                         const ParsedRecord& record) {
    if (!exists) return "there is no save " + path;
    if (header[18] != 2 || header[19] != 2) return path + " is not in log mode";
    if (!record.has_save) return "nothing records which file it was written for";
    FileState now;
    if (!stat_of(path, now)) return path + " cannot be examined";
    // While the log was being folded into the file the file changed under the record: only its
    // identity can be compared.
    bool same = record.steady ? now == record.file : now.dev == record.file.dev && now.ino == record.file.ino;
    return same ? "" : path + " is not the file it was written for (replaced or changed since)";
}

// Checks the save's header from the raw bytes, before the database library opens (and could write)
// it: the library would otherwise replay a log into whatever file is there.
bool precheck(const std::string& path, bool& exists, unsigned char* header, std::string& error,
              SaveFault& fault) {
    std::error_code ec;
    auto st = fs::status(path, ec);
    exists = fs::exists(st);
    if (!exists) return true;
    fault = SaveFault::NotASave;
    if (fs::is_directory(st)) {
        error = path + ": is a directory, not a save file";
        return false;
    }
    if (!fs::is_regular_file(st)) {
        error = path + ": is not a regular file, not a save file";
        return false;
    }
    std::size_t got = 0;
    int err = 0;
    if (!read_prefix(path, header, 100, got, err)) {
        fault = SaveFault::Failed;
        error = path + ": cannot be read (" + errno_text(err) + ")";
        return false;
    }
    if (got == 0) {
        error = path + ": is empty, not a save file";
        return false;
    }
    if (got < 100 || std::memcmp(header, "SQLite format 3", 16) != 0) {
        error = path + ": is not a save file (not an SQLite database)";
        return false;
    }
    if (be32(header + 68) != kApplicationId) {
        error = path + ": is an SQLite database of another application, not a save file; left untouched";
        return false;
    }
    if (be32(header + 60) != kSchemaVersion) {
        error = path + ": is a save of an unknown version " + std::to_string(be32(header + 60));
        return false;
    }
    fault = SaveFault::None;
    return true;
}

// The one table a save holds, column by column; anything else in the file (views, triggers, indexes,
// other tables) is refused before any query touches it.
bool schema_ok(sqlite3* db, std::string& why) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_schema", -1, &st, nullptr) !=
        SQLITE_OK) {
        why = sqlite_message(db);
        return false;
    }
    int rows = 0, rc;
    bool ok = true;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        auto text = [&](int c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        if (text(0) != "table" || text(1) != "prefs" || text(2) != "prefs") {
            ok = false;
            why = "holds a " + text(0).substr(0, 20) + " besides the table of preferences";
        }
    }
    if (rc != SQLITE_DONE) {
        why = sqlite_message(db);
        ok = false;
    }
    sqlite3_finalize(st);
    if (!ok) return false;
    if (rows != 1) {
        why = "holds no table of preferences";
        return false;
    }
    if (sqlite3_prepare_v2(db,
                           "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs') ORDER BY cid",
                           -1, &st, nullptr) != SQLITE_OK) {
        why = sqlite_message(db);
        return false;
    }
    const char* want[2][2] = {{"key", "TEXT"}, {"value", "INTEGER"}};
    int n = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        if (n >= 2 || !name || !type || std::strcmp(name, want[n][0]) != 0 ||
            sqlite3_stricmp(type, want[n][1]) != 0 || sqlite3_column_int(st, 2) != 1 ||
            sqlite3_column_int(st, 3) != (n == 0 ? 1 : 0))
            ok = false;
        ++n;
    }
    if (rc != SQLITE_DONE) ok = false;
    sqlite3_finalize(st);
    if (!ok || n != 2) {
        why = "its table of preferences is not (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";
        return false;
    }
    return true;
}

void harden(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    std::string ignored;
    exec(db, "PRAGMA cell_size_check = ON", ignored);
}
}  // namespace

std::string default_save_path(std::string* error) {
    const std::filesystem::path base = base_folder("XDG_DATA_HOME", ".local/share");
    if (base.empty()) {
        if (error)
            *error =
                "no place for the save: neither XDG_DATA_HOME nor HOME is set to an absolute folder; "
                "name the save with --save PATH";
        return {};
    }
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
    if (!ok && sqlite3_system_errno(db) != 0 &&
        e.find(std::strerror(sqlite3_system_errno(db))) == std::string::npos)
        e += " (" + errno_text(sqlite3_system_errno(db)) + ")";
    sqlite3_close(db);
    if (ok) {
        const int placed = place_new_file(tmp.c_str(), path.c_str());
        if (placed != 0 && placed != EEXIST) {
            e = errno_text(placed);
            ok = false;
        }
    }
    std::remove(tmp.c_str());
    std::remove((tmp + "-journal").c_str());
    if (!ok) error = path + ": cannot be created (" + e + ")";
    return ok;
}

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const std::string& path, std::string& error,
                                                       bool create) {
    SaveOpenOptions o;
    o.create = create;
    return open(path, o, error);
}

// What the steps of opening learn on the way, for the steps after them.
struct SqlitePrefStore::Opening {
    explicit Opening(const SaveOpenOptions& options) : o(options) {}
    const SaveOpenOptions& o;
    ParsedRecord record;  // what the lock file said when it was taken
    bool exists = false;  // a file stands at the save's name
    unsigned char header[100] = {};
    SaveFault header_fault = SaveFault::None;  // what its raw header says of it
    std::string header_error;
};

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const std::string& path, const SaveOpenOptions& o,
                                                       std::string& error, SaveFault* fault_out) {
    SaveFault fault_local = SaveFault::None;
    SaveFault& fault = fault_out ? *fault_out : fault_local;
    fault = SaveFault::Failed;
    if (path.empty()) {
        error = "no save file named";
        return nullptr;
    }
    std::unique_ptr<SqlitePrefStore> s(new SqlitePrefStore());
    s->path_ = path;
    s->read_only_ = o.read_only;
    s->lock_path_ = path + ".lock";
    using Step = SaveFault (SqlitePrefStore::*)(Opening&, std::string&);
    // In order; each runs only once the ones before it passed.
    static constexpr Step kSteps[] = {
        &SqlitePrefStore::lock,
        &SqlitePrefStore::read_header,
        &SqlitePrefStore::set_aside_stale_log,
        &SqlitePrefStore::check_header,
        &SqlitePrefStore::create_missing,
        &SqlitePrefStore::open_file,
        &SqlitePrefStore::verify,
        &SqlitePrefStore::start_log,
        &SqlitePrefStore::load,
        &SqlitePrefStore::prepare,
    };
    Opening at(o);
    for (Step step : kSteps) {
        fault = (s.get()->*step)(at, error);
        if (fault != SaveFault::None) return nullptr;
    }
    return s;
}

// The folder first (the lock file lives beside the save), then the lock, and the record it holds.
SaveFault SqlitePrefStore::lock(Opening& at, std::string& error) {
    const SaveOpenOptions& o = at.o;
    const std::string& path = path_;
    if (!o.read_only && o.create) {
        std::error_code ec;
        auto dir = fs::path(path).parent_path();
        if (!dir.empty() && !fs::exists(dir, ec)) fs::create_directories(dir, ec);
        if (ec) {
            error = path + ": cannot create its folder (" + ec.message() + ")";
            return SaveFault::Failed;
        }
    }
    long holder = 0;
    int lock_err = 0;
    switch (take_lock(lock_path_, o.wait_seconds, lock_fd_, holder, lock_err)) {
        case 1:
            error = path + " is in use by another commando" +
                    (holder > 0 ? " (pid " + std::to_string(holder) + ")" : std::string());
            return SaveFault::InUse;
        case -1:
            // A read-only look at a save in a folder that cannot be written needs no lock: nothing is
            // written, and a writer could not have made a log there either.
            if (o.read_only && (lock_err == EACCES || lock_err == EROFS || lock_err == EPERM))
                return SaveFault::None;
            if (lock_err == ENOENT && !fs::exists(path)) {
                error =
                    path + (o.create ? ": cannot be created (its folder does not exist)" : ": no save there");
                return SaveFault::Failed;
            }
            error = path + ": cannot be " + (o.read_only ? "opened" : "opened for writing") + " (" +
                    (lock_err == EACCES || lock_err == EPERM ? "its folder cannot be written: " : "") +
                    errno_text(lock_err) + ")";
            return SaveFault::Failed;
        default:
            break;
    }
    at.record = parse_record(read_fd(lock_fd_));
    record_save_ = at.record.save_line;
    if (!write_record(Record::Keep) && !o.read_only) {
        error =
            path + ": cannot be opened for writing (" + errno_text(errno) + " writing " + lock_path_ + ")";
        return SaveFault::Failed;
    }
    if (!o.read_only) remove_dead_creations(path, o);
    return SaveFault::None;
}

// The file's raw header, before the database library opens (and could write) it: the library would
// otherwise replay a log into whatever file is there. Its verdict waits until a stale log is aside.
SaveFault SqlitePrefStore::read_header(Opening& at, std::string&) {
    precheck(path_, at.exists, at.header, at.header_error, at.header_fault);
    return SaveFault::None;
}

// A log that was not written for the file now at the save's name is renamed out of the way, so that
// neither this store nor any other program replays it into that file. Beside a file that is refused
// (another application's, which may keep a log of its own) only a log the lock file names as this
// game's is moved.
SaveFault SqlitePrefStore::set_aside_stale_log(Opening& at, std::string& error) {
    const std::string wal = path_ + "-wal";
    std::error_code ec;
    if (!fs::exists(wal, ec) || fs::file_size(wal, ec) == 0) return SaveFault::None;
    if (at.header_fault == SaveFault::Failed) return SaveFault::None;
    if (at.header_fault == SaveFault::NotASave && !at.record.has_save) return SaveFault::None;
    const std::string why = stale_reason(path_, at.exists, at.header, at.record);
    if (why.empty()) return SaveFault::None;
    const std::string aside = free_name(wal + ".stale");
    std::error_code mv;
    fs::rename(wal, aside, mv);
    if (mv) {
        error = wal + ": a leftover log that does not belong to the save (" + why +
                "), and it cannot be set aside (" + mv.message() + "); the save is not opened";
        return SaveFault::Failed;
    }
    fs::remove(path_ + "-shm", mv);
    if (at.o.notice)
        at.o.notice(wal + ": a leftover log that does not belong to the save (" + why + "); set aside as " +
                    aside + ", not replayed");
    return SaveFault::None;
}

SaveFault SqlitePrefStore::check_header(Opening& at, std::string& error) {
    if (at.header_fault != SaveFault::None) error = at.header_error;
    return at.header_fault;
}

// No file there: a new save when one may be made.
SaveFault SqlitePrefStore::create_missing(Opening& at, std::string& error) {
    if (at.exists) return SaveFault::None;
    if (!at.o.create || at.o.read_only) {
        error = path_ + ": no save there";
        return SaveFault::Failed;
    }
    if (!create_new(path_, error)) return SaveFault::Failed;
    at.exists = true;
    return SaveFault::None;
}

SaveFault SqlitePrefStore::open_file(Opening& at, std::string& error) {
    const SaveOpenOptions& o = at.o;
    const std::string wal = path_ + "-wal";
    std::error_code ec;
    int flags = (o.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    std::string name = path_;
    if (o.read_only && (!fs::exists(wal, ec) || fs::file_size(wal, ec) == 0)) {
        // Nothing to read from a log: look at the file alone, so that looking leaves no log files
        // behind (a reader in log mode would make them).
        flags |= SQLITE_OPEN_URI;
        name = "file:" + uri_path(fs::absolute(path_, ec).string()) + "?immutable=1";
    }
    if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        error = path_ + ": cannot be opened" + (o.read_only ? "" : " for reading and writing") + " (" +
                sqlite_message(db_) + ")";
        return SaveFault::Failed;
    }
    harden(db_);
    if (!o.read_only && sqlite3_db_readonly(db_, "main") == 1) {
        error = path_ + ": cannot be written (no permission to write); it can still be looked at";
        return SaveFault::Failed;
    }
    sqlite3_busy_timeout(db_, 50);
    return SaveFault::None;
}

// Its one table as a save has it, and every page whole.
SaveFault SqlitePrefStore::verify(Opening&, std::string& error) {
    std::string e;
    if (!schema_ok(db_, e)) {
        int code = sqlite3_errcode(db_);
        bool bad = code != SQLITE_BUSY && code != SQLITE_IOERR && code != SQLITE_NOMEM &&
                   code != SQLITE_FULL && code != SQLITE_CANTOPEN;
        error = path_ + (bad ? ": is damaged or not a save file (" : ": cannot be read (") + e + ")";
        return bad ? SaveFault::NotASave : SaveFault::Failed;
    }
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) &&
              std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    if (!ok) {
        const unsigned char* t = st ? sqlite3_column_text(st, 0) : nullptr;
        e = t ? reinterpret_cast<const char*>(t) : sqlite_message(db_);
    }
    sqlite3_finalize(st);
    if (!ok) {
        error = path_ + ": is damaged (" + e.substr(0, 200) + ")";
        return SaveFault::NotASave;
    }
    return SaveFault::None;
}

// WAL: a killed process loses at most the transaction it had not committed. The log is folded into
// the file by this store only, so the lock file always knows which file it belongs to.
SaveFault SqlitePrefStore::start_log(Opening&, std::string& error) {
    if (read_only_) return SaveFault::None;
    std::string e;
    if (!exec(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0;",
              e)) {
        error = path_ + ": cannot be opened for writing (" + e + ")";
        return SaveFault::Failed;
    }
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int frames) {
            static_cast<SqlitePrefStore*>(self)->wal_frames_ = frames;
            return SQLITE_OK;
        },
        this);
    checkpoint();
    return SaveFault::None;
}

// Every key into memory; a value that is not a 32-bit integer is a file this game did not write.
SaveFault SqlitePrefStore::load(Opening&, std::string& error) {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &rows, nullptr) != SQLITE_OK) {
        error = path_ + ": is damaged or not a save file (" + sqlite_message(db_) + ")";
        return SaveFault::NotASave;
    }
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(rows, 0);
        sqlite3_int64 v = sqlite3_column_int64(rows, 1);
        if (!k || sqlite3_column_type(rows, 1) != SQLITE_INTEGER || v < INT32_MIN || v > INT32_MAX) {
            sqlite3_finalize(rows);
            error = path_ + ": holds a value that is not a 32-bit integer";
            return SaveFault::NotASave;
        }
        cache_.load(std::string(reinterpret_cast<const char*>(k), sqlite3_column_bytes(rows, 0)),
                    static_cast<int32_t>(v));
        changed();
    }
    sqlite3_finalize(rows);
    if (rc != SQLITE_DONE) {
        error = path_ + ": is damaged (" + sqlite_message(db_) + ")";
        return SaveFault::NotASave;
    }
    return SaveFault::None;
}

// The statements a commit runs, and the watch on the keys that makes a change pending.
SaveFault SqlitePrefStore::prepare(Opening&, std::string& error) {
    if (!read_only_ &&
        (sqlite3_prepare_v2(
             db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2",
             -1, &upsert_, nullptr) != SQLITE_OK ||
         sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &erase_, nullptr) != SQLITE_OK)) {
        error = path_ + ": " + sqlite_message(db_);
        return SaveFault::Failed;
    }
    cache_.on_change([this](std::string_view key, int32_t value, bool removed) {
        changed();
        auto it = pending_.find(key);
        if (it == pending_.end())
            pending_.emplace(std::string(key), Pending{value, removed});
        else
            it->second = Pending{value, removed};
    });
    return SaveFault::None;
}

SqlitePrefStore::~SqlitePrefStore() {
    on_problem_ = nullptr;               // whoever listened may be gone; a caller that cares commits first
    if (db_) SqlitePrefStore::commit();  // this class's own: nothing derived is left to call
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    if (db_) {
        if (!read_only_) {
            checkpoint();
            // closing folds what is left of the log into the file: the record says so first
            write_record(Record::Folding);
        }
        sqlite3_close(db_);
    }
    if (lock_fd_ >= 0) {
        std::error_code ec;
        // With no log left the record is not needed; a log left behind keeps it for the next open.
        if (!fs::exists(path_ + "-wal", ec))
            ::unlink(lock_path_.c_str());
        else if (!read_only_)
            write_record(Record::Steady);
        ::close(lock_fd_);
    }
}

double SqlitePrefStore::now() const {
    if (now_) return now_();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void SqlitePrefStore::set_busy_limit(double seconds, std::function<double()> now) {
    busy_limit_ = seconds;
    now_ = std::move(now);
}

bool SqlitePrefStore::write_record(Record mode) {
    if (lock_fd_ < 0) return false;
    std::string text = "pid " + std::to_string(::getpid()) + "\n";
    FileState st;
    if (!read_only_ && mode != Record::Keep && stat_of(path_, st))
        record_save_ = save_line(st, mode == Record::Steady);
    if (!record_save_.empty()) text += record_save_ + "\n";
    // Only the mark that the file is about to change must be on the disk before the change is: a
    // lost "steady" after it leaves that mark, which still lets the log be replayed into this file.
    return write_fd(lock_fd_, text, mode == Record::Folding);
}

// Folds the log into the file (the next write starts the log afresh). The record marks the fold as under way
// first, so a kill in the middle of it (the file half updated) still replays the log into this same file.
bool SqlitePrefStore::checkpoint() {
    if (read_only_ || !db_) return false;
    write_record(Record::Folding);
    int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    write_record(Record::Steady);
    if (rc == SQLITE_OK) wal_frames_ = 0;
    return rc == SQLITE_OK;
}

void SqlitePrefStore::write_failed(const std::string& message) {
    ++failures_;
    problem(message);
}

void SqlitePrefStore::problem(const std::string& message) {
    last_error_ = message;
    if (message != reported_) {
        reported_ = message;
        if (on_problem_) on_problem_(message);
    }
}

// One transaction of every pending change: SQLITE_OK, or the failing step's code with `message` set.
int SqlitePrefStore::write_pending(std::string& message) {
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        message = sqlite_message(db_);
        return rc;
    }
    for (const auto& [key, p] : pending_) {
        sqlite3_stmt* st = p.removed ? erase_ : upsert_;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (!p.removed) sqlite3_bind_int(st, 2, p.value);
        rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc != SQLITE_DONE) {
            message = sqlite_message(db_);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return rc;
        }
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // a failed commit may have rolled back already; its own reason is the one to tell
        message = sqlite_message(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

void SqlitePrefStore::commit() {
    if (pending_.empty() || !db_ || read_only_ || gave_up_) return;
    std::string message;
    int rc = write_pending(message);
    if (((rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_IOERR) && wal_frames_ > 0) {
        // The log may hold the room the disk lacks: folding it into the file lets the next
        // transaction start the log afresh from its beginning.
        if (checkpoint()) rc = write_pending(message);
    }
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        const double t = now();
        if (busy_since_ < 0) busy_since_ = t;
        if (t - busy_since_ >= busy_limit_) {
            gave_up_ = true;
            char limit[32];
            std::snprintf(limit, sizeof limit, "%g", busy_limit_);
            problem(path_ + ": stayed locked by another program for " + limit + " s; giving up with " +
                    std::to_string(pending_.size()) + " changed keys not saved");
        } else {
            problem(path_ +
                    ": is locked by another program; the game's changes are kept and tried again each frame");
        }
        return;
    }
    busy_since_ = -1;
    if (rc != SQLITE_OK) {
        write_failed(path_ + ": cannot save (" + message + "); the changes are kept and tried again");
        return;
    }
    pending_.clear();
    if (!last_error_.empty()) {
        last_error_.clear();
        reported_.clear();
        if (on_problem_) on_problem_(path_ + ": saved again");
    }
    if (wal_frames_ >= kCheckpointFrames) checkpoint();
}

}  // namespace commando::platform
