// The settings screen without a window: ImGui with its font built but no renderer, driven as the window
// drives it (menu actions from the controls, SDL events for the keys a binding waits for). Once open
// its frames allocate nothing, and any key, Escape too, can be bound from it.
#include <gtest/gtest.h>

#include <imgui.h>
#include <algorithm>

#include <cstdlib>

#include "desktop/input_mapper.h"
#include "desktop/settings_screen.h"
#include "support/alloc_counter.h"
#include "support/temp_dir.h"

namespace commando::desktop {
namespace {

// ImGui's own heap, counted beside operator new's.
int64_t g_imgui_allocations = 0;
void* imgui_alloc(std::size_t n, void*) {
    ++g_imgui_allocations;
    return std::malloc(n);
}
void imgui_free(void* p, void*) {
    std::free(p);
}

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int64_t allocations() {
    return testing::heap_counts().total_allocations + g_imgui_allocations;
}

SDL_Event key(SDL_Scancode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    return e;
}

class Screen : public ::testing::Test {
  protected:
    void SetUp() override {
        ImGui::SetAllocatorFunctions(imgui_alloc, imgui_free);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60;
        // A conflict, so its line and marks are drawn too.
        store_.settings().bindings.bind(Action::reload, 2, key_input(key::e));
        screen_.show();
    }
    void TearDown() override { ImGui::DestroyContext(); }

    // One drawn frame; `pressed` is the step's menu action, if any.
    void frame(const Action* pressed = nullptr) {
        StepControls c;
        if (pressed) c.pressed[static_cast<int>(*pressed)] = true;
        screen_.before_frame(mapper_, &c);
        ImGui::NewFrame();
        screen_.draw(nullptr, 1280, 720);
        ImGui::Render();
    }
    // A tap of a menu action: one frame with it, one without (ImGui sees the press end).
    void tap(Action a, int times = 1) {
        for (int i = 0; i < times; ++i) {
            frame(&a);
            frame();
        }
    }
    int64_t steady(int frames) {
        const int64_t before = allocations();
        for (int i = 0; i < frames; ++i)
            frame();
        return allocations() - before;
    }

