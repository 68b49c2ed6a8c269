// A text that the alternate front end's scene sets on an object; nothing reads it at run time.
#pragma once

#include <string>

#include "platform/behaviour.h"

namespace commando::frontend {

class descriptions : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    std::string text;
};

}  // namespace commando::frontend
