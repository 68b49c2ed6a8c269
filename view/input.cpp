#include "view/input.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/ads/sim_primary.h"
#include "platform/ads/sim_secondary.h"
#include "platform/engine.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/shooter_player.h"
#include "platform/press.h"
#include "platform/services.h"
#include "state/game_state.h"

namespace commando::view {

namespace {

// The buttons a player reaches with the use key: the mission's context buttons, shown when the
// player stands at the thing they act on.
bool is_context_button(const platform::SceneObject& o) {
    if (!o.button) return false;
    for (const auto& b : o.button->on_click) {
        if (!b.target || !b.op) continue;
        const std::string_view cls = b.target->class_info().name, op = b.op->name;
        if ((cls == "gamecontroler" && op == "pickgun") || (cls == "objectives" && op == "DoButton") ||
            (cls == "HackingTerminal" && op == "StartHacking"))
            return true;
    }
    return false;
}

// A device glitch or a corrupt recording must not carry a NaN into the player's aim for good.
float finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

platform::SceneObject* context_button(platform::Engine& engine) {
    for (platform::SceneObject* o : engine.objects())
        if (o->alive() && o->active_in_hierarchy() && is_context_button(*o) && !platform::is_locked(*o))
            return o;
    return nullptr;
}

}  // namespace

InputResult apply_input(platform::Engine& engine, state::GameState& state, const PlayerInput& input) {
    InputResult r;
    apply_input(engine, state, input, r);
    return r;
}

void apply_input(platform::Engine& engine, state::GameState& /*state*/, const PlayerInput& input,
                 InputResult& result) {
    result.pressed = result.used = result.fired = result.ad_closed = result.ad_skipped = false;
    result.refused.clear();

    platform::kit::ShooterPlayer* player = nullptr;
    if (engine.scene_index() > 0) player = platform::kit::world_of(engine).player();
    if (player && !player->object().alive()) player = nullptr;

    if (player) {
        player->moveInput = platform::Vec3{std::clamp(finite(input.move_x), -1.0f, 1.0f), 0,
                                           std::clamp(finite(input.move_z), -1.0f, 1.0f)};
        player->sprintInput = input.held(buttons::Sprint);
        player->fireInput = input.held(buttons::Fire);
        const float yaw_delta = finite(input.yaw_delta), pitch_delta = finite(input.pitch_delta);
        if (yaw_delta != 0 || pitch_delta != 0) {
            // Kept within one turn, so a long session's aim keeps its precision.
            const float yaw = std::fmod(player->yaw + yaw_delta, 360.0f);
            player->yaw = yaw;
            player->pitch = std::clamp(player->pitch + pitch_delta, -kMaxPitch, kMaxPitch);
            // As the kit's own turn to a point leaves it: the body faces the flat aim.
            const float r = yaw * 3.14159265358979f / 180.0f;
            player->object().forward = platform::Vec3{std::sin(r), 0, std::cos(r)};
        }
        if (input.held(buttons::Reload)) player->reload();
        if (input.held(buttons::NextWeapon)) player->next_weapon();
    }

    if (input.held(buttons::Use)) {
        if (platform::SceneObject* ctx = context_button(engine)) {
            result.used = platform::tap(*ctx);
        } else if (player) {
            result.used = player->use() == platform::kit::ShooterPlayer::UseResult::Used;
        }
    }

    if (input.has_press()) result.pressed = platform::press(engine, input.press, result.refused);

    if (input.held(buttons::Back)) engine.app().press_back_key();
    if (input.held(buttons::CloseAd))
        result.ad_closed = engine.services().sim_primary().close_interstitials();
    if (input.held(buttons::SkipAd)) result.ad_skipped = engine.services().sim_secondary().skip_video();
}

}  // namespace commando::view
