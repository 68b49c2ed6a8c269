// The game's sound, made in code: one-shot clips synthesised once at start (guns, blasts, steps,
// clicks, hits), a small sequencer playing the menu's, the fight's and the clear's music, a live
// ambience per mission theme and the heartbeat at low health, all mixed into stereo behind a limiter
// so that any number of sounds at once stays under full scale.
//
// The game's thread sends cues through a fixed ring the audio thread drains at the start of each
// block: neither side locks or allocates once the mixer is built. Plain logic, no SDL, so a test
// renders it headless.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

namespace commando::desktop {

inline constexpr int kAudioRate = 44100;

enum class Clip : std::uint8_t {
    ShotPistol,
    ShotSmg,
    ShotRifle,
    ShotShotgun,
    ShotSniper,
    EnemyShot,
    Blast,
    MineBlast,
    Pickup,
    PlayerDeath,
    Typing,
    Click,
    HitGiven,
    Kill,
    Hurt,
    EnemyDeath,
    Reload,
    Empty,
    StepEarth,
    StepSand,
    StepStone,
    StepMetal,
    HackTick,
    HackDone,
    Other,
    Count
};

enum class Song : std::uint8_t { none, menu, fight, clear };
enum class Ambience : std::uint8_t { none, wind, forest, night, city };

class Mixer {
  public:
    Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The game's thread. Each returns false when the ring is full and the cue was dropped.
    // `pan` -1 (left) .. 1 (right); `pitch` 1 plays the clip as made; `tag` lets stop() end it.
    bool play(Clip c, float gain, float pan = 0, float pitch = 1, std::uint32_t tag = 0);
    // Fades out every voice started with `tag` (not 0).
    bool stop(std::uint32_t tag);
    bool set_song(Song s);
    bool set_ambience(Ambience a);
    // 0 stops the heartbeat; 0..1 how close the player is to death (faster and louder).
    bool set_heartbeat(float urgency);
    // 0..1 each: the music's loudness, and the ambience's and heartbeat's (the clips carry their own).
    bool set_levels(float music, float ambience);
    // The game's pause of its own sounds: the voices hold where they are; music and ambience play on.
    bool set_paused(bool paused);

    // The audio thread: `frames` stereo frames, interleaved left, right.
    void render(float* out, int frames);

    // The clip a sound's identity from the game maps to ("shot/Pistol", "enemy_shot", "mine_blast").
    static Clip clip_of(std::string_view identity);
    const std::vector<float>& samples(Clip c) const { return clips_[static_cast<std::size_t>(c)]; }
    // How many times the clip has started, as the audio thread saw its cues (for tests).
    std::uint32_t started(Clip c) const { return started_[static_cast<std::size_t>(c)]; }
    Song song() const { return next_song_; }
    Ambience ambience() const { return next_ambience_; }
    float heartbeat_urgency() const { return heart_urgency_; }

    // No output sample ever reaches this.
    static constexpr float kCeiling = 0.85f;
    static constexpr std::size_t kVoices = 48;

  private:
    enum class Op : std::uint8_t { play, stop, song, ambience, heartbeat, levels, pause };
    struct Command {
        Op op = Op::play;
        std::uint8_t arg = 0;
        std::uint32_t tag = 0;
        float a = 0, b = 0, c = 0;
    };
    bool send(const Command& c);
    void apply(const Command& c);

    struct Voice {
        int clip = -1;
        double pos = 0;
        float step = 1;
        float left = 0, right = 0;
        float fade = 1, fade_step = 0;  // a stopped voice ramps to silence, no click
        std::uint32_t tag = 0;
    };
    // One instrument of the sequencer: an oscillator with an envelope.
    struct Tone {
        float phase = 0, hz = 0, env = 0, decay = 0.999f, level = 0, low = 0;
        float attack = 1;  // reaches full level over 1/attack samples
        float rise = 0;
    };
    void music(float& l, float& r);
    void ambience(float& l, float& r);
    float heartbeat();
    void trigger_step();
    float noise();

    std::vector<std::vector<float>> clips_;
    std::array<Voice, kVoices> voices_{};
    std::array<std::uint32_t, static_cast<std::size_t>(Clip::Count)> started_{};

    std::array<Command, 256> ring_{};
    std::atomic<std::uint32_t> head_{0}, tail_{0};

    // Music: the song playing, the one to follow once this one has faded out.
    Song song_ = Song::none, next_song_ = Song::none;
    float song_fade_ = 0;
    double step_pos_ = 0;
    int step_ = 0;
    std::array<Tone, 4> tones_{};  // bass, lead, and two pad voices
    float kick_ = 0, kick_phase_ = 0, snare_ = 0, hat_ = 0, hat_low_ = 0;
    float music_level_ = 0.6f, ambience_level_ = 0.6f;

    Ambience ambience_ = Ambience::none, next_ambience_ = Ambience::none;
    float ambience_fade_ = 0;
    float wind_l_ = 0, wind_r_ = 0, rumble_ = 0;
    double amb_time_ = 0;
    float chirp_phase_ = 0;

    float heart_urgency_ = 0;
    double heart_time_ = 0;
    float heart_phase_ = 0;

    bool paused_ = false;
    float limiter_gain_ = 1;
    std::uint32_t noise_ = 0x2545F491u;
};

}  // namespace commando::desktop
