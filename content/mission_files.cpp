#include "content/mission_files.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "content/mission_cache.h"
#include "content/mission_checks.h"
#include "platform/engine.h"
#include "platform/text_file.h"

namespace commando::content {

namespace {
// The texts parsed so far in this process, by path: the data is shared, never changed after it is
// made; the lock guards the table, which games on other threads may read at the same time.
struct Parsed {
    std::string text;
    int index = 0;
    int enemies = 0;
    std::shared_ptr<const MissionData> data;
};

struct ParsedTable {
    std::mutex lock;
    std::unordered_map<std::string, Parsed> by_path;
};

ParsedTable& parsed() {
    static ParsedTable table;
    return table;
}
}  // namespace

std::shared_ptr<const MissionData> read_mission_once(const std::string& path, int expected_index,
                                                     int expected_enemies, std::string& error) {
    auto text = platform::read_text_file(path, "mission file", error);
    if (!text) return nullptr;
    ParsedTable& table = parsed();
    {
        std::lock_guard<std::mutex> hold(table.lock);
        auto it = table.by_path.find(path);
        if (it != table.by_path.end() && it->second.index == expected_index &&
            it->second.enemies == expected_enemies && it->second.text == *text)
            return it->second.data;
    }
    // A new process takes the binary form an earlier one kept, made from this very text; else it
    // parses the file and keeps that form for the next.
    const std::string cache = mission_cache_dir();
    std::optional<MissionData> m;
    if (!cache.empty()) m = read_cached_mission(cache, *text, expected_index, expected_enemies, path);
    if (!m) {
        m = parse_mission_data(*text, path, expected_index, expected_enemies, error);
        if (!m) return nullptr;
        if (!cache.empty()) write_cached_mission(cache, *m, *text, expected_index, expected_enemies);
    }
    auto data = std::make_shared<const MissionData>(std::move(*m));
    std::lock_guard<std::mutex> hold(table.lock);
    table.by_path[path] = Parsed{std::move(*text), expected_index, expected_enemies, data};
    return data;
}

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
    if (!slot) slot = read_mission_once(path_of(index), index, expected_enemy_count(index), error);
    return slot.get();
}

const MissionData* MissionFiles::cached(int index) const {
    if (!mission::in_catalogue(index)) return nullptr;
    return data_[static_cast<std::size_t>(index)].get();
}

const MissionData* loaded_mission_data(const platform::Engine& engine) {
    const MissionFiles* files = engine.find_ext<MissionFiles>();
    return files ? files->cached(engine.scene_index() - 1) : nullptr;
}

MissionFiles& mission_files(platform::Engine& engine) {
    return engine.ext<MissionFiles>();
}

const MissionData* loaded_mission_data(platform::Engine& engine) {
    // Scene 1 is mission 0; scene 0 gives -1, which cached answers with null.
    return mission_files(engine).cached(engine.scene_index() - 1);
}

}  // namespace commando::content
