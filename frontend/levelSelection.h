// The classic mission list: hides the locks of the unlocked missions; a mission button records the
// chosen mission and opens the gun store.
#pragma once

#include <vector>

#include "platform/behaviour.h"
#include "platform/scene_object.h"

namespace commando::frontend {

class levelSelection : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    platform::SceneObject* store = nullptr;
    platform::SceneObject* levelsp = nullptr;
    platform::SceneObject* main = nullptr;
    // Element i covers the button of mission index i.
    std::vector<platform::SceneObject*> levelsLocks;

    void start() override;

    void LoadLevel(int levelNbr);
    void levelback();
};

}  // namespace commando::frontend
