// Where the content is looked for, in order, and what is said when it is nowhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "content/content_dir.h"

namespace fs = std::filesystem;
using commando::content::find_content;

namespace {

// The folders for all three places exist at once, so the order of the search decides which is
// found. Each case then takes places away by leaving the variable unset or by passing paths that
// don't exist.
TEST(ContentDir, LooksInTheVariableThenBesideTheExecutableThenTheSourceTree) {
    // The process id keeps test runs at the same time out of each other's folders, and the removal
    // below clears what an earlier run with the same id left.
    const fs::path root = fs::temp_directory_path() / ("commando-content-dir-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path env = root / "env", prefix = root / "prefix", src = root / "src";
    // No file is created at this path. Only its position counts: from prefix/bin/commando the
    // search goes to prefix/share/commando.
    const fs::path exe = (prefix / "bin" / "commando").string();
    for (const fs::path& d :
         {env / "missions", prefix / "share" / "commando" / "missions", src / "content" / "missions"})
        fs::create_directories(d);
    // This folder exists but has no missions folder in it, which tells a wrong variable apart from
    // a missing path.
    fs::create_directories(root / "empty");
    struct Case {
        const char* what;
        std::string env, exe, src;
        std::string found;  // empty: none
        std::string said;   // part of the message when none is found
    } cases[] = {
        {"the variable wins", env.string(), exe.string(), src.string(), env.string(), ""},
        {"installed share/commando", "", exe.string(), src.string(), (prefix / "share" / "commando").string(),
         ""},
        {"the source tree", "", (root / "elsewhere" / "bin" / "commando").string(), src.string(),
         (src / "content").string(), ""},
        {"a wrong variable is not replaced", (root / "empty").string(), exe.string(), src.string(), "",
         "$COMMANDO_CONTENT_DIR = " + (root / "empty").string() + ": no missions folder in it"},
        {"nowhere", "", (root / "elsewhere" / "bin" / "commando").string(), (root / "gone").string(), "",
         (root / "elsewhere" / "share" / "commando").string() + ": no such folder\n  " +
             (root / "gone" / "content").string() + ": no such folder"},
    };
    for (const auto& c : cases) {
        // A case without a variable passes a null pointer, which stands for one that is not set.
        auto s = find_content(c.env.empty() ? nullptr : c.env.c_str(), c.exe, c.src);
        EXPECT_EQ(s.dir, c.found) << c.what;
        if (c.found.empty()) {
            const std::string m = commando::content::content_not_found(s);
            // rfind with position 0 can match only at the start, so this asks whether the message
            // begins with the text.
            EXPECT_EQ(m.rfind("no game content found; looked in:\n", 0), 0u) << m;
            EXPECT_NE(m.find(c.said), std::string::npos) << c.what << "\n" << m;
            EXPECT_NE(m.find("Set COMMANDO_CONTENT_DIR"), std::string::npos) << m;
        }
    }
    // The loop uses only EXPECT, so this is reached after failed cases too.
    fs::remove_all(root);
}

}  // namespace
