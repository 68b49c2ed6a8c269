// The scene toolkit: objects made hidden or shown, and bindings checked when the scene is built, so
// that a mistyped operation or a wrong argument kind in any of the game's scenes is an error line.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "content/game.h"
#include "content/mission_scene.h"
#include "content/scene_builder.h"
#include "mission/catalogue.h"
#include "platform/press.h"

namespace commando {
namespace {

using platform::Channel;
using platform::SceneObject;

// Runs small test scenes against the scene builder, then loads the game's own scenes and expects
// an empty error log. Probe appends a line to calls for each operation that runs, so one vector
// comparison shows which bindings fired, with what argument and in what order. Fixture holds a
// game with log capture on and content registration off, and errors() cuts the captured log down
// to the error channel. The order matters: a test registers a scene function, loads the scene and
// runs a frame, and only then presses widgets or reads the log.
class Probe : public platform::Behaviour {
  public:
    // Both tables are function statics, built on the first call, so the returned reference stays
    // valid for the rest of the program. The strings given here are the names bindings use, and
    // the three operations cover no argument, an int and a string.
    static const platform::ClassInfo& info() {
        static const platform::OpInfo ops[] = {platform::op<&Probe::ping>("ping"),
                                               platform::op<&Probe::count>("count"),
                                               platform::op<&Probe::say>("say")};
        static const platform::ClassInfo ci{"Probe", ops, {}};
        return ci;
    }
    const platform::ClassInfo& class_info() const override { return info(); }
    void ping() { calls.push_back("ping"); }
    void count(int n) { calls.push_back("count " + std::to_string(n)); }
    void say(std::string_view s) { calls.push_back("say " + std::string(s)); }
    std::vector<std::string> calls;
};

std::vector<std::string> errors(platform::Engine& e) {
    std::vector<std::string> out;
    for (const auto& l : e.log().captured())
        if (l.channel == Channel::Error) out.push_back(l.text);
    return out;
}

struct Fixture {
    // options() is static because it runs in the initialiser of game, before the fixture is
    // complete. Capture starts once the game exists and before a test can load a scene.
    Fixture() : game(options()) { game.engine().log().set_capture(true); }
    static content::GameOptions options() {
        content::GameOptions o;
        o.register_content = false;
        return o;
    }
    platform::Engine& e() { return game.engine(); }
    content::Game game;
};

TEST(SceneBuilder, BindsEachArgumentKindAndRunsThemInOrder) {
    Fixture f;
    // Null until the scene function runs. The asserted press of btn below fails first if the scene
    // was not built, so the later read of probe->calls is not reached with a null pointer.
    Probe* probe = nullptr;
    f.e().register_scene(0, "Test", [&](platform::Engine& e) {
        content::SceneBuilder b(e, "Test scene");
        probe = &e.add<Probe>(b.object("Probe"));
        // This call already binds ping, so the two binds after it make three operations on one
        // press.
        SceneObject& btn = b.button("btn", nullptr, *probe, "ping");
        EXPECT_TRUE(b.bind(btn, *probe, "count", 7));
        EXPECT_TRUE(b.bind(btn, *probe, "say", std::string("hi")));
        SceneObject& tgl = b.toggle("tgl", nullptr);
        EXPECT_TRUE(b.bind(tgl, *probe, "count", 1));
        b.button("gone", nullptr).hidden();
        EXPECT_EQ(b.faults(), 0);
    });
    f.e().load_scene(0);
    f.e().run_frame(0.02);
    ASSERT_TRUE(platform::press(f.e(), "btn"));
    ASSERT_TRUE(platform::press(f.e(), "tgl"));
    // Pressing btn gives the first three entries in the order they were bound; pressing tgl adds
    // "count 1" with the argument bound to it.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"ping", "count 7", "say hi", "count 1"}));
    std::string why;
    EXPECT_FALSE(platform::press(f.e(), "gone", why));
    EXPECT_EQ(why, "'gone' is not on screen");
    EXPECT_TRUE(errors(f.e()).empty());
}

TEST(SceneBuilder, RefusesABindingThatWouldBeDeadOrWrong) {
    struct Case {
        const char* op;
        int arg_kind;  // 0 none, 1 int, 2 string
        bool widget;
        // Compared as the whole line, so a change of wording in the builder must be made here too.
        const char* error;
    };
    const Case cases[] = {
        {.op = "pnig",
         .arg_kind = 0,
         .widget = true,
         .error = "Test scene: 'w' cannot be bound to Probe.pnig: no such operation"},
        {.op = "ping",
         .arg_kind = 1,
         .widget = true,
         .error = "Test scene: 'w' cannot be bound to Probe.ping: it takes no argument, not an int"},
        {.op = "count",
         .arg_kind = 2,
         .widget = true,
         .error = "Test scene: 'w' cannot be bound to Probe.count: it takes an int, not a string"},
        {.op = "say",
         .arg_kind = 0,
         .widget = true,
         .error = "Test scene: 'w' cannot be bound to Probe.say: it takes a string, not no argument"},
        {.op = "ping",
         .arg_kind = 0,
         .widget = false,
         .error = "Test scene: 'w' cannot be bound to Probe.ping: it is neither a button nor a toggle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // A new game for each case keeps the log to that case's single line.
        Fixture f;
        f.e().register_scene(0, "Test", [&](platform::Engine& e) {
            content::SceneBuilder b(e, "Test scene");
            auto& probe = e.add<Probe>(b.object("Probe"));
            // Both branches call get() so that the conditional yields one type, and both objects
            // are named "w" because the messages quote the name.
            SceneObject& w = c.widget ? b.button("w", nullptr).get() : b.object("w").get();
            bool bound = c.arg_kind == 0   ? b.bind(w, probe, c.op)
                         : c.arg_kind == 1 ? b.bind(w, probe, c.op, 3)
                                           : b.bind(w, probe, c.op, std::string("x"));
            EXPECT_FALSE(bound);
            EXPECT_EQ(b.faults(), 1);
            // The plain object of the last case has no button to look at. For the others, a
            // refused binding must leave nothing behind in on_click.
            if (w.button) {
                EXPECT_TRUE(w.button->on_click.empty());
            }
        });
        f.e().load_scene(0);
        f.e().run_frame(0.02);
        EXPECT_EQ(errors(f.e()), std::vector<std::string>{c.error});
    }
}

// Every scene the game ships, in both front ends, and the bare mission template: a binding fault in
// any of them is an error line here.
TEST(SceneBuilder, EveryShippedSceneBuildsWithoutABindingFault) {
    for (auto frontend : {content::Frontend::Classic, content::Frontend::Alternate}) {
        content::GameOptions o;
        o.frontend = frontend;
        content::Game game(o);
        game.engine().log().set_capture(true);
        // Scene 0 is the menu and missions start at 1, so the last index is kMissionCount itself.
        for (int n = 0; n <= mission::kMissionCount; ++n) {
            game.engine().load_scene(n);
            game.engine().run_frame(0.02);
            // Without this, a scene that never became current would still pass on an empty log.
            ASSERT_EQ(game.engine().scene_index(), n);
        }
        EXPECT_EQ(errors(game.engine()), std::vector<std::string>{});
    }
    Fixture f;
    // n is captured by value because the scene function runs after this loop has ended. Index 0
    // stays unregistered, so the loading loop starts at 1 as well.
    for (int n = 1; n <= mission::kMissionCount; ++n)
        f.e().register_scene(n, content::mission_scene_name(n), [n](platform::Engine& e) {
            content::build_mission_template(e, content::mission_template_options(n));
        });
    for (int n = 1; n <= mission::kMissionCount; ++n) {
        f.e().load_scene(n);
        f.e().run_frame(0.02);
    }
    EXPECT_EQ(errors(f.e()), std::vector<std::string>{});
}

}  // namespace
}  // namespace commando
