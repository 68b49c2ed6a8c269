// A game controller through SDL's game-controller API: SDL's virtual joystick is plugged in, pushed and
// pulled out, and its events go through the bindings into a real mission. No window is needed: SDL's
// event and controller parts start without a display.
#include <gtest/gtest.h>

#include <cmath>

#include "content/game.h"
#include "desktop/controller.h"
#include "desktop/menu_focus.h"
#include "platform/engine.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"

namespace commando::desktop {
namespace {

constexpr double kDt = 1.0 / 60;

// Joins scripted devices, SDL's queue, the controllers and the mapper as the window loop does. The
// mapper reads settings_ live, so settings_ is declared before it and a test may rebind keys after
// construction.
class Pad : public ::testing::Test {
  protected:
    // SDL's event part has to be running before the controllers start on top of it.
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        std::string error;
        ASSERT_TRUE(pads_.init(error)) << error;
    }
    void TearDown() override { SDL_Quit(); }

    // The window loop's part: SDL's queue into the controllers and the mapper.
    void pump() {
        // Events the controllers take for themselves stop here. When one of them reports a
        // release, the mapper is told that the pad is gone, so it drops what the pad held. The
        // rest are translated into at most two input events and passed on in queue order.
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            bool released = false;
            if (pads_.handle(e, released)) {
                if (released) mapper_.handle(InputEvent{InputEvent::Kind::pad_removed});
                continue;
            }
            InputEvent events[2];
            const int n = input_events(e, events);
            for (int i = 0; i < n; ++i)
                mapper_.handle(events[i]);
        }
    }
    // An empty string from run means success. The queue is pumped at once, so the mapper has the
    // input before the next step. A failed ASSERT leaves this helper but not the test that called
    // it.
    void line(std::vector<std::string_view> words) {
        ASSERT_EQ(devices_.run(words), "");
        pump();
    }

    Settings settings_;
    InputMapper mapper_{settings_};
    Controllers pads_;
    ScriptDevices devices_;
};

TEST_F(Pad, PluggedInItMovesTurnsAndFiresInAMissionAndLetsGoWhenPulled) {
    content::Game game;
    auto& e = game.engine();
    e.load_scene(1);
    // Half a second of play lets the mission start before the player is looked up and measured.
    for (int i = 0; i < 30; ++i)
        e.run_frame(kDt);
    platform::kit::ShooterPlayer* player = platform::kit::world_of(e).player();
    ASSERT_NE(player, nullptr);
    const auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            pump();
            // Input is pumped, stepped and applied before the frame runs, so each frame plays with
            // the input gathered just before it.
            view::apply_input(e, game.state(), game_input(mapper_.step(static_cast<float>(kDt))));
            e.run_frame(kDt);
        }
    };

    line({"pad", "plug"});
    EXPECT_EQ(pads_.count(), 1);
    const platform::Vec3 start = player->object().position;
    const float yaw = player->yaw;
    line({"down", "pad:lefty-"});
    run(30);
    const platform::Vec3 moved = player->object().position;
    EXPECT_GT((moved - start).length(), 0.5f) << "the left stick walks";
    line({"up", "pad:lefty-"});
    line({"down", "pad:rightx+"});
    run(30);
    // 30 frames of 1/60 s make half a second, so a full push turns him by half of the per-second
    // rate, give or take a degree.
    EXPECT_NEAR(player->yaw - yaw, 30 * kDt * kStickDegreesPerSecond, 1.0f) << "the right stick turns right";
    line({"up", "pad:rightx+"});
    const int shots = player->current_weapon() ? player->current_weapon()->shotsFired : -1;
    line({"down", "pad:righttrigger"});
    run(30);
    ASSERT_NE(player->current_weapon(), nullptr);
    EXPECT_GT(player->current_weapon()->shotsFired, shots) << "the right trigger fires";

    // Pulled out with the stick pushed: nothing stays held.
    line({"down", "pad:lefty-"});
    // The trigger pressed above was never let go, so stick and trigger are both held at this
    // point. The two checks below therefore show that unplugging releases an axis used for
    // movement as well as one used for firing.
    line({"pad", "unplug"});
    EXPECT_EQ(pads_.count(), 0);
    const StepControls c = mapper_.step(static_cast<float>(kDt));
    EXPECT_EQ(c.move_forward, 0.0f);
    EXPECT_FALSE(c.fire);
    // Plugged in again, it works again.
    line({"pad", "plug"});
    // The press and release both arrive before the next step, which must still report the press.
    line({"tap", "pad:a"});
    EXPECT_TRUE(mapper_.step(static_cast<float>(kDt)).was_pressed(Action::use));
}

TEST_F(Pad, KeysAndMouseArriveAsSdlEventsThroughTheBindings) {
    // Bound after the mapper was built, so the tap of F below also shows that a changed binding
    // takes effect at once.
    settings_.bindings.bind(Action::fire, 0, key_input(key::f));
    line({"down", "key:W"});
    line({"tap", "key:F"});
    line({"move", "20", "-10"});
    line({"tap", "mouse:wheeldown"});
    const StepControls c = mapper_.step(static_cast<float>(kDt));
    EXPECT_EQ(c.move_forward, 1.0f);
    EXPECT_TRUE(c.fire);
    EXPECT_FLOAT_EQ(c.yaw, 20 * kMouseDegreesPerPixel);
    // SDL counts mouse movement downwards as positive, so -10 is an upward move and gives a
    // positive pitch.
    EXPECT_FLOAT_EQ(c.pitch, 10 * kMouseDegreesPerPixel);
    EXPECT_TRUE(c.was_pressed(Action::next_weapon));
    // Called directly and not through line, which would fail on the message expected here. No pad
    // has been plugged in during this test.
    EXPECT_EQ(devices_.run({"down", "pad:a"}), "no controller is plugged in ('input pad plug')");
    // check judges the words alone, without a device, so a bad script line can be refused before
    // anything is sent.
    EXPECT_EQ(ScriptDevices::check({"down", "key:Nope"}),
              "'key:Nope' is not an input name (key:W, mouse:left, pad:a)");
    EXPECT_EQ(ScriptDevices::check({"move", "1"}), "'input move' takes two numbers");
    EXPECT_EQ(ScriptDevices::check({"jump"}), "'input' needs down, up, tap, move or pad, not 'jump'");
}

}  // namespace
}  // namespace commando::desktop
