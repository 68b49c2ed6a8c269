/*
 * Synthesises all its sounds instead of loading them: the constructor computes each clip as mono
 * samples, and music, ambience and heartbeat are generated sample by sample while rendering. The
 * sending methods only check their arguments and queue a Command in a ring; render drains that
 * ring through apply before it mixes, so commands take effect at block boundaries. The ring takes
 * no lock and suits exactly one sending thread and one rendering thread, since send alone advances
 * head_ and render alone advances tail_. Within a block the voices are summed first, then music,
 * ambience and heartbeat are added, and the limiter comes last because it must see the complete
 * mix.
 */
#include "desktop/mixer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace commando::desktop {

namespace {

constexpr float kRate = static_cast<float>(kAudioRate);
constexpr float kTau = 6.2831853f;

// Case-sensitive, so clip_of searches for fragments such as "niper" or "xplo", which match whether
// or not the word starts with a capital.
bool has(std::string_view s, std::string_view w) {
    return s.find(w) != std::string_view::npos;
}

// A fixed pseudo-random noise source, -1..1: the same sounds every run.
float next_noise(std::uint32_t& state) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly, so only the top 24 are used. They fit a
    // float exactly and span 0 to just under 2 before the 1 is taken off.
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
}
// Each clip builder makes its own, from the same seed, so a clip does not depend on which others
// were built before it.
struct Noise {
    std::uint32_t state = 0x2545F491u;
    float next() { return next_noise(state); }
};

// The per-sample factor that makes an envelope fall to 1/e in `seconds`.
float decay_of(float seconds) {
    // After seconds * kRate multiplications the exponents add up to -1, hence 1/e.
    return std::exp(-1.0f / (seconds * kRate));
}

// Silence to be filled in, its length rounded down to whole samples.
std::vector<float> buffer(float seconds) {
    return std::vector<float>(static_cast<std::size_t>(seconds * kRate));
}

float at(std::size_t i) {
    return static_cast<float>(i) / kRate;
}

// A gunshot in three layers: filtered noise for the body, a falling sine for the thump and a short
// raw burst for the crack. `decay` is the body's time constant in seconds; the thump lasts half as
// long again.
std::vector<float> shot(float seconds, float decay, float thump_hz, float brightness, float gain) {
    std::vector<float> s = buffer(seconds);
    Noise n;
    float low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = at(i);
        low += brightness * (n.next() - low);  // one-pole low pass: lower is duller
        const float env = std::exp(-t / decay);
        // The factor inside the sine bends the pitch: the frequency heard is thump_hz * (1 - t /
        // seconds), falling evenly to zero at the clip's end.
        const float thump =
            std::sin(kTau * thump_hz * t * (1.0f - 0.5f * t / seconds)) * std::exp(-t / (decay * 1.5f));
        // Unfiltered noise over the first 4 ms, fading in a straight line, restores the sharp
        // attack that the low pass rounds off.
        const float crack = t < 0.004f ? n.next() * (1 - t / 0.004f) : 0;
        s[i] = gain * (0.7f * low * env + 0.5f * thump + 0.4f * crack);
    }
    return s;
}

// Notes played one after another, each `each` seconds long, with time and envelope starting again
// for every note.
std::vector<float> tones(std::initializer_list<float> hz, float each, float gain, bool square) {
    std::vector<float> s = buffer(each * static_cast<float>(hz.size()));
    std::size_t i = 0;
    // The total length and the length of a note are rounded down separately, so the notes together
    // could come out longer than the buffer; the check on i stops them at its end.
    for (float f : hz)
        for (int k = 0; k < static_cast<int>(each * kRate) && i < s.size(); ++k, ++i) {
            const float t = static_cast<float>(k) / kRate;
            float v = std::sin(kTau * f * t);
            if (square) v = v > 0 ? 0.6f : -0.6f;
            // The rise takes 2.5 ms (t * 400 reaches 1), which keeps a note from starting with a
            // click.
            const float env = std::min(1.0f, t * 400) * std::exp(-t / (each * 0.6f));
            s[i] = gain * v * env;
        }
    return s;
}

