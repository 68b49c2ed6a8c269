/*
 * Builds two tables of complete briefing texts, one string per mission index, and hands out
 * pointers into them. Each table is made once, on the first request for it, and then stays
 * unchanged. The early missions are put together from rows of numbers and phrases, while the item
 * missions are copied from one list that both tables share. The position of a row decides its
 * mission, so inserting or reordering rows moves texts to other missions.
 */
#include "frontend/briefing_texts.h"

#include <array>
#include <initializer_list>
#include <string_view>

#include "state/missions.h"

namespace commando::frontend {

namespace {

using state::kFirstItemMission;
using state::kFirstTimedMission;
using state::kMissionCount;
using Texts = std::array<std::string, kMissionCount>;

// Lines are joined by a single line feed, with none after the last.
std::string join(std::initializer_list<std::string_view> lines) {
    // The feed goes in before each line once there is some text, so "a" and "b" give "a", a feed,
    // then "b". An empty first line would therefore get no feed after it.
    std::string out;
    for (std::string_view l : lines) {
        if (!out.empty()) out.push_back('\n');
        out.append(l);
    }
    return out;
}

// The item missions read the same in both briefings: one line, no greeting. The blanks at the
// ends and the double blanks are part of the texts.
constexpr auto kItemTexts = std::to_array<std::string_view>({
    "This is a Secret Enemy Base having Valuable Assets. Kill Enemies and Pickup Key.",
    "Find out the Briefcase in the Base with all sensitive information inside.",
    "Kill all the target enemies and pick up the laptop at the end.",
    " Find out the key of Secret Briefcase by killing all enemies.",
    "Find Kill all target enemies and free some civilian.",
    "First Kill All Target enemy and break bullet proof mirror door and pick weapon box .",
    "First Kill All Target enemy then Blast the oil supply of enemy vehicles.",
    "Blast the spaceship by blasting oil tank near the spaceship and Kill All Target enemy",
    "Blast Atleast Two Land Mine and Kill Target enemy",
    " Kill All Target enemy ,Hack the server and fetch important data ",
    " Kill All Target enemy ,Rescue some  Businessman",
    " Break bullet proof glass and blast  four land  mines! ",
    " Kill All Target enemy and find and pick chemical Flask! ",
    " A time Bomb is fixed at a location , you Have to find and pick that time bomb! ",
    "kill all target enemies and pick key to escape from basecamp ",
});
// Stops the build if a text is added or dropped without changing the mission count, which would
// leave blank missions or write past the table.
static_assert(kItemTexts.size() == kMissionCount - kFirstItemMission);

// Entry 0 goes to the first item mission and the rest follow in order. With the 10 plain and 10
// timed missions checked below, entry 0 is mission index 20 and entry 14 is index 34.
void fill_item_texts(Texts& t) {
    for (std::size_t i = 0; i < kItemTexts.size(); ++i)
        t[kFirstItemMission + i] = std::string(kItemTexts[i]);
}

Texts build_typing() {
    constexpr std::string_view greeting = "...Hi Commando...";
    constexpr std::string_view half = "your half mission will be completed";
    constexpr std::string_view next = "your next target is enable";
    struct Plain {
        int enemies;
        std::string_view ending;
    };
    // The row number is the mission index: index 3 has 8 enemies and the "next target" ending.
    constexpr auto plain = std::to_array<Plain>({{4, half},
                                                 {5, next},
                                                 {6, half},
                                                 {8, next},
                                                 {10, half},
                                                 {8, half},
                                                 {8, next},
                                                 {10, half},
                                                 {10, next},
                                                 {12, half}});
    static_assert(plain.size() == kFirstTimedMission);
    struct Timed {
        int enemies;
        int seconds;
        int bullets;  // 0: no bullet line
    };
    // Row i belongs to mission kFirstTimedMission + i, so the sixth row (6 enemies, 60 seconds, 10
    // bullets) is mission index 15.
    constexpr auto timed = std::to_array<Timed>({{4, 60, 0},
                                                 {6, 70, 0},
                                                 {8, 75, 0},
                                                 {10, 90, 0},
                                                 {12, 100, 0},
                                                 {6, 60, 10},
                                                 {8, 70, 10},
                                                 {10, 75, 12},
                                                 {12, 90, 14},
                                                 {14, 90, 14}});
    static_assert(timed.size() == kFirstItemMission - kFirstTimedMission);
    // Starts as empty strings; the two loops and the item texts together fill every index, with no
    // overlap.
    Texts t;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // The ending is turned into a string because a string_view cannot be added to a string
        // with +.
        const std::string line = "You have " + std::to_string(plain[i].enemies) +
                                 " enemies to kill in this mission after killing these enemies " +
                                 std::string(plain[i].ending);
        t[i] = join({greeting, line});
    }
    for (std::size_t i = 0; i < timed.size(); ++i) {
        const Timed& m = timed[i];
        // These lines are kept in named strings because join receives only views of them, which
        // must stay valid until it has copied the characters.
        const std::string enemy =
            "You have " + std::to_string(m.enemies) + " enemies to kill in this mission";
        const std::string time = "you have only " + std::to_string(m.seconds) + " seconds";
        const std::string closing = "after killing these enemies " + std::string(half);
        // Without a bullet limit the text has four lines. With one it has five, the bullet line
        // standing between the time and the closing: mission index 15 reads 6 enemies, 60 seconds,
        // 10 bullets, then the closing.
        if (m.bullets == 0) {
            t[kFirstTimedMission + i] = join({greeting, enemy, time, closing});
        } else {
            const std::string bullets =
                "you have only " + std::to_string(m.bullets) + " bullets and no auto fire";
            t[kFirstTimedMission + i] = join({greeting, enemy, time, bullets, closing});
        }
    }
    fill_item_texts(t);
    return t;
}

// These texts give no enemy count; only the greeting and the number of specific targets vary,
// repeating every five missions.
Texts build_typing1() {
    struct Row {
        std::string_view greeting;
        std::string_view targets;
    };
    // By mission index modulo 5.
    constexpr std::array<Row, 5> rows = {{{"Hello Commando", "one specific target"},
                                          {"Hello hero", "two specific targets"},
                                          {"Hello Commando", "three specific target"},
                                          {"Hello Commando", "4 specific target"},
                                          {"Hello Commando", "five specific target"}}};
    Texts t;
    // Covers the plain and the timed missions alike, so no time or bullet limit appears here.
    // Index 7 takes row 2, "three specific target".
    for (int i = 0; i < kFirstItemMission; ++i) {
        const Row& r = rows[static_cast<std::size_t>(i % 5)];
        const std::string body = "You have number of enemies to kill in this mission and " +
                                 std::string(r.targets) + " that you have to shoot at the end.";
        t[static_cast<std::size_t>(i)] = join({r.greeting, body});
    }
    fill_item_texts(t);
    return t;
}

}  // namespace

// The table is static, so the returned pointer stays valid after the call and repeated calls for
// an index give the same address. The first call builds the table even when its index is refused.
const std::string* typing_text(int index) {
    static const Texts texts = build_typing();
    // Must come before the cast below, which would turn a negative index into a huge one.
    if (!state::in_catalogue(index)) return nullptr;
    return &texts[static_cast<std::size_t>(index)];
}

// Has its own table: the item missions read the same as in typing_text but are separate strings,
// so compare contents and not pointers.
const std::string* typing1_text(int index) {
    static const Texts texts = build_typing1();
    if (!state::in_catalogue(index)) return nullptr;
    return &texts[static_cast<std::size_t>(index)];
}

}  // namespace commando::frontend
