// Recording the bot's session and playing it back: the same state at every checkpoint, the same
// outcome and save; an edited input is caught at the first checkpoint after it, with the field named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/autoplay.h"
#include "platform/sqlite_prefs.h"
#include "replay/playback.h"
#include "replay/replay_file.h"

namespace commando {
namespace {

namespace fs = std::filesystem;

struct Recorded {
    apps::AutoplayReport report;
    std::vector<std::pair<std::string, int32_t>> final_save;
    replay::ReplayFile file;
};

// The bot plays `missions` from a fresh durable save, recording; the save it leaves is read back.
Recorded record(int first, int last) {
    const fs::path dir = fs::temp_directory_path() / ("commando-replay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string save = (dir / "save.db").string(), rpl = (dir / "session.rpl").string();
    fs::remove(save);
    apps::AutoplayOptions o;
    o.save_path = save;
    o.first = first;
    o.last = last;
    o.missions_given = true;
    o.record_path = rpl;
    Recorded r;
    r.report = apps::autoplay(o, nullptr);
    EXPECT_TRUE(r.report.error.empty()) << r.report.error;
    std::string error;
    auto store = platform::SqlitePrefStore::open(save, error);
    EXPECT_TRUE(store) << error;
    if (store) r.final_save = store->entries();
    auto f = replay::read_replay_file(rpl, error);
    EXPECT_TRUE(f) << error;
    if (f) r.file = std::move(*f);
    fs::remove_all(dir);
    return r;
}

const Recorded& first_mission() {
    static const Recorded r = record(0, 0);
    return r;
}

void play_to_end(replay::Playback& p) {
    while (p.step()) {
    }
}

TEST(Playback, ASessionPlaysBackToTheSameStateTheSameOutcomeAndTheSameSave) {
    for (const Recorded* r : {&first_mission()}) {
        replay::Playback p(r->file);
        play_to_end(p);
        ASSERT_EQ(p.desync(), "");
        EXPECT_EQ(p.steps_done(), r->file.total_steps);
        EXPECT_EQ(p.steps_done(), static_cast<uint64_t>(r->report.frames));
        EXPECT_EQ(p.checkpoints_checked(), r->file.checkpoints.size());
        EXPECT_GT(p.checkpoints_checked(), 10u);
        EXPECT_EQ(p.game().prefs().entries(), r->final_save);
        ASSERT_EQ(p.missions().size(), r->report.missions.size());
        for (std::size_t i = 0; i < p.missions().size(); ++i) {
            const auto& got = p.missions()[i];
            const auto& want = r->report.missions[i];
            EXPECT_EQ(got.mission, want.mission);
            EXPECT_STREQ(got.ending, want.ending);
            EXPECT_EQ(got.tries, want.tries);
            EXPECT_EQ(got.kills, want.kills);
            EXPECT_EQ(got.shots, want.shots);
            EXPECT_EQ(got.coins, want.coins);
        }
    }
}

// The step (as counted from 1) of the first checkpoint at or after the 0-based step `at`.
uint64_t checkpoint_after(const replay::ReplayFile& f, uint64_t at) {
    for (const auto& c : f.checkpoints)
        if (c.step >= at) return c.step + 1;
    return 0;
}

TEST(Playback, AnEditedTurnOfTheAimIsCaughtAtTheNextCheckpointWithTheFieldNamed) {
    replay::ReplayFile f = first_mission().file;
    // a turn of the aim well into the fight
    replay::Op* edited = nullptr;
    uint64_t at = 0;
    for (const auto& s : f.steps)
        for (uint32_t i = 0; i < s.count && !edited; ++i)
            if (s.step > 400 && f.ops[s.first + i].kind == replay::OpKind::Controls &&
                (f.ops[s.first + i].mask & replay::kYaw)) {
                edited = &f.ops[s.first + i];
                at = s.step;
            }
    ASSERT_TRUE(edited);
    edited->c.yaw += 120;  // held until the next recorded turn
    std::string error;
    auto g = replay::read_replay(replay::encode_replay(f), error);
    ASSERT_TRUE(g) << error;
    replay::Playback p(*g);
    play_to_end(p);
    const std::string want = "step " + std::to_string(checkpoint_after(f, at)) + ": ";
    EXPECT_EQ(p.desync().substr(0, want.size()), want) << p.desync();
    EXPECT_NE(p.desync().find(" != "), std::string::npos) << p.desync();
    EXPECT_NE(p.desync().find("(recorded != replayed)"), std::string::npos) << p.desync();
}

TEST(Playback, AnEditedPressThatCannotBeMadeStopsAtItsOwnStep) {
    replay::ReplayFile f = first_mission().file;
    for (const auto& s : f.steps)
        for (uint32_t i = 0; i < s.count; ++i)
            if (f.ops[s.first + i].kind == replay::OpKind::Press &&
                f.texts[f.ops[s.first + i].text] == "Canvas/Store/btnBuy") {
                f.texts[f.ops[s.first + i].text] = "Canvas/Store/btnNope";
                std::string error;
                auto g = replay::read_replay(replay::encode_replay(f), error);
                ASSERT_TRUE(g) << error;
                replay::Playback p(*g);
                play_to_end(p);
                EXPECT_EQ(p.desync(), "step " + std::to_string(s.step + 1) +
                                          ": the recording presses 'Canvas/Store/btnNope', which the "
                                          "replay's scene does not hold");
                return;
            }
    FAIL() << "the session bought nothing";
}

TEST(Playback, AFieldThatDiffersIsNamedWithBothValues) {
    // A recording whose save at the start says more coins than the session had: the first
    // checkpoint finds the coins apart.
    replay::ReplayFile f = first_mission().file;
    for (auto& [k, v] : f.header.save)
        if (k == "Cash") v += 7;
    if (std::none_of(f.header.save.begin(), f.header.save.end(), [](auto& kv) { return kv.first == "Cash"; }))
        f.header.save.emplace_back("Cash", 7);
    std::sort(f.header.save.begin(), f.header.save.end());
    replay::Playback p(f);
    play_to_end(p);
    const std::string want = "step " + std::to_string(f.checkpoints[0].step + 1) + ": pref Cash ";
    EXPECT_EQ(p.desync().substr(0, want.size()), want) << p.desync();
}

}  // namespace
}  // namespace commando
