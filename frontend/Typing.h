// A mission briefing that types how many enemies the mission has (and, for the timed missions, the
// time and bullet limits); its start button goes straight to the mission.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace commando::frontend {

class Typing : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

  private:
    // The whole text to type; empty until a mission's text has been chosen.
    std::string mission;

  public:
    platform::TextLabel* txtStory = nullptr;

    // Each activation of the briefing chooses the text again and types it after the label's text.
    void on_enable() override;

    void battle();

  private:
    void LevelTexts(int get);
    platform::Routine textplay();
};

}  // namespace commando::frontend
