// Every button's caption fits its button at 100 % in the canvas's window, at its style's size: the 2D
// layer shrinks a line that would run out, but a layout should not need it. Every frame of the console's
// flow and front end scripts is read into a view, so each screen's buttons are met as the game shows
// them; measured with the font the window draws with, no window.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>

#include <set>

#include "content/layout.h"
#include "desktop/screens.h"
#include "desktop_layout/scenario_views.h"
#include "view/scene_view.h"

namespace {

namespace fs = std::filesystem;
using commando::desktop::Area;
using commando::desktop::Screens;

TEST(Captions, FitTheirButtonsAtTheStylesSize) {
    const char* font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    if (!fs::exists(font_path)) GTEST_SKIP() << "no DejaVu font";
    std::string error;
    const auto layout = commando::content::load_layout(commando::content::layout_dir(), error);
    ASSERT_TRUE(layout) << error;
    ImGui::CreateContext();
    ImFont* small = ImGui::GetIO().Fonts->AddFontFromFileTTF(font_path, 22.0f);
    ImFont* large = ImGui::GetIO().Fonts->AddFontFromFileTTF(font_path, 52.0f);
    ASSERT_TRUE(small && large);
    unsigned char* pixels = nullptr;
    int tw = 0, th = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &tw, &th);

    std::set<std::string> faults;
    int checked = 0;
    commando::testing::for_each_scenario_view(*layout, [&](const commando::view::SceneView& view,
                                                           const std::string&) {
        for (const commando::view::Widget& w : view.widgets) {
            if (!w.active || !w.has_rect || !w.has_caption || w.style == "model") continue;
            if (w.kind != commando::view::WidgetKind::Button && w.kind != commando::view::WidgetKind::Toggle)
                continue;
            const commando::content::WidgetStyle* st = layout->style(w.style);
            const float size = st ? st->font_size : 24;
            const Area box = Screens::caption_box(w, Screens::place(w, 1280, 720), 1.0f);
            const std::string& caption = w.caption;
            const float width =
                (size > 30 ? large : small)->CalcTextSizeA(size, FLT_MAX, 0, caption.c_str()).x;
            ++checked;
            if (width > box.w + 0.5f)
                faults.insert(w.path + ": \"" + caption + "\" " + std::to_string(int(width)) +
                              " px wide in " + std::to_string(int(box.w)));
        }
    });
    ImGui::DestroyContext();
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(faults.empty()) << commando::testing::fault_lines(faults);
}

}  // namespace
