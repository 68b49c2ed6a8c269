// The settings screen in a real window, driven with the keyboard alone: every action, the pause key
// too, is bound again from it (Escape itself included) and the new keys drive the game at once; the
// default bindings come back; a window size chosen there resizes the window at once.
#include <gtest/gtest.h>

#include <regex>
#include <string_view>

#include "desktop/settings.h"

#include "support/window_rig.h"

namespace {

using namespace commando::window_rig;
namespace fs = std::filesystem;

// `n` taps of a key, each followed by two drawn steps (the screen's focus moves once per tap).
std::string taps(const std::string& key, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "input tap " + key + "\ninput frames 2\n";
    return s;
}

int shots(const std::string& report) {
    std::smatch m;
    return std::regex_search(report, m, std::regex(R"(shots (\d+))")) ? std::stoi(m[1]) : -1;
}

std::vector<std::string> report_lines(const std::string& out) {
    std::vector<std::string> r;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("input: ", 0) == 0) r.push_back(line);
    return r;
}

// Down presses from the screen's first control (Close) to setting `key` of `section`, or past the last
// setting with an empty key: the screen shows the settings table's rows section by section.
int downs_to(std::string_view section, std::string_view key) {
    using namespace commando::desktop;
    int downs = 1;
    for (const SettingSection& sec : kSettingSections)
        for (const SettingRow& row : kSettingRows) {
            if (row.section != sec.key || row.control == SettingControl::none) continue;
            if (row.section == section && row.key == key) return downs;
            ++downs;
        }
    return key.empty() ? downs : -1000;
}

// After the settings, the bindings: a row an action in the order of the file ("fire" the tenth, "pause"
// the fifteenth), then "Restore default bindings".
const int kToBindings = downs_to("", "");
constexpr int kFireRow = 9, kPauseRow = 14, kRows = 22;

TEST(SettingsScreenWindow, PauseAndFireAreBoundAgainFromTheScreenEscapeTooAndTheDefaultsComeBack) {
    const fs::path d = fresh("screen_rebind");
    const fs::path file = d / "config" / "commando" / "settings.toml";
    const std::string script =
        // Mission 1, its panel closed; Escape pauses, F1 opens the screen over the pause panel.
        "load 0\nframe\npref set Load_Things 0\nload 1\nwait 0.3\npress btnSkip\nframe 3\n"
        "input tap key:Escape\ninput frames 3\nexpect gamecontroler.ispause true\n"
        "input tap key:F1\ninput frames 3\n" +
        // Pause's first slot (Escape) waits for a key, and P takes it.
        taps("key:Down", kToBindings + kPauseRow) +
        "input tap key:Enter\ninput frames 2\nscreenshot waiting\n" + "input tap key:P\ninput frames 2\n" +
        // Up to fire's first slot (the left button): Escape itself is bound to it, and does not close
        // the screen.
        taps("key:Up", kPauseRow - kFireRow) + "input tap key:Enter\ninput frames 2\n" +
        "input tap key:Escape\ninput frames 2\nscreenshot still_open\n" +
        // Escape is still menu cancel: it closes the screen, then (on the panel) resumes the game.
        "input tap key:Escape\ninput frames 3\n"
        "input tap key:Escape\ninput frames 3\nexpect gamecontroler.ispause false\nframe 3\n"
        "input report\n"
        // In play Escape now fires and no longer pauses; P pauses.
        "input down key:Escape\ninput frames 20\ninput up key:Escape\ninput frames 2\n"
        "expect gamecontroler.ispause false\ninput report\n"
        "input tap key:P\ninput frames 3\nexpect gamecontroler.ispause true\n"
        // On the pause panel the screen again: the default bindings back.
        "input tap key:F1\ninput frames 3\n" +
        taps("key:Down", kToBindings + kRows) + "input tap key:Enter\ninput frames 2\n" +
        "input tap key:Escape\ninput frames 3\ninput tap key:Escape\ninput frames 3\n"
        "expect gamecontroler.ispause false\n";
    const PlayRun r = play(script, d);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto rep = report_lines(r.out);
    ASSERT_EQ(rep.size(), 2u) << r.out;
    EXPECT_GT(shots(rep[1]), shots(rep[0])) << "Escape fires";

    Picture waiting, open;
    ASSERT_TRUE(waiting.load(d / "shots" / "waiting.png"));
    ASSERT_TRUE(open.load(d / "shots" / "still_open.png"));
    EXPECT_GT(open.spread(), 8.0);
    const std::string saved = slurp(file);
    EXPECT_NE(saved.find("pause = [\"key:Escape\", \"pad:start\"]"), std::string::npos) << saved;
    EXPECT_NE(saved.find("fire = [\"mouse:left\""), std::string::npos) << saved;
}

