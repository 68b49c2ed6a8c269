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

    // The analytics object created last, or null before the first.
    static FireBaseAnalytics* instance(platform::Engine& engine);
};

}  // namespace commando::monetisation
