// The scene view against the console: at every line of every scenario script, what the view says
// about panels, labels, the player and the mission's counts is what the console's `get` prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "apps/script.h"
#include "content/game.h"
#include "frontend/MainManager.h"
#include "frontend/MainmenuManager.h"
#include "frontend/StoreControler.h"
#include "mission/Mission_control.h"
#include "mission/gamecontroler.h"
#include "mission/targets.h"
#include "platform/engine.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/value.h"
#include "state/game_state.h"
#include "support/script_run.h"
#include "view/scene_view.h"

namespace fs = std::filesystem;

namespace commando::view {
namespace {

using platform::Behaviour;
using platform::SceneObject;
using platform::TextLabel;

// What a field's `get` must print, worked out from the view alone (the engine only names the object
// the field refers to). Empty: the view has nothing to say about it.
using Expect = std::function<std::string(Behaviour&, const SceneView&)>;

// One console field and the way to work out its printed value from the view. `cls` and `field` do
// double duty: first_of looks the behaviour up by `cls`, and the test builds the script line `get
// cls.field` from both, so they must be spelled as the console knows them.
struct Probe {
    const char* cls;
    const char* field;
    Expect expect;
};

// There are three outcomes. A null field gives "none", an object held as a widget gives text such
// as "self=true effective=false" (switched on under a hidden parent), and an object the view does
// not list as a widget gives an empty string, which the test passes over without comparing.
std::string activity(const SceneView& v, const SceneObject* o) {
    if (!o) return "none";
    if (const Widget* w = v.widget(o->handle()))
        return std::string("self=") + (w->active_self ? "true" : "false") +
               " effective=" + (w->active ? "true" : "false");
    return {};
}

// The member pointer is a template argument, so the lambda captures nothing. The static_cast is
// unchecked: it holds because the behaviour handed in was found by `cls`, so B and `cls` have to
// name the same class.
template <class B, SceneObject* B::*F>
Probe object_probe(const char* cls, const char* field) {
    return {cls, field, [](Behaviour& b, const SceneView& v) { return activity(v, static_cast<B&>(b).*F); }};
}

// A label field prints its text quoted; the view's widget for the label's object must hold it.
template <class B, TextLabel* B::*F>
Probe label_probe(const char* cls, const char* field) {
    // The field points at the label itself and not at the object carrying it, while the view is
    // keyed by object. The owner is therefore found by comparing label addresses over the scene's
    // objects, and its handle leads to the widget.
    return {cls, field, [](Behaviour& b, const SceneView& v) -> std::string {
                const TextLabel* label = static_cast<B&>(b).*F;
                if (!label) return "none";
                for (const SceneObject* o : b.engine().objects())
                    if (o->label && &*o->label == label) {
                        const Widget* w = v.widget(o->handle());
                        return w ? platform::quote(w->text) : std::string();
                    }
                return {};
            }};
}

// Both runs of the test refer to a probe by its index in this table, so one table has to serve the
// whole test. Beyond that the order of the entries is free.
std::vector<Probe> probes() {
    using mission::gamecontroler;
    using mission::Mission_control;
    using G = gamecontroler;
    using M = Mission_control;
    // Counters are read from the view's HUD and not from the behaviour. The same field name can
    // map to different counts: Die_enemy of Mission_control is compared with hud.kills, Die_enemy
    // of targets with hud.targets_hit. Floats go through platform::format_float, because the
    // comparison is between texts.
    std::vector<Probe> p = {
        object_probe<G, &G::gameover>("gamecontroler", "gameover"),
        object_probe<G, &G::gameclear>("gamecontroler", "gameclear"),
        object_probe<G, &G::gamepause>("gamecontroler", "gamepause"),
        object_probe<G, &G::HealthPannel>("gamecontroler", "HealthPannel"),
        object_probe<G, &G::desc1>("gamecontroler", "desc1"),
        object_probe<G, &G::desc2>("gamecontroler", "desc2"),
        object_probe<G, &G::pickbtn>("gamecontroler", "pickbtn"),
        object_probe<G, &G::poortext>("gamecontroler", "poortext"),
        object_probe<M, &M::missionpanel>("Mission_control", "missionpanel"),
        object_probe<M, &M::pausebtn>("Mission_control", "pausebtn"),
        object_probe<M, &M::enemycounter>("Mission_control", "enemycounter"),
        object_probe<M, &M::healthbar>("Mission_control", "healthbar"),
        object_probe<M, &M::timer>("Mission_control", "timer"),
        object_probe<M, &M::bullets>("Mission_control", "bullets"),
        label_probe<M, &M::desc1>("Mission_control", "desc1"),
        label_probe<M, &M::desc2>("Mission_control", "desc2"),
        label_probe<mission::targets, &mission::targets::total>("targets", "total"),
        label_probe<mission::targets, &mission::targets::shooted>("targets", "shooted"),
        {"Mission_control", "Die_enemy",
         [](Behaviour&, const SceneView& v) { return std::to_string(v.hud.kills); }},
        {"Mission_control", "total_enemy",
         [](Behaviour&, const SceneView& v) { return std::to_string(v.hud.enemies_needed); }},
        {"targets", "Die_enemy",
         [](Behaviour&, const SceneView& v) { return std::to_string(v.hud.targets_hit); }},
        {"ShooterPlayer", "hitPoints",
         [](Behaviour&, const SceneView& v) { return platform::format_float(v.player.hit_points); }},
        {"ShooterPlayer", "yaw",
         [](Behaviour&, const SceneView& v) { return platform::format_float(v.camera.yaw); }},
        {"ShooterPlayer", "pitch",
         [](Behaviour&, const SceneView& v) { return platform::format_float(v.camera.pitch); }},
    };
    using F = frontend::MainmenuManager;
    p.push_back(object_probe<F, &F::Exit>("MainmenuManager", "Exit"));
    p.push_back(object_probe<F, &F::Mian>("MainmenuManager", "Mian"));
    p.push_back(object_probe<F, &F::levelsPanel>("MainmenuManager", "levelsPanel"));
    p.push_back(object_probe<F, &F::Store>("MainmenuManager", "Store"));
    p.push_back(object_probe<F, &F::splash>("MainmenuManager", "splash"));
    using A = frontend::MainManager;
    p.push_back(object_probe<A, &A::MainPanel>("MainManager", "MainPanel"));
    p.push_back(object_probe<A, &A::MissionPanel>("MainManager", "MissionPanel"));
    p.push_back(object_probe<A, &A::StorePanel>("MainManager", "StorePanel"));
    p.push_back(object_probe<A, &A::ExitPanel>("MainManager", "ExitPanel"));
    using S = frontend::StoreControler;
    p.push_back(label_probe<S, &S::TotalCoins>("StoreControler", "TotalCoins"));
    p.push_back(label_probe<S, &S::GunPrice>("StoreControler", "GunPrice"));
    p.push_back(object_probe<S, &S::buybtn>("StoreControler", "buybtn"));
    p.push_back(object_probe<S, &S::Equiped>("StoreControler", "Equiped"));
    p.push_back(object_probe<S, &S::Notenoughcash>("StoreControler", "Notenoughcash"));
    return p;
}

// Takes the first match in scene order, whether or not its object is active, and gives null when
// the loaded scene has no behaviour of that class. The first run uses that null to leave a probe
// out.
Behaviour* first_of(platform::Engine& e, std::string_view cls) {
    for (SceneObject* o : e.objects())
        for (auto& b : o->behaviours())
            if (b->class_info().name == cls) return b.get();
    return nullptr;
}

// Directory iteration has no defined order, so the paths are sorted to keep the order of the test
// cases stable. A missing scenarios folder makes the iterator throw.
std::vector<std::string> scenario_files() {
    std::vector<std::string> files;
    fs::path root = fs::path(COMMANDO_TEST_DATA) / "scenarios";
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".scn") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Parses the options out of the script's text. Each run calls it for a fresh set, because each
// adds its own `viewmark` command with a different action.
apps::ScriptOptions options_of(const std::string& text) {
    std::istringstream in(text);
    return commando::testing::script_options(in);
}

// Lines that change nothing the view shows and that must stay where they are.
bool is_command(const std::string& line) {
    // Blank lines and comments, indented ones too, are not commands: for "  # note" the first
    // character that counts is '#', so no mark follows it.
    const auto first = line.find_first_not_of(" \t\r");
    return first != std::string::npos && line[first] != '#';
}

class ViewAgainstConsole : public ::testing::TestWithParam<std::string> {};

// The script runs twice because the `get` lines have to be in the text before a run starts, yet
// which of them can be answered depends on the scene loaded at that point. The first run records
// that, the second asks. This relies on both runs going through the same scenes.
TEST_P(ViewAgainstConsole, EveryProbeAgreesAtEveryLine) {
    std::ifstream file(GetParam());
    std::stringstream buf;
    buf << file.rdbuf();
    const std::string script = buf.str();
    const std::vector<Probe> table = probes();

    // First run: which probes resolve after each line (the loaded scene decides).
    std::vector<std::vector<std::size_t>> present;
    apps::ScriptOptions o1 = options_of(script);
    o1.extra_commands.push_back(
        {"viewmark", 0, 0, [&](content::Game& g, const apps::ScriptLine&, std::string&) {
             // One list of probe indices is stored for each mark reached. A script that stops
             // early leaves fewer lists than it has commands.
             std::vector<std::size_t> ids;
             for (std::size_t i = 0; i < table.size(); ++i)
                 if (first_of(g.engine(), table[i].cls)) ids.push_back(i);
             present.push_back(std::move(ids));
             return 0;
         }});
    std::string marked;
    {
        std::istringstream in(script);
        for (std::string line; std::getline(in, line);) {
            // Each original line is copied unchanged and the mark goes on a line of its own after
            // it, so the mark sees the state that the command left.
            marked += line + "\n";
            if (is_command(line)) marked += "viewmark\n";
        }
    }
    std::ostringstream out1, err1;
    {
        std::istringstream in(marked);
        apps::run_script(o1, in, GetParam(), out1, err1);
    }

    // Second run: each mark reads the view and works out what the gets after it must print.
    std::string probed;
    std::size_t mark = 0;
    {
        std::istringstream in(script);
        for (std::string line; std::getline(in, line);) {
            probed += line + "\n";
            // `mark` counts commands just as the first pass did, so present[mark] belongs to the
            // line just copied. Once the lists run out no more marks are written, which keeps the
            // second run's callback from indexing past the end of `present`.
            if (!is_command(line) || mark >= present.size()) continue;
            probed += "viewmark\n";
            for (std::size_t id : present[mark])
                probed += std::string("get ") + table[id].cls + "." + table[id].field + "\n";
            ++mark;
        }
    }
    std::vector<std::pair<std::string, std::string>> expected;  // get line's prefix, value
    SceneView view;
    std::size_t at = 0;
    apps::ScriptOptions o2 = options_of(script);
    o2.extra_commands.push_back(
        {"viewmark", 0, 0, [&](content::Game& g, const apps::ScriptLine&, std::string&) {
             // The same view is refilled at each mark, so values left over from an earlier read
             // would show up as mismatches. The read happens before the gets that follow the mark,
             // and no command stands between them.
             read_view(g.engine(), {}, view);
             for (std::size_t id : present[at]) {
                 const Probe& p = table[id];
                 Behaviour* b = first_of(g.engine(), p.cls);
                 std::string want = b ? p.expect(*b, view) : std::string();
                 // An expectation is stored even when its value is empty, so that the list stays
                 // in step with the order of the `get` lines.
                 expected.emplace_back(std::string(p.cls) + "." + p.field + " = ", want);
             }
             ++at;
             return 0;
         }});
    std::ostringstream out2, err2;
    {
        std::istringstream in(probed);
        apps::run_script(o2, in, GetParam(), out2, err2);
    }

    // The get answers in order; every answer the view can speak to must match it.
    std::istringstream printed(out2.str());
    std::size_t next = 0, compared = 0;
    for (std::string line; std::getline(printed, line) && next < expected.size();) {
        const auto& [prefix, want] = expected[next];
        // Other output is skipped, and `next` moves on only at a line that begins with the awaited
        // prefix. For "Mission_control.Die_enemy = 3" the prefix ends after "= " and "3" is
        // compared.
        if (line.rfind(prefix, 0) != 0) continue;
        ++next;
        if (want.empty()) continue;
        ++compared;
        EXPECT_EQ(line.substr(prefix.size()), want) << "after the view mark for " << prefix;
    }
    // A get without an answer leaves `next` waiting at its prefix, so the count falls short here
    // and the script's errors are shown.
    EXPECT_EQ(next, expected.size()) << "some gets were not answered:\n" << err2.str();
    // Without this a scenario where the view had nothing to say would pass having compared
    // nothing.
    EXPECT_GT(compared, 0u);
}

// The renderer snaps interpolation on scene_changed: a mission loaded again (a retry) must say so
// as much as a new scene, and a load that never took effect must not.
TEST(SceneChanged, IsSetByEveryLoadThatTookEffectAndOnlyOnce) {
    content::Game game;
    platform::Engine& e = game.engine();
    SceneView view;
    struct Step {
        int load;  // -1: no load before the step
        bool changed;
    };
    // Loading scene 1 twice is the telling case: the index stays 1, so a check on the index alone
    // would miss the second load. The steps with -1 show that the flag drops again at the next
    // read.
    const Step steps[] = {
        {0, true},    // the first read
        {-1, false},  //
        {1, true},    // a mission
        {-1, false},  //
        {1, true},    // the same mission again
        {-1, false},  //
        {99, false},  // no such scene: the mission stays
        {0, true},    // back to the menu
    };
    int n = 0;
    for (const Step& s : steps) {
        if (s.load >= 0) e.load_scene(s.load);
        e.run_frame(1.0 / 60);
        // The view is read at the quiet steps too, since a read is what stores the load count that
        // the next one compares with.
        read_view(e, {}, view);
        EXPECT_EQ(view.scene_changed, s.changed) << "step " << n << " (load " << s.load << ")";
        ++n;
    }
    EXPECT_EQ(view.scene_index, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ViewAgainstConsole, ::testing::ValuesIn(scenario_files()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // gtest accepts only letters, digits and underscores in these names
                             // and wants them unique. A script "store/buy-gun.scn" becomes
                             // "store_buy_gun", so two scripts whose folder and stem differ only
                             // in punctuation would clash.
                             std::string name = fs::path(info.param).parent_path().filename().string() + "_" +
                                                fs::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace commando::view