// Opening, changing and closing the screen in a mission with one device alone: pause, open the screen
// over the pause panel, tick a box, choose from a list, close a list with cancel (the screen stays),
// close the screen, resume.
struct Hand {
    const char* name;
    const char* plug;
    const char *open, *down, *confirm, *cancel, *pause;
};
class SettingsScreenHands : public ::testing::TestWithParam<Hand> {};

TEST_P(SettingsScreenHands, OpenChangeAndCloseTheScreenInAMission) {
    const Hand& h = GetParam();
    const fs::path d = fresh(std::string("screen_hand_") + h.name);
    const auto tap = [](const char* in, int frames) {
        return "input tap " + std::string(in) + "\ninput frames " + std::to_string(frames) + "\n";
    };
    const std::string script =
        "load 0\nframe\npref set Load_Things 0\nload 1\nwait 0.3\npress btnSkip\nframe 3\n" +
        std::string(h.plug) + tap(h.pause, 3) + "expect gamecontroler.ispause true\n" + tap(h.open, 3) +
        // Down twice to "Invert look", ticked; down to "Fire", its list opened and "toggle" chosen.
        tap(h.down, 2) + tap(h.down, 2) + tap(h.confirm, 2) + tap(h.down, 2) + tap(h.confirm, 2) +
        tap(h.down, 2) + tap(h.confirm, 2) +
        // Down to "Sprint", its list opened and closed again by cancel: the screen stays.
        tap(h.down, 2) + tap(h.confirm, 2) + tap(h.cancel, 3) + "screenshot still_open\n" +
        // Cancel closes the screen, not the pause panel under it; pause resumes.
        tap(h.cancel, 3) + "expect gamecontroler.ispause true\nscreenshot closed\n" + tap(h.pause, 3) +
        "expect gamecontroler.ispause false\n";
    const PlayRun r = play(script, d);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const std::string saved = slurp(d / "config" / "commando" / "settings.toml");
    EXPECT_NE(saved.find("invert_look = true"), std::string::npos) << saved;
    EXPECT_NE(saved.find("fire = \"toggle\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("sprint = \"hold\""), std::string::npos) << saved;
    Picture open, closed;
    ASSERT_TRUE(open.load(d / "shots" / "still_open.png"));
    ASSERT_TRUE(closed.load(d / "shots" / "closed.png"));
    EXPECT_GT(difference(open, closed, {400, 100, 480, 500}), 6.0) << "the screen closed with the list";
}

INSTANTIATE_TEST_SUITE_P(Alone, SettingsScreenHands,
                         ::testing::Values(Hand{"controller", "input pad plug\n", "pad:back", "pad:dpdown",
                                                "pad:a", "pad:b", "pad:start"},
                                           Hand{"keyboard", "", "key:F1", "key:Tab", "key:Enter",
                                                "key:Escape", "key:Escape"}),
                         [](const ::testing::TestParamInfo<Hand>& i) { return std::string(i.param.name); });

TEST(SettingsScreenWindow, AFieldOfViewAndAPaletteChosenOnTheScreenShowAtOnce) {
    const fs::path d = fresh("screen_at_once");
    // Paused in mission 1, the screen over it; "Field of view", then "Colour palette".
    const PlayRun r = play(
        "load 0\nframe\npref set Load_Things 0\nload 1\nwait 0.3\npress btnSkip\nframe 3\n"
        "input tap key:Escape\ninput frames 3\ninput tap key:F1\ninput frames 3\n" +
            taps("key:Down", downs_to("display", "field_of_view")) + "screenshot before\n" +
            taps("key:Right", 20) + "screenshot wider\n" +
            taps("key:Down", downs_to("interface", "palette") - downs_to("display", "field_of_view")) +
            taps("key:Right", 1) + "screenshot recoloured\n",
        d);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    Picture before, wider, recoloured;
    ASSERT_TRUE(before.load(d / "shots" / "before.png"));
    ASSERT_TRUE(wider.load(d / "shots" / "wider.png"));
    ASSERT_TRUE(recoloured.load(d / "shots" / "recoloured.png"));
    // The world right of the screen, between the minimap and the fire button (still while paused); and
    // the health bar.
    const commando::content::Rect world{1060, 344, 220, 150}, health{60, 88, 260, 30};
    EXPECT_LT(difference(wider, recoloured, world), 0.2) << "the palette moved the world";
    EXPECT_GT(difference(before, wider, world), 0.8) << "the field of view did not change the picture";
    EXPECT_GT(difference(wider, recoloured, health), 10.0) << "the palette did not recolour the health bar";
    const std::string saved = slurp(d / "config" / "commando" / "settings.toml");
    EXPECT_NE(saved.find("field_of_view = 90.0"), std::string::npos) << saved;
    EXPECT_NE(saved.find("palette = \"colour-blind\""), std::string::npos) << saved;
}

