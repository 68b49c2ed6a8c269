// A mission played through in a real window with the devices alone: from the main menu to the clear,
// the only input is device events through the bindings (SDL's virtual controller, or keys), and the
// save on disk records the clear afterwards.
#include <gtest/gtest.h>

#include "support/shell.h"
#include "support/window_rig.h"

namespace {

using namespace commando::window_rig;
namespace fs = std::filesystem;

// What each {control} of the script is on one device.
struct Device {
    const char* name;
    std::vector<std::pair<std::string, std::string>> controls;
};

std::string fill(std::string text, const Device& d) {
    for (const auto& [token, input] : d.controls) {
        const std::string from = "{" + token + "}";
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += input.size())
            text.replace(at, from.size(), input);
    }
    return text;
}

const Device kController{"controller",
                         {{"plug", "input pad plug"},
                          {"menu_down", "pad:dpdown"},
                          {"menu_right", "pad:dpright"},
                          {"confirm", "pad:a"},
                          {"forward", "pad:lefty-"},
                          {"strafe_right", "pad:leftx+"},
                          {"turn_left", "pad:rightx-"},
                          {"turn_right", "pad:rightx+"},
                          {"look_up", "pad:righty-"},
                          {"look_down", "pad:righty+"},
                          {"fire", "pad:righttrigger"},
                          {"use", "pad:a"}}};
const Device kKeyboard{"keyboard",
                       {{"plug", ""},
                        {"menu_down", "key:Down"},
                        {"menu_right", "key:Right"},
                        {"confirm", "key:Enter"},
                        {"forward", "key:W"},
                        {"strafe_right", "key:D"},
                        {"turn_left", "key:Left"},
                        {"turn_right", "key:Right"},
                        {"look_up", "key:PageUp"},
                        {"look_down", "key:PageDown"},
                        {"fire", "key:LeftCtrl"},
                        {"use", "key:E"}}};

TEST(HandsWindow, MissionZeroFromTheMenuToItsClearWithOneDeviceAlone) {
    const std::string script = slurp(kData + "/desktop_controls/mission0_by_hand.scn");
    ASSERT_FALSE(script.empty());
    // Nothing but device input after the start: no presses, sets, kit or ads shortcuts, no console steps.
    std::size_t lines = 0;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        ++lines;
        const bool allowed = lines == 1 ? line == "load 0"
                                        : line.rfind("input ", 0) == 0 || line.rfind("expect ", 0) == 0 ||
                                              line.rfind("screenshot ", 0) == 0 || line == "{plug}";
        EXPECT_TRUE(allowed) << "not device input: " << line;
    }

    struct Run {
        const Device* device;
        fs::path dir, save;
        Started started;
    };
    std::vector<Run> runs;
    for (const Device* d : {&kController, &kKeyboard}) {
        const fs::path dir = fresh(std::string("hands_clear_") + d->name);
        const fs::path save = dir / "save.db";
        const std::string filled = fill(script, *d);
        ASSERT_EQ(filled.find('{'), std::string::npos) << d->name << " leaves a control unfilled";
        runs.push_back({d, dir, save, start(filled, dir, {}, {"--save", save.string()})});
    }
    for (Run& r : runs) {
        const PlayRun p = finish(std::move(r.started));
        const char* name = r.device->name;
        // A failed expectation (a phase not reached) exits 1 and names its line.
        ASSERT_EQ(p.status, 0) << name << ":\n" << p.err;

        // Cleared by the fight: every enemy is down.
        int enemies = 0, down = 0;
        for (std::size_t at = 0; (at = p.out.find("input: enemy ", at)) != std::string::npos; ++at) {
            ++enemies;
            const std::size_t end = p.out.find('\n', at);
            down += p.out.compare(end - 7, 7, "alive 0") == 0;
        }
        EXPECT_EQ(enemies, 4) << name << ":\n" << p.out;
        EXPECT_EQ(down, enemies) << name;

        // The clear panel shows where the layout puts it, over the picture of the moment before.
        std::string error;
        const auto layout = commando::content::load_layout(commando::content::layout_dir(), error);
        ASSERT_TRUE(layout) << error;
        const commando::content::WidgetLayout* panel =
            layout->find(commando::content::Screen::Mission, "Canvas/GameClearPanel");
        ASSERT_NE(panel, nullptr);
        Picture clear, before;
        ASSERT_TRUE(clear.load(r.dir / "shots" / "clear.png")) << name;
        ASSERT_TRUE(before.load(r.dir / "shots" / "target_down.png")) << name;
        EXPECT_GT(difference(clear, before, panel->rect), 6.0) << name << ": the clear panel does not show";

        // The save on disk: the next mission unlocked and the cleared level counted.
        const Shell saved = shell("'" + kBinary + "' save --save '" + r.save.string() + "' show");
        ASSERT_EQ(saved.status, 0) << saved.err;
        EXPECT_NE(saved.out.find("Level = 1\n"), std::string::npos) << name << ":\n" << saved.out;
        EXPECT_NE(saved.out.find("Unlocked_level = 1\n"), std::string::npos) << name << ":\n" << saved.out;
    }
}

}  // namespace
