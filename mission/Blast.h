// A trigger that a "Metal" object sets off: 2 s of game time after each such entry the object is
// removed and the mission's goal is reached (the first call that runs ends the object; calls still
// pending on it go with it).
#pragma once

#include "platform/behaviour.h"
#include "platform/kit/kit_world.h"

namespace commando::mission {

class Blast : public platform::Behaviour, public platform::kit::ContactListener {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    void on_trigger_enter(platform::SceneObject& other) override;
    void des();
};

}  // namespace commando::mission
