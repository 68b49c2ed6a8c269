// No ad banner covers a button the player can press: every frame of the scenario scripts of both front
// ends is read into a view and each banner's rectangle checked against each pressable widget's, in
// windows of a few shapes.
#include <gtest/gtest.h>

#include <set>

#include "content/layout.h"
#include "desktop/screens.h"
#include "desktop_layout/scenario_views.h"
#include "view/scene_view.h"

namespace {

using commando::desktop::Area;
using commando::desktop::Screens;

bool overlap(const Area& a, const Area& b) {
    constexpr float e = 0.5f;  // a shared edge is not a cover
    return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}

TEST(Banners, CoverNoPressableWidgetInAnyScenarioFrame) {
    std::string error;
    const auto layout = commando::content::load_layout(commando::content::layout_dir(), error);
    ASSERT_TRUE(layout) << error;
    struct Size {
        float w, h;
    };
    // The canvas's shape, half of it, wider and narrower.
    const Size sizes[] = {{1280, 720}, {640, 360}, {1920, 800}, {1024, 768}};
    std::set<std::string> faults;
    int checked = 0;
    commando::testing::for_each_scenario_view(
        *layout, [&](const commando::view::SceneView& view, const std::string& script) {
            for (const commando::view::Banner& b : view.ads.banners)
                for (const commando::view::Widget& w : view.widgets) {
                    if (!w.active || !w.interactable || !w.has_rect) continue;
                    if (w.kind != commando::view::WidgetKind::Button &&
                        w.kind != commando::view::WidgetKind::Toggle)
                        continue;
                    for (const Size& s : sizes) {
                        ++checked;
                        if (overlap(Screens::banner_area(b, s.w, s.h), Screens::place(w, s.w, s.h)))
                            faults.insert(script + ": banner " + std::to_string(b.width) + "x" +
                                          std::to_string(b.height) + " covers " + w.path + " in " +
                                          std::to_string(int(s.w)) + "x" + std::to_string(int(s.h)));
                    }
                }
        });
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(faults.empty()) << commando::testing::fault_lines(faults);
}

}  // namespace