// A blast: the crack, the boom and a long rolling tail with its echoes off the surroundings.
std::vector<float> blast(float seconds, float body, float gain) {
    std::vector<float> s = buffer(seconds);
    Noise n;
    float low = 0, lower = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = at(i);
        low += 0.08f * (n.next() - low);
        // This filter is far slower than the one above, so it keeps only the deepest noise and
        // comes out much quieter; the factor 3.2 in the mix makes up for that.
        lower += 0.012f * (n.next() - lower);
        const float env = std::exp(-t / body);
        const float tail = std::exp(-t / (body * 3.5f));
        // As t also multiplies the bracket, the pitch heard falls twice as fast as written: from
        // 48 Hz to 12 Hz over the clip.
        const float rumble = std::sin(kTau * (48 - 18 * t / seconds) * t) * std::exp(-t / (body * 1.8f));
        const float crack = t < 0.01f ? n.next() * (1 - t / 0.01f) : 0;
        s[i] = gain * (1.1f * low * env + 3.2f * lower * tail + 0.6f * rumble + 0.5f * crack);
    }
    // Echoes: the same boom, later, duller and softer.
    const std::size_t d1 = static_cast<std::size_t>(0.19f * kRate),
                      d2 = static_cast<std::size_t>(0.47f * kRate);
    // Runs from the end backwards so that s[i - d1] and s[i - d2] are still the dry sound when
    // read. Going forwards, each echo would feed the next and repeat. The loop ends at i == d1, so
    // the index never goes below zero, and a clip shorter than d1 gets no echo.
    for (std::size_t i = s.size(); i-- > d1;) {
        s[i] += 0.35f * s[i - d1];
        if (i >= d2) s[i] += 0.2f * s[i - d2];
    }
    return s;
}

// A voice falling in pitch: a death cry, the body's thud after it.
std::vector<float> fall(float seconds, float from_hz, float drop, float gain, float thud_at) {
    std::vector<float> s = buffer(seconds);
    Noise n;
    float low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = at(i);
        // Since f is multiplied by t again in the sine, the pitch drops at twice `drop`: with 240
        // and 150 it is 240 - 300t, or 90 Hz after half a second.
        const float f = from_hz - drop * t;
        low += 0.2f * (n.next() - low);
        float v = (std::sin(kTau * f * t) + 0.3f * std::sin(kTau * 2.01f * f * t) + 0.4f * low) *
                  std::exp(-t / (seconds * 0.35f)) * std::min(1.0f, t * 200);
        // The thud has its own clock and is added after the voice's envelope, so it sounds at full
        // strength although the cry has nearly died away. A thud_at of 0 leaves it out.
        if (thud_at > 0 && t >= thud_at) {
            const float u = t - thud_at;
            v += 1.4f * std::sin(kTau * 70 * u) * std::exp(-u / 0.05f) + 0.8f * low * std::exp(-u / 0.04f);
        }
        s[i] = gain * v;
    }
    return s;
}

// A short click of sine and noise. The decay is tied to the length, so any tick has fallen to
// about 4% by its end and stops without a jump.
std::vector<float> tick(float seconds, float hz, float gain) {
    std::vector<float> s = buffer(seconds);
    Noise n;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = at(i);
        s[i] = gain * (0.6f * std::sin(kTau * hz * t) + 0.4f * n.next()) * std::exp(-t / (seconds * 0.3f));
    }
    return s;
}

// A step on a surface: `dull` low-passes the scuff, `ring` adds the hollow tone of metal or stone.
std::vector<float> step(float dull, float ring_hz, float ring, float grit, float gain) {
    std::vector<float> s = buffer(0.16f);
    Noise n;
    float low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = at(i);
        low += dull * (n.next() - low);
        // Two contacts per step: the heel at once, and the sole swelling to its peak 50 ms later.
        const float heel = std::exp(-t / 0.018f), roll = std::exp(-std::fabs(t - 0.05f) / 0.02f);
        // The second draw exceeds 0.6 for about one sample in five; those pass at full strength
        // and the rest at a fifth, which makes separate grains instead of an even hiss.
        const float crunch = grit * n.next() * (n.next() > 0.6f ? 1.0f : 0.2f);
        s[i] = gain * ((low + crunch) * (heel + 0.6f * roll) +
                       ring * std::sin(kTau * ring_hz * t) * std::exp(-t / 0.05f) +
                       0.5f * std::sin(kTau * 90 * t) * heel);
    }
    return s;
}

