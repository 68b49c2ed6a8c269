/*
 * Types a briefing each time the object is enabled: the stored mission choice selects a text and a
 * routine types it into the label. battle stops the object's audio and loads the mission, reading
 * the stored choice again.
 */
#include "frontend/Typing.h"

#include "frontend/briefing_texts.h"
#include "frontend/common.h"
#include "frontend/typewriter.h"
#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::frontend {

const platform::ClassInfo& Typing::info() {
    static const platform::OpInfo ops[] = {platform::op<&Typing::battle>("battle")};
    static const platform::FieldInfo fields[] = {
        platform::field<&Typing::mission>("mission"),
        platform::field<&Typing::txtStory>("txtStory"),
    };
    static const platform::ClassInfo ci{"Typing", ops, fields};
    return ci;
}

void Typing::on_enable() {
    LevelTexts(engine().prefs().get(state::keys::Load_Things));
}

void Typing::LevelTexts(int get) {
    // An index without a text leaves mission as it was, and the routine still starts with it.
    if (const std::string* text = typing_text(get)) mission = *text;
    start_routine(textplay(), "textplay");
}

platform::Routine Typing::textplay() {
    reserve_for(txtStory, mission.size());
    return typewriter(object(), txtStory, mission);
}

void Typing::battle() {
    if (object().audio) object().audio->stop();
    engine().load_scene(mission_build_index(engine().prefs().get(state::keys::Load_Things)));
}

}  // namespace commando::frontend
