/*
 * Checks the game's data in a fixed order and turns the result into an exit status. Missions are
 * loaded by index, then leftover mission files are looked for, then the two settings files are
 * loaded, and last come the layout and looks checks. A failure before those last two returns 1 at
 * once, so they run only when the files ahead of them have loaded.
 */
#include "apps/content_cmd.h"

#include <filesystem>
#include <ostream>

#include "content/content_check.h"
#include "content/content_dir.h"
#include "content/layout_check.h"
#include "content/looks_check.h"
#include "content/menu_scene.h"
#include "content/mission_checks.h"
#include "content/mission_data.h"
#include "mission/catalogue.h"
#include "monetisation/ad_identifiers_toml.h"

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
    // Every stray file is listed before giving up, unlike the loop above, which ends at its first
    // bad mission.
    const auto stray = content::stray_mission_files(content::missions_dir());
    for (const auto& s : stray)
        err << s << '\n';
    if (!stray.empty()) return 1;
    out << mission::kMissionCount << " mission files checked\n";
    // The menu's settings: the game plays on without them (no ads, no store links), so only the
    // checker can tell that one is faulty.
    {
        std::string error;
        const std::string ads = (std::filesystem::path(found.dir) / "settings" / "ads.toml").string();
        if (!monetisation::load_ad_identifiers(ads, error)) {
            err << error << '\n';
            return 1;
        }
        out << "ok " << ads << '\n';
        const std::string links = content::menu_links_file();
        if (!content::load_menu_links(links, error)) {
            err << error << '\n';
            return 1;
        }
        out << "ok " << links << '\n';
    }
    // Both results are stored before they are combined, so a layout failure still lets the looks
    // check report; calling them inside one && would skip the second.
    const bool layout_ok = content::report_layout_check(out, err);
    const bool looks_ok = content::report_looks_check(out, err);
    return layout_ok && looks_ok ? 0 : 1;
}

}  // namespace commando::apps