std::vector<float> hurt() {
    std::vector<float> s = buffer(0.3f);
    Noise n;
    float band = 0, low = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = at(i);
        low += 0.3f * (n.next() - low);
        // A second, slower low pass on the first: low - band below is what lies between the two, a
        // rough band pass for the grunt.
        band += 0.15f * (low - band);
        // The pitch heard is 110 - 240t, so about 86 Hz after a tenth of a second.
        const float punch = std::sin(kTau * (110 - 120 * t) * t) * std::exp(-t / 0.06f);
        const float grunt = (low - band) * 2.5f * std::exp(-t / 0.1f) * std::min(1.0f, t * 150);
        s[i] = 0.45f * (punch + grunt);
    }
    return s;
}

std::vector<float> reload() {
    std::vector<float> s = buffer(0.6f);
    Noise n;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = at(i);
        float v = 0;
        // Start times in seconds of the three clicks. Each decays on its own clock u and adds to
        // whatever is sounding.
        for (float c : {0.0f, 0.28f, 0.42f}) {
            if (t < c) continue;
            const float u = t - c;
            v += (n.next() * 0.6f + std::sin(kTau * 2400 * u) * 0.5f) * std::exp(-u / 0.012f);
        }
        // The magazine sliding home between the clicks.
        if (t > 0.08f && t < 0.26f) v += 0.15f * n.next() * std::sin(3.14159f * (t - 0.08f) / 0.18f);
        s[i] = 0.5f * v;
    }
    return s;
}

// Degrees of the scales the songs are written in.
constexpr int kMinor[] = {0, 2, 3, 5, 7, 8, 10, 12};
// Both scales hold eight entries ending on the octave, so lead digits '1' to '8' map straight to
// indexes 0 to 7.
constexpr int kMajor[] = {0, 2, 4, 5, 7, 9, 11, 12};

// A song: four bars of sixteen steps looping. `bass` per step of a bar ('x' root, 'o' octave up, 'f'
// fifth), `lead` per step of the four bars (scale degrees '1'..'8', '.' rest), drums per step of a bar.
struct SongData {
    float bpm;
    int roots[4];  // MIDI note of each bar's chord
    bool minor;
    // trigger_step indexes these strings without checking their length: the lead needs 64
    // characters, the bass and drum patterns 16 each.
    const char* bass;
    const char* lead;
    const char* kick;
    const char* snare;
    const char* hat;
    float bass_level, lead_level, pad_level, drum_level;
};

// Looked up by the Song value minus one, so the entries must keep the order of Song's values after
// none, and a new song needs an entry here.
constexpr SongData kSongs[] = {
    // menu: slow and moody
    {84,
     {45, 41, 48, 43},
     true,
     "x.......x...f...",
     "5...3...1.......4...3...2.......5...6...5...3...1.......2.......",
     "x...............",
     "................",
     "..x...x...x...x.",
     0.5f,
     0.35f,
     0.45f,
     0.35f},
    // fight: driving
    {132,
     {40, 36, 38, 35},
     true,
     "x.xox.xfx.xox.xf",
     "1.1.3.1.5.4.3.2.1.1.3.5.8.7.5...1.1.3.1.5.4.3.2.3.2.1...........",
     "x...x...x...x...",
     "....x.......x...",
     "x.xxx.xxx.xxx.xx",
     0.6f,
     0.3f,
     0.25f,
     0.6f},
    // clear: bright
    {112,
     {48, 41, 43, 48},
     false,
     "x...f...x...f...",
     "1.3.5.8.........5.6.5.4.3.......2.3.4.5.7.5.....8.7.8.5.3.1.....",
     "x.......x.......",
     "....x.......x...",
     "x.x.x.x.x.x.x.x.",
     0.5f,
     0.4f,
     0.4f,
     0.45f},
};

// One sample of a change from what plays to what is asked for: the old one fades out over `seconds`,
// then the new one takes over (true in that sample: its state starts afresh) and fades in.
template <class What>
bool crossfade(What& now, What next, float& fade, float seconds) {
    // `seconds` covers one direction only: a full change takes twice as long, 1.2 s for the
    // music's 0.6, and leaving none takes its fade-out time too.
    const float step = 1.0f / (seconds * kRate);
    // Asking for the current one again during its fade-out lands here as well: it rises from the
    // level it had reached, without starting afresh.
    if (now == next) {
        fade = std::min(1.0f, fade + step);
        return false;
    }
    fade -= step;
    if (fade > 0) return false;
    fade = 0;
    now = next;
    return true;
}

