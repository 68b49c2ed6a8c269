// Hands the guns bought in the store to the shooter kit: every frame, a gun whose key holds exactly 1
// is marked owned. It never takes a gun away.
#pragma once

#include <array>
#include <vector>

#include "platform/behaviour.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/lookup.h"
#include "platform/scene_object.h"
#include "state/game_state.h"

namespace commando::mission {

class WeaponManager : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    // Each carries a ShooterWeapon: 0 the gun of "Mp4", 1 "Mp5", 2 "Ak47", 3 "Shootgun".
    std::vector<platform::SceneObject*> weapons;

    void update() override;

  private:
    bool warned_ = false;
    std::array<platform::PrefLookup, 4> bought_{
        platform::PrefLookup(state::keys::Mp4), platform::PrefLookup(state::keys::Mp5),
        platform::PrefLookup(state::keys::Ak47), platform::PrefLookup(state::keys::Shootgun)};
    std::array<platform::BehaviourLookup<platform::kit::ShooterWeapon>, 4> guns_;
};

}  // namespace commando::mission
