// The countdown of the timed missions 10 to 19. It sits on the mission controller's countdown panel,
// picks its start value each time the panel becomes active (by scene name and phase), counts down
// while the game runs at its normal rate, and raises `looselvl` once the time is up.
#pragma once

#include "platform/behaviour.h"
#include "platform/scene_object.h"

namespace commando::mission {

class timer : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    platform::TextLabel* minutes = nullptr;
    platform::TextLabel* seconds = nullptr;

    // The property `Timer`: the seconds left.
    float Timer() const { return time; }
    void set_Timer(float value) { time = value; }

    void on_enable() override;
    void update() override;

  private:
    float time = 0.0f;
};

}  // namespace commando::mission
