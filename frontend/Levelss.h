// The alternate mission list: hides the locks up to "Level"; a mission button that is not locked
// records the mission and opens the store.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/scene_object.h"

namespace commando::frontend {

class Levelss : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    // Element i covers the button of mission index i.
    std::vector<platform::SceneObject*> lockss;

    void start() override;

    void LoadLevel(int level);
};

}  // namespace commando::frontend
