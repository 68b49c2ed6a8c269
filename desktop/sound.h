// The sound device: SDL's default output playing the mixer (desktop/mixer.h) from its audio thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "desktop/mixer.h"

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
    // What plays; null while no device is open.
    Mixer* mixer() { return device_ ? mixer_.get() : nullptr; }

  private:
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::unique_ptr<Mixer> mixer_;
    std::uint32_t device_ = 0;
};

}  // namespace commando::desktop
