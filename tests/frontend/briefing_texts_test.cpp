// The briefing texts, character for character: every index of both briefings, spelled out.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "frontend/briefing_texts.h"
#include "state/missions.h"

using commando::frontend::typing1_text;
using commando::frontend::typing_text;

namespace {

// The greeting is 18 characters with its line break. Typing puts it before the texts for indices 0
// to 19, while the tables below leave it out, so the expected text is always built by joining the
// two.
const char* const kHi = "...Hi Commando...\n";

// Table A: the second line of `Typing` for indices 0..9.
const char* const kTypingPlain[10] = {
    "You have 4 enemies to kill in this mission after killing these enemies your half mission will be "
    "completed",
    "You have 5 enemies to kill in this mission after killing these enemies your next target is enable",
    "You have 6 enemies to kill in this mission after killing these enemies your half mission will be "
    "completed",
    "You have 8 enemies to kill in this mission after killing these enemies your next target is enable",
    "You have 10 enemies to kill in this mission after killing these enemies your half mission will be "
    "completed",
    "You have 8 enemies to kill in this mission after killing these enemies your half mission will be "
    "completed",
    "You have 8 enemies to kill in this mission after killing these enemies your next target is enable",
    "You have 10 enemies to kill in this mission after killing these enemies your half mission will be "
    "completed",
    "You have 10 enemies to kill in this mission after killing these enemies your next target is enable",
    "You have 12 enemies to kill in this mission after killing these enemies your half mission will be "
    "completed",
};

// Table B: `Typing` for indices 10..19, whole texts after the greeting.
const char* const kTypingTimed[10] = {
    "You have 4 enemies to kill in this mission\nyou have only 60 seconds\n"
    "after killing these enemies your half mission will be completed",
    "You have 6 enemies to kill in this mission\nyou have only 70 seconds\n"
    "after killing these enemies your half mission will be completed",
    "You have 8 enemies to kill in this mission\nyou have only 75 seconds\n"
    "after killing these enemies your half mission will be completed",
    "You have 10 enemies to kill in this mission\nyou have only 90 seconds\n"
    "after killing these enemies your half mission will be completed",
    "You have 12 enemies to kill in this mission\nyou have only 100 seconds\n"
    "after killing these enemies your half mission will be completed",
    "You have 6 enemies to kill in this mission\nyou have only 60 seconds\n"
    "you have only 10 bullets and no auto fire\nafter killing these enemies your half mission will be "
    "completed",
    "You have 8 enemies to kill in this mission\nyou have only 70 seconds\n"
    "you have only 10 bullets and no auto fire\nafter killing these enemies your half mission will be "
    "completed",
    "You have 10 enemies to kill in this mission\nyou have only 75 seconds\n"
    "you have only 12 bullets and no auto fire\nafter killing these enemies your half mission will be "
    "completed",
    "You have 12 enemies to kill in this mission\nyou have only 90 seconds\n"
    "you have only 14 bullets and no auto fire\nafter killing these enemies your half mission will be "
    "completed",
    "You have 14 enemies to kill in this mission\nyou have only 90 seconds\n"
    "you have only 14 bullets and no auto fire\nafter killing these enemies your half mission will be "
    "completed",
};

// Table C: `Typing1` for indices 0..19, by index modulo 5.
const char* const kTyping1[5] = {
    "Hello Commando\nYou have number of enemies to kill in this mission and one specific target that you "
    "have to "
    "shoot at the end.",
    "Hello hero\nYou have number of enemies to kill in this mission and two specific targets that you have "
    "to "
    "shoot at the end.",
    "Hello Commando\nYou have number of enemies to kill in this mission and three specific target that you "
    "have to "
    "shoot at the end.",
    "Hello Commando\nYou have number of enemies to kill in this mission and 4 specific target that you have "
    "to "
    "shoot at the end.",
    "Hello Commando\nYou have number of enemies to kill in this mission and five specific target that you "
    "have to "
    "shoot at the end.",
};

// Table D: both briefings, indices 20..34.
const char* const kItems[15] = {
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
};

}  // namespace

