// Every screen of both front ends as the game shows it (every frame of the console's flow and front-end
// scripts, read into a view), laid out by the 2D layer at interface scales from 100 % to 200 % in
// windows of 16:9, 4:3 and 21:9: no pressable widget leaves the window or overlaps another one, a
// banner, or the Settings button the front end draws; no button that shows, pressable or not (a locked
// mission), is under the Settings button; a dialog covers the HUD's buttons under it.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "content/layout.h"
#include "desktop/player_controls.h"
#include "desktop/screens.h"
#include "desktop/settings.h"
#include "desktop_layout/scenario_views.h"
#include "view/scene_view.h"

namespace commando::desktop {
namespace {

bool overlap(const Area& a, const Area& b) {
    constexpr float e = 0.5f;  // a shared edge is not a cover
    return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}

// The widest gap between two rectangles along either axis (0 or less when they meet).
float separation(const Area& a, const Area& b) {
    return std::max({b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h)});
}

bool pressable(const view::Widget& w) {
    return w.active && w.interactable && w.has_rect &&
           (w.kind == view::WidgetKind::Button || w.kind == view::WidgetKind::Toggle);
}

std::string text(const Area& a) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "[%.0f %.0f %.0f %.0f]", a.x, a.y, a.w, a.h);
    return buf;
}

TEST(ScreenLayout, NoPressableWidgetOverlapsAnotherABannerOrTheSettingsButtonAtAnyScaleOrShape) {
    const char* font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (!std::filesystem::exists(font_path)) GTEST_SKIP() << "no DejaVu font";
    std::string error;
    const auto layout = content::load_layout(content::layout_dir(), error);
    ASSERT_TRUE(layout) << error;
    // The Settings button's width follows its label in the window's font.
    ImGui::CreateContext();
    ASSERT_TRUE(ImGui::GetIO().Fonts->AddFontFromFileTTF(font_path, 22.0f));
    unsigned char* pixels = nullptr;
    int tw = 0, th = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &tw, &th);

    struct Shape {
        const char* name;
        float w, h;
    };
    const Shape shapes[] = {{"16:9", 1280, 720}, {"4:3", 960, 720}, {"21:9", 1680, 720}};
    const int scales[] = {100, 150, 200};
    std::vector<std::unique_ptr<Settings>> settings;
    std::vector<std::unique_ptr<Screens>> screens;
    for (int k : scales) {
        settings.push_back(std::make_unique<Settings>());
        settings.back()->interface_scale = k;
        screens.push_back(std::make_unique<Screens>(*settings.back()));
        screens.back()->set_layout(&*layout);
    }

    std::set<std::string> faults;
    int checked = 0;
    std::vector<const view::Widget*> buttons, labels, shown;
    testing::for_each_scenario_view(*layout, [&](const view::SceneView& view, const std::string& script) {
        buttons.clear();
        labels.clear();
        shown.clear();
        for (const view::Widget& w : view.widgets) {
            if (pressable(w)) buttons.push_back(&w);
            // A button that cannot be pressed now (a locked mission) still shows.
            if (w.active && w.has_rect && !pressable(w) &&
                (w.kind == view::WidgetKind::Button || w.kind == view::WidgetKind::Toggle))
                shown.push_back(&w);
            if (w.active && w.has_rect && w.kind == view::WidgetKind::Label && !w.text.empty() &&
                (w.parent < 0 || !view.widgets[static_cast<std::size_t>(w.parent)].interactable))
                labels.push_back(&w);
        }
        const bool full_screen_ad = view.ads.interstitial || view.ads.rewarded;
        bool dialog_up = false;
        for (const view::Widget& w : view.widgets)
            dialog_up = dialog_up || (w.active && w.depth == 1 && Screens::in_dialog(view, w));
        for (std::size_t si = 0; si < std::size(scales); ++si)
            for (const Shape& shape : shapes) {
                const Screens& s = *screens[si];
                s.note_banners(view);
                const std::string where =
                    " at " + std::to_string(scales[si]) + " % in " + shape.name + " (" + script + ")";
                auto fault = [&](const std::string& f) { faults.insert(f + where); };
                // What a click there would press: a button under a dialog is covered by it.
                auto on_top = [&](const view::Widget& w, const Area& a) {
                    const Hit h = s.hit(view, a.x + a.w / 2, a.y + a.h / 2, shape.w, shape.h);
                    return h.what == Hit::What::Widget && h.widget == w.handle;
                };
                const Area keep = settings_button_area(*settings[si], shape.w, shape.h);
                const bool keep_shown = settings_button_shown(view);
                if (full_screen_ad && keep_shown) fault("the Settings button shows over a full-screen ad");
                if (keep_shown && !full_screen_ad)
                    for (const view::Widget* w : shown)
                        if (!dialog_up || Screens::in_dialog(view, *w))
                            if (const Area a = s.area(*w, shape.w, shape.h); overlap(a, keep))
                                fault(w->path + " " + text(a) + " shows under the Settings button " +
                                      text(keep));
                for (std::size_t i = 0; i < buttons.size(); ++i) {
                    const view::Widget& w = *buttons[i];
                    const Area a = s.area(w, shape.w, shape.h);
                    ++checked;
                    if (a.x < -0.5f || a.y < -0.5f || a.x + a.w > shape.w + 0.5f ||
                        a.y + a.h > shape.h + 0.5f)
                        fault(w.path + " " + text(a) + " leaves the window");
                    if (full_screen_ad) continue;
                    const bool top = on_top(w, a);
                    if (!top) continue;  // covered by a dialog or a lock: not pressable there
                    // A dialog up holds the pointer: nothing of the screen or the HUD under it is pressed.
                    if (dialog_up && !Screens::in_dialog(view, w))
                        fault(w.path + " takes a click while a dialog is up");
                    if (keep_shown && overlap(a, keep))
                        fault(w.path + " " + text(a) + " is under the Settings button " + text(keep));
                    // Apart from it at 100 %, a button keeps a little of the gap (8 pixels at 1280 x 720)
                    // as both grow, rather than meet it edge to edge.
                    if (keep_shown) {
                        const float apart = separation(screens[0]->area(w, shape.w, shape.h),
                                                       settings_button_area(*settings[0], shape.w, shape.h));
                        const float want = std::min(apart, 8 * std::min(shape.w / 1280, shape.h / 720));
                        if (apart > 0 && separation(a, keep) < want - 1)
                            fault(w.path + " " + text(a) + " meets the Settings button " + text(keep));
                    }
                    for (const view::Banner& b : view.ads.banners)
                        if (overlap(Screens::banner_area(b, shape.w, shape.h), a))
                            fault(w.path + " is under the banner " + std::to_string(b.width) + "x" +
                                  std::to_string(b.height));
                    // A text of the screen under a dialog's button is covered by the dialog.
                    for (const view::Widget* l : labels)
                        if (Screens::in_dialog(view, *l) == Screens::in_dialog(view, w) &&
                            overlap(a, s.area(*l, shape.w, shape.h)))
                            fault(w.path + " " + text(a) + " is under the text of " + l->path + " " +
                                  text(s.area(*l, shape.w, shape.h)));
                    for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                        const view::Widget& o = *buttons[j];
                        const Area b = s.area(o, shape.w, shape.h);
                        if (overlap(a, b) && on_top(o, b))
                            fault(w.path + " " + text(a) + " overlaps " + o.path + " " + text(b));
                    }
                }
            }
    });
    ImGui::DestroyContext();
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << commando::testing::fault_lines(faults);
}

}  // namespace
}  // namespace commando::desktop
