/*
 * Drives a game into a chosen phase and tells whether it is still there. GameRig offers the basic
 * steps, built on fixed-length frames and on lookups by class and member name in the loaded scene;
 * the enter functions chain them from the menu onwards, each relying on the state the one before
 * left. A step that fails returns false with its reason in the rig's one error string, and the
 * chain stops there. enter_phase ends with the same in_phase check that callers repeat after
 * running frames.
 */
#include "game_rig.h"

#include <cmath>
#include <ctime>

#include "apps/screen.h"
#include "mission/catalogue.h"
#include "mission/kit_actions.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/press.h"
#include "state/game_state.h"

namespace commando::bench {

using platform::Behaviour;
using platform::SceneObject;

GameRig::GameRig() : game_(std::make_unique<content::Game>(content::GameOptions{})) {}

void GameRig::frames(int n) {
    for (int i = 0; i < n; ++i)
        engine().run_frame(kFrameDt);
}

void GameRig::wait(double seconds) {
    // Rounds up to whole frames. The small subtraction absorbs rounding in the division: 0.2 s is
    // 12 frames, and a quotient a hair above 12 would otherwise cost a thirteenth.
    frames(static_cast<int>(std::ceil(seconds / kFrameDt - 1e-9)));
}

void GameRig::load(int build_index) {
    engine().load_scene(build_index);
    frames(1);
}

void GameRig::load_mission(int mission_index) {
    // The index is stored before the load, because load() already runs the scene's first frame.
    // Scene 0 is the menu, so mission 3 is scene 4.
    engine().prefs().set(state::keys::Load_Things, mission_index);
    load(mission_index + 1);
}

bool GameRig::call(std::string_view cls, std::string_view op) {
    // A bound button decides the outcome: when its press fails, the operation is not called
    // directly instead, and the reason is the one press() gave.
    if (auto name = apps::button_for(engine(), cls, op)) return platform::press(engine(), *name, error_);
    Behaviour* b = apps::behaviour_of(engine(), cls);
    if (!b) {
        error_ = "no " + std::string(cls) + " in the loaded scene";
        return false;
    }
    const platform::OpInfo* info = b->class_info().find_op(op);
    // An operation that wants an argument is refused, since the call below passes an empty one.
    if (!info || info->arg != platform::ArgKind::None) {
        error_ = std::string(cls) + " has no operation " + std::string(op) + " without argument";
        return false;
    }
    info->call(*b, platform::Arg{});
    return true;
}

bool GameRig::set_value(std::string_view cls, std::string_view name, const platform::Value& v) {
    Behaviour* b = apps::behaviour_of(engine(), cls);
    // The behaviour must be in the loaded scene even for a static field, because the field's
    // description is reached through it; only the setter then gets null in place of the object.
    const platform::FieldInfo* f = b ? b->class_info().find_field(name) : nullptr;
    if (!f || !f->set) {
        error_ = std::string(cls) + "." + std::string(name) + " cannot be set in the loaded scene";
        return false;
    }
    f->set(f->is_static ? nullptr : b, engine(), v);
    return true;
}

bool GameRig::set_bool(std::string_view cls, std::string_view name, bool value) {
    return set_value(cls, name, platform::Value{value});
}

bool GameRig::set_int(std::string_view cls, std::string_view name, int32_t value) {
    return set_value(cls, name, platform::Value{value});
}

std::string GameRig::get(std::string_view cls, std::string_view name) {
    return apps::field_text(engine(), cls, name);
}

int32_t GameRig::get_int(std::string_view cls, std::string_view name) {
    const std::string s = get(cls, name);
    // A field that does not resolve reads as 0, the same as a real zero. Text that does not begin
    // with a number makes stol throw, so this is for integer fields only.
    return s.empty() ? 0 : static_cast<int32_t>(std::stol(s));
}

bool GameRig::showing(std::string_view cls, std::string_view field) {
    return apps::showing(engine(), cls, field);
}

bool GameRig::kit(std::vector<std::string> words) {
    std::string why;
    // The callback lets an action run frames of this rig while it is under way.
    if (mission::kit_action(
            engine(), words, [this] { frames(1); }, why))
        return true;
    // The message repeats the command before the reason, as in "kit kill 5: " and then the reason.
    // enter_target_phase searches this text, so the reason has to stay in it.
    error_ = "kit";
    for (const auto& w : words)
        error_ += " " + w;
    error_ += ": " + why;
    return false;
}

int GameRig::runnable_behaviours() {
    int n = 0;
    for (SceneObject* o : engine().objects())
        for (auto& b : o->behaviours())
            if (b->runnable()) ++n;
    return n;
}

int GameRig::living_enemies(int* seeing) {
    int n = 0, s = 0;
    for (SceneObject* o : engine().objects()) {
        if (!o->alive() || !o->active_in_hierarchy()) continue;
        for (auto& b : o->behaviours())
            if (auto* en = dynamic_cast<platform::kit::ShooterEnemy*>(b.get()); en && !en->dead()) {
                ++n;
                if (en->sees_player()) ++s;
            }
    }
    if (seeing) *seeing = s;
    return n;
}

// Unlike living_enemies, this does not filter out dead or inactive enemies: one that dies keeps
// its shots in the sum while its object is listed, so its death alone does not lower the
// difference between two readings.
int64_t GameRig::enemy_shots() {
    int64_t n = 0;
    for (SceneObject* o : engine().objects())
        for (auto& b : o->behaviours())
            if (auto* en = dynamic_cast<platform::kit::ShooterEnemy*>(b.get())) n += en->shotsFired;
    return n;
}

// in_phase opens its failure messages with these names, as in "menu left: the clock is frozen".
const char* phase_name(Phase p) {
    switch (p) {
        case Phase::Menu:
            return "menu";
        case Phase::EnemyPhase:
            return "enemy phase";
        case Phase::TargetPhase:
            return "target phase";
        case Phase::Frozen:
            return "frozen";
    }
    return "?";
}

int enemy_phase_mission() {
    int best = 0;
    // On a tie the later mission wins: counts of 5, 8 and 8 give index 2. A mission without a
    // count is taken as 0.
    for (int m = 0; m < mission::kMissionCount; ++m)
        if (mission::enemy_count(m).value_or(0) >= mission::enemy_count(best).value_or(0)) best = m;
    return best;
}

int target_phase_mission() {
    return 3;
}

namespace {

// The menu, as the game starts: its splash, then the main panel.
bool enter_menu(GameRig& rig) {
    // Nothing is checked here; enter_phase finds out through in_phase whether the main panel came
    // up.
    rig.load(0);
    rig.wait(3.0);
    return true;
}

// From the menu (the ad facade and the bootstrap stand there) into a mission, past its mission panel.
bool enter_enemy_phase(GameRig& rig, int mission_index) {
    rig.load(0);
    rig.frames(3);
    rig.load_mission(mission_index);
    rig.wait(0.2);
    if (!rig.showing("Mission_control", "missionpanel"))
        return rig.fail("the mission panel of mission " + std::to_string(mission_index) + " did not show");
    return rig.call("Mission_control", "skip");
}

// Every enemy of the phase dies. Through the kit when the scene holds enough living enemies; a scene
// that holds fewer gets the rest counted as the kill hook would count them.
bool kill_enemy_phase(GameRig& rig) {
    const int total = rig.get_int("Mission_control", "total_enemy");
    const int living = rig.living_enemies();
    // The kit is asked for no more kills than there are living enemies. With a total of 10 and 7
    // living, it kills 7; if the phase has not ended a frame later, the counter is set to 10
    // directly and the step is recorded as a fallback.
    const int by_kit = living < total ? living : total;
    if (by_kit > 0 && !rig.kit({"kill", std::to_string(by_kit)})) return false;
    rig.frames(1);
    if (rig.get("Mission_control", "died") != "true") {
        if (!rig.set_int("Mission_control", "Die_enemy", total)) return false;
        ++rig.fallbacks;
        rig.frames(1);
    }
    if (rig.get("Mission_control", "died") != "true") return rig.fail("the enemy phase did not end");
    return true;
}

bool enter_frozen(GameRig& rig) {
    // The order matters: the kills need the loaded mission, and the first description is looked
    // for only after the enemy phase has ended.
    if (!enter_enemy_phase(rig, target_phase_mission()) || !kill_enemy_phase(rig)) return false;
    rig.wait(2.2);
    if (!rig.showing("gamecontroler", "desc1")) return rig.fail("the first description did not show");
    return true;
}

bool enter_target_phase(GameRig& rig) {
    // The way to the target phase leads through the frozen one, whose description is closed here.
    if (!enter_frozen(rig) || !rig.call("gamecontroler", "crossdesc1")) return false;
    // At 100 hit points or less the health offer opens 3 s of running time later.
    rig.wait(3.2);
    // The offer is optional: when its panel is not up there is nothing to skip, and only a failed
    // skip ends the step.
    if (rig.showing("gamecontroler", "HealthPannel") && !rig.call("gamecontroler", "SkipReward"))
        return false;
    // Only the "no pickup" reason is made up for by setting the flags; another kit failure ends
    // the step with its error kept.
    if (!rig.kit({"pickup"})) {
        // A scene without the pickup's content: raise what the pickup hook raises, as a script would.
        if (rig.error().find("no pickup") == std::string::npos) return false;
        if (!rig.set_bool("gamecontroler", "target", true) || !rig.set_bool("gamecontroler", "gun", false) ||
            !rig.set_bool("gamecontroler", "des2", true))
            return false;
        ++rig.fallbacks;
    }
    rig.frames(1);
    rig.wait(2.2);
    if (!rig.showing("gamecontroler", "desc2")) return rig.fail("the second description did not show");
    return rig.call("gamecontroler", "crossdesc2");
}

}  // namespace

bool enter_phase(GameRig& rig, Phase phase) {
    switch (phase) {
        case Phase::Menu:
            if (!enter_menu(rig)) return false;
            break;
        // The player is made invulnerable after the mission is entered, because set_value needs
        // the player's behaviour in the loaded scene.
        case Phase::EnemyPhase:
            // The enemies fight on while the player cannot die: the phase lasts as long as the run.
            if (!enter_enemy_phase(rig, enemy_phase_mission()) ||
                !rig.set_bool("ShooterPlayer", "invulnerable", true))
                return false;
            rig.wait(2.0);  // the enemies come into sight and start firing
            break;
        case Phase::TargetPhase:
            if (!enter_target_phase(rig)) return false;
            rig.frames(2);
            break;
        case Phase::Frozen:
            if (!enter_frozen(rig)) return false;
            break;
    }
    // Success means that the phase holds now, not merely that the steps ran.
    return in_phase(rig, phase);
}

bool in_phase(GameRig& rig, Phase phase) {
    const std::string where = std::string(phase_name(phase)) + " left: ";
    // Compared exactly below, so a slowed clock, say at 0.5, counts neither as running nor as
    // frozen.
    const float scale = rig.engine().clock().time_scale();
    switch (phase) {
        case Phase::Menu:
            if (rig.engine().scene_index() != 0) return rig.fail(where + "not in the menu scene");
            if (!rig.showing("MainmenuManager", "Mian")) return rig.fail(where + "the main panel is not up");
            if (scale != 1.0f) return rig.fail(where + "the clock is frozen");
            return true;
        case Phase::EnemyPhase:
            if (rig.engine().scene_index() != enemy_phase_mission() + 1)
                return rig.fail(where + "another scene");
            // Testing for "false" rather than against "true" also catches a field that no longer
            // resolves, whose text is empty.
            if (rig.get("Mission_control", "died") != "false")
                return rig.fail(where + "the enemy phase ended");
            if (rig.get("gamecontroler", "isgameover") != "false") return rig.fail(where + "game over");
            if (scale != 1.0f) return rig.fail(where + "the clock is frozen");
            return true;
        case Phase::TargetPhase:
            if (rig.get("gamecontroler", "target") != "true")
                return rig.fail(where + "the target flag is down");
            if (rig.get("gamecontroler", "isgameover") != "false" ||
                rig.get("gamecontroler", "isgmeclear") != "false")
                return rig.fail(where + "the mission ended");
            if (scale != 1.0f) return rig.fail(where + "the clock is frozen");
            return true;
        case Phase::Frozen:
            if (!rig.showing("gamecontroler", "desc1")) return rig.fail(where + "the description closed");
            if (scale != 0.0f) return rig.fail(where + "the clock runs");
            return true;
    }
    return false;
}

double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Seconds and nanoseconds are joined, so 12 s and 500,000,000 ns give 12.5. Callers subtract
    // two readings to get the cost of what ran between them.
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace commando::bench
