// A bare mission loader for a start button that needs neither the typing sound stopped nor an ad.
#pragma once

#include "platform/behaviour.h"

namespace commando::frontend {

class forads : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    void battle();
};

}  // namespace commando::frontend
