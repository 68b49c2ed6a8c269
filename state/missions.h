// The mission indices (0 to kMissionCount - 1; mission i is scene i + 1) and what their ranges mean.
// Every layer tests an index only through these: the menu and the analytics sit below the mission
// catalogue, which repeats these names beside its tables.
#pragma once

#include <cstdint>

namespace commando::state {

inline constexpr int32_t kMissionCount = 35;

// Where the ranges start; each runs up to the next or to the end.
inline constexpr int32_t kFirstTimedMission = 10;          // 10..19 count down
inline constexpr int32_t kFirstBulletLimitedMission = 15;  // 15..19 limit the player's bullets
inline constexpr int32_t kFirstItemMission = 20;           // 20..34 end with an item objective
inline constexpr int32_t kArrowMissionCount = 15;          // 0..14 show the direction arrow

inline constexpr bool in_catalogue(int32_t index) {
    return index >= 0 && index < kMissionCount;
}
// 0..19: pick up the sniper gun, then shoot the targets.
inline constexpr bool sniper_mission(int32_t index) {
    return index < kFirstItemMission;
}
// 20..34: an item objective follows the enemy phase.
inline constexpr bool item_mission(int32_t index) {
    return index >= kFirstItemMission;
}
// 10..19: a countdown runs in every phase.
inline constexpr bool timed_mission(int32_t index) {
    return index >= kFirstTimedMission && index < kFirstItemMission;
}
// 15..19: a bullets panel in the enemy phase, no auto-fire button.
inline constexpr bool bullet_limited_mission(int32_t index) {
    return index >= kFirstBulletLimitedMission && index < kFirstItemMission;
}
// 0..14: the direction arrow and the door's animation when the target phase starts.
inline constexpr bool arrow_mission(int32_t index) {
    return index < kArrowMissionCount;
}

}  // namespace commando::state
