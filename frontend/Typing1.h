// A mission briefing that types a generic text per number of targets (and the item texts of the
// later missions); its start button asks for an interstitial before the mission loads.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace commando::frontend {

class Typing1 : public platform::Behaviour {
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
