/*
 * Checks that player settings survive the trip between memory and the TOML file, and that bad
 * files, paths and interrupted saves do no harm to them. The fixture gives each file test its own
 * folder under /tmp, and helpers derive non-default values from the settings table itself, so a
 * row added there is tested without a new case here. Most tests write or save a file, load it
 * back, then compare whole Settings values together with the exact messages. The last tests fork a
 * child that saves and is killed, while the parent checks what a reader finds.
 */
#include "desktop/settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace commando::desktop {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture object for each test, so no file, mode or link made by one test
// is seen by the next.
class SettingsFile : public ::testing::Test {
  protected:
    // mkdtemp replaces the X's in place, so the template has to be a writable array. Only the
    // outer folder is made here: the "commando" folder in path_ does not exist yet, which lets a
    // test see whether a save creates it.
    void SetUp() override {
        char tmpl[] = "/tmp/commando-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "commando" / "settings.toml").string();
    }
    // The owner's rights come back first, because a folder without them could not be emptied. The
    // error_code overloads keep a failed cleanup from throwing out of the teardown.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_, ec);
    }
    // Makes the parent folder if needed and truncates an older file. The stream is a temporary, so
    // it is flushed and closed at the end of the statement, before a test can load the file.
    void write(const std::string& text) const {
        fs::create_directories(fs::path(path_).parent_path());
        std::ofstream(path_, std::ios::binary) << text;
    }
    // Gives the raw bytes for exact comparison. A file that cannot be opened yields an empty
    // string, not a failure.
    std::string read() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir_;
    std::string path_;
};

// Row `r` of the table moved away from its default to an awkward value inside its range (a float with no
// short decimal, a whole number off any step), so a value the writer drops or rounds shows.
void change(const SettingRow& r, Settings& s) {
    // For example, controller.dead_zone runs from 0 to 0.9, so it becomes about 0.33939, a value
    // that rounding to two decimals would visibly alter.
    if (r.is_number()) {
        s.*r.number = static_cast<float>(r.lo + (r.hi - r.lo) * 0.3771);
    } else if (r.is_integer()) {
        // A third of the way up, plus one: interface.scale, from 100 to 200, gives 133 + 1 = 134.
        // Should that land on the default, the next number is taken, since the callers rely on a
        // real change.
        const int v = static_cast<int>(r.lo + (r.hi - r.lo) / 3) + 1;
        s.*r.integer = v == static_cast<int>(r.initial) ? v + 1 : v;
    } else if (r.is_boolean()) {
        s.*r.boolean = r.initial == 0;
    } else {
        // The choice after the default, wrapping from the last to the first. With two names, a
        // default of 0 becomes 1 and a default of 1 becomes 0.
        r.choice.set(s, (static_cast<int>(r.initial) + 1) % static_cast<int>(r.names.size()));
    }
}

// Every setting in the table changed, and some bindings.
Settings every_value_changed() {
    Settings s;
    for (const SettingRow& r : kSettingRows)
        change(r, s);
    // The bindings are not rows of the table, so they are altered by hand: a key, a pad button and
    // a mouse button, the last of the four slots (index 3), and an empty input in a slot.
    s.bindings.bind(Action::fire, 0, key_input(key::f));
    s.bindings.bind(Action::fire, 3, pad_button_input(pad::left_shoulder));
    s.bindings.bind(Action::use, 1, {});
    s.bindings.bind(Action::reload, 2, mouse_input(mouse::back));
    s.bindings.bind(Action::menu_confirm, 0, key_input(98));  // Keypad 0
    return s;
}

TEST_F(SettingsFile, RoundTripKeepsEveryValue) {
    // The defaults are saved first, into a folder that does not exist yet; the second pass then
    // replaces an existing file.
    for (const Settings& s : {Settings{}, every_value_changed()}) {
        std::string error;
        ASSERT_TRUE(save_settings(path_, s, error)) << error;
        const LoadedSettings back = load_settings(path_);
        EXPECT_TRUE(back.found);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(back.messages.empty()) << back.messages.front();
        EXPECT_EQ(back.settings, s) << read();
        // Writing out what was read must give the same bytes again, so repeated loads and saves do
        // not make the file drift.
        EXPECT_EQ(settings_text(back.settings), read());
    }
    // The write leaves no temporary file beside the settings.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path_).parent_path()), fs::directory_iterator{}),
              1);
}

