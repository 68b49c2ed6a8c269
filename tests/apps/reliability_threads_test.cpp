// What crosses threads: the log (written from any thread), the primary interstitial's loaded and
// closed notifications and the analytics dependency check (both delivered from the stand-ins' own
// threads), and two whole games run side by side. Meant for the ThreadSanitizer build as much as for
// the plain one: a race shows there as a report, here as a wrong count or a differing output.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/game.h"
#include "platform/log.h"
#include "support/script_run.h"

using namespace commando;
using commando::testing::has_line;
using commando::testing::lines_starting;
using commando::testing::run_console;
using commando::testing::ScriptOutcome;

namespace {

// Many threads writing at once: every line arrives whole, each thread's lines in its own order, and
// the capture holds the same lines as the sink saw.
TEST(ThreadsLog, LinesFromManyThreadsArriveWholeAndInOrder) {
    constexpr int kThreads = 8;
    constexpr int kLines = 2000;
    platform::Trace trace;
    trace.set_capture(true);
    std::vector<std::string> seen;  // guarded by the trace's own lock: the sink runs under it
    trace.set_sink([&seen](platform::Channel, std::string_view text) { seen.emplace_back(text); });

    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&trace, &go, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kLines; ++i) {
                const std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                         std::string(static_cast<std::size_t>(i % 64), 'x');
                if (i % 2)
                    trace.info(line);
                else
                    trace.error(line);
            }
        });
    go = true;
    for (auto& w : writers)
        w.join();
    trace.set_sink(nullptr);

    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLines));
    std::vector<int> next(kThreads, 0);
    for (const auto& line : seen) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[static_cast<std::size_t>(t)]++) << "out of order: " << line;
        const std::string whole = "thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                  std::string(static_cast<std::size_t>(i % 64), 'x');
        EXPECT_EQ(line, whole);
    }
    auto captured = trace.captured();
    ASSERT_EQ(captured.size(), seen.size());
    for (std::size_t k = 0; k < seen.size(); ++k)
        EXPECT_EQ(captured[k].text, seen[k]);
}

// A scenario that crosses threads many times over: interstitials shown and closed (the closed
// notification comes from the primary network's thread and loads again), loads completed from that
// thread while a show waits, a failing dependency check reported from the analytics thread, and the
// scene loads that start the bootstrap again.
std::string cross_thread_script() {
    std::string s =
        "analytics status UnavailableMissing\n"
        "load 0\nframe 3\n";
    for (int round = 0; round < 40; ++round) {
        s += "call AllAdsFunctions.ShowInterstitail\nframe\nads close\nframe\n";
        s += "ads interstitial primary loading\ncall AllAdsFunctions.ShowInterstitail\nads close\n"
             "call AllAdsFunctions.ShowInterstitail\nads load\nframe 2\nads close\n"
             "ads interstitial primary ready\nframe\n";
        if (round % 10 == 9)
            s += "load " + std::to_string(round % 20 == 9 ? 0 : 1 + round / 10) + "\nframe 5\n";
    }
    s += "load 0\nframe 5\n";
    return s;
}

TEST(ThreadsGame, InterstitialNotificationsAndTheDependencyCheckCrossThreadsCleanly) {
    ScriptOutcome r = run_console(cross_thread_script());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_starting(r.out, "log interstitial closed.").size(), 120u) << r.out;
    // Reported once per start of the bootstrap, from the analytics thread.
    EXPECT_GE(
        lines_starting(r.out, "error Could not resolve all Firebase dependencies: UnavailableMissing").size(),
        2u)
        << r.out;
    EXPECT_TRUE(has_line(r.out, "ad interstitial show"));
}

// Two games in one process share nothing: run at the same time on two threads (each with its own
// stand-in threads), each prints exactly what it prints when run alone.
TEST(ThreadsGame, TwoGamesSideBySideMatchTheirRunsAlone) {
    const std::string scripts[2] = {
        cross_thread_script(),
        "pref set home 1\nload 0\nframe\npress btnPlay\nframe\npress btnLevel0\nframe\npress btnStart\n"
        "frame 10\npress btnBattle\nframe\nwait 0.2\npress btnSkip\nkit aim enemy\nkit kill 4\nwait 2.2\n"
        "press btnCrossDesc1\nkit pickup\nwait 2.2\npress btnCrossDesc2\nframe 600\n"
        "call gamecontroler.pausebutton\nframe\ncall gamecontroler.resumegame\nframe 300\nkit hit\nwait 3.2\n"
        "expect gamecontroler.gameclear self=true effective=true\nload 0\nframe 5\n",
    };
    ScriptOutcome alone[2];
    for (int i = 0; i < 2; ++i) {
        alone[i] = run_console(scripts[i]);
        ASSERT_EQ(alone[i].status, 0) << alone[i].err;
    }
    for (int round = 0; round < 3; ++round) {
        ScriptOutcome together[2];
        std::thread a([&] { together[0] = run_console(scripts[0]); });
        std::thread b([&] { together[1] = run_console(scripts[1]); });
        a.join();
        b.join();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(together[i].status, alone[i].status) << "script " << i;
            EXPECT_EQ(together[i].out, alone[i].out) << "script " << i;
            EXPECT_EQ(together[i].err, alone[i].err) << "script " << i;
        }
    }
}

}  // namespace
