// The mixer and the cues heard from the scene view, headless: rendered into memory as the audio thread
// would, with the heap counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/mixer.h"
#include "desktop/sound_cues.h"
#include "support/alloc_counter.h"

namespace commando::desktop {
namespace {

struct Rendered {
    float peak = 0, left = 0, right = 0;  // the loudest sample, and each side's
};

Rendered render(Mixer& m, float seconds, std::vector<float>& buf) {
    Rendered r;
    const int block = 512;
    buf.resize(2 * block);
    for (int done = 0; done < static_cast<int>(seconds * kAudioRate); done += block) {
        m.render(buf.data(), block);
        for (int i = 0; i < block; ++i) {
            r.left = std::max(r.left, std::fabs(buf[2 * i]));
            r.right = std::max(r.right, std::fabs(buf[2 * i + 1]));
        }
    }
    r.peak = std::max(r.left, r.right);
    return r;
}

// However many sounds meet, nothing reaches full scale: the limiter ducks the mix and it comes back.
TEST(Mixer, ManySoundsAtOnceNeverReachFullScale) {
    Mixer m;
    std::vector<float> buf;
    for (int i = 0; i < 28; ++i)
        m.play(Clip::EnemyShot, 1.0f, (i % 3) - 1.0f);
    m.play(Clip::Blast, 1.0f);
    m.play(Clip::ShotShotgun, 1.0f);
    m.set_song(Song::fight);
    m.set_heartbeat(1);
    const Rendered volley = render(m, 1.0f, buf);
    EXPECT_LT(volley.peak, Mixer::kCeiling);
    EXPECT_GT(volley.peak, 0.5f);  // loud, not muted
    // A volley of the volleys, re-triggered each block: still under.
    for (int k = 0; k < 20; ++k) {
        for (int i = 0; i < 10; ++i)
            m.play(Clip::EnemyShot, 1.0f);
        EXPECT_LT(render(m, 0.05f, buf).peak, Mixer::kCeiling);
    }
    // A bad gain stays silent rather than loud.
    m.play(Clip::Pickup, NAN);
    EXPECT_LT(render(m, 0.1f, buf).peak, Mixer::kCeiling);
}

TEST(Mixer, PansStopsPausesAndPlaysMusicAndAmbience) {
    std::vector<float> buf;
    {
        Mixer m;
        m.play(Clip::ShotPistol, 0.5f, -1);
        const Rendered r = render(m, 0.2f, buf);
        EXPECT_GT(r.left, 0.1f);
        EXPECT_LT(r.right, 0.01f);
    }
    {
        // Stopped by its tag: silent within a few hundredths of a second.
        Mixer m;
        m.play(Clip::Blast, 0.5f, 0, 1, 7);
        EXPECT_GT(render(m, 0.1f, buf).peak, 0.05f);
        m.stop(7);
        render(m, 0.05f, buf);
        EXPECT_LT(render(m, 0.1f, buf).peak, 1e-4f);
    }
    {
        // Paused: the clip holds; music goes on.
        Mixer m;
        m.set_paused(true);
        m.play(Clip::Blast, 0.5f);
        EXPECT_LT(render(m, 0.2f, buf).peak, 1e-4f);
        m.set_paused(false);
        EXPECT_GT(render(m, 0.2f, buf).peak, 0.05f);
    }
    for (Song s : {Song::menu, Song::fight, Song::clear}) {
        Mixer m;
        m.set_song(s);
        EXPECT_GT(render(m, 3.0f, buf).peak, 0.05f) << static_cast<int>(s);
        m.set_levels(0, 0);
        render(m, 0.2f, buf);
        EXPECT_LT(render(m, 0.2f, buf).peak, 1e-3f) << static_cast<int>(s);
    }
    for (Ambience a : {Ambience::wind, Ambience::forest, Ambience::night, Ambience::city}) {
        Mixer m;
        m.set_ambience(a);
        const float peak = render(m, 5.0f, buf).peak;
        EXPECT_GT(peak, 0.005f) << static_cast<int>(a);
        EXPECT_LT(peak, 0.3f) << static_cast<int>(a);  // a backdrop, under the fight
    }
    // The same cues make the same sound, sample for sample.
    std::vector<float> a(2048), b(2048);
    for (std::vector<float>* out : {&a, &b}) {
        Mixer m;
        m.set_song(Song::menu);
        m.set_ambience(Ambience::forest);
        m.play(Clip::StepEarth, 1, 0.3f, 0.9f);
        m.render(out->data(), 1024);
    }
    EXPECT_EQ(a, b);
}

TEST(Mixer, ClipsByTheGamesNames) {
    EXPECT_EQ(Mixer::clip_of("shot/Pistol"), Clip::ShotPistol);
    EXPECT_EQ(Mixer::clip_of("shot/Sniper"), Clip::ShotSniper);
    EXPECT_EQ(Mixer::clip_of("enemy_shot"), Clip::EnemyShot);
    EXPECT_EQ(Mixer::clip_of("explosive_blast"), Clip::Blast);
    EXPECT_EQ(Mixer::clip_of("mine_blast"), Clip::MineBlast);
    EXPECT_EQ(Mixer::clip_of("pickup"), Clip::Pickup);
    EXPECT_EQ(Mixer::clip_of("player_death"), Clip::PlayerDeath);
    EXPECT_EQ(Mixer::clip_of("typing"), Clip::Typing);
    for (int c = 0; c < static_cast<int>(Clip::Count); ++c)
        EXPECT_GT(Mixer().samples(static_cast<Clip>(c)).size(), 100u) << c;
}

// A scene view with a player standing at `feet`, looking along +z, and enemies.
struct Scene {
    view::SceneView v;
    Scene() {
        v.scene_changed = false;
        v.scene_index = 3;
        v.hud.mission = true;
        v.camera.present = true;
        v.player.present = true;
        v.player.max_hit_points = v.player.hit_points = 100;
        v.player.weapon_index = 0;
        v.player.bullets = 10;
        view::Actor& me = v.actors.push();
        me.kind = view::Kind::Player;
        for (uint32_t i = 0; i < 3; ++i) {
            view::Actor& e = v.actors.push();
            e.handle = {10 + i, 1};
            e.hit_points = e.max_hit_points = 50;
            e.position = {static_cast<float>(i) * 5, 0, 20};
        }
    }
    void at(float x, float z) {
        v.actors[0].position = {x, 0, z};
        v.camera.eye = {x, 1.6f, z};
    }
};

TEST(SoundCues, TheStepsHitsAndScreensOfAFightAreHeard) {
    Mixer m;
    SoundCues cues;
    CueStep in;
    in.ambience = Ambience::forest;
    std::vector<float> buf(2 * 64);
    Scene s;
    auto step = [&] {
        cues.step(s.v, in, m);
        m.render(buf.data(), 64);
        s.v.scene_changed = false;
        s.v.sounds.clear();
    };
    s.at(0, 0);
    step();
    EXPECT_EQ(m.song(), Song::fight);
    EXPECT_EQ(m.ambience(), Ambience::forest);
    // Walking 10 m at 5 m/s: a step every stride, none standing still.
    for (int i = 0; i < 60; ++i)
        step();
    EXPECT_EQ(m.started(Clip::StepEarth), 0u);
    for (int i = 1; i <= 120; ++i) {
        s.at(0, static_cast<float>(i) * 10 / 120);
        step();
    }
    EXPECT_GE(m.started(Clip::StepEarth), 5u);
    EXPECT_LE(m.started(Clip::StepEarth), 7u);
    // A teleport is no walk.
    const std::uint32_t walked = m.started(Clip::StepEarth);
    s.at(200, 200);
    step();
    EXPECT_EQ(m.started(Clip::StepEarth), walked);

    // Hits given and a kill; a hit taken; a reload; the trigger on an empty gun.
    s.v.actors[1].hit_points = 20;
    step();
    EXPECT_EQ(m.started(Clip::HitGiven), 1u);
    s.v.actors[1].hit_points = 0;
    s.v.actors[1].alive = false;
    step();
    EXPECT_EQ(m.started(Clip::Kill), 1u);
    EXPECT_EQ(m.started(Clip::EnemyDeath), 1u);
    step();
    EXPECT_EQ(m.started(Clip::Kill), 1u);  // once
    s.v.player.hit_points = 60;
    step();
    EXPECT_EQ(m.started(Clip::Hurt), 1u);
    EXPECT_EQ(m.heartbeat_urgency(), 0);
    s.v.player.hit_points = 10;
    step();
    EXPECT_GT(m.heartbeat_urgency(), 0.6f);
    s.v.player.reloading = true;
    step();
    step();
    EXPECT_EQ(m.started(Clip::Reload), 1u);
    s.v.player.reloading = false;
    s.v.player.bullets = 0;
    in.fire_held = true;
    for (int i = 0; i < 30; ++i)
        step();
    EXPECT_EQ(m.started(Clip::Empty), 2u);  // a click every quarter second held
    in.fire_held = false;

    // A pickup gone from beside the player was taken; one gone far away was not.
    for (const float z : {s.v.camera.eye.z + 1, s.v.camera.eye.z + 30}) {
        view::Prop& gun = s.v.props.push();
        gun.kind = view::Kind::Pickup;
        gun.handle = {40, static_cast<uint32_t>(z)};
        gun.position = {s.v.camera.eye.x, 0, z};
    }
    step();
    s.v.props.clear();
    step();
    EXPECT_EQ(m.started(Clip::Pickup), 1u);

    // A shot from the left is heard on the left; the click of a press in the middle.
    view::Sound& shot = s.v.sounds.push();
    shot.clip = "enemy_shot";
    shot.positional = true;
    shot.position = {s.v.camera.eye.x - 10, 1, s.v.camera.eye.z};
    step();
    EXPECT_EQ(m.started(Clip::EnemyShot), 1u);
    in.pressed = true;
    step();
    in.pressed = false;
    EXPECT_EQ(m.started(Clip::Click), 1u);

    // The hack, a beep a tenth; the clear and the menu have their own music.
    s.v.hud.hacking = true;
    for (int i = 0; i <= 120; ++i) {
        s.v.hud.hack_progress = std::min(1.0f, static_cast<float>(i) / 120);
        step();
    }
    EXPECT_EQ(m.started(Clip::HackTick), 9u);
    EXPECT_EQ(m.started(Clip::HackDone), 1u);
    s.v.hud.cleared = true;
    step();
    EXPECT_EQ(m.song(), Song::clear);
    s.v = view::SceneView{};
    s.v.scene_index = 0;
    step();
    EXPECT_EQ(m.song(), Song::menu);
    EXPECT_EQ(m.ambience(), Ambience::none);
    EXPECT_EQ(m.heartbeat_urgency(), 0);
}

TEST(SoundCues, TheBriefingTypesAKeyPerCharacterUntilItsSoundStops) {
    Mixer m;
    SoundCues cues;
    view::SceneView v;
    v.scene_index = 0;
    std::vector<float> buf(2 * 64);
    view::Widget& story = v.widgets.push();
    story.kind = view::WidgetKind::Label;
    story.active = true;
    auto step = [&] {
        cues.step(v, CueStep{}, m);
        m.render(buf.data(), 64);
        v.scene_changed = false;
        v.sounds.clear();
        v.sounds_ended.clear();
    };
    step();
    view::Sound& typing = v.sounds.push();
    typing.clip = "typing";
    typing.source = {5, 1};
    typing.seconds = 3600;
    step();
    for (const char ch : std::string_view("Go in")) {
        story.text.push_back(ch);
        step();
        step();
        step();
    }
    EXPECT_EQ(m.started(Clip::Typing), 5u);
    v.sounds_ended.push().source = {5, 1};
    step();
    story.text += " now";
    step();
    EXPECT_EQ(m.started(Clip::Typing), 5u);
}

TEST(SoundCues, PlacementThemesAndTheHeartbeat) {
    const view::Vec3 eye{0, 1.6f, 0};
    EXPECT_GT(place_sound(eye, 0, {10, 1.6f, 0}).pan, 0.5f);    // right
    EXPECT_LT(place_sound(eye, 0, {-10, 1.6f, 0}).pan, -0.5f);  // left
    EXPECT_LT(place_sound(eye, 180, {10, 1.6f, 0}).pan, -0.5f);
    EXPECT_FLOAT_EQ(place_sound(eye, 0, {0, 1.6f, 1}).gain, 1.0f);
    const float near = place_sound(eye, 0, {0, 1.6f, 10}).gain, far = place_sound(eye, 0, {0, 1.6f, 40}).gain;
    EXPECT_GT(near, far);
    EXPECT_GT(far, 0.01f);
    EXPECT_GT(near, place_sound(eye, 0, {0, 1.6f, -10}).gain);  // behind: softer

    EXPECT_EQ(theme_sound({0x2a, 0x33, 0x50}, {0x30, 0x38, 0x2a}).ambience, Ambience::night);
    EXPECT_EQ(theme_sound({0xe8, 0xc8, 0x90}, {0xc8, 0xa8, 0x6a}).ground, Clip::StepSand);
    EXPECT_EQ(theme_sound({0x8f, 0xa0, 0xb0}, {0x5a, 0x5a, 0x5a}).ambience, Ambience::city);
    EXPECT_EQ(theme_sound({0x9c, 0xc4, 0xe4}, {0x7a, 0x8a, 0x4a}).ambience, Ambience::forest);

    view::PlayerView p;
    p.present = true;
    p.max_hit_points = 100;
    p.hit_points = 50;
    EXPECT_EQ(low_health_urgency(p), 0);
    p.hit_points = 5;
    EXPECT_GT(low_health_urgency(p), 0.8f);
    EXPECT_LT(heartbeat_period(1), heartbeat_period(0.1f));
    p.dead = true;
    EXPECT_EQ(low_health_urgency(p), 0);
}

// Once built, neither the cues of a busy step nor the audio thread's block touch the heap.
TEST(SoundCues, NoHeapInTheSteadyFrame) {
    Mixer m;
    SoundCues cues;
    Scene s;
    for (int i = 0; i < 30; ++i) {
        view::Sound& shot = s.v.sounds.push();
        shot.clip = "enemy_shot";
        shot.positional = true;
        shot.position = {1, 1, static_cast<float>(i)};
    }
    std::vector<float> buf(2 * 512);
    CueStep in;
    cues.step(s.v, in, m);
    m.render(buf.data(), 512);
    const int64_t before = testing::heap_counts().total_allocations;
    for (int i = 0; i < 100; ++i) {
        s.at(0, static_cast<float>(i) * 0.1f);
        s.v.actors[1].hit_points -= 0.4f;
        cues.step(s.v, in, m);
        m.render(buf.data(), 512);
    }
    EXPECT_EQ(testing::heap_counts().total_allocations - before, 0);
}

}  // namespace
}  // namespace commando::desktop
