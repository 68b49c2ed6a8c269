// The widget layout files: the loader refuses a bad file with its path and line, the shipped files
// cover every widget of every scene and nothing else, and a rectangle keeps its place when the window
// changes shape.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/layout.h"
#include "content/layout_check.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene_object.h"

using namespace commando::content;
namespace fs = std::filesystem;

namespace {

const char* const kStyles = R"(
[style.button]
fill = "#3a6b35"
text = "#ffffff"
font_size = 28
align = "left"
)";

// Matches a part of a line, not the whole of it, so a test can leave out the directory in front of
// the file name. The order of the faults doesn't matter to it.
bool contains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != l.npos; });
}

TEST(Layout, ReadsEntriesAndLooksThemUpByPath) {
    Layout l;
    std::string error;
    // Styles before screens: the entry below names 'button', and add_screen looks that name up
    // while it reads.
    ASSERT_TRUE(l.add_styles(kStyles, "styles.toml", error)) << error;
    ASSERT_TRUE(l.add_screen(R"(screen = "mission"

["Canvas/PausePanel/btnRetry"]
rect = [490, 340, 300, 70]
anchor = "center"
style = "button"
caption = "Retry"
sprite = "arrow_left"
)",
                             "pause.toml", error))
        << error;
    const WidgetLayout* w = l.find(Screen::Mission, "Canvas/PausePanel/btnRetry");
    // An ASSERT, since the lines below read through the pointer and find() gives null for a path
    // it doesn't hold.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->rect, (Rect{490, 340, 300, 70}));
    EXPECT_EQ(w->anchor, Anchor::Center);
    // The caption is optional; value_or turns an absent one into an empty string, so the
    // comparison fails instead of reading an empty optional.
    EXPECT_EQ(w->caption.value_or(""), "Retry");
    EXPECT_EQ(w->sprite, "arrow_left");
    EXPECT_EQ(w->file, "pause.toml");
    EXPECT_EQ(w->line, 3);
    // Screens keep their own entries.
    EXPECT_EQ(l.find(Screen::Classic, "Canvas/PausePanel/btnRetry"), nullptr);
    // The entry holds the name of its style; the style itself is a second lookup in the same
    // Layout.
    const WidgetStyle* s = l.style(w->style);
    ASSERT_NE(s, nullptr);
    // Six hex digits give no alpha, so it comes out as 255, fully opaque.
    EXPECT_EQ(s->fill, (Colour{0x3a, 0x6b, 0x35, 255}));
    EXPECT_EQ(s->align, TextAlign::Left);
}