// Each row on its own: it reaches a setting no other row reaches, the file keeps it, and the reader holds
// it to the row's range with the row's default.
TEST(SettingsTable, EachRowIsItsOwnSettingKeptByTheFileAndHeldToItsRange) {
    for (const SettingRow& r : kSettingRows) {
        const std::string name = std::string(r.section) + "." + std::string(r.key);
        SCOPED_TRACE(name);
        Settings s;
        change(r, s);
        EXPECT_NE(s, Settings{});
        // Changes the other row first and this one last. If both reached the same member, the
        // second write would cover the first and o would equal s; a separate setting leaves o with
        // one more difference.
        for (const SettingRow& other : kSettingRows) {
            if (&other == &r) continue;
            Settings o;
            change(other, o);
            change(r, o);
            EXPECT_NE(o, s) << "shares its setting with " << other.section << "." << other.key;
        }
        std::vector<std::string> messages;
        EXPECT_EQ(parse_settings(settings_text(s), "p", messages), s);
        EXPECT_TRUE(messages.empty());
        Settings back = s;
        // Resetting the one changed row must bring back the complete defaults, which also shows
        // that change() touched nothing else.
        reset(r, back);
        EXPECT_EQ(back, Settings{});
        if (!r.is_number() && !r.is_integer()) continue;
        // The first whole number above the range: 201 for a limit of 200, and 1 for a limit of
        // 0.9, as the cast drops the fraction before one is added. Rows holding a float are thus
        // given an integer, which must be refused for its range and not for its type.
        const std::string text = "[" + std::string(r.section) + "]\n" + std::string(r.key) + " = " +
                                 std::to_string(static_cast<long long>(r.hi) + 1) + "\n";
        EXPECT_EQ(parse_settings(text, "p", messages), Settings{});
        // The list was empty after the first parse, so this one entry comes from the value out of
        // range.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("'" + name + "' must be from "), std::string::npos) << messages[0];
    }
}

// A first start has no file, which is a normal state: found tells it apart from a file that was
// read, and loading must not create one.
TEST_F(SettingsFile, MissingFileIsTheDefaultsWithoutAMessageAndIsNotCreated) {
    const LoadedSettings loaded = load_settings(path_);
    EXPECT_FALSE(loaded.found);
    EXPECT_TRUE(loaded.messages.empty());
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_FALSE(fs::exists(path_));
}

// One faulty file and its expected outcome. An empty messages list marks text that does not parse
// as TOML, where only the start and end of the message are checked.
struct FaultCase {
    const char* name;
    std::string text;
    std::vector<std::string> messages;  // after "PATH:"
    Settings expected;
};

// Builds the expected settings as the defaults plus one edit. Lambdas without captures convert to
// the function pointer, and the parameter hides the change() above within this body.
Settings with(void (*change)(Settings&)) {
    Settings s;
    change(s);
    return s;
}

