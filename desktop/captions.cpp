/*
 * Turns the sounds that a scene view reports into a short list of captions and their text. A step
 * first ages the captions it holds and drops the finished ones, then matches each new sound's clip
 * to a cue, works out its side from the camera, and merges it into the list or appends it. The
 * first count_ entries of the fixed array are the live ones.
 */
#include "desktop/captions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace commando::desktop {

namespace {

struct ClipCue {
    std::string_view clip;  // a whole identity, or a prefix ending in '/'
    CaptionKind kind;
};

// Clip identities as the scene view reports them. A prefix ending in '/' covers a family ("shot/Pistol").
constexpr ClipCue kCues[] = {
    {"shot/", CaptionKind::gunfire}, {"enemy_shot", CaptionKind::enemy_fire},
    {"hit", CaptionKind::hit},       {"player_hit", CaptionKind::hit},
    {"blast", CaptionKind::blast},   {"explosion", CaptionKind::blast},
    {"pickup", CaptionKind::pickup}, {"pickup/", CaptionKind::pickup},
    {"typing", CaptionKind::typing}, {"door", CaptionKind::door},
    {"alarm", CaptionKind::alarm},
};

// Indexed by the enum's value, so these must stay in the order of CaptionKind, and kSides in that
// of CaptionSide.
constexpr std::string_view kTexts[] = {"Gunfire", "Enemy gunfire", "You are hit", "Explosion",
                                       "Pickup",  "Typing",        "Door opens",  "Alarm"};
constexpr std::string_view kSides[] = {"", "ahead", "right", "behind", "left"};

// Closer than this a sound has no side worth naming (the player's own gun).
constexpr float kSameSpot = 1.0f;

}  // namespace

// The first matching entry wins: "shot/Pistol" matches through the prefix "shot/", while "hit"
// must match whole. `kind` is left unset when the result is false.
bool caption_for_clip(std::string_view clip, CaptionKind& kind) {
    for (const ClipCue& c : kCues) {
        const bool family = !c.clip.empty() && c.clip.back() == '/';
        if (family ? clip.starts_with(c.clip) : clip == c.clip) {
            kind = c.kind;
            return true;
        }
    }
    return false;
}

std::string_view caption_text(CaptionKind k) {
    return kTexts[static_cast<int>(k)];
}
std::string_view side_text(CaptionSide s) {
    return kSides[static_cast<int>(s)];
}

// snprintf returns the length it wanted, not what it wrote, so the result is cut to the buffer
// size less the ending zero: "[Explosion]" wants 11, and a buffer of 10 gives 9.
std::size_t format_caption(const Caption& c, std::span<char> buf) {
    if (buf.empty()) return 0;
    const std::string_view text = caption_text(c.kind), side = side_text(c.side);
    int n = 0;
    if (side.empty())
        n = std::snprintf(buf.data(), buf.size(), "[%.*s]", static_cast<int>(text.size()), text.data());
    else
        n = std::snprintf(buf.data(), buf.size(), "[%.*s, %.*s]", static_cast<int>(text.size()), text.data(),
                          static_cast<int>(side.size()), side.data());
    // Only when the first part fitted, since otherwise the unsigned size left would wrap round to
    // a huge number.
    if (n > 0 && c.repeats > 1 && static_cast<std::size_t>(n) < buf.size())
        n += std::snprintf(buf.data() + n, buf.size() - static_cast<std::size_t>(n), " x%d", c.repeats);
    return std::min(static_cast<std::size_t>(std::max(n, 0)), buf.size() - 1);
}

CaptionSide side_of(const view::Vec3& eye, float yaw_degrees, const view::Vec3& from) {
    // Height is ignored: a sound straight overhead counts as being at the eye.
    const float dx = from.x - eye.x, dz = from.z - eye.z;
    if (std::hypot(dx, dz) < kSameSpot) return CaptionSide::none;
    const float yaw = yaw_degrees * 3.14159265f / 180.0f;
    // Forward is (sin yaw, 0, cos yaw), right is (cos yaw, 0, -sin yaw).
    const float ahead = dx * std::sin(yaw) + dz * std::cos(yaw);
    const float right = dx * std::cos(yaw) - dz * std::sin(yaw);
    // The larger part decides, and a tie goes to ahead or behind. At yaw 90 a sound along +x has
    // `ahead` equal to dx and `right` near 0, so it is ahead.
    if (std::abs(ahead) >= std::abs(right)) return ahead >= 0 ? CaptionSide::ahead : CaptionSide::behind;
    return right >= 0 ? CaptionSide::right : CaptionSide::left;
}

void Captions::add(CaptionKind kind, CaptionSide side, float seconds, view::ObjHandle source) {
    seconds = std::max(seconds, kMinCaptionSeconds);
    for (std::size_t i = 0; i < count_; ++i) {
        Caption& c = list_[i];
        if (c.kind == kind && c.side == side) {
            // A short repeat never cuts the time still left. The newest sound becomes the source,
            // so only its stopping ends the caption early.
            c.seconds_left = std::max(c.seconds_left, seconds);
            c.source = source;
            ++c.repeats;
            return;
        }
    }
    if (count_ == list_.size()) {
        // Full: the caption closest to its end makes room.
        std::size_t oldest = 0;
        for (std::size_t i = 1; i < count_; ++i)
            if (list_[i].seconds_left < list_[oldest].seconds_left) oldest = i;
        // Shifting the later entries down by one keeps the rest in the order they were added.
        std::move(list_.begin() + static_cast<std::ptrdiff_t>(oldest) + 1, list_.begin() + count_,
                  list_.begin() + static_cast<std::ptrdiff_t>(oldest));
        --count_;
    }
    list_[count_++] = {kind, side, seconds, 1, source};
}

void Captions::step(const view::SceneView& view, float dt) {
    if (view.scene_changed) count_ = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        Caption c = list_[i];
        c.seconds_left -= dt;
        for (const view::SoundEnd& e : view.sounds_ended)
            if (e.source.slot == c.source.slot && e.source.gen == c.source.gen) c.seconds_left = 0;
        if (c.seconds_left > 0) list_[kept++] = c;
    }
    count_ = kept;
    // New sounds are added after the ageing, so a fresh caption keeps its full time in this step.
    for (const view::Sound& s : view.sounds) {
        CaptionKind kind;
        if (!caption_for_clip(s.clip, kind)) continue;
        CaptionSide side = CaptionSide::none;
        if (s.positional && view.camera.present) side = side_of(view.camera.eye, view.camera.yaw, s.position);
        add(kind, side, s.seconds, s.source);
    }
}

}  // namespace commando::desktop