    const std::filesystem::path file_ = testing::fresh_test_dir("settings-screen") / "settings.toml";
    SettingsStore store_{file_.string()};
    InputMapper mapper_{store_.settings()};
    SettingsScreen screen_{store_};
};

// From the screen's first control (Close) down past every row the screen shows to the bindings' first
// column, then to Pause's row.
constexpr int kShownRows =
    static_cast<int>(std::count_if(kSettingRows.begin(), kSettingRows.end(),
                                   [](const SettingRow& r) { return r.control != SettingControl::none; }));
constexpr int kDownToPauseBinding = 1 + kShownRows + static_cast<int>(Action::pause);

TEST_F(Screen, OnceOpenItsFramesAllocateNothingIdleWithAListOpenOrWaitingForABinding) {
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(steady(60), 0) << "idle";

    // Down to "Fire" (hold or toggle), open its list.
    tap(Action::menu_down, 3);
    tap(Action::menu_confirm);
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(steady(60), 0) << "with a list open";
    tap(Action::menu_cancel);
    ASSERT_TRUE(screen_.open()) << "cancel closed the list, not the screen";

    tap(Action::menu_down, kDownToPauseBinding - 3);
    tap(Action::menu_confirm);
    ASSERT_TRUE(screen_.capturing());
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(steady(60), 0) << "waiting for a binding";
}

TEST_F(Screen, EscapeIsBoundLikeAnyKeyAndAWaitGivesUpAfterItsTimeOrACancel) {
    frame();
    tap(Action::menu_down, kDownToPauseBinding);
    tap(Action::menu_confirm);
    ASSERT_TRUE(screen_.capturing());
    // Pause's first slot holds Escape by default: P takes it, then Escape again.
    EXPECT_TRUE(screen_.event(key(SDL_SCANCODE_P, true)));
    EXPECT_FALSE(screen_.event(key(SDL_SCANCODE_P, false))) << "a release goes on to the controls";
    EXPECT_FALSE(screen_.capturing());
    EXPECT_EQ(store_.settings().bindings.of(Action::pause)[0], key_input(key::p));

    frame();
    tap(Action::menu_confirm);
    ASSERT_TRUE(screen_.capturing());
    EXPECT_TRUE(screen_.event(key(SDL_SCANCODE_ESCAPE, true)));
    EXPECT_FALSE(screen_.capturing());
    EXPECT_TRUE(screen_.open()) << "Escape was the binding's, not a cancel";
    EXPECT_EQ(store_.settings().bindings.of(Action::pause)[0], key_input(key::escape));

    // A wait with no input gives up after its time, and the binding is kept.
    frame();
    tap(Action::menu_confirm);
    ASSERT_TRUE(screen_.capturing());
    for (int i = 0; i < static_cast<int>(SettingsScreen::kCaptureSeconds * 60) - 4; ++i)
        frame();
    EXPECT_TRUE(screen_.capturing()) << "gave up early";
    for (int i = 0; i < 6; ++i)
        frame();
    EXPECT_FALSE(screen_.capturing());
    EXPECT_EQ(store_.settings().bindings.of(Action::pause)[0], key_input(key::escape));
    // A click on the prompt's Cancel (just below the window's centre) keeps the binding; a click
    // anywhere else is the left button, bound.
    const auto click = [&](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        EXPECT_TRUE(screen_.event(e));
        e.type = SDL_MOUSEBUTTONUP;
        screen_.event(e);
    };
    tap(Action::menu_confirm);
    ASSERT_TRUE(screen_.capturing());
    frame();
    click(640, 360 + 34);
    EXPECT_FALSE(screen_.capturing());
    EXPECT_EQ(store_.settings().bindings.of(Action::pause)[0], key_input(key::escape));
    tap(Action::menu_confirm);
    ASSERT_TRUE(screen_.capturing());
    frame();
    click(640, 200);
    EXPECT_FALSE(screen_.capturing());
    EXPECT_EQ(store_.settings().bindings.of(Action::pause)[0], mouse_input(mouse::left));
    // The menu keys move the focus again: cancel now closes the screen.
    tap(Action::menu_cancel);
    EXPECT_FALSE(screen_.open());
}

TEST_F(Screen, LeftAndRightStepTheFocusedSliderOrListAndCancelLetsGoOfASliderBeforeClosing) {
    Settings& s = store_.settings();
    frame();
    tap(Action::menu_down);  // "Mouse sensitivity"
    tap(Action::menu_right, 2);
    EXPECT_NEAR(s.mouse_sensitivity, 1.21f, 1e-4f);
    tap(Action::menu_left);
    EXPECT_NEAR(s.mouse_sensitivity, 1.1f, 1e-4f);
    tap(Action::menu_down, 2);  // "Fire": a list steps and wraps
    tap(Action::menu_right);
    EXPECT_EQ(s.fire_mode, PressMode::toggle);
    tap(Action::menu_right);
    EXPECT_EQ(s.fire_mode, PressMode::hold);

    // Held, a step repeats: none for 0.4 s, then one each 0.08 s (at 0.40, 0.48 ... 0.96 in a second).
    tap(Action::menu_down, 9);  // "Field of view"
    const std::string saved = slurp(file_);
    mapper_.handle(button_event(key_input(key::right), true));
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_EQ(s.field_of_view, 78.0f);
    EXPECT_EQ(slurp(file_), saved) << "saved at a step of the hold";
    mapper_.handle(button_event(key_input(key::right), false));
    frame();
    EXPECT_NE(slurp(file_).find("field_of_view = 78.0"), std::string::npos) << "not saved when let go";

    // Confirm takes the slider as ImGui does; the first cancel lets go of it, the second closes.
    tap(Action::menu_confirm);
    tap(Action::menu_cancel);
    EXPECT_TRUE(screen_.open());
    tap(Action::menu_cancel);
    EXPECT_FALSE(screen_.open());
}

}  // namespace
}  // namespace commando::desktop