// Positions are line:column counted from 1. A bad value is marked where the value starts (2:21 is
// the quote of "fast" after "mouse_sensitivity = "), an unknown name where the name starts. In
// bindings, one bad input discards that action's whole list, while the other actions keep theirs.
TEST_F(SettingsFile, FaultsNameTheLineUseTheDefaultForTheBadEntryOnlyAndLeaveTheFile) {
    // The "not text" case passes its length, 8, because the string holds zero bytes: seven written
    // characters and the terminator. Without the length it would end at the first zero.
    const std::vector<FaultCase> cases = {
        {"bad type",
         "[controls]\nmouse_sensitivity = \"fast\"\ninvert_look = true\n",
         {"2:21: 'controls.mouse_sensitivity' must be a number; using the default 1.0"},
         with([](Settings& s) { s.invert_look = true; })},
        {"whole number wanted",
         "[audio]\nmaster_volume = 50.5\neffects_volume = 20\n",
         {"2:17: 'audio.master_volume' must be a whole number; using the default 100"},
         with([](Settings& s) { s.effects_volume = 20; })},
        {"out of range",
         "[interface]\nscale = 250\ncaptions = true\n[controller]\ndead_zone = 0.95\n",
         {"2:9: 'interface.scale' must be from 100 to 200 (is 250); using the default 100",
          "5:13: 'controller.dead_zone' must be from 0 to 0.9 (is 0.95); using the default 0.15"},
         with([](Settings& s) { s.captions = true; })},
        {"not a number at all",
         "[display]\nfield_of_view = nan\nwidth = 99999999999\n",
         {"2:17: 'display.field_of_view' must be from 50 to 110 (is nan); using the default 70.0",
          "3:9: 'display.width' must be from 320 to 16384 (is 99999999999); using the default 1280"},
         Settings{}},
        {"unknown choice",
         "[interface]\npalette = \"rainbow\"\ncrosshair = \"dot\"\n",
         {"2:11: 'interface.palette' must be \"default\" or \"colour-blind\" (is \"rainbow\"); using the "
          "default "
          "\"default\""},
         with([](Settings& s) { s.crosshair = Crosshair::dot; })},
        {"unknown key and section",
         "brightness = 3\n[display]\ngamma = 2\nvsync = false\n[network]\nport = 1\n",
         {"1:1: unknown setting 'brightness'; ignored", "3:1: unknown setting 'display.gamma'; ignored",
          "5:2: unknown setting 'network'; ignored"},
         with([](Settings& s) { s.vsync = false; })},
        {"section that is not a table",
         "audio = 5\n[display]\nvsync = false\n",
         {"1:9: 'audio' must be a table ([audio]); using its defaults"},
         with([](Settings& s) { s.vsync = false; })},
        {"bad bindings",
         "[bindings]\nfire = [\"key:F\", \"key:Nope\"]\nuse = \"key:E\"\njump = [\"key:Space\"]\n"
         "reload = [\"key:T\"]\nsprint = [\"key:1\", \"key:2\", \"key:3\", \"key:4\", \"key:5\"]\n",
         {"2:18: 'bindings.fire': \"key:Nope\" is not an input name; using its default inputs",
          "3:7: 'bindings.use' must be an array of input names; using its default inputs",
          "4:1: unknown action 'bindings.jump'; ignored",
          "6:10: 'bindings.sprint' has 5 inputs, at most 4; using its default inputs"},
         with(
             [](Settings& s) { s.bindings.inputs[static_cast<int>(Action::reload)] = {key_input(key::t)}; })},
        {"conflicting bindings are kept and reported",
         "[bindings]\nfire = [\"key:W\"]\n",
         {"2:8: 'key:W' is bound to both move_forward and fire"},
         with([](Settings& s) { s.bindings.inputs[static_cast<int>(Action::fire)] = {key_input(key::w)}; })},
        {"not TOML", "[controls\nmouse_sensitivity = 2\n", {}, Settings{}},
        {"not text", std::string("\xff\xfe[c]\0\0", 8), {}, Settings{}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.text);
        const LoadedSettings loaded = load_settings(path_);
        EXPECT_TRUE(loaded.found);
        if (c.messages.empty()) {  // a parse error: the parser's own words, with a line
            ASSERT_EQ(loaded.messages.size(), 1u);
            EXPECT_EQ(loaded.messages[0].rfind(path_ + ":1:", 0), 0u) << loaded.messages[0];
            EXPECT_NE(loaded.messages[0].find("; the lines that read on their own are used"),
                      std::string::npos)
                << loaded.messages[0];
        } else {
            std::vector<std::string> expected;
            for (const std::string& m : c.messages)
                expected.push_back(path_ + ":" + m);
            // Compares the whole list, so a missing, extra or reordered message fails as well.
            EXPECT_EQ(loaded.messages, expected);
        }
        EXPECT_EQ(loaded.settings, c.expected);
        // Loading must leave the player's faulty text as it was, so that it can still be corrected
        // by hand.
        EXPECT_EQ(read(), c.text);
    }
}

