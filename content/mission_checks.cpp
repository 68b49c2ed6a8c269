#include "content/mission_checks.h"

#if __has_include("mission/catalogue.h")
#include "mission/catalogue.h"
#endif

namespace commando::content {

int expected_enemy_count(int mission_index) {
    (void)mission_index;
    return -1;  // wired to the catalogue once it lands
}

}  // namespace commando::content
