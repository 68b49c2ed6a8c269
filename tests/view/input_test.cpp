// The input sink: presses by object handle and the player's controls, as the console and the bot
// would give them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "content/game.h"
#include "platform/ads/sim_secondary.h"
#include "platform/engine.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/press.h"
#include "platform/services.h"
#include "view/input.h"
#include "view/scene_view.h"

namespace commando::view {
namespace {

// Checks apply_input on running games: an input is applied, a frame is run, and the game's state
// is looked at. The largest test keeps two games in step, one with the player's fields set
// directly and one fed PlayerInput values, and compares a text fingerprint of both after each
// frame. Its plan is a list of steps, so a new control is covered by adding a step that says the
// same thing in both forms. The other tests cover refused presses, absurd numbers and skipping an
// advertisement.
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
    // The slot is still in use but the generation is one past the object's own: slot 3, generation
    // 1 would be asked for as slot 3, generation 2. Were the slot alone looked at, the hidden
    // button would be found and the refusal would carry its name instead.
    r = apply_input(e, game.state(), in);
    EXPECT_FALSE(r.pressed);
    EXPECT_EQ(r.refused, "the object to press is gone");
}

TEST(Input, ValuesCompareByEveryField) {
    PlayerInput a, b;
    EXPECT_EQ(a, b);
    b.buttons = buttons::Fire;
    EXPECT_NE(a, b);
    // Puts the buttons back to equal, so the next inequality can come from the press alone.
    b = a;
    b.press = platform::ObjHandle{3, 1};
    EXPECT_NE(a, b);
    EXPECT_TRUE(b.has_press());
    EXPECT_FALSE(a.has_press());
}

// One step of a player's plan: what the autoplay's hands do, and the same as an input.
struct Step {
    int frames;
    // Called before each frame of the step; empty where the hands do nothing. A step with a press
    // by name doesn't call it.
    std::function<void(platform::kit::ShooterPlayer&, platform::Engine&)> by_hand;
    PlayerInput input;
    const char* press = nullptr;  // a button to press by name (by hand) or by handle (input)
};

// Gives the first object of that name that is active, passing over hidden ones of the same name,
// or null when there is none.
platform::SceneObject* shown(platform::Engine& e, std::string_view name) {
    for (platform::SceneObject* o : e.objects())
        if (o->name() == name && o->active_in_hierarchy()) return o;
    return nullptr;
}

// Writes what the two games must agree on as text, so a failed comparison shows the differing
// values. Floats are printed with six decimals, so smaller differences go unseen. Without a
// player, that part is left out.
std::string fingerprint(platform::Engine& e) {
    std::string s = std::to_string(e.clock().frame_count());
    auto* p = platform::kit::world_of(e).player();
    if (p) {
        const auto pos = p->object().position;
        s += " pos " + std::to_string(pos.x) + "," + std::to_string(pos.z) + " yaw " +
             std::to_string(p->yaw) + " pitch " + std::to_string(p->pitch) + " hp " +
             std::to_string(p->hitPoints);
        if (auto* w = p->current_weapon())
            s += " " + w->displayName + " " + std::to_string(w->bulletsLeft) + "/" +
                 std::to_string(w->reserveAmmo) + " shots " + std::to_string(w->shotsFired);
    }
    // Enemies are listed in the engine's object order, so a different order of unequal hit points
    // counts as a difference too.
    for (platform::SceneObject* o : e.objects())
        if (auto* en = o->get<platform::kit::ShooterEnemy>()) s += " " + std::to_string(en->hitPoints);
    // The log is not cleared during the test, so this holds all the lines captured since the start
    // and also catches a message written in a different frame.
    for (const auto& line : e.log().captured())
        s += "\n" + line.text;
    return s;
}

// Mission 0 played twice side by side: once with the kit's inputs set by hand as the autoplay sets
// them, once through apply_input. Both games must agree after every frame.
TEST(Input, DrivesThePlayerAsTheAutoplaysHandsDo) {
    using platform::kit::ShooterPlayer;
    PlayerInput walk;
    walk.move_z = 1;
    // A change per frame, not a target: over the step's 40 frames it adds up to a turn of 60.
    walk.yaw_delta = 1.5f;
    PlayerInput strafe_fire;
    strafe_fire.move_x = -1;
    strafe_fire.pitch_delta = -0.5f;
    strafe_fire.buttons = buttons::Fire;
    PlayerInput sprint;
    sprint.move_z = 1;
    sprint.buttons = buttons::Sprint;
    PlayerInput reload;
    reload.buttons = buttons::Reload;
    PlayerInput next;
    next.buttons = buttons::NextWeapon;
    PlayerInput use;
    use.buttons = buttons::Use;
    PlayerInput back;
    back.buttons = buttons::Back;
    const std::vector<Step> plan = {
        {1, {}, {}, "btnSkip"},
        {40,
         [](ShooterPlayer& p, platform::Engine&) {
             p.moveInput = {0, 0, 1}, p.yaw += 1.5f;
         },
         walk},
        {30,
         [](ShooterPlayer& p, platform::Engine&) {
             p.moveInput = {-1, 0, 0};
             p.pitch -= 0.5f;
             p.fireInput = true;
         },
         strafe_fire},
        {20,
         [](ShooterPlayer& p, platform::Engine&) {
             p.moveInput = {0, 0, 1};
             p.sprintInput = true;
             // Fields set by hand stay set until changed, while an input states all the controls
             // anew. The sprint input has no Fire button, so the hand has to let go of the trigger
             // here to match it.
             p.fireInput = false;
         },
         sprint},
        {1,
         [](ShooterPlayer& p, platform::Engine&) {
             // Clears movement and sprint for the same reason; the idle step that follows has no
             // hand action and relies on them being off.
             p.moveInput = {};
             p.sprintInput = false;
             p.reload();
         },
         reload},
        {30, {}, {}},
        {1, [](ShooterPlayer& p, platform::Engine&) { p.next_weapon(); }, next},
        {1, [](ShooterPlayer& p, platform::Engine&) { (void)p.use(); }, use},
        {1, [](ShooterPlayer&, platform::Engine& e) { e.app().press_back_key(); }, back},
        {20, {}, {}},
    };

    content::Game by_hand, by_input;
    for (content::Game* g : {&by_hand, &by_input}) {
        // Switched on before the scene loads, so what loading logs is compared as well.
        g->engine().log().set_capture(true);
        g->prefs().set("Load_Things", 0);
        g->engine().load_scene(1);
        for (int i = 0; i < 12; ++i)
            g->engine().run_frame(kDt);
    }
    // The games must agree before any input. A failure here means that equal set-ups already drift
    // apart, which is no fault of apply_input.
    ASSERT_EQ(fingerprint(by_hand.engine()), fingerprint(by_input.engine()));
    const platform::Vec3 start = platform::kit::world_of(by_input.engine()).player()->object().position;
    for (const Step& s : plan) {
        for (int f = 0; f < s.frames; ++f) {
            auto& a = by_hand.engine();
            auto& b = by_input.engine();
            // Looked up again each frame, so no pointer to the player is kept across run_frame.
            ShooterPlayer* pa = platform::kit::world_of(a).player();
            ASSERT_NE(pa, nullptr);
            if (s.press) {
                ASSERT_TRUE(platform::press(a, s.press));
                PlayerInput in = s.input;
                platform::SceneObject* target = shown(b, s.press);
                ASSERT_NE(target, nullptr);
                // A handle is looked up in the engine it is used on, so it is taken from game b
                // and not from the game played by hand.
                in.press = target->handle();
                EXPECT_TRUE(apply_input(b, by_input.state(), in).pressed);
            } else {
                if (s.by_hand) s.by_hand(*pa, a);
                // Held inputs repeat each frame; one-shot buttons act in the step's first frame only.
                PlayerInput in = s.input;
                // Only the buttons are masked. Movement and aim changes stay, so the walk goes on
                // turning by 1.5 in each frame, just as its hand action does.
                if (f > 0) in.buttons &= buttons::Held;
                apply_input(b, by_input.state(), in);
            }
            a.run_frame(kDt);
            b.run_frame(kDt);
            // Stops at the first frame that differs, since later ones would differ as a result.
            // The pointer difference gives the step's index in the plan, counted from 0.
            ASSERT_EQ(fingerprint(a), fingerprint(b)) << "after a frame of step " << (&s - plan.data());
        }
    }
    // The plan did move the player and fire.
    ShooterPlayer* p = platform::kit::world_of(by_input.engine()).player();
    // Two games that both ignored their controls would agree as well, so the plan has to show some
    // effect.
    EXPECT_GT(platform::distance(p->object().position, start), 3.0f);
    int32_t shots = 0;
    // Added up over all weapons, because the plan changes weapon after firing and the current one
    // may not have fired.
    for (platform::SceneObject* o : by_input.engine().objects())
        if (auto* w = o->get<platform::kit::ShooterWeapon>()) shots += w->shotsFired;
    EXPECT_GT(shots, 0);
}

// Controls from a glitching device or a damaged recording: the aim stays a number and within range.
TEST(Input, OutOfRangeAndNonFiniteControlsAreHeldToWhatThePlayerCanDo) {
    content::Game game;
    auto& e = game.engine();
    game.prefs().set("Load_Things", 0);
    e.load_scene(1);
    for (int i = 0; i < 12; ++i)
        e.run_frame(kDt);
    auto* p = platform::kit::world_of(e).player();
    ASSERT_NE(p, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        float move_x, move_z, yaw, pitch;
    };
    const Case cases[] = {
        {nan, inf, nan, -inf}, {5, -5, 1e30f, 1e30f}, {-inf, nan, -1e30f, -400}, {0, 0, 725, 0}};
    // The cases run on one game without a reset, so each starts from the aim the last one left. A
    // yaw change of 1e30 is finite, yet floats of that size lie much further apart than 360, so
    // taking off one turn at a time would never end. 725 is two full turns and 5 more.
    for (const Case& c : cases) {
        PlayerInput in;
        in.move_x = c.move_x;
        in.move_z = c.move_z;
        in.yaw_delta = c.yaw;
        in.pitch_delta = c.pitch;
        apply_input(e, game.state(), in);
        e.run_frame(kDt);
        EXPECT_TRUE(std::isfinite(p->yaw) && std::abs(p->yaw) < 360) << p->yaw;
        // A NaN fails both comparisons, so this catches it without a separate test.
        EXPECT_TRUE(p->pitch >= -kMaxPitch && p->pitch <= kMaxPitch) << p->pitch;
        EXPECT_LE(std::abs(p->moveInput.x), 1.0f);
        EXPECT_LE(std::abs(p->moveInput.z), 1.0f);
        const auto pos = p->object().position;
        // Checked after the frame has run, because that is when movement reaches the position; a
        // NaN there would stay for good.
        EXPECT_TRUE(std::isfinite(pos.x) && std::isfinite(pos.z));
    }
}

TEST(Input, SkippingARewardedVideoIsTheResultTheGameGets) {
    content::Game game;
    auto& e = game.engine();
    auto& net = e.services().sim_secondary();
    net.set_video_seconds(5);
    // Starts as the opposite of the expected result, so a callback that is never called can't pass
    // for a skip.
    platform::ads::ShowResult got = platform::ads::ShowResult::Finished;
    bool delivered = false;
    platform::ads::ShowOptions opts;
    opts.result_callback = [&](platform::ads::ShowResult r) {
        got = r;
        delivered = true;
    };
    net.show(platform::ads::kRewardedPlacement, std::move(opts));
    e.run_frame(kDt);
    EXPECT_TRUE(net.video_playing());
    // One frame of the five seconds has gone: 5 - 1/60 is about 4.9833.
    EXPECT_NEAR(net.video_left(), 5 - kDt, 1e-6);

    PlayerInput skip;
    skip.buttons = buttons::SkipAd;
    EXPECT_TRUE(apply_input(e, game.state(), skip).ad_skipped);
    // The result is looked for after one more frame, so the callback may come during the skip or
    // in the frame that follows.
    e.run_frame(kDt);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(got, platform::ads::ShowResult::Skipped);
    EXPECT_FALSE(net.video_playing());
    // Nothing left to skip.
    EXPECT_FALSE(apply_input(e, game.state(), skip).ad_skipped);
}

}  // namespace
}  // namespace commando::view
