/*
 * Shows one gun at a time and keeps the display in step by polling. NEXT and PREVIOUS change only
 * gun and the two arrows; update then refreshes coins, buttons, model and label from gun and the
 * preferences. Along the way checkguns records guntobuy, which buy relies on, and writes Weapon,
 * so viewing an owned gun equips it. The poor and coins flags sit in the engine's game state,
 * outside this object. StoreBack and startBattle leave for other panels.
 */
#include "frontend/StoreControler.h"

#include <algorithm>
#include <array>
#include <limits>

#include "frontend/common.h"
#include "monetisation/AllAdsFunctions.h"
#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::frontend {

namespace keys = state::keys;
using monetisation::AllAdsFunctions;
using monetisation::with_ads;

namespace {

constexpr int kGuns = 5;

// The owned flags of guns 1 to 4, in gun order.
constexpr std::array<const char*, 4> kOwnedKeys = {keys::Mp4, keys::Mp5, keys::Ak47, keys::Shootgun};

// This helper and the next two return references into the engine's game state, so the field table
// and the methods work on the same values.
platform::BehaviourRef& instance_slot(platform::Engine& e) {
    return state::of(e).StoreControler.instance;
}
bool& poor_flag(platform::Engine& e) {
    return state::of(e).StoreControler.poor;
}
bool& coins_flag(platform::Engine& e) {
    return state::of(e).StoreControler.coins;
}

// Passing this test is not enough to index kOwnedKeys: that list starts at gun 1, so callers deal
// with gun 0 before they use gunindex - 1.
bool in_range(int gunindex) {
    return gunindex >= 0 && gunindex < kGuns;
}

}  // namespace

const platform::ClassInfo& StoreControler::info() {
    using S = StoreControler;
    static const platform::OpInfo ops[] = {
        platform::op<&S::NEXT>("NEXT"),
        platform::op<&S::PREVIOUS>("PREVIOUS"),
        platform::op<&S::GunSelection>("GunSelection"),
        platform::op<&S::buy>("buy"),
        platform::op<&S::showreward>("showreward"),
        platform::op<&S::cancellow>("cancellow"),
        platform::op<&S::StoreBack>("StoreBack"),
        platform::op<&S::startBattle>("startBattle"),
    };
    static const platform::FieldInfo fields[] = {
        platform::static_field<&instance_slot>("instance"),
        platform::field<&S::TotalCoins>("TotalCoins"),
        platform::field<&S::GunPrice>("GunPrice"),
        platform::field<&S::levelsp>("levelsp"),
        platform::field<&S::desc>("desc"),
        platform::field<&S::store>("store"),
        platform::field<&S::main>("main"),
        platform::field<&S::buybtn>("buybtn"),
        platform::field<&S::Equiped>("Equiped"),
        platform::field<&S::Battle>("Battle"),
        platform::field<&S::Notenoughcash>("Notenoughcash"),
        platform::field<&S::LowInternet>("LowInternet"),
        platform::static_field<&poor_flag>("poor"),
        platform::static_field<&coins_flag>("coins"),
        platform::field<&S::next>("next"),
        platform::field<&S::previous>("previous"),
        platform::field<&S::gun>("gun"),
        platform::field<&S::guntobuy>("guntobuy"),
    };
    static const platform::ClassInfo ci{"StoreControler", ops, fields};
    return ci;
}

void StoreControler::awake() {
    state::of(engine()).StoreControler.instance = platform::ref_to(*this);
}

void StoreControler::start() {
    engine().clock().set_time_scale(1);
    gun = 0;
    auto& flags = state::of(engine()).StoreControler;
    // The flags live outside this object, so a new store does not reset them by being constructed.
    flags.poor = false;
    flags.coins = false;
    auto& prefs = engine().prefs();
    // Defaults go only to missing keys, so existing progress survives: a saved Cash of 0 is not
    // raised to 500.
    if (!prefs.has(keys::Weapon)) prefs.set(keys::Weapon, 0);
    if (!prefs.has(keys::Cash)) prefs.set(keys::Cash, 500);
    for (const char* k : kOwnedKeys)
        if (!prefs.has(k)) prefs.set(k, 0);
    show_coins();
    set_active(Equiped, true);
    set_active(buybtn, false);
    set_active(Notenoughcash, false);
}

void StoreControler::update() {
    show_coins();
    auto& flags = state::of(engine()).StoreControler;
    if (flags.poor) {
        // Cleared when consumed, so the panel opens once per request; otherwise the next update
        // would undo cancellow.
        flags.poor = false;
        set_active(LowInternet, true);
    }
    checkguns(gun);
    show_model(gun);
    set_price_label(gun);
}

