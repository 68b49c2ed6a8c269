// Matches the looks table against the missions: every item a mission asks the player to take, and
// every kind of scenery a mission places, has a look.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "content/looks.h"
#include "content/mission_data.h"

namespace commando::content {

// The faults of one mission against `looks`, each "FILE:LINE: what" (the mission file's place).
void match_looks(const Looks& looks, const MissionData& mission, std::vector<std::string>& faults);

// `commando content check`'s part for looks_file() against the 35 missions: the faults to `err`, one a
// line, or a summary line to `out`. True when there is no fault.
bool report_looks_check(std::ostream& out, std::ostream& err);

}  // namespace commando::content
