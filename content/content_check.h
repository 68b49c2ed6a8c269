// The content folder as a whole: what a run checks before its first frame, and what
// `commando content check` reports.
#pragma once

#include <string>
#include <vector>

namespace commando::content {

// Reads and checks every mission file of the catalogue in `missions_dir`, as a mission load would.
// On the first fault: false, and `error` is "PATH:LINE:COLUMN: what".
bool check_mission_files(const std::string& missions_dir, std::string& error);
// The same for the catalogue's mission `index` alone (0 to mission::kMissionCount - 1).
bool check_mission_file(const std::string& missions_dir, int index, std::string& error);

// A content folder found; false with `error` saying where it looked.
bool content_found(std::string& error);

// What a run needs before its first frame: a content folder, and every mission file in it sound.
// False with `error` saying where it looked, or naming the first faulty file.
bool content_ready(std::string& error);

// Entries of `missions_dir` that are not one of the catalogue's mission files, each as
// "PATH: what it is not", sorted.
std::vector<std::string> stray_mission_files(const std::string& missions_dir);

}  // namespace commando::content
