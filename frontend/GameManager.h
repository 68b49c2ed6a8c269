// A behaviour of the alternate front end's scene that does nothing.
#pragma once

#include "platform/behaviour.h"

namespace commando::frontend {

class GameManager : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }
};

}  // namespace commando::frontend
