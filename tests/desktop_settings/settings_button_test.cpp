// The front end's Settings button: sized by the interface scale and the window together, and the grown
// menus keep off it as its label (which names the binding) changes width. Measured with the font alone,
// no window.
#include <gtest/gtest.h>
#include <imgui.h>

#include "content/layout.h"
#include "desktop/player_controls.h"
#include "desktop/screens.h"
#include "desktop/settings.h"

namespace {

using namespace commando::desktop;
using commando::content::Anchor;
using commando::content::Screen;

bool overlap(const Area& a, const Area& b) {
    constexpr float e = 0.5f;
    return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}

class SettingsButton : public ::testing::Test {
  protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGui::GetIO().Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    void TearDown() override { ImGui::DestroyContext(); }
};

TEST_F(SettingsButton, ScalesWithTheWindowAsWellAsTheInterfaceScale) {
    Settings s;
    struct Case {
        int percent;
        float w, h;
        float times;  // its size against 100 % in 1280 x 720
    };
    // The interface scale grows it to 150 % at most, so it stays clear of the game's bottom row.
    const Case cases[] = {{100, 1280, 720, 1},     {200, 640, 360, 0.75f}, {100, 640, 360, 0.5f},
                          {200, 1280, 720, 1.5f},  {150, 1280, 720, 1.5f}, {100, 2560, 1440, 2},
                          {150, 1920, 1080, 2.25f}};
    s.interface_scale = 100;
    const Area base = settings_button_area(s, 1280, 720);
    ASSERT_GT(base.w, 0);
    for (const Case& c : cases) {
        s.interface_scale = c.percent;
        const Area a = settings_button_area(s, c.w, c.h);
        EXPECT_NEAR(a.h, base.h * c.times, 0.5f) << c.percent << " % in " << c.w << "x" << c.h;
        EXPECT_NEAR(a.w, base.w * c.times, 1.0f) << c.percent << " % in " << c.w << "x" << c.h;
        // Bottom centre, inside the window.
        EXPECT_NEAR(a.x + a.w / 2, c.w / 2, 0.5f);
        EXPECT_LE(a.y + a.h, c.h);
    }
}

// A rebinding changes the label's width; the grown menus must follow at once, not keep the room worked
// out for the old label.
TEST_F(SettingsButton, GrownMenusKeepOffItAfterARebinding) {
    std::string error;
    const auto layout = commando::content::load_layout(commando::content::layout_dir(), error);
    ASSERT_TRUE(layout) << error;
    for (int percent : {130, 150, 175, 200}) {
        Settings s;
        s.interface_scale = percent;
        Screens screens(s);
        screens.set_layout(&*layout);
        const float width = 1280, height = 720;
        auto check = [&](const char* when) {
            Settings at100 = s;
            at100.interface_scale = 100;
            const Area keep = settings_button_area(s, width, height),
                       keep100 = settings_button_area(at100, width, height);
            int seen = 0;
            for (Screen screen : {Screen::Classic, Screen::Alternate}) {
                const auto& entries = layout->widgets(screen);
                for (const commando::content::WidgetLayout& l : entries) {
                    if (l.anchor == Anchor::Stretch || l.style == "panel" || l.style == "notice" ||
                        l.style == "screen")
                        continue;
                    // The widget as the view gives it with this entry.
                    commando::view::Widget w;
                    w.has_rect = true;
                    w.rect = {l.rect.x, l.rect.y, l.rect.w, l.rect.h};
                    w.anchor = static_cast<commando::view::Anchor>(l.anchor);
                    w.style = l.style;
                    w.layout_screen = static_cast<int>(screen);
                    w.layout_entry = static_cast<int>(&l - entries.data());
                    // What stands under the button even at 100 % cannot give way by growing less.
                    const Area base = Screens::place(w, width, height);
                    if (overlap(base, keep100) || overlap(base, keep)) continue;
                    ++seen;
                    EXPECT_FALSE(overlap(screens.area(w, width, height), keep))
                        << s.interface_scale << " %, " << when << ": " << l.path;
                }
            }
            EXPECT_GT(seen, 0);
        };
        check("default binding");
        // A longer label: the settings action on a key with a long name and the pad's left shoulder.
        s.bindings.bind(Action::settings, 0, key_input(key::backspace));
        s.bindings.bind(Action::settings, 1, pad_button_input(pad::left_shoulder));
        check("long binding");
    }
}

}  // namespace
