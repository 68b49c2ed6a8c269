// What the mission files are checked against.
#pragma once

namespace commando::content {

// The catalogue's enemy count for a mission index 0..34.
int expected_enemy_count(int mission_index);

}  // namespace commando::content
