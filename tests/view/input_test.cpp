// The input sink: presses by object handle and the player's controls, as the console and the bot
// would give them.
#include <gtest/gtest.h>

#include "content/game.h"
#include "platform/engine.h"
#include "platform/press.h"
#include "view/input.h"
#include "view/scene_view.h"

namespace commando::view {
namespace {

constexpr double kDt = 1.0 / 60;

TEST(Input, PressByHandleRefusesWhatIsNotOnScreenAndNamesIt) {
    content::Game game;
    auto& e = game.engine();
    e.load_scene(0);
    for (int i = 0; i < 10; ++i)
        e.run_frame(kDt);
    // Some button is off screen at the splash; pressing it by handle is refused with its name.
    platform::SceneObject* hidden = nullptr;
    for (platform::SceneObject* o : e.objects())
        if (o->button && !o->active_in_hierarchy()) {
            hidden = o;
            break;
        }
    ASSERT_NE(hidden, nullptr);
    PlayerInput in;
    in.press = hidden->handle();
    InputResult r = apply_input(e, game.state(), in);
    EXPECT_FALSE(r.pressed);
    EXPECT_EQ(r.refused, "'" + hidden->name() + "' is not on screen");

    // A stale handle is refused, not followed.
    in.press = platform::ObjHandle{hidden->handle().slot, hidden->handle().gen + 1};
    r = apply_input(e, game.state(), in);
    EXPECT_FALSE(r.pressed);
    EXPECT_EQ(r.refused, "the object to press is gone");
}

TEST(Input, ValuesCompareByEveryField) {
    PlayerInput a, b;
    EXPECT_EQ(a, b);
    b.buttons = buttons::Fire;
    EXPECT_NE(a, b);
    b = a;
    b.press = platform::ObjHandle{3, 1};
    EXPECT_NE(a, b);
    EXPECT_TRUE(b.has_press());
    EXPECT_FALSE(a.has_press());
}

}  // namespace
}  // namespace commando::view
