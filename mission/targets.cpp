/*
 * Turns hits counted elsewhere into the outcome of the target phase. The kit hooks find this
 * object through the shared instance slot that awake fills, and add to Die_enemy. Each update then
 * shows the tally, reopens the one-hit gate and raises item_picked for a win or looselvl for a
 * loss.
 */
#include "mission/targets.h"

#include <charconv>

#include "platform/engine.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/ui.h"
#include "state/game_state.h"

namespace commando::mission {

using platform::active_self;
using platform::set_active;

namespace {

// The slot and the flag live in the engine's game state, so the static fields reach them through
// accessors.
platform::BehaviourRef& instance_slot(platform::Engine& e) {
    return state::of(e).targets.instance;
}
bool& kill_flag(platform::Engine& e) {
    return state::of(e).targets.kill;
}

}  // namespace

const platform::ClassInfo& targets::info() {
    using T = targets;
    static const platform::FieldInfo fields[] = {
        platform::static_field<&instance_slot>("instance"),
        platform::computed_field("target", platform::ValueKind::Int,
                                 [](platform::Behaviour* b, platform::Engine&) -> platform::Value {
                                     // Exposes only the list's size, and without a setter.
                                     return static_cast<int32_t>(static_cast<T*>(b)->target.size());
                                 }),
        platform::field<&T::Die_enemy>("Die_enemy"),
        platform::field<&T::gun>("gun"),
        platform::field<&T::targetcounter>("targetcounter"),
        platform::static_field<&kill_flag>("kill"),
        platform::field<&T::total>("total"),
        platform::field<&T::shooted>("shooted"),
    };
    static const platform::ClassInfo ci{"targets", {}, fields};
    return ci;
}

void targets::awake() {
    state::of(engine()).targets.instance = platform::ref_to(*this);
}

void targets::start() {
    // The tally must restart together with the shared flag; a flag left up would make the hook
    // ignore a hit.
    Die_enemy = 0;
    state::of(engine()).targets.kill = false;
}

void targets::update() {
    auto& st = state::of(engine());
    const auto count = static_cast<int64_t>(target.size());
    platform::set_number(total, count);
    platform::set_number(shooted, Die_enemy);
    // One counted hit per frame at most: the hit hook counts only while `kill` is down.
    if (st.targets.kill) st.targets.kill = false;
    // Tested before the ammunition, so a last bullet that downs the last target wins: with 5 of 5
    // and 0 bullets, item_picked already blocks the loss below. An empty list matches at 0.
    if (Die_enemy == count && !st.gamecontroler.item_picked) {
        engine().log().info("zorun enemy finish");
        st.gamecontroler.item_picked = true;
    }
    // A gun object without a weapon cannot run dry; nothing is decided on it.
    auto* weapon = (gun && gun->alive()) ? weapon_.get(engine(), gun) : nullptr;
    if (weapon && weapon->bulletsLeft <= 0 && !st.gamecontroler.item_picked) {
        engine().log().info("zorun loose");
        st.gamecontroler.looselvl = true;
    }
}

}  // namespace commando::mission
