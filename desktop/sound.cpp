/*
 * Synthesises a fixed set of mono float clips once, when the device opens, then mixes the ones in
 * use on SDL's audio thread. A play call turns a name into a clip index by substring tests and
 * hands it to the next voice in a ring. SDL's callback adds the active voices into the output and
 * frees those that run out. Both threads touch the voices, so changes to them need the device
 * lock; the clips are filled before the device exists and only read after that.
 */
#include "desktop/sound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace commando::desktop {

namespace {

constexpr int kRate = 44100;
constexpr float kTau = 6.2831853f;

// ClipCount must stay last, because it sizes the clip table. A clip left unfilled is an empty
// vector, which mix() drops at once as finished.
enum Clip : int {
    ShotPistol,
    ShotSmg,
    ShotRifle,
    ShotShotgun,
    ShotSniper,
    EnemyShot,
    Blast,
    Pickup,
    Death,
    Typing,
    Click,
    Hit,
    Other,
    ClipCount
};

bool has(std::string_view s, std::string_view w) {
    return s.find(w) != std::string_view::npos;
}

// A fixed pseudo-random noise source: the same sounds every run.
struct Noise {
    uint32_t state = 0x2545F491u;
    float next() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly; dividing by 2^23 gives 0 up to just under 2, so the
        // result lies in -1 up to just under 1.
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }
};

std::vector<float> shot(float seconds, float decay, float thump_hz, float brightness, float gain) {
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    Noise n;
    float low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        low += brightness * (n.next() - low);  // one-pole low pass: lower is duller
        float env = std::exp(-t / decay);
        // Bending the phase makes the pitch fall steadily to zero at the clip's end: 140 Hz over
        // 0.25 s passes 70 Hz at 0.125 s.
        float thump =
            std::sin(kTau * thump_hz * t * (1.0f - 0.5f * t / seconds)) * std::exp(-t / (decay * 1.5f));
        // The crack is raw noise fading over the first 4 ms, about 176 samples.
        float crack = t < 0.004f ? n.next() * (1 - t / 0.004f) : 0;
        s[i] = gain * (0.7f * low * env + 0.5f * thump + 0.4f * crack);
    }
    return s;
}

std::vector<float> tones(std::initializer_list<float> hz, float each, float gain, bool square) {
    std::vector<float> s(static_cast<std::size_t>(each * kRate * static_cast<float>(hz.size())));
    std::size_t i = 0;
    // Notes play back to back and restart their phase. The bound on i matters because the total
    // and the per-note counts are truncated separately.
    for (float f : hz)
        for (int k = 0; k < static_cast<int>(each * kRate) && i < s.size(); ++k, ++i) {
            float t = static_cast<float>(k) / kRate;
            float v = std::sin(kTau * f * t);
            if (square) v = v > 0 ? 0.6f : -0.6f;
            // The 2.5 ms ramp avoids a click at a note's start; the decay leaves about 19% of the
            // level at its end.
            float env = std::min(1.0f, t * 400) * std::exp(-t / (each * 0.6f));
            s[i] = gain * v * env;
        }
    return s;
}

std::vector<float> blast() {
    std::vector<float> s(static_cast<std::size_t>(1.4f * kRate));
    Noise n;
    float low = 0, lower = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        low += 0.08f * (n.next() - low);
        lower += 0.01f * (n.next() - lower);
        float env = std::exp(-t / 0.35f);
        // The pitch heard is the slope of the phase, 45 - 30t, so the rumble sinks from 45 Hz to 3
        // Hz at 1.4 s.
        float rumble = std::sin(kTau * (45 - 15 * t) * t) * std::exp(-t / 0.6f);
        s[i] = 0.9f * (1.2f * low * env + 3.0f * lower * env + 0.5f * rumble);
    }
    return s;
}

std::vector<float> death() {
    std::vector<float> s(static_cast<std::size_t>(0.55f * kRate));
    Noise n;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float f = 260 - 300 * t;
        // The second partial sits slightly off the octave, so the two beat against each other.
        float v = std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2.01f * f * t) + 0.15f * n.next();
        s[i] = 0.4f * v * std::exp(-t / 0.25f) * std::min(1.0f, t * 200);
    }
    return s;
}

std::vector<float> tick(float seconds, float hz, float gain) {
    std::vector<float> s(static_cast<std::size_t>(seconds * kRate));
    Noise n;
    for (std::size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        s[i] = gain * (0.6f * std::sin(kTau * hz * t) + 0.4f * n.next()) * std::exp(-t / (seconds * 0.3f));
    }
    return s;
}

}  // namespace

