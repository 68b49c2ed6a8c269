// What the player hears of each game step, read from the scene view: the sounds the game started
// (placed by distance and side from the player's eye), and the ones the view implies (footsteps,
// hits given and taken, kills, reloads, an empty gun, the briefing's typing per character, a hack's
// progress, button clicks), the music for the screen (menu, fight, clear), the mission's ambience and
// the heartbeat at low health. Plain logic over the view; the mixer plays it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "desktop/mixer.h"
#include "view/scene_view.h"

namespace commando::desktop {

// 0..1 loudness of each kind of sound, the master volume applied.
struct SoundLevels {
    float effects = 1;
    float interface = 1;
    float music = 1;
};

// What the step was, besides the view.
struct CueStep {
    bool pressed = false;                // the player closed or skipped an ad in this step
    bool fire_held = false;              // the player holds the trigger
    Ambience ambience = Ambience::none;  // the mission's theme as heard
    Clip ground = Clip::StepEarth;       // the surface of its ground
    SoundLevels levels;
};

// A mission's sound by its theme's colours: night, snow, desert, town, green land.
struct ThemeSound {
    Ambience ambience = Ambience::wind;
    Clip ground = Clip::StepEarth;
};
ThemeSound theme_sound(view::Colour sky, view::Colour ground);

// How close the player is to death, 0 (above a third of full health, or dead) .. 1; the heartbeat's
// beat follows it, so a picture can pulse with it.
float low_health_urgency(const view::PlayerView& p);
// Seconds between two beats at that urgency (0: no heartbeat).
float heartbeat_period(float urgency);

// A world sound as the player's ears take it: the gain by distance and the pan by side (-1 left .. 1
// right), from an eye at `eye` looking along yaw degrees (0 along +z, turning right positive).
struct Placement {
    float gain = 1;
    float pan = 0;
};
Placement place_sound(const view::Vec3& eye, float yaw_degrees, const view::Vec3& at);

// A sound's tag for the mixer: its source, so the game stopping the source stops it.
std::uint32_t sound_tag(view::ObjHandle source);

class SoundCues {
  public:
    // After each step (the view read after it).
    void step(const view::SceneView& v, const CueStep& in, Mixer& m);

  private:
    void world(const view::SceneView& v, const CueStep& in, Mixer& m);
    void backdrop(const view::SceneView& v, const CueStep& in, Mixer& m);
    void play_at(const view::SceneView& v, Clip c, float gain, const view::Vec3& at, float pitch, Mixer& m);

    struct Seen {
        view::ObjHandle handle;
        float hit_points = 0;
        bool alive = true;
    };
    static constexpr std::size_t kEnemies = 64;
    std::array<Seen, kEnemies> enemies_{};
    std::size_t enemy_count_ = 0;
    // The pickups lying about at the last step: one gone from beside the player was picked up.
    struct Lying {
        view::ObjHandle handle;
        view::Vec3 at;
    };
    static constexpr std::size_t kPickups = 32;
    std::array<Lying, kPickups> pickups_{};
    std::size_t pickup_count_ = 0;
    bool game_pickup_ = false;  // the game's own pickup sound came this step

    bool have_player_ = false;
    view::Vec3 last_feet_;
    float stride_ = 0;
    std::uint32_t steps_taken_ = 0;
    float hit_points_ = 0;
    bool reloading_ = false;
    int empty_wait_ = 0;  // steps until the empty gun clicks again

    view::ObjHandle typing_source_;
    std::size_t label_chars_ = 0;
    std::uint32_t typed_ = 0;

    float hack_ = 0;

    Song song_ = Song::none;
    Ambience ambience_ = Ambience::none;
    float heart_ = -1;
    float music_level_ = -1, ambience_level_ = -1;
    bool paused_ = false;
    bool started_ = false;
};

}  // namespace commando::desktop