// Walks the mission indices and rebuilds each expected text from the tables above. Index 9 reads
// the last plain line, index 14 reads kTypingTimed[4] and index 20 reads kItems[0]. The tables end
// at index 34, so if kMissionCount grows past 35, kItems needs new rows first or this loop reads
// beyond its end.
TEST(BriefingTexts, TypingEveryIndex) {
    for (int i = 0; i < commando::state::kMissionCount; ++i) {
        // A failed check then also prints the index, which the comparison of two long texts would
        // not show.
        SCOPED_TRACE(i);
        const std::string* t = typing_text(i);
        // The fatal form is needed because the next checks dereference the pointer; a missing text
        // ends the test here instead of crashing it.
        ASSERT_NE(t, nullptr);
        // Both ranges below 20 start with the greeting and differ in the table they use. From 20
        // on the item stands alone, without greeting, and its leading, trailing and doubled spaces
        // count in the comparison.
        if (i < 10)
            EXPECT_EQ(*t, std::string(kHi) + kTypingPlain[i]);
        else if (i < 20)
            EXPECT_EQ(*t, std::string(kHi) + kTypingTimed[i - 10]);
        else
            EXPECT_EQ(*t, kItems[i - 20]);
    }
}

// Below index 20 this briefing does not depend on the mission's own numbers but repeats every five
// indices: 3, 8, 13 and 18 share kTyping1[3]. From 20 on it must give the same items as the other
// briefing.
TEST(BriefingTexts, Typing1EveryIndex) {
    for (int i = 0; i < commando::state::kMissionCount; ++i) {
        SCOPED_TRACE(i);
        const std::string* t = typing1_text(i);
        ASSERT_NE(t, nullptr);
        // Both arms are C strings, and comparing them with a std::string goes by content, not by
        // address.
        EXPECT_EQ(*t, i < 20 ? kTyping1[i % 5] : kItems[i - 20]);
    }
}

// Pins down lengths and line breaks separately from the tables, so that an edit made to a text and
// its table alike still fails here if it changes the typing time. At 6.2 s for 124 characters, one
// character takes 0.05 s.
TEST(BriefingTexts, ShapesThatTheTimingsDependOn) {
    // 124 characters: the index 0 briefing takes 6.2 s to type.
    EXPECT_EQ(typing_text(0)->size(), 124u);
    // The break is found at offset 17 because the greeting has 3 + 2 + 1 + 8 + 3 characters before
    // it.
    EXPECT_EQ(typing_text(19)->find('\n', 0), 17u);
    // Counting starts at one because the last line has no break of its own. Index 19 has four
    // breaks, after the greeting, the enemies, the seconds and the bullets, which makes five
    // lines.
    int lines = 1;
    for (char c : *typing_text(19))
        lines += c == '\n';
    // A sentence added to this text on its own line would raise the count, and with it the number
    // of characters to type.
    EXPECT_EQ(lines, 5);
    // Index 14 is the fifth timed text and ends in "completed", so its last character must be the
    // letter d.
    EXPECT_EQ(typing_text(14)->back(), 'd') << "no line break after the last line";
    // 16 modulo 5 is 1, the one row that greets with "Hello hero"; its greeting and line break
    // fill the first 11 characters.
    EXPECT_EQ(*typing1_text(16), kTyping1[1]);
    EXPECT_EQ(typing1_text(16)->substr(0, 11), "Hello hero\n");
}

// A null pointer, not an empty string, is the answer for an index without a text. The values -1
// and 35 lie directly beside the valid range 0 to 34; the two extremes would catch a lookup that
// does arithmetic on the index before checking it, as INT_MIN - 10 overflows.
TEST(BriefingTexts, OutsideTheTablesThereIsNoText) {
    for (int i : {-1, 35, 100, INT_MIN, INT_MAX}) {
        EXPECT_EQ(typing_text(i), nullptr) << i;
        EXPECT_EQ(typing1_text(i), nullptr) << i;
    }
}
