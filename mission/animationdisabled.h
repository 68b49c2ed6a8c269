// Stops its object's animation and removes the object 0.8 s of game time later.
#pragma once

#include "platform/behaviour.h"

namespace commando::mission {

class animationdisabled : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    void disabledanimator();
    void Destroyobj();
};

}  // namespace commando::mission
