// Kills `commando autoplay --save F` at seeded random moments and checks after every kill that the
// save opens, holds only values the game can write, and never lost a cleared mission or a bought gun.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "platform/sqlite_prefs.h"

namespace fs = std::filesystem;
using commando::platform::SqlitePrefStore;

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;
};

// `replay`: play the whole campaign again from mission 0 (progress in the save only goes up), so
// every run is as long as the first and the kill moments spread over all of it.
Child spawn_autoplay(const std::string& save, bool replay) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string bin = COMMANDO_BINARY;
    std::vector<std::string> args = {bin, "autoplay", "--save", save, "--quiet", "--heartbeat"};
    if (replay) {
        args.push_back("--missions");
        args.push_back("0-34");
    }
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Child c;
    if (posix_spawn(&c.pid, bin.c_str(), &fa, nullptr, argv.data(), environ) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    c.out = fds[0];
    return c;
}

// Reads the child's heartbeat lines until `deadline` or its exit; returns the last cleared mission.
int read_until(const Child& c, std::chrono::steady_clock::time_point deadline, bool& exited) {
    int last = -1;
    std::string buf;
    exited = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{c.out, POLLIN, 0};
        int n = poll(&p, 1, static_cast<int>(left.count()));
        if (n <= 0) break;
        char chunk[256];
        ssize_t got = read(c.out, chunk, sizeof chunk);
        if (got <= 0) {
            exited = true;
            break;
        }
        buf.append(chunk, static_cast<std::size_t>(got));
        std::size_t nl;
        while ((nl = buf.find('\n')) != std::string::npos) {
            std::string line = buf.substr(0, nl);
            buf.erase(0, nl + 1);
            if (line.rfind("cleared ", 0) == 0) last = std::stoi(line.substr(8));
        }
    }
    return last;
}

bool plausible(const std::string& key, int32_t v) {
    static const std::map<std::string, std::pair<int32_t, int32_t>> ranges = {
        {"Load_Things", {0, 34}}, {"Unlocked_level", {0, 35}},
        {"Level", {0, 35}},       {"Cash", {0, INT32_MAX}},
        {"Weapon", {0, 5}},       {"Mp4", {0, 1}},
        {"Mp5", {0, 1}},          {"Ak47", {0, 1}},
        {"Shootgun", {0, 1}},     {"Auto", {0, 1}},
        {"next", {0, 1}},         {"home", {0, 1}}};
    auto it = ranges.find(key);
    return it != ranges.end() && v >= it->second.first && v <= it->second.second;
}

TEST(CrashSafety, KilledAutoplaysNeverLoseOrCorruptTheSave) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const int kills = 12;  // the sanitizer builds run the same checks, fewer times
#else
    const int kills = 50;
#endif
    fs::path dir = fs::temp_directory_path() / ("commando-crash-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string save = (dir / "save.db").string();
    // Time one whole campaign on a scratch save first, so the kill moments spread over a whole run
    // however fast this machine is (and however loaded by the other tests).
    const auto t0 = std::chrono::steady_clock::now();
    {
        Child c = spawn_autoplay((dir / "timing.db").string(), true);
        ASSERT_GT(c.pid, 0);
        bool exited = false;
        read_until(c, t0 + std::chrono::minutes(5), exited);
        int status = 0;
        waitpid(c.pid, &status, 0);
        close(c.out);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an uninterrupted campaign failed";
    }
    const auto whole_us = std::max<long long>(
        2000,
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<long long> moment_us(whole_us / 30, whole_us * 11 / 10);

    std::map<std::string, int32_t> before;
    int survived = 0, clears_reported = -1, clears_lost_max = 0, finished_runs = 0;
    for (int k = 0; k < kills; ++k) {
        Child c = spawn_autoplay(save, true);
        ASSERT_GT(c.pid, 0);
        bool exited = false;
        int last = read_until(c, std::chrono::steady_clock::now() + std::chrono::microseconds(moment_us(rng)),
                              exited);
        kill(c.pid, SIGKILL);
        int status = 0;
        waitpid(c.pid, &status, 0);
        close(c.out);
        clears_reported = std::max(clears_reported, last);

        // killed before the first run made its save: nothing to lose yet
        if (!fs::exists(save) && before.empty() && last < 0) {
            ++survived;
            continue;
        }
        std::string error;
        auto store = SqlitePrefStore::open(save, error, false);
        ASSERT_TRUE(store) << "kill " << k << ": " << error;
        std::map<std::string, int32_t> now;
        for (auto& [key, v] : store->entries()) {
            EXPECT_TRUE(plausible(key, v)) << "kill " << k << ": " << key << " = " << v;
            now[key] = v;
        }
        for (const char* key : {"Unlocked_level", "Level", "Mp4", "Mp5", "Ak47", "Shootgun"})
            EXPECT_GE(now[key], before[key]) << "kill " << k << ": " << key << " went down";
        // every clear the child reported as saved is in the save
        int lost = std::max(0, last + 1 - now["Unlocked_level"]);
        clears_lost_max = std::max(clears_lost_max, lost);
        EXPECT_EQ(lost, 0) << "kill " << k;
        before = now;
        ++survived;
        if (exited) ++finished_runs;
    }
    // the rest of the campaign from the surviving save
    Child c = spawn_autoplay(save, false);
    bool exited = false;
    read_until(c, std::chrono::steady_clock::now() + std::chrono::minutes(5), exited);
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the campaign did not finish from the save";
    std::string error;
    auto store = SqlitePrefStore::open(save, error, false);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->get("Unlocked_level"), 35);
    std::printf(
        "crash test: %d kills survived (%d runs had finished before their kill); furthest clear reported %d; "
        "cleared missions lost at most %d (every frame's changes are committed at its end)\n",
        survived, finished_runs, clears_reported, clears_lost_max);
    fs::remove_all(dir);
}

}  // namespace