// The column points at the value and not at the field name: "rect = " takes 7 characters, so a bad
// rect is reported at column 8, and a bad anchor, behind "anchor = ", at column 10. A missing
// field has no place to point at, so its message carries the file name alone.
TEST(Layout, BadFilesAreRefusedWithPathAndLine) {
    struct Case {
        std::string text;
        // Looked for as a part of the message, so a case may stop early where the rest is a long
        // list or the TOML parser's own wording, as in "f.toml:2:" for the header left open.
        const char* fault;  // "PATH:LINE:COLUMN:" and what
    };
    const std::string entry =
        "[\"Canvas/A\"]\nrect = [0, 0, 10, 10]\nanchor = \"center\"\nstyle = \"button\"\n";
    const Case cases[] = {
        {"[\"Canvas/A\"]\nrect = [0, 0, 10, 10]\n", "f.toml: missing field 'screen'"},
        {"screen = \"menu\"\n", "f.toml:1:10: 'screen' must be classic, alternate or mission"},
        {"screen = \"mission\"\n[\"Canvas/A\"]\nrect = [0, 0, 10]\nanchor = \"center\"\nstyle = \"button\"\n",
         "f.toml:3:8: 'Canvas/A.rect' must be a list of 4 numbers"},
        {"screen = \"mission\"\n[\"Canvas/A\"]\nrect = [1200, 0, 100, 10]\nanchor = \"center\"\nstyle = "
         "\"button\"\n",
         "f.toml:3:8: 'Canvas/A.rect' must lie inside the 1280 x 720 canvas"},
        {"screen = \"mission\"\n[\"Canvas/A\"]\nrect = [0, 0, 0, 10]\nanchor = \"center\"\nstyle = "
         "\"button\"\n",
         "f.toml:3:8: 'Canvas/A.rect' must have a width and height above 0"},
        {"screen = \"mission\"\n[\"Canvas/A\"]\nrect = [0, 0, 10, 10]\nanchor = \"middle\"\nstyle = "
         "\"button\"\n",
         "f.toml:4:10: unknown anchor 'middle' (top_left,"},
        {"screen = \"mission\"\n[\"Canvas/A\"]\nrect = [0, 0, 10, 10]\nanchor = \"center\"\nstyle = "
         "\"fancy\"\n",
         "f.toml:5:9: unknown style 'fancy'"},
        {"screen = \"mission\"\n[\"Canvas/A\"]\nrect = [0, 0, 10, 10]\nanchor = \"center\"\nstyle = "
         "\"button\"\n"
         "sprite = \"photo.png\"\n",
         "f.toml:6:10: unknown sprite 'photo.png'"},
        {"screen = \"mission\"\n[\"Canvas/A\"]\nrect = [0, 0, 10, 10]\nanchor = \"center\"\nstyle = "
         "\"button\"\n"
         "colour = 3\n",
         "f.toml:6:10: unknown field 'Canvas/A.colour'"},
        {"screen = \"mission\"\n[\"Pause/A\"]\nrect = [0, 0, 10, 10]\n",
         "f.toml:2:1: 'Pause/A' is not a widget path"},
        {"screen = \"mission\"\n" + entry + entry, "f.toml:6:1: Error while parsing table header"},
        {"screen = \"mission\"\n[\"Canvas/A\"\n", "f.toml:2:"},
    };
    // A new Layout for each case, so the count of 0 at the end speaks for this file alone. The
    // styles must load first, or the cases with a good style would fail on 'button' instead of on
    // their own fault.
    for (const Case& c : cases) {
        Layout l;
        std::string error;
        ASSERT_TRUE(l.add_styles(kStyles, "styles.toml", error)) << error;
        EXPECT_FALSE(l.add_screen(c.text, "f.toml", error)) << c.text;
        EXPECT_NE(error.find(c.fault), std::string::npos) << "got: " << error << "\nwanted: " << c.fault;
        EXPECT_EQ(l.widgets(Screen::Mission).size(), 0u) << "a refused file adds nothing";
    }
    // The same path in a second file names the first place.
    Layout l;
    std::string error;
    ASSERT_TRUE(l.add_styles(kStyles, "styles.toml", error));
    ASSERT_TRUE(l.add_screen("screen = \"mission\"\n" + entry, "a.toml", error)) << error;
    EXPECT_FALSE(l.add_screen("screen = \"mission\"\n" + entry, "b.toml", error));
    EXPECT_EQ(error, "b.toml:2:1: 'Canvas/A' is already laid out at a.toml:2");
    // Styles: a bad colour, a repeated name.
    EXPECT_FALSE(l.add_styles("[style.x]\nfill = \"#12345\"\n", "s.toml", error));
    EXPECT_EQ(error, "s.toml:2:8: 'style.x.fill' must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
    // Works on the same Layout that took kStyles at the start; with a new one 'button' would be
    // free and the file accepted.
    EXPECT_FALSE(l.add_styles("[style.button]\n", "s.toml", error));
    EXPECT_EQ(error, "s.toml:1:1: style 'button' is already defined at styles.toml:2");
}

TEST(Layout, ShippedFilesCoverEveryWidgetOfEveryScene) {
    // Filled in by check_layout: the layout entries it read and the widgets it found in the
    // scenes.
    std::size_t entries = 0, widgets = 0;
    const auto faults = check_layout(layout_dir(), entries, widgets);
    for (const auto& f : faults)
        ADD_FAILURE() << f;
    EXPECT_EQ(entries, widgets);
    // Keeps the test from passing on nothing: with no files and no widgets both counts would be 0,
    // and equal.
    EXPECT_GT(widgets, 200u);
}

// A copy of the shipped layout with one entry removed and one for a widget that does not exist.
TEST(Layout, CheckNamesAMissingAndAnOrphanEntry) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("commando-layout-" + std::to_string(::getpid()));
    // Ids are used again, and fs::copy fails on a file that is already there, so what an earlier
    // run left has to go first.
    fs::remove_all(dir);
    fs::copy(layout_dir(), dir);
    const fs::path panels = dir / "mission_panels.toml";
    std::ifstream in(panels);
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    std::string text = ss.str();
    const std::string gone = "[\"Canvas/GameOverPanel/btnMenu\"]";
    const auto at = text.find(gone);
    ASSERT_NE(at, std::string::npos);
    // One renamed header makes both faults: btnMenu loses its entry, and btnHome has an entry but
    // no widget.
    text.replace(at, gone.size(), "[\"Canvas/GameOverPanel/btnHome\"]");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before check_layout reads it.
    std::ofstream(panels) << text;
    // Line breaks in front of the header, plus one. The offset found before the replacement still
    // holds, because the text ahead of it did not change.
    const int orphan_line =
        static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;

    std::size_t entries = 0, widgets = 0;
    const auto faults = check_layout(dir.string(), entries, widgets);
    // Removed before the assertions on the faults, since a failed ASSERT leaves the test at once
    // and would leave the directory behind.
    fs::remove_all(dir);
    ASSERT_EQ(faults.size(), 2u);
    // The missing entry is reported at its panel's entry, the orphan at its own line.
    EXPECT_TRUE(contains(faults, "mission_panels.toml:")) << faults[0];
    // A widget missing from many scenes gives one fault that names the first scene and counts the
    // rest: 1 and 34 more make the 35 missions.
    EXPECT_TRUE(contains(faults,
                         ": no mission layout entry for widget 'Canvas/GameOverPanel/btnMenu' (in scene 1 "
                         "(Level 1) and 34 more)"))
        << faults[0];
    EXPECT_TRUE(
        contains(faults, "mission_panels.toml:" + std::to_string(orphan_line) +
                             ": layout entry 'Canvas/GameOverPanel/btnHome' names no widget of the mission "
                             "scenes"))
        << faults[1];
}

