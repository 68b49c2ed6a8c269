// A long session in one game: ten thousand scene loads, the menu before every mission, and a
// million frames, most of them inside missions with the enemy phase under way (the player auto-fires
// at the enemies, the enemies shoot back, panels freeze and unfreeze the clock). The heap must not
// grow: after a warm-up, the live allocations at the end of each round of all 35 missions stay flat.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "content/game.h"
#include "mission/Mission_control.h"
#include "platform/engine.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/messaging_sim.h"
#include "platform/services.h"
#include "state/game_state.h"
#include "state/missions.h"
#include "support/alloc_counter.h"

using namespace commando;
using commando::testing::heap_counts;
using commando::testing::HeapCounts;

namespace {

constexpr int kMissions = commando::state::kMissionCount;
constexpr double kDt = 1.0 / 60.0;
// A round loads the menu before each of the 35 missions: 70 loads. 143 rounds make 10,010 loads and,
// at 195 frames a mission and 5 a menu, 1,001,000 frames.
constexpr int kRounds = 143;
constexpr int kMissionFrames = 195;
constexpr int kMenuFrames = 5;
constexpr int kWarmupRounds = 2;
// Live allocations may differ by this much between the ends of two rounds: what the stand-ins hold
// at a given moment (a pending ad load, a queued notification) is allowed to vary, growth is not.
constexpr int64_t kFlatAllocations = 16;
constexpr int64_t kFlatBytes = 16 * 1024;

struct Soak {
    content::Game game;
    int64_t frames = 0;
    int64_t loads = 0;
    // What the fighting wrote to the log: enemy kills, low-health warnings, the player's deaths; and
    // the shots the enemies fired, the missions in which they hurt the player.
    int64_t kills = 0, warnings = 0, deaths = 0, enemy_shots = 0, hurt = 0;
    // Allocations made in the frames of the enemy phase (after the load and the mission panel).
    int64_t fight_allocations = 0, fight_frames = 0;

    Soak() {
        game.engine().log().set_sink([this](platform::Channel c, std::string_view text) {
            if (c != platform::Channel::Info) return;
            kills += text == "die";
            warnings += text == "health is low";
            deaths += text == "player die ";
        });
    }
    ~Soak() { game.engine().log().set_sink(nullptr); }

    platform::Engine& engine() { return game.engine(); }

    void run(int n) {
        for (int i = 0; i < n; ++i)
            engine().run_frame(kDt);
        frames += n;
    }

    void load(int scene) {
        engine().load_scene(scene);
        ++loads;
    }

    void menu() {
        load(0);
        run(kMenuFrames);
    }

    void mission(int index) {
        engine().prefs().set(state::keys::Load_Things, index);
        // Auto fire on, aimed at the enemies: the player shoots whenever the kit lets him act.
        engine().prefs().set(state::keys::Auto, 1);
        load(index + 1);
        run(12);  // the mission panel comes up after 0.1 s
        if (auto* mc = game.state().Mission_control.instance.as<mission::Mission_control>(engine()))
            mc->skip();
        // First the enemies close in and shoot while the player looks where the kit points him; then
        // his aim is on them.
        const int64_t allocated = heap_counts().total_allocations;
        run(kMissionFrames / 2);
        platform::kit::world_of(engine()).aim_mode = platform::kit::AimMode::Enemy;
        run(kMissionFrames - 12 - kMissionFrames / 2);
        platform::kit::world_of(engine()).aim_mode = platform::kit::AimMode::Free;
        fight_allocations += heap_counts().total_allocations - allocated;
        fight_frames += kMissionFrames - 12;
        for (auto* o : engine().objects())
            if (auto* en = o->get<platform::kit::ShooterEnemy>()) enemy_shots += en->shotsFired;
        if (auto* p = game.state().ShooterPlayer.instance.as<platform::kit::ShooterPlayer>(engine()))
            hurt += p->hitPoints < p->maxHitPoints;
    }

    void round() {
        for (int m = 0; m < kMissions; ++m) {
            menu();
            mission(m);
        }
    }
};

TEST(Soak, TenThousandLoadsAndAMillionFramesKeepTheHeapFlat) {
    const auto started = std::chrono::steady_clock::now();
    Soak soak;
    const HeapCounts before = heap_counts();
    for (int r = 0; r < kWarmupRounds; ++r)
        soak.round();
    const HeapCounts warm = heap_counts();

    std::vector<HeapCounts> ends;
    ends.reserve(kRounds);
    int64_t worst_allocations = 0, worst_bytes = 0;
    for (int r = kWarmupRounds; r < kRounds; ++r) {
        soak.round();
        ends.push_back(heap_counts());
        worst_allocations =
            std::max(worst_allocations, std::abs(ends.back().live_allocations - warm.live_allocations));
        worst_bytes = std::max(worst_bytes, std::abs(ends.back().live_bytes - warm.live_bytes));
    }
    const HeapCounts end = heap_counts();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf(
        "soak: %lld loads, %lld frames in %.1f s; live allocations %lld at the start, %lld after warm-up, "
        "%lld at the end (worst round end %+lld); live bytes %lld, %lld, %lld (worst %+lld); %lld "
        "allocations made; %lld enemies killed, %lld enemy shots, %lld missions with the player hurt, "
        "%lld low-health warnings, %lld player deaths; %lld allocations in %lld frames of fighting\n",
        static_cast<long long>(soak.loads), static_cast<long long>(soak.frames), seconds,
        static_cast<long long>(before.live_allocations), static_cast<long long>(warm.live_allocations),
        static_cast<long long>(end.live_allocations), static_cast<long long>(worst_allocations),
        static_cast<long long>(before.live_bytes), static_cast<long long>(warm.live_bytes),
        static_cast<long long>(end.live_bytes), static_cast<long long>(worst_bytes),
        static_cast<long long>(end.total_allocations - before.total_allocations),
        static_cast<long long>(soak.kills), static_cast<long long>(soak.enemy_shots),
        static_cast<long long>(soak.hurt), static_cast<long long>(soak.warnings),
        static_cast<long long>(soak.deaths), static_cast<long long>(soak.fight_allocations),
        static_cast<long long>(soak.fight_frames));

    EXPECT_GE(soak.loads, 10000);
    EXPECT_GE(soak.frames, 1000000);
    EXPECT_GT(end.total_allocations, before.total_allocations) << "the counting operator new is not linked";
    EXPECT_GT(soak.kills, 0) << "the player never killed an enemy";
    EXPECT_GT(soak.enemy_shots, 0) << "the enemies never fired";
    EXPECT_GT(soak.hurt, 0) << "the enemies never hurt the player";
    for (std::size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(kWarmupRounds + static_cast<int>(i) + 1));
        EXPECT_LE(std::abs(ends[i].live_allocations - warm.live_allocations), kFlatAllocations);
    }

    // A service bootstrap that subscribed its messaging handlers again at each menu load would grow the
    // handler lists with every load: their count would stay flat (the lists reallocate), their bytes not.
    const std::size_t handlers = soak.engine().services().sim_messaging().token_handlers();
    EXPECT_LE(handlers, 1u) << "the menu loads subscribed a messaging token handler each";
    for (std::size_t i = 0; i < ends.size(); ++i) {
        SCOPED_TRACE("round " + std::to_string(kWarmupRounds + static_cast<int>(i) + 1));
        EXPECT_LE(std::abs(ends[i].live_bytes - warm.live_bytes), kFlatBytes);
    }
}

}  // namespace
