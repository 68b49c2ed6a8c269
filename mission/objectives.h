// The proximity objective: once the player comes within 3 units of the (effectively active)
// objective, its button shows; pressing it clears the mission directly.
#pragma once

#include "platform/behaviour.h"
#include "platform/scene_object.h"

namespace commando::mission {

class objectives : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    platform::SceneObject* player = nullptr;
    platform::SceneObject* objective = nullptr;
    platform::SceneObject* btnDo = nullptr;

    void update() override;
    void DoButton();

  private:
    float distance = 0;
};

}  // namespace commando::mission
