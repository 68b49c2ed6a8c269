/*
 * Checks the mission files that the catalogue calls for before a game starts. The index of a
 * mission gives its file name, the file is parsed and checked through the shared table, and the
 * first fault ends the pass with its message in `error`. Finding the content folder comes before
 * any of this. Files that do not belong are looked for separately and do not make the content
 * unready.
 */
#include "content/content_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "content/content_dir.h"
#include "content/mission_checks.h"
#include "content/mission_data.h"
#include "content/mission_files.h"
#include "mission/catalogue.h"

namespace commando::content {

namespace fs = std::filesystem;

namespace {

// The number is padded to two digits: index 0 gives mission_00.toml and 12 gives mission_12.toml.
std::string file_name(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "mission_%02d.toml", index);
    return name;
}

}  // namespace

bool check_mission_file(const std::string& missions_dir, int index, std::string& error) {
    const std::string path = (fs::path(missions_dir) / file_name(index)).string();
    // Through the process's table of parsed files: the run that follows reads the same texts and
    // takes the data checked here instead of parsing every file a second time.
    return read_mission_once(path, index, expected_enemy_count(index), error) != nullptr;
}

bool check_mission_files(const std::string& missions_dir, std::string& error) {
    for (int i = 0; i < mission::kMissionCount; ++i)
        if (!check_mission_file(missions_dir, i, error)) return false;
    return true;
}

bool content_found(std::string& error) {
    const ContentSearch found = find_content();
    if (!found.dir.empty()) return true;
    error = content_not_found(found);
    return false;
}

bool content_ready(std::string& error) {
    // The && matters: with no folder found the files are not tried, so `error` keeps the list of
    // places searched.
    return content_found(error) && check_mission_files(missions_dir(), error);
}

std::vector<std::string> stray_mission_files(const std::string& missions_dir) {
    std::vector<std::string> names;
    for (int i = 0; i < mission::kMissionCount; ++i)
        names.push_back(file_name(i));
    std::vector<std::string> stray;
    std::error_code ec;
    // A folder that cannot be opened gives an empty range through `ec`, and so an empty result.
    for (const auto& e : fs::directory_iterator(missions_dir, ec)) {
        const std::string name = e.path().filename().string();
        // The name alone is not enough: a folder called mission_03.toml is listed as stray too.
        if (std::find(names.begin(), names.end(), name) != names.end() && e.is_regular_file(ec)) continue;
        stray.push_back(
            e.path().string() + ": not one of the " + std::to_string(mission::kMissionCount) +
            " mission files (" + names.front() + " to " + names.back() +
            ", the count of the game's catalogue in mission/catalogue.h); move it out of the folder");
    }
    // Directory order is unspecified; sorting gives the same report on each run.
    std::sort(stray.begin(), stray.end());
    return stray;
}

}  // namespace commando::content
