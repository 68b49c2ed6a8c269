// Deep or huge TOML is refused with a reason before the TOML reader runs; the reader recurses per
// level and a crafted file overflows its stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/menu_scene.h"
#include "content/mission_data.h"
#include "monetisation/ad_identifiers_toml.h"
#include "platform/toml_limits.h"

using namespace commando;

namespace {

// Generates TOML that is too deep or too large and expects each of three parsers to refuse it with
// a given reason, then passes ordinary text straight to the limit check and expects it to be
// accepted. The parsers are wrapped in one function signature, so every bad text meets every
// parser. A key of n levels has n parts: dotted_key(3) gives "k.k.k = 1".
std::string dotted_key(int levels) {
    std::string s = "k";
    for (int i = 1; i < levels; ++i)
        s += ".k";
    return s + " = 1\n";
}

// Puts n openings before the middle and n closings after it, so the nesting is balanced: two
// brackets around 1 give [[1]].
std::string repeated(const std::string& open, int n, const std::string& middle, const std::string& close) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += open;
    s += middle;
    for (int i = 0; i < n; ++i)
        s += close;
    return s;
}

using Reader = std::function<bool(const std::string&, std::string&)>;

TEST(TomlLimits, EveryReaderRefusesDeepOrHugeInputWithAReason) {
    const std::vector<std::pair<const char*, Reader>> readers = {
        {"mission",
         [](const std::string& t, std::string& e) {
             return content::parse_mission_data(t, "m.toml", -1, -1, e).has_value();
         }},
        {"links", [](const std::string& t,
                     std::string& e) { return content::parse_menu_links(t, "m.toml", e).has_value(); }},
        {"ads",
         [](const std::string& t, std::string& e) {
             return monetisation::parse_ad_identifiers(t, "m.toml", e).has_value();
         }},
    };
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    // In the table header case, 100000 parts and their 99999 dots make 199999 characters, so
    // substr drops the " = 1" and newline. The 65-level key is one past the limit, and the dotted
    // comment above it must count only as a line. The last text is 2097152 letters plus 7
    // characters around them, 2097159 bytes.
    const std::vector<Case> cases = {
        {"dotted key of 100000 levels", dotted_key(100000), "m.toml:1: nested more than 64 levels"},
        {"table header of 100000 levels", "[" + dotted_key(100000).substr(0, 199999) + "]\n",
         "m.toml:1: nested more than 64 levels"},
        {"nested arrays", "a = " + repeated("[", 100000, "1", "]") + "\n", "m.toml:1: nested more than 64"},
        {"nested inline tables", "a = " + repeated("{b=", 100000, "1", "}") + "\n",
         "m.toml:1: nested more than 64"},
        {"deep key on a later line", "x = 1\n# a.b.c.d\n" + dotted_key(65), "m.toml:3: nested more than 64"},
        {"two megabytes", "a = \"" + std::string(2 << 20, 'x') + "\"\n", "m.toml: 2097159 bytes, more than"},
    };
    for (const auto& [reader, read] : readers)
        for (const auto& c : cases) {
            std::string error;
            EXPECT_FALSE(read(c.text, error)) << reader << ": " << c.name;
            // A result of 0 from rfind with position 0 means that the message begins with the
            // reason.
            EXPECT_EQ(error.rfind(c.reason, 0), 0u) << reader << ": " << c.name << ": " << error;
        }
}

TEST(TomlLimits, OrdinaryNestingAndDotsInStringsAndCommentsPass) {
    // 64 levels is the deepest key that passes. The bracket case reaches 31, one outer array and
    // 30 inside it, while the runs of 500 sit in strings or comments and must not count.
    const std::vector<std::string> ok = {
        dotted_key(64),
        "a = \"" + std::string(500, '.') + "\"\n",
        "a = '" + std::string(500, '[') + "'\n",
        "# " + std::string(500, '{') + "\nb = 1\n",
        "s = \"\"\"\n" + std::string(500, '.') + "\n\"\"\"\n",
        "s = '''\n" + std::string(500, '[') + "\n'''\n",
        "e = \"quote \\\" then [[[[\"\n",
        "pos = [[1.5, 2.5], [3.5, 4.5]]\n[a.b.c]\nx = 1.25\n",
        // brackets that close on later lines still count once each
        "a = [\n" + std::string(30, '[') + "\n" + std::string(30, ']') + "\n]\n",
    };
    for (const auto& text : ok) {
        std::string error;
        // The limit check is called on its own because these texts are not complete files for the
        // parsers above.
        EXPECT_TRUE(platform::toml_within_limits(text, "f.toml", error))
            << text.substr(0, 60) << ": " << error;
    }
}

}  // namespace
