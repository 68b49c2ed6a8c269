// A compact binary form of a checked mission file, kept in the user's cache folder so that a new
// process does not parse and check the TOML again. An entry holds the whole source text it was made
// from, the mission index and enemy count it was checked against and a fingerprint of the reading
// code: any difference refuses it, and the caller parses the file and writes the entry anew.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "content/mission_data.h"

namespace commando::content {

// The folder of the entries: $XDG_CACHE_HOME/commando/missions, else $HOME/.cache/commando/missions
// (each only when absolute); empty (no cache) when neither is, and in the browser, whose files do not
// outlive the page.
std::string mission_cache_dir();

// An entry's bytes for `m`, checked from `text` against `index` and `enemies`.
std::string encode_mission(const MissionData& m, std::string_view text, int index, int enemies);
// The data an entry holds, named `path`; nullopt when the entry is for another text, index, enemy
// count or build of the reader, or is damaged.
std::optional<MissionData> decode_mission(std::string_view bytes, std::string_view text, int index,
                                          int enemies, const std::string& path);

// The same through the entry for mission `index` in `dir`. Writing replaces the entry whole (a
// reader in another process sees the old one or the new one) and gives up quietly where the folder
// cannot be written: the cache only saves time.
std::optional<MissionData> read_cached_mission(const std::string& dir, std::string_view text, int index,
                                               int enemies, const std::string& path);
void write_cached_mission(const std::string& dir, const MissionData& m, std::string_view text, int index,
                          int enemies);

}  // namespace commando::content
