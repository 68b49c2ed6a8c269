/*
 * Picks a briefing for the stored mission whenever the object is enabled and types it through a
 * routine, with texts taken from typing1_text. battle stops the audio, makes its ad request and
 * then loads the mission, which it looks up again in the preferences.
 */
#include "frontend/Typing1.h"

#include "frontend/briefing_texts.h"
#include "frontend/common.h"
#include "frontend/typewriter.h"
#include "monetisation/AllAdsFunctions.h"
#include "platform/engine.h"
#include "state/game_state.h"

namespace commando::frontend {

const platform::ClassInfo& Typing1::info() {
    static const platform::OpInfo ops[] = {platform::op<&Typing1::battle>("battle")};
    static const platform::FieldInfo fields[] = {
        platform::field<&Typing1::mission>("mission"),
        platform::field<&Typing1::txtStory>("txtStory"),
    };
    static const platform::ClassInfo ci{"Typing1", ops, fields};
    return ci;
}

void Typing1::on_enable() {
    LevelTexts(engine().prefs().get(state::keys::Load_Things));
}

void Typing1::LevelTexts(int get) {
    // On null the text of the earlier activation stays, or the empty one if there was none, and
    // that is what gets typed.
    if (const std::string* text = typing1_text(get)) mission = *text;
    start_routine(textplay(), "textplay");
}

platform::Routine Typing1::textplay() {
    reserve_for(txtStory, mission.size());
    return typewriter(object(), txtStory, mission);
}

void Typing1::battle() {
    if (object().audio) object().audio->stop();
    monetisation::with_ads(engine(), [](monetisation::AllAdsFunctions& a) { a.ShowInterstitail(); });
    engine().load_scene(mission_build_index(engine().prefs().get(state::keys::Load_Things)));
}

}  // namespace commando::frontend