// Runs on each update, so Weapon is rewritten while an owned gun is in view; at a gun not yet
// owned it keeps its former value. guntobuy is set even for an index out of range, which buy
// checks for itself.
void StoreControler::checkguns(int gunindex) {
    guntobuy = gunindex;
    if (!in_range(gunindex)) return;
    auto& prefs = engine().prefs();
    if (gunindex == 0) {
        set_active(Equiped, true);
        set_active(buybtn, false);
        prefs.set(keys::Weapon, 0);
        return;
    }
    // Gun 2 reads kOwnedKeys[1], the Mp5 flag; a value other than 0 counts as owned.
    if (prefs.get(kOwnedKeys[gunindex - 1]) != 0) {
        set_active(Equiped, true);
        set_active(buybtn, false);
        set_text(GunPrice, "Already Purchased");
        prefs.set(keys::Weapon, gunindex);
    } else {
        set_active(buybtn, true);
        set_active(Equiped, false);
    }
}

void StoreControler::show_model(int gunindex) {
    // An index outside the list matches no model and so hides them all.
    for (std::size_t i = 0; i < GunsModel.size(); ++i)
        set_active(GunsModel[i], static_cast<int64_t>(i) == gunindex);
}

// Tests ownership itself instead of relying on checkguns, because update and GunSelection call the
// two in opposite orders.
void StoreControler::set_price_label(int gunindex) {
    if (!in_range(gunindex)) return;
    if (gunindex == 0) {
        set_text(GunPrice, "Free");
        return;
    }
    if (engine().prefs().get(kOwnedKeys[gunindex - 1]) != 0) {
        set_text(GunPrice, "Already Purchased");
        return;
    }
    // A scene with fewer prices than guns leaves the label as it is.
    if (static_cast<std::size_t>(gunindex - 1) >= gunprice.size()) return;
    // The price list leaves out the free gun, so gun 1 takes gunprice[0] and gun 4 takes
    // gunprice[3].
    set_number(GunPrice, gunprice[gunindex - 1]);
}

void StoreControler::show_coins() {
    set_number(TotalCoins, engine().prefs().get(keys::Cash));
}

void StoreControler::NEXT() {
    // At the last gun nothing changes. A step from gun 3 to 4 hides the next arrow, and the new
    // model and label follow with the next update.
    if (gun >= kGuns - 1) return;
    ++gun;
    if (gun == kGuns - 1) {
        set_active(previous, true);
        set_active(next, false);
    } else {
        set_active(previous, true);
        set_active(next, true);
    }
}

void StoreControler::PREVIOUS() {
    // Keeps gun from going below 0; a step from gun 1 to 0 hides the previous arrow.
    if (gun <= 0) return;
    --gun;
    if (gun == 0) {
        set_active(previous, false);
        set_active(next, true);
    } else {
        set_active(previous, true);
        set_active(next, true);
    }
}

void StoreControler::GunSelection(int g) {
    show_model(g);
    set_price_label(g);
    checkguns(g);
    // The notice belongs to an earlier attempt to buy, so a new selection takes it away.
    set_active(Notenoughcash, false);
}

void StoreControler::buy() {
    // Gun 0 is free and is turned away here, along with an out-of-range index that checkguns may
    // have recorded.
    if (guntobuy < 1 || guntobuy > 4) return;
    // Gun 3 gives slot 2, which picks both its price and the Ak47 flag.
    const auto slot = static_cast<std::size_t>(guntobuy - 1);
    if (slot >= gunprice.size()) return;  // no price in the scene: nothing to sell
    auto& prefs = engine().prefs();
    const int64_t cash = prefs.get(keys::Cash);
    const int64_t price = gunprice[slot];
    if (cash < price) {
        set_active(Notenoughcash, true);
        return;
    }
    // A negative price from a scene must not wrap the balance around.
    const int64_t left = std::min<int64_t>(cash - price, std::numeric_limits<int32_t>::max());
    // The cast loses nothing: the check above rules out a negative result when the gun is
    // affordable, and the minimum caps the upper end.
    prefs.set(keys::Cash, static_cast<int32_t>(left));
    set_active(Equiped, true);
    set_active(buybtn, false);
    prefs.set(keys::Weapon, guntobuy);
    // This flag is what makes the sale last: without it checkguns would find the gun not owned on
    // the next update and bring the buy button back.
    prefs.set(kOwnedKeys[slot], 1);
    show_coins();
}

void StoreControler::showreward() {
    // Set ahead of the ad call, so code run from within that call already sees it.
    state::of(engine()).StoreControler.coins = true;
    with_ads(engine(), [](AllAdsFunctions& a) { a.ShowRewardedAd(); });
}

void StoreControler::cancellow() {
    set_active(LowInternet, false);
}

void StoreControler::StoreBack() {
    with_ads(engine(), [](AllAdsFunctions& a) { a.hideRectangle(); });
    set_active(main, false);
    set_active(levelsp, true);
    set_active(store, false);
    set_active(desc, false);
}

// Moves on to the desc panel; no scene is loaded here.
void StoreControler::startBattle() {
    set_active(main, false);
    set_active(levelsp, false);
    set_active(store, false);
    set_active(desc, true);
}

}  // namespace commando::frontend