TEST_F(SettingsFile, UnreadableFileIsReportedAndTheDefaultsUsed) {
    // A folder where the file should be, and a path through a file.
    fs::create_directories(path_);
    LoadedSettings loaded = load_settings(path_);
    EXPECT_EQ(loaded.messages,
              std::vector<std::string>{path_ + ": is not a file; using the default settings"});
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_FALSE(loaded.found);

    // A plain file used as a folder makes the system answer "Not a directory", for root too,
    // unlike a file mode.
    const std::string through_file = (dir_ / "plain").string();
    std::ofstream(through_file) << "x";
    loaded = load_settings(through_file + "/settings.toml");
    EXPECT_EQ(
        loaded.messages,
        std::vector<std::string>{
            through_file + "/settings.toml: cannot be read (Not a directory); using the default settings"});

    std::string error;
    EXPECT_FALSE(save_settings(through_file + "/settings.toml", Settings{}, error));
    EXPECT_EQ(error.rfind(through_file + "/settings.toml: cannot be written (", 0), 0u) << error;

    if (::geteuid() != 0) {  // the superuser reads a file whatever its mode
        // path_ is still a folder from the first part and has to go before write() can open a file
        // there.
        fs::remove_all(path_);
        write("[audio]\nmaster_volume = 10\n");
        fs::permissions(path_, fs::perms::none);
        loaded = load_settings(path_);
        EXPECT_EQ(loaded.messages,
                  std::vector<std::string>{
                      path_ + ": cannot be read (Permission denied); using the default settings"});
    }
}

TEST_F(SettingsFile, OversizedFileIsRefusedUnread) {
    // Just over 2 MiB, all of it one valid TOML comment, so the size is the only reason to refuse
    // it.
    write("# " + std::string(2 << 20, 'x') + "\n");
    const LoadedSettings loaded = load_settings(path_);
    EXPECT_EQ(loaded.messages,
              std::vector<std::string>{
                  path_ + ": is larger than 1 MiB, not a settings file; using the default settings"});
}

// The first argument is the configuration folder, the second the home folder. An absolute first
// one wins; otherwise ".config" under an absolute home is used; with neither, the path is empty
// and a message says that nothing will be saved.
TEST(SettingsPathTest, ConfigHomeThenHomeAndNeverARelativeOrEmptyBase) {
    EXPECT_EQ(settings_path("/cfg", "/home/p").path, "/cfg/commando/settings.toml");
    EXPECT_EQ(settings_path("", "/home/p").path, "/home/p/.config/commando/settings.toml");
    EXPECT_EQ(settings_path("relative/cfg", "/home/p").path, "/home/p/.config/commando/settings.toml");
    EXPECT_EQ(settings_path(nullptr, "/home/p").path, "/home/p/.config/commando/settings.toml");
    // The cast gives the braced list a single element type, which a bare nullptr beside string
    // literals would not.
    for (const char* home : {static_cast<const char*>(nullptr), "", "rel"}) {
        const SettingsPath none = settings_path("rel", home);
        EXPECT_TRUE(none.path.empty());
        EXPECT_NE(none.message.find("default settings, which will not be saved"), std::string::npos);
    }
    std::string error;
    EXPECT_FALSE(save_settings("", Settings{}, error));
}

// Editing settings() changes memory only; changed() is the call that writes, and it returns
// whether the save worked.
TEST_F(SettingsFile, TheStoreWritesOnlyWhenThePlayerChangesASetting) {
    const std::string faulty = "[audio]\nmaster_volume = 500\neffects_volume = 30\n";
    write(faulty);
    SettingsStore store(path_);
    EXPECT_EQ(store.messages().size(), 1u);
    EXPECT_EQ(store.settings().effects_volume, 30);
    EXPECT_EQ(read(), faulty);  // opening it wrote nothing
    store.settings().captions = true;
    ASSERT_TRUE(store.changed());
    const LoadedSettings back = load_settings(path_);
    // The save wrote out all the settings, so the refused 500 is now the default 100 in the file
    // and loads without a message.
    EXPECT_TRUE(back.messages.empty());
    EXPECT_EQ(back.settings, store.settings());
    EXPECT_EQ(back.settings.master_volume, 100);

    SettingsStore nowhere("");
    nowhere.settings().captions = true;
    EXPECT_FALSE(nowhere.changed());
    // A folder that cannot be made: the reason is kept once and play goes on.
    const std::string through_file = (dir_ / "plain").string();
    std::ofstream(through_file) << "x";
    SettingsStore blocked(through_file + "/commando/settings.toml");
    // The first failed save adds its reason after the read error from opening; the second fails
    // for the same reason and adds nothing, so the list stays at two.
    EXPECT_FALSE(blocked.changed());
    EXPECT_FALSE(blocked.changed());
    ASSERT_EQ(blocked.messages().size(), 2u);  // it could not be read either
    EXPECT_NE(blocked.messages()[1].find("cannot be written"), std::string::npos);
}

