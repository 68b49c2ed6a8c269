// Small behaviours of the menu scenes' own wiring, which the game's screens leave to the scene:
// starting the typing sound when the briefing shows, and buttons that show or hide a panel.
#pragma once

#include "platform/behaviour.h"

namespace commando::content {

// Plays the audio source of its object each time the object becomes active, and stops it when the
// object is hidden. Placed before the briefing behaviour on the same object, so that a briefing
// with nothing to type stops it again.
class PlayOnEnable : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }
    void on_enable() override;
    void on_disable() override;
};

// A panel that a button shows or hides directly.
class Panel : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }
    void show();
    void hide();
};

}  // namespace commando::content
