// Recording the bot's session and playing it back: the same state at every checkpoint, the same
// outcome and save; an edited input is caught at the first checkpoint after it, with the field named.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/autoplay.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_set.h"
#include "platform/press.h"
#include "platform/sqlite_prefs.h"
#include "replay/digest.h"
#include "replay/playback.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "state/game_state.h"
#include "view/input.h"

namespace commando {
namespace {

namespace fs = std::filesystem;

// One recorded session seen from three sides: the bot's own report, the save it left, and the
// parsed recording that has to reproduce both.
struct Recorded {
    apps::AutoplayReport report;
    std::vector<std::pair<std::string, int32_t>> final_save;
    replay::ReplayFile file;
};

// The bot plays `missions` from a fresh durable save, recording; the save it leaves is read back.
Recorded record(int first, int last) {
    // The process id keeps test processes that run side by side out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("commando-replay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string save = (dir / "save.db").string(), rpl = (dir / "session.rpl").string();
    // A save left by an earlier process with the same id would give the bot progress it should not
    // start with.
    fs::remove(save);
    apps::AutoplayOptions o;
    o.save_path = save;
    o.first = first;
    o.last = last;
    o.missions_given = true;
    o.record_path = rpl;
    Recorded r;
    r.report = apps::autoplay(o, nullptr);
    // ASSERT needs a function returning void, so this one uses EXPECT and guards each use with an
    // if. After a failure the affected members keep their empty defaults.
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

// Recording is slow, so the session is made on the first call and shared. Tests that edit it work
// on a copy of its file.
const Recorded& first_mission() {
    static const Recorded r = record(0, 0);
    return r;
}

void play_to_end(replay::Playback& p) {
    // The loop ends both at the end of the recording and at a mismatch, so callers must look at
    // desync() to tell which it was.
    while (p.step()) {
    }
}

TEST(Playback, ASessionPlaysBackToTheSameStateTheSameOutcomeAndTheSameSave) {
    for (const Recorded* r : {&first_mission()}) {
        replay::Playback p(r->file);
        play_to_end(p);
        // Checked first and fatally, because counts and results mean little once the replay has
        // drifted from the recording.
        ASSERT_EQ(p.desync(), "");
        EXPECT_EQ(p.steps_done(), r->file.total_steps);
        EXPECT_EQ(p.steps_done(), static_cast<uint64_t>(r->report.frames));
        EXPECT_EQ(p.checkpoints_checked(), r->file.checkpoints.size());
        // Without a lower bound, a recording with no checkpoints would pass while proving nothing.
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
            EXPECT_EQ(got.hp_lost, want.hp_lost);
            EXPECT_EQ(got.gun, want.gun);
        }
    }
}

// What the game itself counted: the player's shots over every weapon, the enemies down.
std::pair<int, int> shots_and_kills(platform::Engine& e) {
    int shots = 0, kills = 0;
    if (auto* p = state::of(e).ShooterPlayer.instance.as<platform::kit::ShooterPlayer>(e))
        for (const platform::kit::ShooterWeapon* w : p->weapon_set()->weapons)
            shots += w->shotsFired;
    for (platform::SceneObject* o : e.objects())
        if (auto* en = o->get<platform::kit::ShooterEnemy>(); o->alive() && en && en->dead()) ++kills;
    return {shots, kills};
}

// A session that stops halfway through a try (the player went back to the menu, the game was
// closed) still counts the shots and kills of that try.
TEST(Playback, ATryLeftHalfwayCountsWhatTheGameCounted) {
    replay::ReplayFile f = first_mission().file;
    f.total_steps /= 2;
    replay::Playback p(f);
    play_to_end(p);
    ASSERT_EQ(p.desync(), "");
    ASSERT_EQ(p.missions().size(), 1u);
    EXPECT_STREQ(p.missions()[0].ending, "left");
    const auto [shots, kills] = shots_and_kills(p.game().engine());
    EXPECT_GT(kills, 0);
    EXPECT_EQ(p.missions()[0].kills, kills);
    EXPECT_EQ(p.missions()[0].shots, shots);
}

// The step (as counted from 1) of the first checkpoint at or after the 0-based step `at`.
uint64_t checkpoint_after(const replay::ReplayFile& f, uint64_t at) {
    // Relies on checkpoints being in step order. A checkpoint on the edited step itself counts:
    // for an edit at step 410 and a checkpoint at 419 the result is 420, the number a message
    // would show. Zero means there is none.
    for (const auto& c : f.checkpoints)
        if (c.step >= at) return c.step + 1;
    return 0;
}

TEST(Playback, AnEditedTurnOfTheAimIsCaughtAtTheNextCheckpointWithTheFieldNamed) {
    replay::ReplayFile f = first_mission().file;
    // a turn of the aim well into the fight
    replay::Op* edited = nullptr;
    uint64_t at = 0;
    // Finds the first match. The outer loop runs on, but once edited is set the inner condition
    // stops it from picking another.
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
    // Encoding the edited session again makes it a well-formed file. The same change made directly
    // in the bytes would be refused as damage before any playback.
    auto g = replay::read_replay(replay::encode_replay(f), error);
    ASSERT_TRUE(g) << error;
    replay::Playback p(*g);
    play_to_end(p);
    // Just the step prefix is compared, because which field differs first depends on the game.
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
                // Operations refer to paths by index, so this renames the path for every press
                // that shares the entry. The first such press is where playback stops, and the
                // return below ends the test there.
                f.texts[f.ops[s.first + i].text] = "Canvas/Store/btnNope";
                std::string error;
                auto g = replay::read_replay(replay::encode_replay(f), error);
                ASSERT_TRUE(g) << error;
                replay::Playback p(*g);
                play_to_end(p);
                // Steps are stored from 0 and reported from 1, so a press stored at step 99 is
                // named as step 100.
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
    // Adds 7 to a Cash entry if the save has one; the next lines add an entry of 7 if it has none.
    // Either way the replay starts 7 coins ahead.
    for (auto& [k, v] : f.header.save)
        if (k == "Cash") v += 7;
    if (std::none_of(f.header.save.begin(), f.header.save.end(), [](auto& kv) { return kv.first == "Cash"; }))
        f.header.save.emplace_back("Cash", 7);
    // emplace_back puts Cash last, so sorting restores the key order of the save list.
    std::sort(f.header.save.begin(), f.header.save.end());
    replay::Playback p(f);
    play_to_end(p);
    const std::string want = "step " + std::to_string(f.checkpoints[0].step + 1) + ": pref Cash ";
    EXPECT_EQ(p.desync().substr(0, want.size()), want) << p.desync();
}

// A front end's loop: apply the step's input, tell the recorder, run the step.
TEST(Playback, AFrontEndsInputsPlayBackToTheSameState) {
    content::Game game;
    platform::Engine& e = game.engine();
    replay::Recorder rec(e);
    rec.open_memory(replay::session_header(e, "test", "play", "classic", 1, 1.0 / 60));
    replay::hands::load_scene(e, 1);  // mission 0
    view::InputResult result;
    int pressed = 0;
    for (int step = 0; step < 900; ++step) {
        view::PlayerInput in;
        if (step > 60) {
            in.move_z = step % 200 < 120 ? 1.0f : -0.5f;
            in.move_x = step % 90 < 30 ? 0.75f : 0.0f;
            in.yaw_delta = (step / 40) % 2 ? 1.5f : -0.75f;  // held for 40 steps, then the other way
            in.pitch_delta = step % 50 == 0 ? 0.5f : 0.0f;
            if (step % 120 < 45) in.buttons |= view::buttons::Fire;
            if (step % 100 == 7) in.buttons |= view::buttons::Use | view::buttons::Reload;
        }
        if (step == 40 || step == 41) {  // the mission panel's button, two steps running
            std::string error;
            if (platform::SceneObject* o = platform::pressable(e, "btnSkip", error)) in.press = o->handle();
        }
        view::apply_input(e, state::of(e), in, result);
        pressed += result.pressed;
        rec.input(in);
        rec.before_step();
        e.run_frame(1.0 / 60);
        rec.after_step();
    }
    std::string error;
    ASSERT_TRUE(rec.finish(error)) << error;
    EXPECT_EQ(pressed, 1);  // the second press found the panel gone
    auto f = replay::read_replay(rec.writer().bytes(), error);
    ASSERT_TRUE(f) << error;
    replay::Playback p(*f);
    play_to_end(p);
    EXPECT_EQ(p.desync(), "");
    EXPECT_EQ(p.checkpoints_checked(), 15u);
    std::vector<replay::DigestEntry> want, got;
    replay::state_digest(e, want);
    replay::state_digest(p.game().engine(), got);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_TRUE(got[i].name == want[i].name && got[i].value == want[i].value) << want[i].name;
    EXPECT_NE(e.scene_index(), 0);
    // the shots a front end's fire button made are counted as the game counted them
    ASSERT_FALSE(p.missions().empty());
    const auto [shots, kills] = shots_and_kills(e);
    EXPECT_GT(shots, 0);
    EXPECT_EQ(p.missions().back().shots, shots);
    EXPECT_EQ(p.missions().back().kills, kills);
}

}  // namespace
}  // namespace commando
