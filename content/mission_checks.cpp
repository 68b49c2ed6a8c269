/*
 * Gives the catalogue's enemy count, or -1 where it has none.
 */
#include "content/mission_checks.h"

#include "mission/catalogue.h"

namespace commando::content {

int expected_enemy_count(int mission_index) {
    return mission::enemy_count(mission_index).value_or(-1);
}

}  // namespace commando::content
