/*
 * Lists the descriptions of the mission-play classes; the array is static because the returned
 * span points into it.
 */
#include "mission/Mission_control.h"
#include "mission/classes.h"
#include "mission/gamecontroler.h"
#include "mission/targets.h"
#include "mission/timer.h"

namespace commando::mission {

std::span<const platform::ClassInfo* const> play_classes() {
    static const platform::ClassInfo* const list[] = {&Mission_control::info(), &gamecontroler::info(),
                                                      &targets::info(), &timer::info()};
    return list;
}

}  // namespace commando::mission