// A settings file that is a link (kept with the player's other files, say) is written through it, and
// keeps its mode.
TEST_F(SettingsFile, ALinkedFileIsWrittenThroughTheLinkAndKeepsItsMode) {
    const fs::path real = dir_ / "dotfiles" / "commando.toml";
    fs::create_directories(real.parent_path());
    std::ofstream(real) << "[audio]\nmaster_volume = 40\n";
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(fs::path(path_).parent_path());
    fs::create_symlink(real, path_);
    SettingsStore store(path_);
    store.settings().captions = true;
    ASSERT_TRUE(store.changed()) << store.messages().back();
    // Renaming a new file onto path_ itself would have put a plain file in the link's place.
    EXPECT_TRUE(fs::is_symlink(path_));
    // Mode 0600, for the owner alone. The mask leaves out the set-ID and sticky bits, so just the
    // nine access bits are compared.
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // Reads the target directly, not through the link, to prove the change arrived there beside
    // the volume already set.
    const LoadedSettings back = load_settings(real.string());
    EXPECT_TRUE(back.settings.captions);
    EXPECT_EQ(back.settings.master_volume, 40);
}

// The hook is told only the stage it is at, so the stage to die at is kept here. It must be set
// before fork(), which gives the child its own copy.
SaveStage g_kill_at;
// SIGKILL cannot be caught, so no destructor, buffer flush or cleanup runs after this point of the
// save.
void kill_here(SaveStage stage) {
    if (stage == g_kill_at) ::raise(SIGKILL);
}

// A child process killed at each point of a save leaves the old settings or the new, whole.
TEST_F(SettingsFile, KillDuringSaveLeavesTheOldFileOrTheNew) {
    const Settings old_settings;
    const Settings new_settings = every_value_changed();
    for (SaveStage stage : {SaveStage::partly_written, SaveStage::synced, SaveStage::renamed}) {
        SCOPED_TRACE(static_cast<int>(stage));
        std::string error;
        // Puts the old settings back each round, as the round before ended by saving the new ones.
        ASSERT_TRUE(save_settings(path_, old_settings, error)) << error;
        g_kill_at = stage;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string e;
            // Should the hook not fire, the child leaves through _exit, without running the
            // parent's test cleanup, and the parent's check for SIGKILL then fails.
            save_settings(path_, new_settings, e, kill_here);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const LoadedSettings loaded = load_settings(path_);
        EXPECT_TRUE(loaded.messages.empty()) << loaded.messages.front();
        // The rename is the moment of change: killed before it, the old file still stands; killed
        // after it, the new one is in place.
        EXPECT_EQ(loaded.settings, stage == SaveStage::renamed ? new_settings : old_settings);
        // A temporary file left by the killed save does not stop the next save.
        ASSERT_TRUE(save_settings(path_, new_settings, error)) << error;
        EXPECT_EQ(load_settings(path_).settings, new_settings);
    }
}

// A reader never sees part of a file while another process saves over and over, and a kill at any
// moment of that leaves one of the two whole.
TEST_F(SettingsFile, ReadersNeverSeeAPartlyWrittenFile) {
    const Settings a;
    const Settings b = every_value_changed();
    std::string error;
    ASSERT_TRUE(save_settings(path_, a, error)) << error;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Swaps between the two settings without a pause until killed; it ends by itself, with
        // status 1, only if a save fails.
        for (;;) {
            std::string e;
            if (!save_settings(path_, b, e) || !save_settings(path_, a, e)) ::_exit(1);
        }
    }
    bool saw_b = false;
    for (int i = 0; i < 300; ++i) {
        const LoadedSettings loaded = load_settings(path_);
        // Half a file would show up as a parse message or as a mixture equal to neither a nor b.
        ASSERT_TRUE(loaded.messages.empty()) << loaded.messages.front();
        ASSERT_TRUE(loaded.settings == a || loaded.settings == b);
        saw_b = saw_b || loaded.settings == b;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting does more than collect the child: once it returns, no save is running, so the last
    // load sees exactly what the kill left behind.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that had already exited after a failed save keeps its exit status, as a later kill
    // does not change it, so such a failure shows here.
    EXPECT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
    const LoadedSettings last = load_settings(path_);
    EXPECT_TRUE(last.messages.empty());
    EXPECT_TRUE(last.settings == a || last.settings == b);
    (void)saw_b;  // how far the child got is up to the scheduler
}

}  // namespace
}  // namespace commando::desktop