// Note 69 is the A at 440 Hz and twelve notes make an octave, so 45 gives 110 Hz.
float midi_hz(int note) {
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

}  // namespace

// Gives every Clip value a slot, so apply and render can index by it. A clip left without samples
// is harmless: its voice is freed before anything is read. render reads the clips without a lock,
// so they must stay unchanged once it runs.
Mixer::Mixer() {
    clips_.assign(static_cast<std::size_t>(Clip::Count), {});
    auto set = [&](Clip c, std::vector<float> s) { clips_[static_cast<std::size_t>(c)] = std::move(s); };
    set(Clip::ShotPistol, shot(0.25f, 0.035f, 140, 0.35f, 0.8f));
    set(Clip::ShotSmg, shot(0.22f, 0.03f, 120, 0.3f, 0.75f));
    set(Clip::ShotRifle, shot(0.35f, 0.05f, 95, 0.25f, 0.9f));
    set(Clip::ShotShotgun, shot(0.5f, 0.09f, 70, 0.18f, 1.0f));
    set(Clip::ShotSniper, shot(0.9f, 0.12f, 80, 0.45f, 1.0f));
    set(Clip::EnemyShot, shot(0.3f, 0.04f, 110, 0.2f, 0.6f));
    set(Clip::Blast, blast(3.0f, 0.35f, 0.9f));
    set(Clip::MineBlast, blast(1.8f, 0.22f, 0.8f));
    set(Clip::Pickup, tones({660, 880, 1320}, 0.07f, 0.35f, false));
    set(Clip::PlayerDeath, fall(1.3f, 240, 150, 0.45f, 0.9f));
    set(Clip::Typing, tick(0.025f, 2200, 0.22f));
    set(Clip::Click, tick(0.05f, 1200, 0.35f));
    set(Clip::HitGiven, tones({1900, 1400}, 0.03f, 0.3f, true));
    set(Clip::Kill, tones({1320, 1760, 2100}, 0.06f, 0.3f, false));
    set(Clip::Hurt, hurt());
    set(Clip::EnemyDeath, fall(0.7f, 200, 180, 0.4f, 0.45f));
    set(Clip::Reload, reload());
    set(Clip::Empty, tick(0.03f, 3000, 0.3f));
    set(Clip::StepEarth, step(0.08f, 0, 0, 0.1f, 0.35f));
    set(Clip::StepSand, step(0.25f, 0, 0, 0.6f, 0.25f));
    set(Clip::StepStone, step(0.4f, 420, 0.15f, 0.05f, 0.35f));
    set(Clip::StepMetal, step(0.5f, 950, 0.5f, 0.0f, 0.3f));
    set(Clip::HackTick, tones({1040}, 0.05f, 0.2f, true));
    set(Clip::HackDone, tones({784, 1046, 1318, 1568}, 0.08f, 0.3f, false));
    set(Clip::Other, tones({520}, 0.1f, 0.25f, false));
}

// The first match wins, so the order of the tests matters: "enemy" beats everything after it, and
// "mine_explosion" is a mine blast because "mine" is tried before "xplo". A gun name with no known
// type becomes the SMG.
Clip Mixer::clip_of(std::string_view name) {
    if (has(name, "enemy")) return Clip::EnemyShot;
    if (has(name, "shot") || has(name, "fire") || has(name, "gun")) {
        if (has(name, "niper")) return Clip::ShotSniper;
        if (has(name, "hoot") || has(name, "hotgun")) return Clip::ShotShotgun;
        if (has(name, "ist")) return Clip::ShotPistol;
        if (has(name, "Ak") || has(name, "ak") || has(name, "16")) return Clip::ShotRifle;
        return Clip::ShotSmg;
    }
    if (has(name, "mine")) return Clip::MineBlast;
    if (has(name, "blast") || has(name, "xplo") || has(name, "boom")) return Clip::Blast;
    if (has(name, "pick") || has(name, "coin") || has(name, "health") || has(name, "buy"))
        return Clip::Pickup;
    if (has(name, "death") || has(name, "die") || has(name, "dead")) return Clip::PlayerDeath;
    if (has(name, "typ") || has(name, "key")) return Clip::Typing;
    if (has(name, "click") || has(name, "button") || has(name, "press")) return Clip::Click;
    if (has(name, "hit") || has(name, "hurt") || has(name, "impact")) return Clip::Hurt;
    return Clip::Other;
}

