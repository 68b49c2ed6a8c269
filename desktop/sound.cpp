/*
 * Plays the mixer through SDL's default output, whose audio thread pulls samples through the
 * callback until the device is closed.
 */
#include "desktop/sound.h"

#include <SDL.h>

namespace commando::desktop {

bool Sound::open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    // Made before the device starts, since the callback uses it unchecked; reopening keeps it.
    if (!mixer_) mixer_ = std::make_unique<Mixer>();
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &Sound::callback;
    want.userdata = this;
    // With no changes allowed (the last 0), SDL converts to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        why = SDL_GetError();
        // close() returns early without a device, so release it here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Sound::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Sound::callback(void* self, std::uint8_t* stream, int bytes) {
    // Bytes to stereo frames: 4096 / 8 = 512.
    static_cast<Sound*>(self)->mixer_->render(reinterpret_cast<float*>(stream),
                                              bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace commando::desktop
