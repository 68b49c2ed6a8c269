// Turns button presses and mission outcomes into named analytics events.
#pragma once

#include <string_view>

#include "platform/behaviour.h"

namespace commando::monetisation {

class FireBaseAnalytics : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    void awake() override;  // creation: instance := this

    void Button_Click(std::string_view btn_name);
    void levelsbuttons(int level);
    void levelcompleted();
    void levelloosed();

    // The analytics object created last, or null before the first (and once its scene is gone).
    static FireBaseAnalytics* instance(platform::Engine& engine);

    // The four operations use no state of the object: these send the same events without one, for
    // callers whose analytics object has gone with its scene.
    static void button_click(platform::Engine& engine, std::string_view btn_name);
    static void level_button(platform::Engine& engine, int level);
    static void level_completed(platform::Engine& engine);
    static void level_lost(platform::Engine& engine);

    // The event a name or number stands for; empty when it stands for none.
    static std::string_view button_event(std::string_view btn_name);
};

}  // namespace commando::monetisation
