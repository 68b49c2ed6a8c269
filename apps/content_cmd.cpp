#include "apps/content_cmd.h"

#include <ostream>

#include "content/layout_check.h"
#include "content/mission_checks.h"
#include "content/mission_data.h"

namespace commando::apps {

int run_content_check(std::ostream& out, std::ostream& err) {
    for (int i = 0; i <= 34; ++i) {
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
    out << "35 mission files checked\n";
    if (!content::report_layout_check(out, err)) return 1;
    return 0;
}

}  // namespace commando::apps
