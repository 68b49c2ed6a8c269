#include "apps/content_cmd.h"

#include <ostream>

#include "content/content_check.h"
#include "content/content_dir.h"
#include "content/layout_check.h"
#include "content/looks_check.h"
#include "content/mission_checks.h"
#include "content/mission_data.h"
#include "mission/catalogue.h"

namespace commando::apps {

int run_content_check(std::ostream& out, std::ostream& err) {
    const content::ContentSearch found = content::find_content();
    if (found.dir.empty()) {
        err << content::content_not_found(found) << '\n';
        return 1;
    }
    for (int i = 0; i < mission::kMissionCount; ++i) {
        std::string error;
        const std::string path = content::mission_file(i);
        auto m = content::load_mission_data(path, i, content::expected_enemy_count(i), error);
        if (!m) {
            err << error << '\n';
            return 1;
        }
        out << "ok " << path << " (" << m->enemies.count << " enemies, "
            << content::objective_kind_name(m->objective.kind) << ")\n";
    }
    const auto stray = content::stray_mission_files(content::missions_dir());
    for (const auto& s : stray)
        err << s << '\n';
    if (!stray.empty()) return 1;
    out << mission::kMissionCount << " mission files checked\n";
    const bool layout_ok = content::report_layout_check(out, err);
    const bool looks_ok = content::report_looks_check(out, err);
    return layout_ok && looks_ok ? 0 : 1;
}

}  // namespace commando::apps
