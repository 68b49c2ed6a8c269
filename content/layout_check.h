// Matches the layout files against the scenes: every widget of every scene (the menu in both front
// ends, the 35 missions) must have a layout entry, and every entry must name a widget of some scene of
// its screen kind.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "content/layout.h"

namespace commando::content {

// A widget path and the scenes that hold it ("menu (classic)", "Level 7", ...).
struct SceneWidget {
    std::string path;
    std::vector<std::string> scenes;
};

// Every widget of the scenes of `screen`, built as the game builds them, in first-seen scene order.
// Faults met while building (a scene that does not load, two widgets with one path) go to `faults`.
std::vector<SceneWidget> scene_widgets(Screen screen, std::vector<std::string>& faults);

// Compares one screen's widgets with its layout entries, and each entry with its parent's (a child lies
// inside its parent's rectangle and shares its anchor unless the parent stretches). Each fault is a line of
// its own: "FILE:LINE: ..." where a file line can be named (an orphan entry, or the entry of the missing
// widget's parent), else "DIR: ...".
void match_layout(const Layout& layout, Screen screen, const std::vector<SceneWidget>& widgets,
                  const std::string& dir, std::vector<std::string>& faults);

// Loads the layout from `dir` and matches it against every scene; the faults, or an empty list.
// `entries` receives the number of layout entries read and `widget_count` the widgets found.
std::vector<std::string> check_layout(const std::string& dir, std::size_t& entries,
                                      std::size_t& widget_count);

// `commando content check`'s part for the layout of layout_dir(): the faults to `err`, one a line, or
// a summary line to `out`. True when there is no fault.
bool report_layout_check(std::ostream& out, std::ostream& err);

}  // namespace commando::content
