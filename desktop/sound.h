// The game's sounds, synthesised in code when the device opens (each gun's shot, enemy shots, pickups,
// blasts, deaths, the briefing's typing, button clicks) and mixed on SDL's audio thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace commando::desktop {

class Sound {
  public:
    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    ~Sound() { close(); }

    // Opens the default device; false with the reason when there is none (the game then runs silent).
    bool open(std::string& why);
    void close();
    bool is_open() const { return device_ != 0; }

    // Starts the clip the game names ("shot/Pistol", "enemy_shot", "blast", ...); `gain` 0..1.
    void play(std::string_view clip, float gain);
    // Follows the game's own pause of all audio.
    void set_paused(bool paused);

    // The synthesised clip a name maps to, for tests: its index among the clips.
    static int clip_of(std::string_view name);
    static int clip_count();

  private:
    static void callback(void* self, uint8_t* stream, int bytes);
    void mix(float* out, int frames);

    struct Voice {
        int clip = -1;
        std::size_t pos = 0;
        float gain = 0;
    };
    std::vector<std::vector<float>> clips_;
    std::array<Voice, 24> voices_{};
    std::size_t next_voice_ = 0;
    uint32_t device_ = 0;
    bool paused_ = false;
};

}  // namespace commando::desktop
