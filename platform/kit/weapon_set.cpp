/*
 * Keeps one weapon of the list in hand by switching the weapons' scene objects on and off. start()
 * puts the first one in hand, and later changes go through switch_to(), which checks the request,
 * lets take() swap the objects and starts the switching delay. update() runs that delay down, and
 * next() looks for an owned weapon to pass to switch_to().
 */
#include "platform/kit/weapon_set.h"

#include <string>

#include "platform/engine.h"
#include "platform/kit/kit_hooks.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/shooter_weapon.h"

namespace commando::platform::kit {

const ClassInfo& WeaponSet::info() {
    static const OpInfo ops[] = {op<&WeaponSet::next>("next")};
    static const FieldInfo fields[] = {
        field<&WeaponSet::startIndex>("startIndex"), field<&WeaponSet::switchTime>("switchTime"),
        computed_field("current", ValueKind::Int, [](Behaviour* b, Engine&) -> Value {
            return static_cast<WeaponSet*>(b)->current_index();
        })};
    static const ClassInfo ci{"WeaponSet", ops, fields};
    return ci;
}

void WeaponSet::start() {
    KitWorld& w = world_of(engine());
    int32_t index = w.hooks ? w.hooks->starting_weapon(*this) : startIndex;
    // With no weapons current_ stays -1, and current() then gives null.
    if (weapons.empty()) return;
    const int32_t n = static_cast<int32_t>(weapons.size());
    if (index < 0 || index >= n) {
        engine().log().error("Weapon set: no weapon at index " + std::to_string(index) + " (the list holds " +
                             std::to_string(n) + "); starting with weapon 0");
        index = 0;
    } else if (!weapons[index] || !weapons[index]->owned) {
        // An empty slot or a weapon not owned yet falls back to 0 without the error logged for an
        // index outside the list.
        index = 0;
    }
    // Every other weapon leaves the hand; the chosen one is taken without a switching delay.
    for (int32_t i = 0; i < n; ++i)
        if (i != index && weapons[i]) weapons[i]->object().set_active(false);
    take(index);
    switch_left_ = 0;
}

void WeaponSet::update() {
    // The last step may go below zero: 0.02 left less a 0.05 frame is -0.03, which switching()
    // counts as finished.
    if (switch_left_ > 0) switch_left_ -= engine().clock().delta_time();
}

ShooterWeapon* WeaponSet::current() const {
    if (current_ < 0 || current_ >= static_cast<int32_t>(weapons.size())) return nullptr;
    return weapons[current_];
}

int32_t WeaponSet::index_of(const ShooterWeapon& w) const {
    for (std::size_t i = 0; i < weapons.size(); ++i)
        if (weapons[i] == &w) return static_cast<int32_t>(i);
    return -1;
}

void WeaponSet::take(int32_t index) {
    // The old weapon is switched off before current_ moves, because current() finds it through
    // that index.
    if (ShooterWeapon* old = current(); old && current_ != index) old->object().set_active(false);
    current_ = index;
    if (ShooterWeapon* now = current()) now->object().set_active(true);
}

bool WeaponSet::switch_to(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(weapons.size()) || !weapons[index]) return false;
    if (!weapons[index]->owned || index == current_) return false;
    take(index);
    switch_left_ = switchTime;
    return true;
}

void WeaponSet::next() {
    const int32_t n = static_cast<int32_t>(weapons.size());
    for (int32_t step = 1; step < n; ++step) {
        // Wraps round the list: with 3 weapons and index 2 in hand, the steps try 0, then 1, and
        // stop before 2 again.
        const int32_t i = ((current_ < 0 ? 0 : current_) + step) % n;
        if (weapons[i] && weapons[i]->owned) {
            switch_to(i);
            return;
        }
    }
}

}  // namespace commando::platform::kit
