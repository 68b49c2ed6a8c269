// Feeds arbitrary bytes to the save reader as the save file and as a log left beside it (once as a
// stale log, once as the save's own, so the database library replays it): every open must refuse
// with a message or give a usable store, never crash or hang, and looking must not change the file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sqlite_prefs.h"

namespace fs = std::filesystem;
using commando::platform::SaveOpenOptions;
using commando::platform::SqlitePrefStore;

namespace {

void write(const std::string& path, const uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The lock file's record that says the log belongs to the file as it is now.
void claim_log(const std::string& save) {
    struct stat st {};
    if (::stat(save.c_str(), &st) != 0) return;
    std::ofstream(save + ".lock", std::ios::trunc)
        << "pid 1\nsave " << st.st_dev << ' ' << st.st_ino << ' ' << st.st_size << ' '
        << (static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec) << ' '
        << (static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec) << " steady\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // removed again when the fuzzer exits
    static const struct Scratch {
        fs::path path;
        ~Scratch() {
            std::error_code e;
            fs::remove_all(path, e);
        }
    } scratch{[] {
        // memory-backed when there is one: the store syncs its files, which a disk makes slow
        std::error_code e;
        fs::path base = fs::is_directory("/dev/shm", e) ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("commando-save-fuzz-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }()};
    const fs::path& dir = scratch.path;
    // The first two bytes choose where the file ends and the log begins, and how the log is found.
    if (size < 2) return 0;
    const bool own_log = data[0] & 1;
    std::size_t split = (static_cast<std::size_t>(data[0] >> 1) << 8 | data[1]) * 8;
    data += 2;
    size -= 2;
    if (split > size) split = size;

    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        fs::remove_all(e.path(), ec);
    const std::string save = (dir / "save.db").string();
    write(save, data, split);
    if (size > split) write(save + "-wal", data + split, size - split);
    if (own_log) claim_log(save);

    std::string error;
    SaveOpenOptions look;
    look.read_only = true;
    look.create = false;
    const std::string before = bytes(save);
    if (auto s = SqlitePrefStore::open(save, look, error)) {
        for (auto& [k, v] : s->entries())
            (void)s->has(k);
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    if (!own_log && bytes(save) != before) __builtin_trap();  // looking past a stale log wrote into the file

    error.clear();
    if (auto s = SqlitePrefStore::open(save, error, false)) {
        s->set("Cash", 1);
        s->remove("Level");
        s->commit();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
