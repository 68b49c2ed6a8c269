/*
 * Drives the engine frame by frame with small test behaviours and checks what runs, in which order
 * and when. Most tests register a scene whose builder stores the addresses of its objects in the
 * test's variables; load_scene just queues the scene, so those addresses are valid only once the
 * next frame has built it. Probe writes its lifecycle calls to the journal behind g_calls, which
 * tests clear before the stretch they compare. Lookups that keep answers are checked against the
 * plain ones after each change. The last tests make their own Engine on a memory preference store
 * and go without the journal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ads/sim_secondary.h"
#include "platform/engine.h"
#include "platform/lookup.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/widgets.h"
#include "tests/support/rig.h"

using namespace commando::platform;

namespace {

std::vector<std::string>* g_calls = nullptr;  // test-local journal, set by each fixture

// Records each engine callback as "name.what", so one journal shows the order across several
// objects. It also serves as the sample for bound operations, fields and routines.
struct Probe : Behaviour {
    explicit Probe(std::string n) : name(std::move(n)) {}
    std::string name;
    int updates = 0;
    void note(const std::string& what) {
        // The journal is null outside EngineTest; probes made there run as usual and record
        // nothing.
        if (g_calls) g_calls->push_back(name + "." + what);
    }
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override {
        ++updates;
        note("update");
    }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
    void ping() { note("ping"); }
    void later() { note("later"); }

    // The static tables are built on the first call and then shared by every Probe. The strings
    // here are the names that find_op and find_field look up.
    static const ClassInfo& info() {
        static const OpInfo ops[] = {op<&Probe::ping>("ping"), op<&Probe::later>("later")};
        static const FieldInfo fields[] = {field<&Probe::updates>("updates")};
        static const ClassInfo ci{"Probe", ops, fields};
        return ci;
    }
    const ClassInfo& class_info() const override { return info(); }

    // A coroutine that notes a step and then waits, so steps(0.1, 3) gives step0 at once, step1
    // and step2 after one wait each, and done after the third. It uses this again after each wait,
    // so it must not be resumed once the probe is gone.
    Routine steps(double each, int count) {
        for (int i = 0; i < count; ++i) {
            note("step" + std::to_string(i));
            co_await wait(each);
        }
        note("done");
    }
};

class EngineTest : public ::testing::Test, public commando::testing::Rig {
  protected:
    void SetUp() override { g_calls = &calls; }
    // The member calls is destroyed before the Rig base, so the pointer is cleared first;
    // otherwise a probe noting something during the rig's teardown would write into a dead vector.
    void TearDown() override { g_calls = nullptr; }
    std::vector<std::string> calls;
};

// Awake and enable run object by object, then start for all, then update for all, each in order of
// creation. C is inactive by the time the scene is built, so its probe appears nowhere in the
// journal.
TEST_F(EngineTest, FrameOrderAwakeEnableThenStartThenUpdate) {
    Probe* a = nullptr;
    Probe* b = nullptr;
    engine().register_scene(1, "One", [&](Engine& e) {
        auto& oa = e.create("A");
        a = &e.add<Probe>(oa, "a");
        auto& ob = e.create("B");
        b = &e.add<Probe>(ob, "b");
        auto& oc = e.create("C");
        oc.set_active(false);
        e.add<Probe>(oc, "c");
    });
    engine().load_scene(1);
    EXPECT_TRUE(calls.empty()) << "a load takes effect at the next frame";
    engine().run_frame(dt());
    EXPECT_EQ(calls, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable", "a.start",
                                               "b.start", "a.update", "b.update"}));
    EXPECT_EQ(engine().scene_index(), 1);
    EXPECT_EQ(engine().scene_name(), "One");
}

// Deactivating an object cancels its routines at once but leaves calls made with invoke pending.
// The journal therefore has later but no step1, and no update, since the object stays inactive for
// the 30 frames.
TEST_F(EngineTest, DeactivationEndsRoutinesButDelayedCallsRun) {
    Probe* p = nullptr;
    SceneObject* obj = nullptr;
    engine().register_scene(0, "S", [&](Engine& e) {
        obj = &e.create("P");
        p = &e.add<Probe>(*obj, "p");
    });
    engine().load_scene(0);
    engine().run_frame(dt());
    calls.clear();
    p->start_routine(p->steps(0.1, 3), "steps");
    EXPECT_EQ(calls, std::vector<std::string>{"p.step0"}) << "first step runs at once";
    p->invoke("later", 0.2);
    obj->set_active(false);
    EXPECT_EQ(engine().live_routines(), 0u);
    for (int i = 0; i < 30; ++i)
        engine().run_frame(dt());
    EXPECT_EQ(calls, (std::vector<std::string>{"p.step0", "p.disable", "p.later"}));
}

// Waits and delayed calls use scaled time, so 600 frames at scale zero bring them no nearer, while
// update still runs in each of those frames.
TEST_F(EngineTest, WaitsCountScaledTimeAndStallAtScaleZero) {
    Probe* p = nullptr;
    engine().register_scene(0, "S", [&](Engine& e) { p = &e.add<Probe>(e.create("P"), "p"); });
    engine().load_scene(0);
    engine().run_frame(dt());
    calls.clear();
    p->start_routine(p->steps(1.0, 1), "steps");
    p->invoke("later", 1.0);
    engine().clock().set_time_scale(0);
    for (int i = 0; i < 600; ++i)
        engine().run_frame(dt());
    EXPECT_EQ(calls.size(), 1u + 600u);  // step0 and the updates only
    calls.clear();
    engine().clock().set_time_scale(1);
    // After 59 frames the second is not quite over. The two further frames carry the clock past
    // 1.0 even if the added steps round to just below it.
    for (int i = 0; i < 59; ++i)
        engine().run_frame(dt());
    auto has = [&](const std::string& s) { return std::find(calls.begin(), calls.end(), s) != calls.end(); };
    EXPECT_FALSE(has("p.done"));
    engine().run_frame(dt());
    engine().run_frame(dt());
    EXPECT_TRUE(has("p.done"));
    EXPECT_TRUE(has("p.later"));
    // the routine ended before the delayed call: both were due in the same frame, routine scheduled first
    auto done = std::find(calls.begin(), calls.end(), "p.done");
    auto later = std::find(calls.begin(), calls.end(), "p.later");
    EXPECT_LT(done, later);
}

// The frame's delta is fixed when the frame begins. The first frame adds 0.5 and the second 0.5 ×
// 0.5 = 0.25, so scaled time is 0.75 while unscaled time is 1.0.
TEST_F(EngineTest, TimeScaleChangeTakesEffectNextFrame) {
    engine().run_frame(0.5);
    engine().clock().set_time_scale(0.5f);
    EXPECT_FLOAT_EQ(engine().clock().delta_time(), 0.5f);
    engine().run_frame(0.5);
    EXPECT_FLOAT_EQ(engine().clock().delta_time(), 0.25f);
    EXPECT_DOUBLE_EQ(engine().clock().scaled_time(), 0.75);
    EXPECT_DOUBLE_EQ(engine().clock().unscaled_time(), 1.0);
}

TEST_F(EngineTest, DestroyRemovesAtEndOfFrameAndDropsTimers) {
    Probe* p = nullptr;
    SceneObject* obj = nullptr;
    engine().register_scene(0, "S", [&](Engine& e) {
        obj = &e.create("P");
        p = &e.add<Probe>(*obj, "p");
    });
    engine().load_scene(0);
    engine().run_frame(dt());
    // The handle is taken while the object exists, because obj itself must not be touched after
    // the frame that removes it.
    ObjHandle h = obj->handle();
    // Both are due in the coming frame, and later was queued first, so it also runs first; in the
    // test of waits above the routine was queued first and the order is the reverse.
    p->invoke("later", 0.01);
    p->start_routine(p->steps(0.01, 5), "steps");
    engine().destroy(*obj);
    EXPECT_NE(engine().resolve(h), nullptr) << "still there until the end of the frame";
    calls.clear();
    engine().run_frame(dt());
    EXPECT_EQ(engine().resolve(h), nullptr);
    EXPECT_EQ(engine().live_routines(), 0u);
    // the object lives to the end of the frame, so what fell due in it still runs
    EXPECT_EQ(calls, (std::vector<std::string>{"p.update", "p.later", "p.step1", "p.disable", "p.destroy"}));
    // step1 ran and began another wait, so without the removal step2 would show up in these
    // frames. The count staying at five proves that the routine went with its object.
    for (int i = 0; i < 10; ++i)
        engine().run_frame(dt());
    EXPECT_EQ(calls.size(), 5u);
}

// A scene number that was never registered is reported once on the Error channel, with the number
// in the text, and the scene already running stays.
TEST_F(EngineTest, UnknownSceneLogsErrorAndKeepsCurrent) {
    engine().log().set_capture(true);
    engine().register_scene(0, "Menu", [](Engine& e) { e.create("x"); });
    engine().load_scene(0);
    engine().run_frame(dt());
    engine().load_scene(99);
    engine().run_frame(dt());
    EXPECT_EQ(engine().scene_index(), 0);
    auto lines = engine().log().captured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].channel, Channel::Error);
    EXPECT_NE(lines[0].text.find("99"), std::string::npos);
}

TEST_F(EngineTest, PersistentObjectSurvivesLoadsAndRefsToSceneObjectsEmpty) {
    SceneObject* keep = nullptr;
    BehaviourRef scene_ref;
    engine().register_scene(0, "A", [&](Engine& e) {
        keep = &e.create("Keep");
        e.add<Probe>(*keep, "k");
        // Marks the object to outlive scene loads. Its handle must then resolve to the same
        // address after the second load, which shows that it was kept and not rebuilt.
        e.dont_destroy_on_load(*keep);
        scene_ref = ref_to(e.add<Probe>(e.create("Gone"), "g"));
    });
    engine().register_scene(1, "B", [&](Engine& e) { e.create("Other"); });
    engine().load_scene(0);
    engine().run_frame(dt());
    ObjHandle kh = keep->handle();
    EXPECT_NE(scene_ref.get(engine()), nullptr);
    engine().load_scene(1);
    engine().run_frame(dt());
    EXPECT_EQ(scene_ref.get(engine()), nullptr);
    EXPECT_EQ(engine().resolve(kh), keep);
    // The two are Keep and Other; Gone left with scene 0.
    EXPECT_EQ(engine().objects().size(), 2u);
}

// An object counts as active only if its parents are too. The child keeps its own flag while the
// parent is off, and its awake waits until it first becomes active in the hierarchy.
TEST_F(EngineTest, EffectiveActivityFollowsParents) {
    SceneObject *parent = nullptr, *child = nullptr;
    engine().register_scene(0, "S", [&](Engine& e) {
        parent = &e.create("Parent");
        child = &e.create("Child", parent);
        e.add<Probe>(*child, "c");
        parent->set_active(false);
    });
    engine().load_scene(0);
    engine().run_frame(dt());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(child->active_self());
    EXPECT_FALSE(child->active_in_hierarchy());
    parent->set_active(true);
    EXPECT_TRUE(child->active_in_hierarchy());
    // Activating the parent runs the child's awake and enable inside the call itself, with no
    // frame in between.
    EXPECT_EQ(calls, (std::vector<std::string>{"c.awake", "c.enable"}));
}

TEST_F(EngineTest, BindingsCallOpsAndReadFields) {
    Probe* p = nullptr;
    engine().register_scene(0, "S", [&](Engine& e) { p = &e.add<Probe>(e.create("P"), "p"); });
    engine().load_scene(0);
    engine().run_frame(dt());
    const ClassInfo& ci = p->class_info();
    // Operations are found by name and called on the object passed in, so one ClassInfo serves all
    // instances.
    ci.find_op("ping")->call(*p, Arg{});
    EXPECT_EQ(calls.back(), "p.ping");
    // One frame has run, so the counter stands at 1; the write below goes straight into the
    // member.
    EXPECT_EQ(format_value(ci.find_field("updates")->get(p, engine())), "1");
    ci.find_field("updates")->set(p, engine(), Value{int32_t{41}});
    EXPECT_EQ(p->updates, 41);
}

// Widget fields that a scene left empty read as an empty reference, never as an empty widget, and
// writing them changes nothing.
struct Widgets : Behaviour {
    // The scene builder sets none of these pointers, so they stay null, which is the empty state
    // the test needs.
    TextLabel* label = nullptr;
    Toggle* toggle = nullptr;
    Slider* slider = nullptr;
    static const ClassInfo& info() {
        static const FieldInfo fields[] = {field<&Widgets::label>("label"), field<&Widgets::toggle>("toggle"),
                                           field<&Widgets::slider>("slider")};
        static const ClassInfo ci{"Widgets", {}, fields};
        return ci;
    }
    const ClassInfo& class_info() const override { return info(); }
};

TEST_F(EngineTest, EmptyWidgetFieldsReadAsNone) {
    Widgets* w = nullptr;
    engine().register_scene(0, "S", [&](Engine& e) { w = &e.add<Widgets>(e.create("W")); });
    engine().load_scene(0);
    engine().run_frame(dt());
    const ClassInfo& ci = w->class_info();
    for (const char* name : {"label", "toggle", "slider"}) {
        EXPECT_EQ(format_value(ci.find_field(name)->get(w, engine())), "none") << name;
        ci.find_field(name)->set(w, engine(), Value{true});
    }
    TextLabel text;
    text.text = "12";
    // Once the field points at a label it reads as the label's text, quoted like any string value.
    w->label = &text;
    EXPECT_EQ(format_value(ci.find_field("label")->get(w, engine())), "\"12\"");
}

// Asked every frame, the tag lookup keeps its answers; each change that can alter one is seen at once.
TEST_F(EngineTest, TagLookupsFollowEveryChange) {
    Engine& e = engine();
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    e.register_scene(0, "Tags", [&](Engine& en) {
        a = &en.create("A");
        b = &en.create("B");
        a->set_tag("Usable");
        b->set_tag("Usable");
    });
    e.load_scene(0);
    frames(1);
    // Asked twice in a row with nothing changed in between, so that the second answer can come
    // from what was kept. Of two matches, the one created first wins.
    EXPECT_EQ(e.find_with_tag("Usable"), a);
    EXPECT_EQ(e.find_with_tag("Usable"), a) << "kept";
    a->set_active(false);
    EXPECT_EQ(e.find_with_tag("Usable"), b) << "deactivated";
    a->set_active(true);
    a->set_tag("Player");
    EXPECT_EQ(e.find_with_tag("Usable"), b) << "retagged";
    EXPECT_EQ(e.find_with_tag("Player"), a);
    SceneObject* c = nullptr;
    e.build([&] { c = &e.create("C"); });
    c->set_tag("Player");
    // A now hangs under C, and both carry the tag. Deactivating C takes them both out at once, so
    // the lookup must find nothing, although A's own flag is still on.
    e.set_parent(*a, c);
    c->set_active(false);
    EXPECT_EQ(e.find_with_tag("Player"), nullptr) << "its parent deactivated";
    e.destroy(*b);
    frames(1);
    EXPECT_EQ(e.find_with_tag("Usable"), nullptr) << "destroyed";
    const std::string long_tag(40, 'x');
    b = nullptr;
    e.build([&] { e.create("D").set_tag(long_tag); });
    EXPECT_NE(e.find_with_tag(long_tag), nullptr) << "a tag too long to keep is still found";
    // Loading the scene again runs its builder again, which points a and b at the new objects. D
    // was made outside the builder and does not come back.
    e.load_scene(0);
    frames(1);
    EXPECT_EQ(e.find_with_tag(long_tag), nullptr) << "its scene unloaded";
    EXPECT_EQ(e.find_with_tag("Usable"), a);
}

// Whether a behaviour is enabled is part of what a kept answer may rest on (a collider counts only
// while enabled), whether or not its object is active at the time.
TEST_F(EngineTest, StructureCountGrowsWhenABehaviourIsEnabledOrDisabled) {
    // The off probe sits on an inactive object, where enabling or disabling it triggers no
    // callback; the count must grow all the same.
    Engine& e = engine();
    Probe* on = nullptr;
    Probe* off = nullptr;
    e.register_scene(0, "Flags", [&](Engine& en) {
        on = &en.add<Probe>(en.create("On"), "on");
        SceneObject& idle = en.create("Idle");
        off = &en.add<Probe>(idle, "off");
        idle.set_active(false);
    });
    e.load_scene(0);
    frames(1);
    for (Probe* p : {on, off}) {
        uint64_t before = e.structure_changes();
        p->set_enabled(false);
        EXPECT_GT(e.structure_changes(), before) << p->name << " disabled";
        before = e.structure_changes();
        p->set_enabled(true);
        EXPECT_GT(e.structure_changes(), before) << p->name << " enabled";
    }
}

// A behaviour that, on its first update, changes the others through `act`.
struct Changer : Behaviour {
    std::function<void()> act;
    void update() override {
        if (g_calls) g_calls->push_back("changer.update");
        // The action is moved out before it is called, so it runs once, and it stays alive during
        // the call even if it gives act a new value.
        if (act) std::exchange(act, nullptr)();
    }
    static const ClassInfo& info() {
        static const ClassInfo ci{"Changer", {}, {}};
        return ci;
    }
    const ClassInfo& class_info() const override { return info(); }
};

// What the per-frame walk does when a behaviour changes the others during it: a later one disabled
// or deactivated is skipped at once, one enabled again runs in the same frame, one destroyed still
// runs (it leaves at the end of the frame), and one made during the walk starts and runs from the
// next frame.
TEST_F(EngineTest, WalkFollowsChangesMadeDuringIt) {
    // Changer is created first, so its update runs before those of the others and its changes
    // reach probes whose turn has not come yet.
    Changer* changer = nullptr;
    Probe *off = nullptr, *back = nullptr, *gone = nullptr;
    SceneObject* hidden = nullptr;
    engine().register_scene(0, "Walk", [&](Engine& e) {
        changer = &e.add<Changer>(e.create("Changer"));
        off = &e.add<Probe>(e.create("Off"), "off");
        hidden = &e.create("Hidden");
        e.add<Probe>(*hidden, "hidden");
        back = &e.add<Probe>(e.create("Back"), "back");
        gone = &e.add<Probe>(e.create("Gone"), "gone");
    });
    engine().load_scene(0);
    frames(1);
    // Disabled before the journal is cleared, so that the enabling during the walk is a real
    // change and gets noted.
    back->set_enabled(false);
    calls.clear();
    changer->act = [&] {
        off->set_enabled(false);
        hidden->set_active(false);
        back->set_enabled(true);
        engine().destroy(gone->object());
        engine().build([&] { engine().add<Probe>(engine().create("New"), "new"); });
    };
    frames(1);
    // Disabling and enabling are noted inside changer.update, as they happen. off and hidden then
    // have no update, back has one, and gone runs once more before its disable and destroy at the
    // end of the frame. new gets awake and enable at once but no start yet.
    EXPECT_EQ(calls, (std::vector<std::string>{"changer.update", "off.disable", "hidden.disable",
                                               "back.enable", "new.awake", "new.enable", "back.update",
                                               "gone.update", "gone.disable", "gone.destroy"}));
    calls.clear();
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"new.start", "changer.update", "back.update", "new.update"}));
}

// The audio tick walks only the sources playing: a play begun on any listed source, at any time
// (paused too, or after a new value was given to the source), is advanced as every playing source is,
// and a stopped or finished one is left.
TEST_F(EngineTest, AudioTickAdvancesEverySourcePlaying) {
    Engine& e = engine();
    std::vector<SceneObject*> speakers;
    e.register_scene(0, "Sounds", [&](Engine& en) {
        for (int i = 0; i < 6; ++i) {
            SceneObject& o = en.create("S" + std::to_string(i));
            o.audio.emplace();
            o.audio->clip_seconds = 4.5 * dt();  // ends on the fifth frame
            speakers.push_back(&o);
        }
    });
    e.load_scene(0);
    frames(2);
    // Turns positions into whole frames. Rounding is needed because a position is a sum of steps
    // and may miss the exact multiple slightly.
    auto positions = [&] {
        std::vector<long> at;  // frames played, -1 when not playing
        for (SceneObject* o : speakers)
            at.push_back(o->audio->playing ? std::lround(o->audio->position / dt()) : -1);
        return at;
    };
    using At = std::vector<long>;
    speakers[4]->audio->play();
    frames(2);
    speakers[1]->audio->play();
    frames(1);
    // Source 4 has had three frames and source 1 one; the others never began.
    EXPECT_EQ(positions(), (At{-1, 1, -1, -1, 3, -1}));
    speakers[4]->audio->stop();
    // Two frames pass while paused, so source 0 gains just the one after it and source 1 goes from
    // 1 to 2.
    e.set_paused_audio(true);
    speakers[0]->audio->play();
    frames(2);
    e.set_paused_audio(false);
    frames(1);
    EXPECT_EQ(positions(), (At{1, 2, -1, -1, -1, -1})) << "a play while paused, a stop";
    // Assigning a whole new AudioSource replaces the value the engine saw before. With a clip of
    // 1.5 frames it must advance and finish within the next two frames, hence -1.
    speakers[5]->audio = AudioSource{};
    speakers[5]->audio->clip_seconds = 1.5 * dt();
    speakers[5]->audio->play();
    frames(2);
    EXPECT_EQ(positions(), (At{3, 4, -1, -1, -1, -1})) << "a new value played, to its end";
    // Source 1 reaches its fifth frame, past the 4.5 of its clip, and stops. Playing it again
    // starts from the beginning, so the last check shows 1 and not 5.
    frames(1);
    EXPECT_EQ(positions(), (At{4, -1, -1, -1, -1, -1})) << "a clip played to its end stops";
    speakers[1]->audio->play();
    frames(1);
    EXPECT_EQ(positions(), (At{-1, 1, -1, -1, -1, -1})) << "played again";
}

// A frame with nothing queued takes a shorter path; work queued from outside between such frames,
// or by a behaviour during one, must still be done when it would be otherwise.
TEST_F(EngineTest, QuietFramesStillDoWhatIsQueuedBetweenThem) {
    Engine& e = engine();
    Probe* p = nullptr;
    Changer* changer = nullptr;
    SceneObject* speaker = nullptr;
    e.register_scene(0, "Quiet", [&](Engine& en) {
        p = &en.add<Probe>(en.create("P"), "p");
        changer = &en.add<Changer>(en.create("Changer"));
        speaker = &en.create("Speaker");
    });
    e.register_scene(1, "Other", [&](Engine& en) { en.create("Other"); });
    e.load_scene(0);
    std::string delivered;
    // Three frames with nothing queued come first, so that the engine is on the short path when
    // the work arrives. The journal is cleared after them, and the one frame that follows must do
    // the work.
    auto quiet_then = [&](const std::function<void()>& queue) {
        frames(3);
        calls.clear();
        delivered.clear();
        queue();
        frames(1);
    };
    using Calls = std::vector<std::string>;

    quiet_then([&] { p->invoke("later", 0); });
    EXPECT_EQ(calls, (Calls{"p.update", "changer.update", "p.later"})) << "a delayed call";

    // Here the call is queued while the frame is already running, so the engine cannot decide at
    // the frame's start alone that there is nothing to do.
    quiet_then([&] { changer->act = [&] { p->invoke("later", 0); }; });
    EXPECT_EQ(calls, (Calls{"p.update", "changer.update", "p.later"})) << "a delayed call set in the walk";

    // step0 runs inside start_routine, before the frame. A wait of zero still ends no earlier than
    // after the updates, and the second one does not end in the same frame, so done is missing.
    quiet_then([&] { p->start_routine(p->steps(0, 2), "steps"); });
    EXPECT_EQ(calls, (Calls{"p.step0", "p.update", "changer.update", "p.step1"})) << "a routine";

    // The new probe is started before any update and then updates last, being the newest object.
    // It stays alive and is used again in the destruction case below.
    quiet_then([&] { e.build([&] { e.add<Probe>(e.create("New"), "new"); }); });
    EXPECT_EQ(calls,
              (Calls{"new.awake", "new.enable", "new.start", "p.update", "changer.update", "new.update"}))
        << "an object built during play";

    // The callback does not count unless it arrives in the one frame after the request, as
    // delivered is emptied just before.
    quiet_then([&] {
        e.services().analytics().check_and_fix_dependencies(
            [&](analytics::DependencyStatus) { delivered = "checked"; });
    });
    EXPECT_EQ(delivered, "checked") << "an analytics check";

    quiet_then([&] {
        ads::ShowOptions o;
        o.result_callback = [&](ads::ShowResult) { delivered = "shown"; };
        e.services().secondary_ads().show(ads::kRewardedPlacement, std::move(o));
    });
    EXPECT_EQ(delivered, "shown") << "a rewarded show";

    speaker->audio.emplace();
    speaker->audio->clip_seconds = 10;
    // The flag is set directly, without play(), so nothing but the rebuilt list can bring this
    // source to the audio tick.
    speaker->audio->playing = true;
    e.set_paused_audio(true);
    e.create("Late");  // the audio list is made again with the speaker in it
    frames(3);
    EXPECT_EQ(speaker->audio->position, 0) << "paused";
    // The position is exactly one step: the paused frames added nothing, and the first frame after
    // the pause already counts.
    quiet_then([&] { e.set_paused_audio(false); });
    EXPECT_DOUBLE_EQ(speaker->audio->position, dt()) << "the audio unpaused";

    // The handle is saved first, because after the frame the object can no longer be found by
    // name.
    ObjHandle gone = e.find_by_name("New")->handle();
    quiet_then([&] { e.destroy(*e.find_by_name("New")); });
    EXPECT_EQ(e.resolve(gone), nullptr) << "a destruction";
    EXPECT_EQ(calls, (Calls{"p.update", "changer.update", "new.update", "new.disable", "new.destroy"}));

    quiet_then([&] { e.load_scene(1); });
    EXPECT_EQ(e.scene_name(), "Other") << "a scene load";
}

// A figure refreshed every frame keeps its digits, and shows what set_number shows after every change,
// of the number or of the label's text from elsewhere.
TEST(NumberText, ShowsWhatSetNumberShows) {
    // Both labels get the same outside text before each step, so any difference comes from
    // NumberText leaving a label alone when it should have written.
    TextLabel kept, plain;
    NumberText figure;
    struct Step {
        int64_t n;
        const char* set_from_elsewhere;  // null: left alone
    };
    // A repeated 7 must still be written when the text was changed to "x", or to "8", which has
    // the right length. INT64_MIN has no positive counterpart, so its digits can't be had by plain
    // negation. In the last step the label already shows the right text while the number is new.
    for (const Step& s :
         {Step{0, nullptr}, Step{0, nullptr}, Step{7, nullptr}, Step{7, "x"}, Step{7, "8"},
          Step{-12, nullptr}, Step{INT64_MIN, nullptr}, Step{INT64_MIN, ""}, Step{12, "12"}}) {
        if (s.set_from_elsewhere) kept.text = plain.text = s.set_from_elsewhere;
        figure.show(&kept, s.n);
        set_number(&plain, s.n);
        EXPECT_EQ(kept.text, plain.text) << s.n;
    }
    figure.show(nullptr, 3);  // no label: nothing to show
}

// The lookups a behaviour keeps between frames answer as the plain ones after every change.
TEST_F(EngineTest, KeptLookupsAnswerAsThePlainOnes) {
    Engine& e = engine();
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    e.register_scene(0, "Kept", [&](Engine& en) {
        a = &en.create("A");
        b = &en.create("B");
        b->set_tag("Usable");
    });
    e.load_scene(0);
    frames(1);
    TagLookup usable("Usable");
    BehaviourLookup<Probe> probe;
    PrefLookup cash("Cash");
    BehaviourRef slot;
    SlotLookup<Probe> slot_probe;
    // Asks each kept lookup and its plain counterpart in the same state. Calling it after every
    // change also refills what is kept, so the next change meets a filled lookup and not an empty
    // one.
    auto same = [&](const char* after) {
        EXPECT_EQ(usable.get(e), e.find_with_tag("Usable")) << after;
        EXPECT_EQ(probe.get(e, a), a->get<Probe>()) << after;
        EXPECT_EQ(cash.get(e.prefs()), e.prefs().get("Cash")) << after;
        EXPECT_EQ(slot_probe.get(e, slot), slot.as<Probe>(e)) << after;
    };
    same("at first");
    a->set_tag("Usable");
    same("retagged");
    Probe* p = nullptr;
    e.build([&] { p = &e.add<Probe>(*a, "p"); });
    same("a behaviour added");
    EXPECT_EQ(probe.get(e, a), p);
    // The lookup was last asked about A; its answer must not be reused for B.
    EXPECT_EQ(probe.get(e, b), nullptr) << "another object";
    // Assigning the slot is a plain write to a local variable that the engine does not see, so the
    // lookup has to compare the reference itself and can't rely on the engine's change count.
    slot = ref_to(*p);
    same("a slot set, nothing else changed");
    Probe* q = nullptr;
    e.build([&] { q = &e.add<Probe>(*b, "q"); });
    same("another behaviour added");
    slot = ref_to(*q);
    same("the slot set to another, nothing else changed");
    a->set_active(false);
    same("deactivated");
    prefs().set("Cash", 5);
    same("a preference set");
    prefs().set("Cash", 5);
    // load is a second way to change a stored value, besides set, and must be noticed as well.
    prefs().load("Cash", 7);
    same("a preference loaded");
    prefs().remove("Cash");
    same("a preference removed");
    // The slot refers to q, which goes with B, so both forms must now give null instead of the old
    // address.
    e.destroy(*b);
    frames(1);
    same("destroyed");
    // The builder stores new objects in a and b, so the comparison runs on the rebuilt scene,
    // while the slot still names a behaviour that is gone.
    e.load_scene(0);
    frames(1);
    same("the scene loaded again");
}

// Whole floats drop the decimal point and others keep the fewest digits that identify them, so
// 0.05f gives "0.05" and not the digits of its double value. In strings the line break, the quote
// and the backslash each become two characters inside the quotes.
TEST(ValueFormat, FloatsShortestAndStringsEscaped) {
    EXPECT_EQ(format_value(Value{150.0f}), "150");
    EXPECT_EQ(format_value(Value{0.05f}), "0.05");
    EXPECT_EQ(format_value(Value{-0.0500001f}), "-0.0500001");
    EXPECT_EQ(format_value(Value{std::string("a\n\"b\\")}), "\"a\\n\\\"b\\\\\"");
    EXPECT_EQ(format_value(Value{ObjectState{true, false}}), "self=true effective=false");
    EXPECT_EQ(format_value(Value{None{}}), "none");
}

}  // namespace

namespace {
// The second function given to register_scene can refuse a load. Returning false must leave the
// menu and its objects in place, and the reason it stored appears in a single log line after the
// scene's number and name.
TEST(EngineScenes, RefusedPrepareKeepsTheCurrentScene) {
    MemoryPrefStore prefs;
    Engine engine(prefs);
    engine.log().set_capture(true);
    engine.register_scene(0, "Menu", [](Engine& e) { e.create("menu"); });
    engine.register_scene(
        1, "Bad", [](Engine& e) { e.create("bad"); },
        [](Engine&, std::string& error) {
            error = "missions/mission_00.toml:3:1: missing field 'index'";
            return false;
        });
    engine.load_scene(0);
    engine.run_frame(0.02);
    engine.load_scene(1);
    engine.run_frame(0.02);
    EXPECT_EQ(engine.scene_index(), 0);
    ASSERT_NE(engine.find_by_name("menu"), nullptr);
    auto lines = engine.log().captured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "Scene 1 \"Bad\" couldn't be loaded: missions/mission_00.toml:3:1: missing field 'index'");
}
}  // namespace

namespace {
// A plain extension (no engine argument) and one that takes its engine.
struct PlainExt {
    // The default of on is the opposite of a zeroed bool, so the test can tell member defaults
    // from plain zeroed memory.
    int n = 0;
    bool on = true;
};
struct EngineExt {
    // Taking an Engine in the constructor lets the test see which engine built the extension.
    explicit EngineExt(Engine& e) : engine(&e) {}
    Engine* engine;
};

// Extensions are found by type within an engine. Writing 3 through one call and reading it through
// the next shows that a keeps its object, and the 0 in b shows that the two engines share none.
TEST(EngineExtensions, EachEngineHoldsItsOwnMadeOnFirstUse) {
    MemoryPrefStore pa, pb;
    Engine a(pa), b(pb);
    a.ext<PlainExt>().n = 3;
    EXPECT_EQ(a.ext<PlainExt>().n, 3);
    EXPECT_EQ(b.ext<PlainExt>().n, 0);
    EXPECT_TRUE(b.ext<PlainExt>().on);  // value-initialised keeps member defaults
    EXPECT_EQ(a.ext<EngineExt>().engine, &a);
    EXPECT_EQ(b.ext<EngineExt>().engine, &b);
    EXPECT_EQ(&a.ext<PlainExt>(), &a.ext<PlainExt>());
}
}  // namespace

namespace {
// A second class, unrelated to Probe except through Behaviour, for asking a reference for the
// wrong type.
struct Other : Behaviour {
    static const ClassInfo& info() {
        static const ClassInfo ci{"Other", {}, {}};
        return ci;
    }
    const ClassInfo& class_info() const override { return info(); }
};

// A reference gives a pointer only if its behaviour still exists and is of the class asked for or
// derived from it; otherwise it gives null, so callers must check the result each time.
TEST(BehaviourRefs, HandOutOnlyTheirOwnClassAndNothingOnceGone) {
    MemoryPrefStore prefs;
    Engine e(prefs);
    BehaviourRef ref;
    e.register_scene(0, "A", [&](Engine& en) { ref = ref_to(en.add<Probe>(en.create("P"), "p")); });
    e.register_scene(1, "B", [](Engine& en) { en.create("Q"); });
    e.load_scene(0);
    e.run_frame(0.02);
    ASSERT_NE(ref.as<Probe>(e), nullptr);
    EXPECT_EQ(ref.as<Probe>(e)->name, "p");
    EXPECT_EQ(ref.as<Other>(e), nullptr) << "another class is never handed out";
    EXPECT_EQ(ref.as<Behaviour>(e), ref.get(e)) << "a base class still is";
    e.load_scene(1);
    e.run_frame(0.02);
    EXPECT_EQ(ref.get(e), nullptr) << "its object went with its scene";
    EXPECT_EQ(ref.as<Probe>(e), nullptr);
}
}  // namespace
