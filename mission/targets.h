// The target phase of the sniper missions: counts the targets shot (the kill and hit hooks add to
// `Die_enemy`), shows the count, and reports a win when every target is down or a loss when the
// sniper gun runs dry first.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/lookup.h"
#include "platform/scene_object.h"

namespace commando::mission {

class targets : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    // Only their number counts: every one of them must be shot.
    std::vector<platform::SceneObject*> target;
    int32_t Die_enemy = 0;
    // Carries the special sniper gun, a ShooterWeapon.
    platform::SceneObject* gun = nullptr;
    platform::SceneObject* targetcounter = nullptr;
    platform::TextLabel* total = nullptr;
    platform::TextLabel* shooted = nullptr;

    void awake() override;
    void start() override;
    void update() override;

  private:
    platform::BehaviourLookup<platform::kit::ShooterWeapon> weapon_;
};

}  // namespace commando::mission