// A child outside its parent, or anchored elsewhere, would part from it on screen.
TEST(Layout, ChildrenKeepToTheirParents) {
    Layout l;
    std::string error;
    ASSERT_TRUE(l.add_styles(kStyles, "styles.toml", error)) << error;
    ASSERT_TRUE(l.add_screen(R"(screen = "mission"
["Canvas/Panel"]
rect = [400, 200, 400, 300]
anchor = "center"
style = "button"
["Canvas/Panel/Inside"]
rect = [420, 220, 100, 50]
anchor = "center"
style = "button"
["Canvas/Panel/Out"]
rect = [700, 450, 200, 100]
anchor = "center"
style = "button"
["Canvas/Panel/Corner"]
rect = [420, 220, 100, 50]
anchor = "top_left"
style = "button"
["Canvas/Screen"]
rect = [0, 0, 1280, 720]
anchor = "stretch"
style = "button"
["Canvas/Screen/Corner"]
rect = [10, 10, 100, 50]
anchor = "top_left"
style = "button"
)",
                             "p.toml", error))
        << error;
    // The widget list is made from the layout's own entries, so nothing is missing or orphaned and
    // the faults left are those between parent and child.
    std::vector<SceneWidget> widgets;
    for (const auto& w : l.widgets(Screen::Mission))
        widgets.push_back({w.path, {"scene 1"}});
    std::vector<std::string> faults;
    match_layout(l, Screen::Mission, widgets, "dir", faults);
    // In path order.
    ASSERT_EQ(faults.size(), 2u) << faults.front();
    EXPECT_EQ(faults[1], "p.toml:10: 'Canvas/Panel/Out' sticks out of its parent 'Canvas/Panel' (p.toml:2)");
    EXPECT_EQ(faults[0],
              "p.toml:14: 'Canvas/Panel/Corner' is anchored top_left but its parent 'Canvas/Panel' "
              "(p.toml:2) center: they would part when the window changes shape");
}

