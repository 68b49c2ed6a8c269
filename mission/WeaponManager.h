// Hands the guns bought in the store to the shooter kit: every frame, a gun whose key holds exactly 1
// is marked owned. It never takes a gun away.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/scene_object.h"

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
};

}  // namespace commando::mission