int Sound::clip_count() {
    return ClipCount;
}

// Matching is case-sensitive and the first hit wins, so the order is part of the mapping.
// "enemy_shot" also contains "shot" and must be caught first.
int Sound::clip_of(std::string_view name) {
    if (has(name, "enemy")) return EnemyShot;
    if (has(name, "shot") || has(name, "fire") || has(name, "gun")) {
        if (has(name, "niper")) return ShotSniper;
        // Testing for just "hot" would catch any name starting "shot/", so "shot/Pistol" would
        // never reach its own test.
        if (has(name, "hoot") || has(name, "hotgun")) return ShotShotgun;
        if (has(name, "ist")) return ShotPistol;
        if (has(name, "Ak") || has(name, "ak") || has(name, "16")) return ShotRifle;
        return ShotSmg;
    }
    if (has(name, "blast") || has(name, "xplo") || has(name, "mine") || has(name, "boom")) return Blast;
    if (has(name, "pick") || has(name, "coin") || has(name, "health") || has(name, "buy")) return Pickup;
    if (has(name, "death") || has(name, "die") || has(name, "dead")) return Death;
    if (has(name, "typ") || has(name, "key")) return Typing;
    if (has(name, "click") || has(name, "button") || has(name, "press")) return Click;
    if (has(name, "hit") || has(name, "hurt") || has(name, "impact")) return Hit;
    return Other;
}

bool Sound::open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    // The clips must be complete before the device opens, since the callback indexes this table.
    clips_.assign(ClipCount, {});
    clips_[ShotPistol] = shot(0.25f, 0.035f, 140, 0.35f, 0.8f);
    clips_[ShotSmg] = shot(0.22f, 0.03f, 120, 0.3f, 0.75f);
    clips_[ShotRifle] = shot(0.35f, 0.05f, 95, 0.25f, 0.9f);
    clips_[ShotShotgun] = shot(0.5f, 0.09f, 70, 0.18f, 1.0f);
    clips_[ShotSniper] = shot(0.8f, 0.12f, 80, 0.45f, 1.0f);
    clips_[EnemyShot] = shot(0.3f, 0.04f, 110, 0.2f, 0.45f);
    clips_[Blast] = blast();
    clips_[Pickup] = tones({660, 880, 1320}, 0.07f, 0.35f, false);
    clips_[Death] = death();
    clips_[Typing] = tick(0.025f, 2200, 0.18f);
    clips_[Click] = tick(0.04f, 1200, 0.3f);
    clips_[Hit] = tones({180, 120}, 0.06f, 0.4f, true);
    clips_[Other] = tones({520}, 0.1f, 0.25f, false);

    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &Sound::callback;
    want.userdata = this;
    // Allowing no changes makes SDL convert for the hardware, so the callback still gets mono
    // floats at kRate.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Closing ends the callbacks, which hold a pointer to this object. Clearing device_ makes a second
// call, such as the destructor's, do nothing.
void Sound::close() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Sound::play(std::string_view clip, float gain) {
    if (!device_) return;
    int c = clip_of(clip);
    // The audio thread reads the voices: change them under the device's lock.
    SDL_LockAudioDevice(device_);
    // The ring overwrites its oldest entry, so a 25th overlapping sound cuts off the first.
    Voice& v = voices_[next_voice_++ % voices_.size()];
    v.clip = c;
    v.pos = 0;
    v.gain = std::clamp(gain, 0.0f, 1.0f);
    SDL_UnlockAudioDevice(device_);
}

void Sound::set_paused(bool paused) {
    if (!device_ || paused == paused_) return;
    paused_ = paused;
    // A paused device makes no callbacks, so voices keep their positions and resume where they
    // stopped.
    SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void Sound::callback(void* self, uint8_t* stream, int bytes) {
    static_cast<Sound*>(self)->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

void Sound::mix(float* out, int frames) {
    // SDL expects the callback to fill the whole buffer, so silence must be written even with no
    // voice active.
    std::fill(out, out + frames, 0.0f);
    for (Voice& v : voices_) {
        if (v.clip < 0) continue;
        const std::vector<float>& s = clips_[static_cast<std::size_t>(v.clip)];
        for (int i = 0; i < frames && v.pos < s.size(); ++i)
            out[i] += s[v.pos++] * v.gain;
        if (v.pos >= s.size()) v.clip = -1;
    }
    for (int i = 0; i < frames; ++i)
        out[i] = std::tanh(out[i]);  // soft limit when many sounds meet
}

}  // namespace commando::desktop
