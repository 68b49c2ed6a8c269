#include "desktop/sound_cues.h"

#include <algorithm>
#include <cmath>

namespace commando::desktop {

namespace {

// Up to this far a sound is at full loudness; it halves by every `kHalving` metres beyond.
constexpr float kNear = 2.0f;
constexpr float kHalving = 10.0f;
// A step's length walking and sprinting, metres; faster than this is a teleport, not a walk.
constexpr float kStride = 1.7f, kSprintStride = 2.3f, kMaxWalk = 15.0f;
constexpr float kStepSeconds = 1.0f / 60.0f;
// Below this share of full health the heart is heard.
constexpr float kLowHealth = 1.0f / 3.0f;
// A pickup that vanishes within this of the player's feet was taken.
constexpr float kReach = 4.0f;

}  // namespace

ThemeSound theme_sound(view::Colour sky, view::Colour ground) {
    const int sky_light = (sky.r * 3 + sky.g * 6 + sky.b) / 10;
    const int r = ground.r, g = ground.g, b = ground.b;
    const int light = (r * 3 + g * 6 + b) / 10, spread = std::max({r, g, b}) - std::min({r, g, b});
    ThemeSound t;
    if (light > 200)
        t = {Ambience::wind, Clip::StepSand};  // snow crunches
    else if (r > g && g > b && r - b > 70)
        t = {Ambience::wind, Clip::StepSand};
    else if (spread < 12)
        t = {Ambience::city, Clip::StepStone};
    else if (g > r && g > b)
        t = {Ambience::forest, Clip::StepEarth};
    if (sky_light < 80) t.ambience = Ambience::night;
    return t;
}

float low_health_urgency(const view::PlayerView& p) {
    if (!p.present || p.dead || p.max_hit_points <= 0 || p.hit_points <= 0) return 0;
    const float share = p.hit_points / p.max_hit_points;
    return share >= kLowHealth ? 0.0f : std::clamp(1 - share / kLowHealth, 0.05f, 1.0f);
}

float heartbeat_period(float urgency) {
    return urgency > 0 ? 60.0f / (70.0f + 70.0f * std::min(urgency, 1.0f)) : 0.0f;
}

Placement place_sound(const view::Vec3& eye, float yaw_degrees, const view::Vec3& at) {
    const float dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    Placement p;
    p.gain = d <= kNear ? 1.0f : std::exp2(-(d - kNear) / kHalving);
    if (d < 0.5f) return p;
    const float yaw = yaw_degrees * 3.14159265f / 180.0f;
    const float ahead = (dx * std::sin(yaw) + dz * std::cos(yaw)) / d;
    const float right = (dx * std::cos(yaw) - dz * std::sin(yaw)) / d;
    p.pan = std::clamp(right * 0.85f, -1.0f, 1.0f);
    // From behind a little duller and softer.
    if (ahead < 0) p.gain *= 1 + 0.25f * ahead;
    return p;
}

std::uint32_t sound_tag(view::ObjHandle source) {
    return source.slot == UINT32_MAX ? 0u : ((source.slot * 2654435761u) ^ source.gen) | 1u;
}

void SoundCues::play_at(const view::SceneView& v, Clip c, float gain, const view::Vec3& at, float pitch,
                        Mixer& m) {
    Placement p;
    if (v.camera.present) p = place_sound(v.camera.eye, v.camera.yaw, at);
    m.play(c, gain * p.gain, p.pan, pitch);
}

void SoundCues::step(const view::SceneView& v, const CueStep& in, Mixer& m) {
    if (v.scene_changed || !started_) {
        enemy_count_ = 0;
        pickup_count_ = 0;
        have_player_ = false;
        hit_points_ = 0;
        reloading_ = false;
        typing_source_ = {};
        hack_ = 0;
        started_ = true;
    }
    if (v.audio_paused != paused_) {
        paused_ = v.audio_paused;
        m.set_paused(paused_);
    }

    // What the game started, each placed where its source is.
    game_pickup_ = false;
    for (const view::Sound& s : v.sounds) {
        const Clip c = Mixer::clip_of(s.clip);
        game_pickup_ = game_pickup_ || c == Clip::Pickup;
        if (c == Clip::Typing) {
            // The briefing's typing is heard a key at a time, below.
            typing_source_ = s.source;
            typed_ = 0;
            continue;
        }
        if (s.positional && v.camera.present) {
            const Placement p = place_sound(v.camera.eye, v.camera.yaw, s.position);
            m.play(c, 0.8f * in.levels.effects * p.gain, p.pan, 1, sound_tag(s.source));
        } else {
            m.play(c, 0.6f * (s.positional ? in.levels.effects : in.levels.interface), 0, 1,
                   sound_tag(s.source));
        }
    }
    for (const view::SoundEnd& e : v.sounds_ended) {
        m.stop(sound_tag(e.source));
        if (e.source == typing_source_) typing_source_ = {};
    }

    // A key for each character the briefing types while its sound plays.
    std::size_t chars = 0;
    for (const view::Widget& w : v.widgets)
        if (w.active && w.kind == view::WidgetKind::Label) chars += w.text.size();
    if (typing_source_.slot != UINT32_MAX && chars > label_chars_) {
        static constexpr float kKeys[] = {1.0f, 0.93f, 1.06f, 0.97f, 1.1f};
        m.play(Clip::Typing, in.levels.interface, 0, kKeys[typed_++ % std::size(kKeys)]);
    }
    label_chars_ = chars;

    if (in.pressed || v.presses > 0) m.play(Clip::Click, in.levels.interface);
    world(v, in, m);
    backdrop(v, in, m);
}

void SoundCues::world(const view::SceneView& v, const CueStep& in, Mixer& m) {
    const view::PlayerView& p = v.player;
    const float fx = in.levels.effects;
    if (p.present) {
        if (have_player_ && p.hit_points < hit_points_ - 0.01f && !p.dead)
            m.play(Clip::Hurt, fx * std::clamp(0.5f + (hit_points_ - p.hit_points) / 40.0f, 0.5f, 1.0f));
        if (p.reloading && !reloading_) m.play(Clip::Reload, 0.8f * fx);
        reloading_ = p.reloading;
        hit_points_ = p.hit_points;
        // The trigger pulled on an empty gun clicks, a few times a second.
        if (empty_wait_ > 0) --empty_wait_;
        if (in.fire_held && p.bullets == 0 && !p.reloading && !p.switching && !p.dead &&
            p.weapon_index >= 0 && empty_wait_ == 0) {
            m.play(Clip::Empty, 0.8f * fx);
            empty_wait_ = 15;
        }
    }

    // Footsteps: one per stride of ground the player's feet cover.
    const view::Actor* me =
        !v.actors.empty() && v.actors[0].kind == view::Kind::Player ? &v.actors[0] : nullptr;
    if (me && me->alive && !p.dead) {
        if (have_player_) {
            const float dx = me->position.x - last_feet_.x, dz = me->position.z - last_feet_.z;
            const float moved = std::sqrt(dx * dx + dz * dz);
            if (moved / kStepSeconds < kMaxWalk) {
                stride_ += moved;
                const float length = p.sprinting ? kSprintStride : kStride;
                if (stride_ >= length) {
                    stride_ -= length;
                    // Standing on something built: stone; else the mission's ground.
                    const Clip c = me->position.y > 0.2f ? Clip::StepStone : in.ground;
                    static constexpr float kPitch[] = {1.0f, 0.94f, 1.04f, 0.97f};
                    m.play(c, (p.sprinting ? 0.9f : 0.7f) * fx, (steps_taken_ % 2 ? 0.08f : -0.08f),
                           kPitch[steps_taken_ % std::size(kPitch)]);
                    ++steps_taken_;
                }
            } else {
                stride_ = 0;
            }
        } else {
            stride_ = kStride * 0.5f;
        }
        last_feet_ = me->position;
        have_player_ = true;
    } else {
        have_player_ = false;
    }

    // Enemies hit and killed: the hit at the crosshair (once a step, however many a shot hit), the death
    // where the body falls.
    std::array<Seen, kEnemies> now{};
    std::size_t count = 0;
    bool hit = false, killed = false;
    for (const view::Actor& a : v.actors) {
        if (a.kind != view::Kind::Enemy || count == kEnemies) continue;
        const Seen* before = nullptr;
        for (std::size_t i = 0; i < enemy_count_ && !before; ++i)
            if (enemies_[i].handle == a.handle) before = &enemies_[i];
        if (before) {
            if (before->alive && !a.alive) {
                killed = true;
                play_at(v, Clip::EnemyDeath, 0.7f * fx, a.position,
                        1.0f + 0.04f * static_cast<float>(count % 5), m);
            } else if (a.alive && a.hit_points < before->hit_points - 0.01f) {
                hit = true;
            }
        }
        now[count++] = {a.handle, a.hit_points, a.alive};
    }
    enemies_ = now;
    enemy_count_ = count;
    if (killed)
        m.play(Clip::Kill, 0.8f * fx);
    else if (hit)
        m.play(Clip::HitGiven, 0.8f * fx);

    // Pickups: the game takes a weapon's away as it is used, its sound with it.
    std::array<Lying, kPickups> lying{};
    std::size_t lying_count = 0;
    for (const view::Prop& pr : v.props)
        if (pr.kind == view::Kind::Pickup && pr.active && lying_count < kPickups)
            lying[lying_count++] = {pr.handle, pr.position};
    if (me && me->alive)
        for (std::size_t i = 0; i < pickup_count_; ++i) {
            bool still = false;
            for (std::size_t k = 0; k < lying_count && !still; ++k)
                still = lying[k].handle == pickups_[i].handle;
            const float dx = pickups_[i].at.x - me->position.x, dz = pickups_[i].at.z - me->position.z;
            if (!still && !game_pickup_ && dx * dx + dz * dz < kReach * kReach) {
                m.play(Clip::Pickup, 0.8f * fx);
                game_pickup_ = true;
            }
        }
    pickups_ = lying;
    pickup_count_ = lying_count;

    // The hack: a beep rising with each tenth done, a chord when it is through.
    if (v.hud.hacking) {
        const int before = static_cast<int>(hack_ * 10), after = static_cast<int>(v.hud.hack_progress * 10);
        if (after > before) {
            if (v.hud.hack_progress >= 1)
                m.play(Clip::HackDone, fx);
            else
                m.play(Clip::HackTick, 0.8f * fx, 0, 1.0f + 0.06f * static_cast<float>(after));
        }
        hack_ = v.hud.hack_progress;
    } else {
        hack_ = 0;
    }
}

void SoundCues::backdrop(const view::SceneView& v, const CueStep& in, Mixer& m) {
    Song song = Song::none;
    Ambience ambience = Ambience::none;
    if (v.scene_index == 0) {
        song = Song::menu;
    } else if (v.hud.mission) {
        ambience = in.ambience;
        if (v.hud.cleared)
            song = Song::clear;
        else if (!v.hud.lost && !v.player.dead)
            song = Song::fight;
    }
    if (song != song_) {
        song_ = song;
        m.set_song(song);
    }
    if (ambience != ambience_) {
        ambience_ = ambience;
        m.set_ambience(ambience);
    }
    // Changes are sent as they come; the heartbeat in steps of a twentieth, so the ring stays quiet.
    const float heart = std::round(low_health_urgency(v.player) * 20) / 20;
    if (heart != heart_) {
        heart_ = heart;
        m.set_heartbeat(heart * in.levels.effects > 0 ? heart : 0);
    }
    if (in.levels.music != music_level_ || in.levels.effects != ambience_level_) {
        music_level_ = in.levels.music;
        ambience_level_ = in.levels.effects;
        m.set_levels(music_level_, ambience_level_);
    }
}

}  // namespace commando::desktop