// Returns false when the ring is full; the command is then dropped and the caller may send it
// again.
bool Mixer::send(const Command& c) {
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    // Both counters run on freely and wrap at 2^32; the unsigned difference is still the number
    // waiting, e.g. head 2 and tail 4294967294 give 4. For the slots to stay in step across the
    // wrap, the ring's size must be a power of two.
    if (head - tail_.load(std::memory_order_acquire) >= ring_.size()) return false;
    ring_[head % ring_.size()] = c;
    // Published only after the slot is written: the release pairs with render's acquire, so render
    // never sees a half-written command.
    head_.store(head + 1, std::memory_order_release);
    return true;
}

bool Mixer::play(Clip c, float gain, float pan, float pitch, std::uint32_t tag) {
    // With nothing to play the answer is true, so that false means only a full ring. Written as
    // !(gain > 0) to turn away a NaN gain too.
    if (c >= Clip::Count || !(gain > 0)) return true;
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Equal loudness across the field.
    const float angle = (pan + 1) * 0.25f * 3.14159265f;
    // The angle runs from 0 to a quarter turn, and the factor 1.414 below makes the centre come
    // out at 1 on both sides; hard left gives 1.414 and 0.
    const float g = std::min(gain, 1.0f);
    return send({Op::play, static_cast<std::uint8_t>(c), tag, g * std::cos(angle) * 1.41421356f,
                 g * std::sin(angle) * 1.41421356f, std::clamp(pitch, 0.25f, 4.0f)});
}
// Tag 0 marks a sound that cannot be stopped: it is refused without queueing anything, so false
// means either that or a full ring.
bool Mixer::stop(std::uint32_t tag) {
    return tag != 0 && send({Op::stop, 0, tag});
}
bool Mixer::set_song(Song s) {
    return send({Op::song, static_cast<std::uint8_t>(s)});
}
bool Mixer::set_ambience(Ambience a) {
    return send({Op::ambience, static_cast<std::uint8_t>(a)});
}
bool Mixer::set_heartbeat(float urgency) {
    return send({Op::heartbeat, 0, 0, std::clamp(urgency, 0.0f, 1.0f)});
}
bool Mixer::set_levels(float music, float ambience) {
    return send({Op::levels, 0, 0, std::clamp(music, 0.0f, 1.0f), std::clamp(ambience, 0.0f, 1.0f)});
}

bool Mixer::set_paused(bool paused) {
    return send({Op::pause, static_cast<std::uint8_t>(paused ? 1 : 0)});
}

// Called from render alone, which is why voices and targets can be changed here without locking.
void Mixer::apply(const Command& c) {
    switch (c.op) {
        case Op::play: {
            // A free voice, else the one furthest through its clip makes room.
            Voice* v = &voices_[0];
            double furthest = -1;
            for (Voice& x : voices_) {
                if (x.clip < 0) {
                    v = &x;
                    break;
                }
                // pos counts samples from the start and not a share of the length, so a blast one
                // second in gives way before a click that is almost over.
                if (x.pos > furthest) {
                    furthest = x.pos;
                    v = &x;
                }
            }
            *v = Voice{c.arg, 0, c.c, c.a, c.b, 1, 0, c.tag};
            ++started_[c.arg];
            break;
        }
        // Fades every voice with the tag over 30 ms, as cutting the wave off would click. The fade
        // advances in render's voice loop, so it waits while paused.
        case Op::stop:
            for (Voice& v : voices_)
                if (v.clip >= 0 && v.tag == c.tag) v.fade_step = 1.0f / (0.03f * kRate);
            break;
        // Only sets the target; music() does the crossfade, and of several requests during a fade
        // the last one counts.
        case Op::song:
            next_song_ = static_cast<Song>(c.arg);
            break;
        case Op::ambience:
            next_ambience_ = static_cast<Ambience>(c.arg);
            break;
        case Op::heartbeat:
            // The beat restarts only when coming from silence. A change of urgency while it beats
            // keeps its place, so there is no stutter.
            if (heart_urgency_ == 0 && c.a > 0) heart_time_ = 0;
            heart_urgency_ = c.a;
            break;
        case Op::levels:
            music_level_ = c.a;
            ambience_level_ = c.b;
            break;
        case Op::pause:
            paused_ = c.arg != 0;
            break;
    }
}

