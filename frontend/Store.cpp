/*
 * Runs a gun store screen on its own copy of the player's cash. The copy is loaded on start, drawn
 * at each update and written back when a gun is bought. Selecting a gun records its index and sets
 * a flag; the update compares that index with the chosen mission and decides whether the buy
 * button stays visible, overriding what the button handlers set. A buy clears the flag, so a gun
 * must be selected again before the next one.
 */
#include "frontend/Store.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "frontend/common.h"
#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::frontend {

namespace keys = state::keys;

namespace {

// Upper bound for a buy: an index of 5 or more is refused even if the scene lists more prices.
constexpr int kGuns = 5;

template <class T>
T* element(std::vector<T*>& v, int64_t i) {
    // An index outside the list gives null, so a mission number larger than the list of arrows
    // never reads past its end.
    return (i >= 0 && i < static_cast<int64_t>(v.size())) ? v[static_cast<std::size_t>(i)] : nullptr;
}

void set_sprite(platform::SceneObject* button, const std::vector<std::string>& sprites, std::size_t i) {
    if (!button || !button->alive() || !button->image || i >= sprites.size()) return;
    button->image->sprite = sprites[i];
}

// The label shows 1000 x (gun + 1) with at least four digits, zero-padded.
void price_text(int64_t gun_index, char (&buf)[32]) {
    // Worked out in 64 bits, so no int index can overflow it: gun 2 gives 3000, and index -1 gives
    // 0, shown as "0000".
    const long long amount = 1000LL * (gun_index + 1);
    if (amount < 0)
        std::snprintf(buf, sizeof buf, "-%04lld", -amount);
    else
        std::snprintf(buf, sizeof buf, "%04lld", amount);
}

}  // namespace

const platform::ClassInfo& Store::info() {
    static const platform::OpInfo ops[] = {
        platform::op<&Store::Guns>("Guns"),
        platform::op<&Store::Buy>("Buy"),
        platform::op<&Store::Updateall>("Updateall"),
        platform::op<&Store::Battle>("Battle"),
    };
    static const platform::FieldInfo fields[] = {
        platform::field<&Store::txtPrice>("txtPrice"),
        platform::field<&Store::btnBuy>("btnBuy"),
        platform::field<&Store::Equipped>("Equipped"),
        platform::field<&Store::btnMisson>("btnMisson"),
        platform::field<&Store::ArrowMission>("ArrowMission"),
        platform::field<&Store::Loading>("Loading"),
        platform::field<&Store::cash>("cash"),
        platform::field<&Store::GetGunIndex>("GetGunIndex"),
        platform::field<&Store::TotalCash>("TotalCash"),
        platform::field<&Store::flag>("flag"),
    };
    static const platform::ClassInfo ci{"Store", ops, fields};
    return ci;
}

void Store::start() {
    auto& prefs = engine().prefs();
    // Seeds the balance on a first visit; this must come before the read below, which then finds
    // 1500.
    if (!prefs.has(keys::Cash)) prefs.set(keys::Cash, 1500);
    flag = false;
    cash = prefs.get(keys::Cash);
    GetGunIndex = 0;
    set_active(Loading, false);
    set_active(element(GunModels, 0), true);
    set_active(element(Arrow, prefs.get(keys::Load_Things)), true);
}

void Store::update() {
    set_number(TotalCash, cash);
    // With mission index 2 chosen, selecting gun 1 shows the button only until this line hides it
    // again; selecting gun 2 keeps it.
    set_active(btnBuy, mission_.get(engine().prefs()) == GetGunIndex && flag);
    // Comes last so that it wins: while the mission arrow shows, no selection brings the buy
    // button back.
    if (effectively_active(ArrowMission)) set_active(btnBuy, false);
}

void Store::Guns(int gun_index) {
    GetGunIndex = gun_index;
    for (platform::SceneObject* m : GunModels)
        set_active(m, false);
    // Every button gets the unselected look first, so the previous choice needs no remembering.
    for (std::size_t i = 0; i < GunsButtons.size(); ++i)
        set_sprite(GunsButtons[i], Gunsbtn_Yellow, i);
    if (gun_index >= 0)
        set_sprite(element(GunsButtons, gun_index), Gunsbtn_Green, static_cast<std::size_t>(gun_index));
    set_active(element(GunModels, gun_index), true);
    char buf[32];
    price_text(gun_index, buf);
    set_text(txtPrice, buf);
    set_active(element(Arrow, gun_index), false);
    set_active(btnBuy, true);
    flag = true;
}

void Store::Buy() {
    const int i = GetGunIndex;
    // The index is checked against both limits before the price is read. A balance equal to the
    // price is enough.
    if (i >= 0 && i < kGuns && static_cast<std::size_t>(i) < price.size() &&
        cash >= price[static_cast<std::size_t>(i)]) {
        // A negative price from a scene must not wrap the balance around.
        cash = static_cast<int32_t>(std::min<int64_t>(int64_t{cash} - price[static_cast<std::size_t>(i)],
                                                      std::numeric_limits<int32_t>::max()));
        auto& prefs = engine().prefs();
        prefs.set(keys::Cash, cash);
        // Stored counting from 1: gun index 0 is saved as 1.
        prefs.set(keys::Weapon, i + 1);
        Updateall();
    }
    set_active(btnMisson, true);
    set_active(ArrowMission, true);
    set_active(btnBuy, false);
    flag = false;
}

void Store::Updateall() {
    set_text(txtPrice, "Buy Successful!");
    set_active(Equipped, true);
    set_active(btnBuy, false);
    set_active(btnMisson, true);
    set_active(ArrowMission, true);
}

void Store::Battle() {
    set_active(Loading, true);
    // Mission index 0 loads build index 1.
    engine().load_scene(mission_build_index(engine().prefs().get(keys::Load_Things)));
}

}  // namespace commando::frontend
