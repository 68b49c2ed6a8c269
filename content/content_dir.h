// Where the game's content (missions/, settings/, ...) is read from: $COMMANDO_CONTENT_DIR when it is
// set; else share/commando beside an installed executable (EXE_DIR/../share/commando); else the
// source tree's content/. A folder counts as content when it holds a missions/ folder.
#pragma once

#include <string>
#include <vector>

namespace commando::content {

struct ContentSearch {
    std::string dir;                  // empty: no content found
    std::vector<std::string> looked;  // each place tried, with why it was passed over
};

// `env_dir`: the variable's value (null or empty: not set); `exe`: the running executable's path.
ContentSearch find_content(const char* env_dir, const std::string& exe, const std::string& source_dir);
// The same for this process.
ContentSearch find_content();

// The content folder found, else the source tree's content/ (so that messages still name a path).
std::string content_dir();

// "no game content found; looked in: ..." with each place and why it was passed over.
std::string content_not_found(const ContentSearch& search);

}  // namespace commando::content
