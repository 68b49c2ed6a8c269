#include "content/mission_files.h"

#include <cstdio>
#include <filesystem>

#include "content/mission_checks.h"
#include "platform/engine.h"

namespace commando::content {

MissionFiles::MissionFiles(platform::Engine&) : dir_(missions_dir()) {}

void MissionFiles::set_dir(std::string dir) {
    dir_ = std::move(dir);
    for (auto& d : data_)
        d.reset();
}

std::string MissionFiles::path_of(int index) const {
    char name[32];
    std::snprintf(name, sizeof name, "mission_%02d.toml", index);
    return (std::filesystem::path(dir_) / name).string();
}

const MissionData* MissionFiles::get(int index, std::string& error) {
    if (!mission::in_catalogue(index)) {
        error = "no mission " + std::to_string(index);
        return nullptr;
    }
    auto& slot = data_[static_cast<std::size_t>(index)];
    if (!slot) slot = load_mission_data(path_of(index), index, expected_enemy_count(index), error);
    return slot ? &*slot : nullptr;
}

const MissionData* MissionFiles::cached(int index) const {
    if (!mission::in_catalogue(index)) return nullptr;
    const auto& slot = data_[static_cast<std::size_t>(index)];
    return slot ? &*slot : nullptr;
}

const MissionData* loaded_mission_data(const platform::Engine& engine) {
    const MissionFiles* files = engine.find_ext<MissionFiles>();
    return files ? files->cached(engine.scene_index() - 1) : nullptr;
}

MissionFiles& mission_files(platform::Engine& engine) {
    return engine.ext<MissionFiles>();
}

const MissionData* loaded_mission_data(platform::Engine& engine) {
    return mission_files(engine).cached(engine.scene_index() - 1);
}

}  // namespace commando::content
