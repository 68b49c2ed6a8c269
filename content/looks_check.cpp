/*
 * Loads the looks file, then each mission in turn, and gathers faults as lines of text. An
 * unreadable looks file ends the check at once, as there is nothing to match the missions against.
 */
#include "content/looks_check.h"

#include <ostream>

#include "content/mission_checks.h"
#include "mission/catalogue.h"

namespace commando::content {

void match_looks(const Looks& looks, const MissionData& m, std::vector<std::string>& faults) {
    if (m.objective.kind == ObjectiveKind::Pickup && !looks.model("pickup." + m.objective.item))
        faults.push_back(m.path + ": the item '" + m.objective.item + "' has no look 'pickup." +
                         m.objective.item + "' in the looks file");
}

bool report_looks_check(std::ostream& out, std::ostream& err) {
    std::string error;
    const std::string path = looks_file();
    auto looks = load_looks(path, error);
    if (!looks) {
        err << error << '\n';
        return false;
    }
    std::vector<std::string> faults;
    for (int i = 0; i < mission::kMissionCount; ++i) {
        auto m = load_mission_data(mission_file(i), i, expected_enemy_count(i), error);
        // A mission that fails to load counts as a fault itself, and the loop goes on, so one run
        // reports the broken missions together. `error` is copied into the list before the next
        // mission can overwrite it.
        if (!m) {
            faults.push_back(error);
            continue;
        }
        match_looks(*looks, *m, faults);
    }
    for (const std::string& f : faults)
        err << f << '\n';
    if (!faults.empty()) return false;
    out << "ok " << path << " (" << looks->models().size() << " models, " << looks->scenery_kinds().size()
        << " kinds of scenery)\n";
    return true;
}

}  // namespace commando::content
