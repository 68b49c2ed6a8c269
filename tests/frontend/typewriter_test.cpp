// The typewriter routine on a bare engine: one character per 0.05 s of game time, then the sound stops.
#include <gtest/gtest.h>

#include "frontend/typewriter.h"
#include "platform/engine.h"

using namespace commando;
using platform::Engine;
using platform::SceneObject;

namespace {

// Has no behaviour of its own; it is needed because a routine is started on a behaviour and then
// lives with that behaviour's object.
struct Host : platform::Behaviour {
    static const platform::ClassInfo& info() {
        static const platform::ClassInfo ci{"Host", {}, {}};
        return ci;
    }
    const platform::ClassInfo& class_info() const override { return info(); }
};

class Typewriter : public ::testing::Test {
  protected:
    // A frame of exactly one typing step keeps the expected counts free of rounding.
    static constexpr double dt = frontend::kTypingStep;

    void SetUp() override {
        engine.register_scene(0, "S", [this](Engine& e) {
            self = &e.create("briefing");
            self->audio.emplace();
            // Far longer than the 5 s or so that the longest test runs, so when playing turns
            // false it is the routine that stopped the sound, not the end of the clip.
            self->audio->clip_seconds = 1000;
            host = &e.add<Host>(*self);
            label = &e.create("label").label.emplace();
        });
        engine.load_scene(0);
        engine.run_frame(dt);
        self->audio->play();
    }
    void type(std::string text) {
        host->start_routine(frontend::typewriter(*self, label, std::move(text)), "t");
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.run_frame(dt);
    }

    // Declared before the engine because members are built in this order and the engine's
    // constructor takes it.
    platform::MemoryPrefStore prefs;
    Engine engine{prefs};
    SceneObject* self = nullptr;
    Host* host = nullptr;
    platform::TextLabel* label = nullptr;
};

// The blank appears within the call that starts the routine, the other three characters with one
// frame each, and the fourth frame stops the sound. Typing appends, so the "ab" already in the
// label stays.
TEST_F(Typewriter, OneCharacterAStepThenTheSoundStops) {
    label->text = "ab";
    type(" c\nd");
    EXPECT_EQ(label->text, "ab ") << "the first character comes at once";
    frames(3);
    EXPECT_EQ(label->text, "ab c\nd") << "the last of n characters after (n - 1) steps";
    EXPECT_TRUE(self->audio->playing);
    frames(1);
    EXPECT_FALSE(self->audio->playing) << "the sound stops n steps after the start";
    EXPECT_EQ(engine.live_routines(), 0u);
    frames(5);
    EXPECT_EQ(label->text, "ab c\nd");
}

TEST_F(Typewriter, NothingToTypeStopsTheSoundAtOnce) {
    type("");
    EXPECT_FALSE(self->audio->playing);
    EXPECT_EQ(label->text, "");
    EXPECT_EQ(engine.live_routines(), 0u);
}

// The 100 frames pass no game time, so only the first character is there. After the thaw two
// frames type y and z and the third stops the sound.
TEST_F(Typewriter, StallsWhileTheClockIsFrozen) {
    type("xyz");
    engine.clock().set_time_scale(0);
    frames(100);
    EXPECT_EQ(label->text, "x");
    EXPECT_TRUE(self->audio->playing);
    engine.clock().set_time_scale(1);
    frames(3);
    EXPECT_EQ(label->text, "xyz");
    EXPECT_FALSE(self->audio->playing);
}

// The 'e' comes with the one frame before the deactivation; the ten frames after it add nothing,
// as the routine is gone rather than paused.
TEST_F(Typewriter, DeactivationEndsTheRoutineAndKeepsWhatWasTyped) {
    type("hello");
    frames(1);
    self->set_active(false);
    frames(10);
    EXPECT_EQ(label->text, "he");
    EXPECT_EQ(engine.live_routines(), 0u);
}

}  // namespace