// A widget found in a single mission scene must still be in the list, with that scene as its one
// entry; gathering from one typical mission would not be enough.
TEST(Layout, WidgetsNotOnEveryMissionAreStillMatched) {
    std::vector<std::string> faults;
    const auto widgets = scene_widgets(Screen::Mission, faults);
    EXPECT_TRUE(faults.empty());
    auto hack = std::find_if(widgets.begin(), widgets.end(),
                             [](const SceneWidget& w) { return w.path == "Canvas/btnHack"; });
    ASSERT_NE(hack, widgets.end());
    EXPECT_EQ(hack->scenes.size(), 1u);
}

TEST(Layout, PlacementKeepsAnchorsWhenTheWindowChanges) {
    // The scale is the smaller of width / 1280 and height / 720. At 2560 x 720 it is 1: the right
    // edge was 1160 from the side, so x = 2560 - 1160 - 100 = 1300; the centre was 570 left of the
    // middle, so x = 1280 - 570 - 50 = 660. At 1280 x 1440 the bottom gap of 650 gives y = 1440 -
    // 650 - 50 = 740. Stretch scales each axis by itself, so x and width double while y and height
    // stay.
    struct Case {
        Anchor anchor;
        float w, h;
        Rect want;
    };
    // A 100 x 50 widget 20 px in from the top-left corner of the canvas, or from the right edge.
    const Case cases[] = {
        {Anchor::TopLeft, 1280, 720, {20, 20, 100, 50}},
        {Anchor::TopLeft, 2560, 1440, {40, 40, 200, 100}},
        // A wider window: sizes follow the height; a right anchor keeps the distance to the right edge.
        {Anchor::TopLeft, 2560, 720, {20, 20, 100, 50}},
        {Anchor::TopRight, 2560, 720, {1300, 20, 100, 50}},
        {Anchor::Center, 2560, 720, {660, 20, 100, 50}},
        {Anchor::BottomRight, 1280, 1440, {20, 740, 100, 50}},
        {Anchor::Stretch, 2560, 720, {40, 20, 200, 50}},
    };
    for (const Case& c : cases) {
        WidgetLayout w;
        w.rect = {20, 20, 100, 50};
        w.anchor = c.anchor;
        EXPECT_EQ(place(w, c.w, c.h), c.want) << anchor_name(c.anchor) << " " << c.w << "x" << c.h;
    }
}

TEST(Layout, ObjectPathsRunFromTheRoot) {
    commando::platform::MemoryPrefStore prefs;
    commando::platform::Engine e(prefs);
    auto& canvas = e.create("Canvas");
    auto& panel = e.create("PausePanel", &canvas);
    auto& button = e.create("btnRetry", &panel);
    auto& world = e.create("World");
    EXPECT_EQ(object_path(button), "Canvas/PausePanel/btnRetry");
    // A widget is an object below the canvas: the canvas itself is none, and neither is a root
    // object beside it.
    EXPECT_TRUE(is_widget(button));
    EXPECT_FALSE(is_widget(canvas));
    EXPECT_FALSE(is_widget(world));
    // The second form writes the path into a string the caller owns; it must give the same
    // root-first path as the form that returns one.
    std::string buf;
    object_path(panel, buf);
    EXPECT_EQ(buf, "Canvas/PausePanel");
}

TEST(Layout, SpritesTheScenesNameAreKnown) {
    for (const char* s : {"menu_background", "gunbtn_green_4", "gunbtn_yellow_0", "lock"})
        EXPECT_TRUE(known_sprite(s)) << s;
    // The green gun buttons end at 4, so this is the first number past the end; a check on the
    // name's beginning alone would let it through.
    EXPECT_FALSE(known_sprite("gunbtn_green_5"));
}

}  // namespace
