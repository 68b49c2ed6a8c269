// The settings screen without a window: ImGui with its font built but no renderer, driven as the window
// drives it (menu actions from the controls, SDL events for the keys a binding waits for). Once open
// its frames allocate nothing, and any key, Escape too, can be bound from it.
#include <gtest/gtest.h>

#include <imgui.h>
#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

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

    // One drawn frame of `screen`; `pressed` is the step's menu action, if any.
    static void frame_of(SettingsScreen& screen, const InputMapper& mapper, const Action* pressed) {
        StepControls c;
        if (pressed) c.pressed[static_cast<int>(*pressed)] = true;
        screen.before_frame(mapper, &c);
        ImGui::NewFrame();
        screen.draw(nullptr, 1280, 720);
        ImGui::Render();
    }
    // A tap of a menu action: one frame with it, one without (ImGui sees the press end).
    static void tap_of(SettingsScreen& screen, const InputMapper& mapper, Action a, int times) {
        for (int i = 0; i < times; ++i) {
            frame_of(screen, mapper, &a);
            frame_of(screen, mapper, nullptr);
        }
    }
    void frame(const Action* pressed = nullptr) { frame_of(screen_, mapper_, pressed); }
    void tap(Action a, int times = 1) { tap_of(screen_, mapper_, a, times); }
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
    tap(Action::menu_down, 11);  // "Field of view"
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

// A settings file the game cannot read whole, then a change on the screen: every word the player
// wrote stays in the file, the change goes beside it (and the screen says so), and the settings that
// did read are the ones in play.
TEST_F(Screen, AFileThatCannotBeReadWholeIsNeverWrittenOver) {
    namespace fs = std::filesystem;
    const std::string players =
        "[controls]\nmouse_sensitivity = 3.5\ninvert_look = true\n"
        "[bindings]\nreload = [\"key:T\"]\n";
    struct Case {
        const char* name;
        std::string text;  // written as the file; empty: `make` makes it
        void (*make)(const fs::path&) = nullptr;
        bool salvaged = false;  // the player's other lines are in play
    } cases[] = {
        {"a missing quote", players + "[interface]\npalette = \"colour-blind\n", nullptr, true},
        {"a duplicate key",
         "[controls]\nmouse_sensitivity = 3.5\ninvert_look = true\ninvert_look = false\n[bindings]\n"
         "reload = [\"key:T\"]\n",
         nullptr, true},
        {"a section twice", players + "[controls]\nfire = \"toggle\"\n", nullptr, true},
        {"a number past a double", players + "[display]\nfield_of_view = 1e309\n", nullptr, true},
        {"a 20-digit integer", players + "[display]\nwidth = 12345678901234567890\n", nullptr, true},
        {"over 1 MiB", players + "# " + std::string(1 << 20, 'x') + "\n"},
        {"unreadable (a link to itself)", "", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }},
        {"a pipe", "", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a folder", "", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ImGui's own: where the focus was on the screen before
        TearDown();
        SetUp();
        const fs::path dir = testing::fresh_test_dir("settings-broken");
        const fs::path file = dir / "settings.toml";
        if (c.make)
            c.make(file);
        else
            std::ofstream(file, std::ios::binary) << c.text;
        struct stat before {};
        ::lstat(file.c_str(), &before);

        SettingsStore store(file.string());  // a pipe must not hold it here
        InputMapper mapper(store.settings());
        SettingsScreen screen(store);
        screen.show();
        frame_of(screen, mapper, nullptr);
        tap_of(screen, mapper, Action::menu_down, 3);  // "Fire"
        tap_of(screen, mapper, Action::menu_right, 1);
        ASSERT_EQ(store.settings().fire_mode, PressMode::toggle);

        struct stat after {};
        ASSERT_EQ(::lstat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the player's file was replaced";
        EXPECT_EQ((after.st_mode & S_IFMT), (before.st_mode & S_IFMT));
        if (!c.make) {
            EXPECT_EQ(slurp(file), c.text);
        }
        const LoadedSettings beside = load_settings(file.string() + ".new");
        EXPECT_TRUE(beside.found);
        EXPECT_EQ(beside.settings.fire_mode, PressMode::toggle);
        EXPECT_EQ(beside.settings.mouse_sensitivity, c.salvaged ? 3.5f : 1.0f);
        EXPECT_EQ(beside.settings.invert_look, c.salvaged);
        EXPECT_EQ(
            beside.settings.bindings.inputs[static_cast<int>(Action::reload)][0],
            c.salvaged ? key_input(key::t) : Keymap::defaults().inputs[static_cast<int>(Action::reload)][0]);
        EXPECT_NE(
            store.messages().back().find(": could not be read whole, so it is left as it was; the settings "
                                         "are saved in " +
                                         file.string() + ".new"),
            std::string::npos)
            << store.messages().back();
        fs::remove_all(dir);
    }
}

}  // namespace
}  // namespace commando::desktop