// One stream shared by snare, hat and ambience, apart from the streams the clips are built from.
float Mixer::noise() {
    return next_noise(noise_);
}

// Starts the notes and drums of one sixteenth step. song_ must not be none, as the index would be
// -1. Tone 0 is the bass, 1 the lead, 2 and 3 the chord.
void Mixer::trigger_step() {
    const SongData& s = kSongs[static_cast<int>(song_) - 1];
    // Step 37, for example, is bar 2 (counted from 0), position 5.
    const int bar = (step_ / 16) % 4, in_bar = step_ % 16;
    const int root = s.roots[bar];
    const int* scale = s.minor ? kMinor : kMajor;
    const float beat = 60.0f / s.bpm;
    Tone& bass = tones_[0];
    const char b = s.bass[in_bar];
    // A rest changes nothing, so the previous note rings on.
    if (b != '.') {
        bass.hz = midi_hz(root + (b == 'o' ? 12 : b == 'f' ? 7 : 0));
        bass.env = 1;
        bass.decay = decay_of(beat * 0.45f);
        bass.level = s.bass_level;
    }
    const char l = s.lead[step_ % 64];
    if (l >= '1' && l <= '8') {
        Tone& lead = tones_[1];
        // An octave from the +12 and another from the doubling: degree 5 over root 45 in minor is
        // note 64, 330 Hz, played at 659 Hz.
        lead.hz = midi_hz(root + 12 + scale[l - '1']) * 2;
        lead.env = 0;
        lead.rise = 1;
        lead.attack = 1.0f / (0.01f * kRate);
        lead.decay = decay_of(beat * 0.7f);
        lead.level = s.lead_level;
    }
    if (in_bar == 0) {
        // The bar's chord: the third and the fifth above its root, swelling in.
        const int third = s.minor ? 3 : 4;
        for (int k = 0; k < 2; ++k) {
            Tone& pad = tones_[2 + static_cast<std::size_t>(k)];
            pad.hz = midi_hz(root + 12 + (k == 0 ? third : 7));
            // The envelope is not reset, unlike the lead's, so a new chord swells from what is
            // left of the last one without a gap.
            pad.rise = 1;
            pad.attack = 1.0f / (beat * 1.0f * kRate);
            pad.decay = decay_of(beat * 6);
            pad.level = s.pad_level;
        }
    }
    // The drum values are level and envelope in one: set here, then shrunk by music() on each
    // sample.
    if (s.kick[in_bar] == 'x') kick_ = s.drum_level;
    if (s.snare[in_bar] == 'x') snare_ = s.drum_level * 0.6f;
    if (s.hat[in_bar] == 'x') hat_ = s.drum_level * 0.25f;
}

void Mixer::music(float& l, float& r) {
    // The song's state is cleared at the moment the fade reaches zero, so the jump cannot be
    // heard.
    if (crossfade(song_, next_song_, song_fade_, 0.6f)) {
        step_ = 0;
        step_pos_ = 0;
        tones_ = {};
        kick_ = snare_ = hat_ = 0;
    }
    if (song_ == Song::none) return;
    const SongData& s = kSongs[static_cast<int>(song_) - 1];
    if (step_pos_ <= 0) {
        trigger_step();
        // Adds to the remainder instead of overwriting it, so the fraction of a sample carries
        // over and the tempo does not drift. At 132 bpm a step lasts about 0.114 s.
        step_pos_ += 60.0 / s.bpm / 4.0 * kRate;
        ++step_;
    }
    step_pos_ -= 1;

    float centre = 0, left = 0, right = 0;
    for (std::size_t i = 0; i < tones_.size(); ++i) {
        Tone& t = tones_[i];
        if (t.level == 0) continue;
        // A straight climb to 1 first, then exponential decay.
        if (t.rise > 0) {
            t.env = std::min(1.0f, t.env + t.attack);
            if (t.env >= 1) t.rise = 0;
        } else {
            t.env *= t.decay;
        }
        t.phase += t.hz / kRate;
        // The phase is kept within 0 to 1 cycle, as the saw and triangle below are computed
        // directly from it.
        t.phase -= std::floor(t.phase);
        float v = 0;
        if (i == 0) {
            // A saw, darkened.
            t.low += 0.06f * ((2 * t.phase - 1) - t.low);
            v = t.low * 1.6f;
            centre += v * t.env * t.level;
        } else if (i == 1) {
            // A triangle with a little square for bite.
            const float tri = 1 - 4 * std::fabs(t.phase - 0.5f);
            v = 0.8f * tri + 0.2f * (t.phase < 0.5f ? 1.0f : -1.0f);
            left += v * t.env * t.level * 0.6f;
            right += v * t.env * t.level * 0.4f;
        } else {
            // The chord's two notes sit on opposite sides, the third left and the fifth right, to
            // widen the sound.
            v = std::sin(kTau * t.phase);
            (i == 2 ? left : right) += v * t.env * t.level * 0.35f;
        }
    }
    if (kick_ > 0.0005f) {
        // The pitch follows the square of the level, so each hit drops quickly: at level 0.6 it
        // starts near 77 Hz and settles towards 45.
        kick_phase_ += (45 + 90 * kick_ * kick_) / kRate;
        centre += std::sin(kTau * kick_phase_) * kick_ * 1.2f;
        kick_ *= decay_of(0.12f);
    }
    if (snare_ > 0.0005f) {
        centre += (noise() * 0.7f + 0.3f * std::sin(kTau * kick_phase_ * 4)) * snare_;
        snare_ *= decay_of(0.08f);
    }
    if (hat_ > 0.0005f) {
        const float n = noise();
        // Subtracting the low-passed noise leaves only the hiss.
        hat_low_ += 0.3f * (n - hat_low_);
        right += (n - hat_low_) * hat_;
        left += (n - hat_low_) * hat_ * 0.5f;
        hat_ *= decay_of(0.02f);
    }
    const float g = 0.35f * music_level_ * song_fade_;
    l += g * (centre + left);
    r += g * (centre + right);
}

