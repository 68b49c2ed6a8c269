// The mission data files of one game: each is read and checked the first time its scene is asked
// for, and kept for the later loads of that scene. A file that fails its check refuses the load and
// is read again on the next try, so a fixed file is picked up without a restart. A file is parsed once
// per process: another game that reads the same text takes the same checked data (read-only), so
// only a changed file is parsed again.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "content/mission_data.h"
#include "mission/catalogue.h"

namespace commando::platform {
class Engine;
}

namespace commando::content {

class MissionFiles {
  public:
    explicit MissionFiles(platform::Engine& engine);

    // The folder read from; changing it forgets what was read.
    const std::string& dir() const { return dir_; }
    void set_dir(std::string dir);

    // The checked data of mission `index` (0..34), read now if not yet; null with `error` set
    // ("PATH:LINE:COLUMN: what") when the file is missing or faulty.
    const MissionData* get(int index, std::string& error);
    // What was read already, or null.
    const MissionData* cached(int index) const;

    std::string path_of(int index) const;

  private:
    std::string dir_;
    std::array<std::shared_ptr<const MissionData>, mission::kMissionCount> data_;
};

MissionFiles& mission_files(platform::Engine& engine);

// Reads a mission file and checks it, as load_mission_data does, parsing it only when this process has
// not parsed the same text for the same index and enemy count before. Null with `error` on a fault.
std::shared_ptr<const MissionData> read_mission_once(const std::string& path, int expected_index,
                                                     int expected_enemies, std::string& error);

// The data the mission scene now loaded was built from, for what only a front end uses (the theme,
// the decor); null in the menu, or for a scene built without its file.
const MissionData* loaded_mission_data(platform::Engine& engine);
// The same for a reader of a const engine: null too before any mission file was read.
const MissionData* loaded_mission_data(const platform::Engine& engine);

}  // namespace commando::content
