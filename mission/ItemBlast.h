// The blast objective: reached when an explosive object of this mission has been destroyed, or when
// the mines counted reach `Total_mineblast`. Either way it removes its object and raises
// `item_picked`.
#pragma once

#include <cstdint>

#include "platform/behaviour.h"

namespace commando::mission {

class ItemBlast : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    // Set in the scene: the mines that complete the objective. An explosive-object objective sets a
    // count its mines never reach.
    int32_t Total_mineblast = 0;

    void start() override;
    void update() override;
};

}  // namespace commando::mission
