// Captions for the game's sound cues: gunfire and explosions with the side they come from, enemy
// shots, pickups, the typing. Each is shown as long as its sound plays (at least long enough to read).
// Plain logic over the scene view; the renderer draws `shown()`.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "view/scene_view.h"

namespace commando::desktop {

enum class CaptionKind : std::uint8_t { gunfire, enemy_fire, hit, blast, pickup, typing, door, alarm };
// Where a world sound is from, seen from the player's eye; none for the player's own and interface sounds.
enum class CaptionSide : std::uint8_t { none, ahead, right, behind, left };

struct Caption {
    CaptionKind kind = CaptionKind::gunfire;
    CaptionSide side = CaptionSide::none;
    float seconds_left = 0;
    int repeats = 1;         // the same cue again while shown counts up instead of filling the list
    view::ObjHandle source;  // of its latest sound: the caption goes when the game stops that sound
};

// The cue a clip is captioned as, by its identity ("enemy_shot", "shot/Pistol"); false for clips that
// carry nothing a player must know (button clicks).
bool caption_for_clip(std::string_view clip, CaptionKind& kind);
std::string_view caption_text(CaptionKind k);  // "Gunfire"
std::string_view side_text(CaptionSide s);     // "left", "" for none
// "[Enemy gunfire, left] x3" into `buf`; the text's length.
std::size_t format_caption(const Caption& c, std::span<char> buf);

// The side of `from` as seen from an eye at `eye` looking along yaw degrees (0 along +z, turning right
// positive); none when the sound is at the eye.
CaptionSide side_of(const view::Vec3& eye, float yaw_degrees, const view::Vec3& from);

inline constexpr float kMinCaptionSeconds = 1.5f;
inline constexpr std::size_t kMaxCaptions = 6;

class Captions {
  public:
    // Adds the cues of the sounds started in the step the view was read after, and ages the others by
    // `dt` (unscaled seconds: a caption stays while the game is frozen only as long as its sound). A
    // sound the game stopped takes its caption with it, and a new scene starts with none.
    void step(const view::SceneView& view, float dt);
    std::span<const Caption> shown() const { return {list_.data(), count_}; }
    void clear() { count_ = 0; }

  private:
    void add(CaptionKind kind, CaptionSide side, float seconds, view::ObjHandle source);

    std::array<Caption, kMaxCaptions> list_{};
    std::size_t count_ = 0;
};

}  // namespace commando::desktop
