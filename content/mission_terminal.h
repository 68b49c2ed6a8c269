// The hacking terminal of a server: its button shows while the player stands within 3 units of the
// (effectively active) terminal; pressing it raises `hackingg` of the server's `hacking` once, which
// starts the hacking. The game's `hacking` leaves the raise to the scene; this is the scene's part.
#pragma once

#include "platform/behaviour.h"
#include "platform/scene_object.h"

namespace commando::content {

class HackingTerminal : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    // How near the player must stand for the button to show.
    static constexpr float kReach = 3.0f;

    platform::SceneObject* player = nullptr;
    // The server; it carries the `hacking` behaviour.
    platform::SceneObject* terminal = nullptr;
    platform::SceneObject* button = nullptr;
    bool started = false;

    void update() override;
    // Bound to the terminal's button.
    void StartHacking();
};

}  // namespace commando::content