TEST(SettingsScreenWindow, FireToggleAndCaptionsChosenOnTheScreenTakeEffectInPlay) {
    const fs::path d = fresh("screen_toggle_captions");
    // The enemies down first, so the only sounds are the player's shots. On the screen over the pause
    // panel: "Fire" stepped to toggle, "Captions for sounds" ticked.
    const PlayRun r = play(
        "load 0\nframe\npref set Load_Things 0\nload 1\nwait 0.3\npress btnSkip\nframe 3\nkit kill 4\nframe "
        "10\n"
        "input tap key:Escape\ninput frames 3\ninput tap key:F1\ninput frames 3\n" +
            taps("key:Down", downs_to("controls", "fire")) + taps("key:Right", 1) +
            taps("key:Down", downs_to("interface", "captions") - downs_to("controls", "fire")) +
            taps("key:Enter", 1) +
            "input tap key:Escape\ninput frames 3\ninput tap key:Escape\ninput frames 3\n"
            "expect gamecontroler.ispause false\ninput report\n"
            // One tap of fire: the gun fires on until the next.
            "input tap key:LeftCtrl\ninput frames 40\ninput report\nscreenshot firing\n"
            "input tap key:LeftCtrl\ninput frames 120\ninput report\nscreenshot quiet\n",
        d);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto rep = report_lines(r.out);
    ASSERT_EQ(rep.size(), 3u) << r.out;
    EXPECT_GT(shots(rep[1]) - shots(rep[0]), 1) << "a tap fired once: no toggle";
    EXPECT_EQ(shots(rep[2]), shots(rep[1])) << "the second tap did not let go";
    Picture firing, quiet;
    ASSERT_TRUE(firing.load(d / "shots" / "firing.png"));
    ASSERT_TRUE(quiet.load(d / "shots" / "quiet.png"));
    // The caption's place, bottom centre, clear of the gun.
    EXPECT_GT(difference(firing, quiet, {560, 555, 160, 35}), 4.0) << "no caption while the gun fires";
    const std::string saved = slurp(d / "config" / "commando" / "settings.toml");
    EXPECT_NE(saved.find("fire = \"toggle\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("captions = true"), std::string::npos) << saved;
}

TEST(SettingsScreenWindow, AWindowSizeChosenOnTheScreenResizesTheWindowAtOnce) {
    const fs::path d = fresh("screen_size");
    // The run's window is the command line's 640 x 360.
    const PlayRun r = play("load 0\nframe\nwait 2.1\ninput tap key:F1\ninput frames 3\n" +
                               taps("key:Down", downs_to("display", "width")) +
                               "input tap key:Enter\ninput frames 2\ninput tap key:Enter\ninput frames 5\n"
                               "screenshot resized\n",
                           d);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    Picture p;
    ASSERT_TRUE(p.load(d / "shots" / "resized.png"));
    EXPECT_EQ(p.w, 1280);
    EXPECT_EQ(p.h, 720);
    const std::string saved = slurp(d / "config" / "commando" / "settings.toml");
    EXPECT_NE(saved.find("width = 1280"), std::string::npos) << saved;
}

TEST(SettingsScreenWindow, FullscreenTickedOnTheScreenFillsTheScreenAtOnceAndUntickedTakesTheSetSize) {
    const fs::path d = fresh("screen_fullscreen", "[display]\nwidth = 800\nheight = 600\n");
    // The run's window is the command line's 640 x 360 (the file's size waits until it is asked for);
    // The virtual screen is 1280 x 720.
    const PlayRun r = play("load 0\nframe\nwait 2.1\ninput tap key:F1\ninput frames 3\n" +
                               taps("key:Down", downs_to("display", "fullscreen")) +
                               "input tap key:Enter\ninput frames 5\nscreenshot full\n"
                               "input tap key:Enter\ninput frames 5\nscreenshot windowed\n",
                           d);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    Picture full, windowed;
    ASSERT_TRUE(full.load(d / "shots" / "full.png"));
    ASSERT_TRUE(windowed.load(d / "shots" / "windowed.png"));
    EXPECT_EQ(full.w, 1280);
    EXPECT_EQ(full.h, 720);
    EXPECT_EQ(windowed.w, 800);
    EXPECT_EQ(windowed.h, 600);
}

}  // namespace