void Mixer::ambience(float& l, float& r) {
    if (crossfade(ambience_, next_ambience_, ambience_fade_, 1.5f)) amb_time_ = 0;
    if (ambience_ == Ambience::none) return;
    amb_time_ += 1.0 / kRate;
    const float t = static_cast<float>(amb_time_);
    // Wind under every theme: slow gusts of dark noise, apart on each side.
    wind_l_ += 0.015f * (noise() - wind_l_);
    wind_r_ += 0.015f * (noise() - wind_r_);
    // Swings between 0.2 and 1. Two slow sines of unrelated periods, about 14 s and 5 s, keep the
    // gusts from sounding regular.
    const float gust = 0.6f + 0.4f * std::sin(kTau * 0.07f * t) * std::sin(kTau * 0.19f * t + 1.3f);
    float wind = ambience_ == Ambience::wind ? 1.0f : 0.45f;
    float al = wind * gust * wind_l_ * 2.0f, ar = wind * gust * wind_r_ * 2.0f;
    if (ambience_ == Ambience::forest) {
        // Birds: a few chirps every few seconds.
        const float cycle = std::fmod(t, 3.7f);
        // Three chirps of 0.15 s, each sweeping from 3200 to 4600 Hz under a half sine that is
        // zero at both ends, then quiet until the 3.7 s are over.
        if (cycle < 0.45f) {
            const float c = std::fmod(cycle, 0.15f);
            const float hz = 3200 + 1400 * c / 0.15f;
            chirp_phase_ += hz / kRate;
            const float v = std::sin(kTau * chirp_phase_) * std::sin(3.14159f * c / 0.15f) * 0.12f;
            al += v;
            ar += v * 0.4f;
        }
    } else if (ambience_ == Ambience::night) {
        // Crickets: a high trill, pulsing.
        const float cycle = std::fmod(t, 1.3f);
        if (cycle < 0.35f) {
            chirp_phase_ += 4600 / kRate;
            // Switches the tone on and off 32 times a second for the trill.
            const float gate = std::sin(kTau * 32 * cycle) > 0 ? 1.0f : 0.0f;
            const float v = std::sin(kTau * chirp_phase_) * gate * 0.05f;
            al += v * 0.5f;
            ar += v;
        }
    } else if (ambience_ == Ambience::city) {
        // A far hum and the rumble of traffic.
        rumble_ += 0.004f * (noise() - rumble_);
        const float hum = 0.05f * std::sin(kTau * 55 * t) + 0.03f * std::sin(kTau * 110 * t);
        al += hum + rumble_ * 4;
        ar += hum + rumble_ * 4;
    }
    const float g = 0.25f * ambience_level_ * ambience_fade_;
    l += g * al;
    r += g * ar;
}

