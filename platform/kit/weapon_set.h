// The player's weapon set: an ordered list of weapons, the one in hand, switching between them.
// At start it picks the starting weapon by list index (the game's hook may choose the index).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"

namespace commando::platform::kit {

class ShooterWeapon;

class WeaponSet : public Behaviour {
  public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    // Set in the scene, in list order; each on its own object, inactive until taken in hand.
    std::vector<ShooterWeapon*> weapons;
    // The kit's own starting index, used when no game hook chooses one.
    int32_t startIndex = 0;
    float switchTime = 0.3f;

    ShooterWeapon* current() const;
    int32_t current_index() const { return current_; }
    bool switching() const { return switch_left_ > 0; }
    // Takes an owned weapon in hand; false when the index is not an owned weapon or it is in hand.
    bool switch_to(int32_t index);
    // The next owned weapon in list order.
    void next();
    int32_t index_of(const ShooterWeapon& w) const;

    void start() override;
    void update() override;

  private:
    void take(int32_t index);
    int32_t current_ = -1;
    double switch_left_ = 0;
};

}  // namespace commando::platform::kit