float Mixer::heartbeat() {
    if (heart_urgency_ <= 0) return 0;
    // From 70 beats a minute at urgency just above 0 (0.86 s) to 140 at 1 (0.43 s).
    const double period = 60.0 / (70.0 + 70.0 * heart_urgency_);
    heart_time_ += 1.0 / kRate;
    // One subtraction is enough even if the urgency jumps, since the longest period is only twice
    // the shortest.
    if (heart_time_ >= period) heart_time_ -= period;
    const float t = static_cast<float>(heart_time_);
    float v = std::sin(kTau * 52 * t) * std::exp(-t / 0.05f);
    // The second, softer thump of each beat; it starts well inside even the shortest period.
    if (t > 0.22f) {
        const float u = t - 0.22f;
        v += 0.7f * std::sin(kTau * 46 * u) * std::exp(-u / 0.05f);
    }
    return v * (0.35f + 0.4f * heart_urgency_);
}

void Mixer::render(float* out, int frames) {
    for (std::uint32_t tail = tail_.load(std::memory_order_relaxed);
         tail != head_.load(std::memory_order_acquire); ++tail) {
        apply(ring_[tail % ring_.size()]);
        // The slot is handed back only after apply has read it, and one at a time, so a sender can
        // use the room at once.
        tail_.store(tail + 1, std::memory_order_release);
    }
    const std::size_t n = static_cast<std::size_t>(std::max(frames, 0));
    // `out` holds interleaved left and right, 2 * frames floats, and is overwritten. A negative
    // count mixes nothing, though the commands above have still been applied.
    std::fill(out, out + 2 * n, 0.0f);
    for (Voice& v : voices_) {
        // Pausing holds the clips where they are; music, ambience and heartbeat play on.
        if (v.clip < 0 || paused_) continue;
        const std::vector<float>& s = clips_[static_cast<std::size_t>(v.clip)];
        // One short of the last sample, because interpolation also reads s[k + 1].
        const double end = static_cast<double>(s.size()) - 1;
        for (std::size_t i = 0; i < n; ++i) {
            if (v.pos >= end || v.fade <= 0) {
                v.clip = -1;
                break;
            }
            const std::size_t k = static_cast<std::size_t>(v.pos);
            // Linear interpolation lets a voice run at any pitch: position 10.25 takes three
            // quarters of sample 10 and a quarter of sample 11.
            const float f = static_cast<float>(v.pos - static_cast<double>(k));
            const float x = (s[k] + (s[k + 1] - s[k]) * f) * v.fade;
            out[2 * i] += x * v.left;
            out[2 * i + 1] += x * v.right;
            v.pos += v.step;
            v.fade -= v.fade_step;
        }
    }
    // The limiter: the gain falls at once to hold the loudest side at the threshold and comes back
    // over a fraction of a second, so a volley ducks the mix instead of clipping it.
    constexpr float kThreshold = 0.8f;
    // The share of the remaining gap recovered per sample, about 63% of it in a quarter of a
    // second.
    const float release = 1 - decay_of(0.25f);
    for (std::size_t i = 0; i < n; ++i) {
        float l = out[2 * i], r = out[2 * i + 1];
        music(l, r);
        ambience(l, r);
        // The heartbeat follows the ambience level, so turning the music down leaves it audible.
        const float h = heartbeat() * ambience_level_;
        l += h;
        r += h;
        const float peak = std::max(std::fabs(l), std::fabs(r));
        // A peak of 1.6 asks for a gain of 0.5. Both sides share one gain, which keeps the stereo
        // image still. A NaN peak fails the comparison and asks for 1, so it never gets into
        // limiter_gain_, which lasts between blocks.
        const float want = peak > kThreshold ? kThreshold / peak : 1.0f;
        limiter_gain_ = want < limiter_gain_ ? want : limiter_gain_ + (want - limiter_gain_) * release;
        l *= limiter_gain_;
        r *= limiter_gain_;
        // Nothing reaches the ceiling, whatever came through (a NaN from a bad gain stays silent).
        out[2 * i] = std::isfinite(l) ? std::clamp(l, -kThreshold, kThreshold) : 0.0f;
        out[2 * i + 1] = std::isfinite(r) ? std::clamp(r, -kThreshold, kThreshold) : 0.0f;
    }
}

}  // namespace commando::desktop
