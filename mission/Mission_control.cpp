/*
 * Runs the enemy phase of a mission scene and switches its on-screen elements. start takes the
 * mission index from the preferences, activates that mission's enemy group and queues start_delay,
 * which hides the play display and shows the mission panel; skip closes the panel and brings the
 * display back. update compares kills with the target each frame and, when they match, activates
 * the mission's entry in missions. The index and the died flag live in the engine's state, shared
 * with other components, while the two counts belong to this object.
 */
#include "mission/Mission_control.h"

#include "mission/catalogue.h"
#include "monetisation/AllAdsFunctions.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "state/game_state.h"

namespace commando::mission {

using platform::active_self;
using platform::set_active;

using platform::SceneObject;

namespace {

// The element of a per-mission array, or null: an index the scene has no entry for activates nothing.
SceneObject* element(const std::vector<SceneObject*>& list, int32_t index) {
    // The sign is tested before the cast, so -1 never turns into a huge unsigned index. A list of
    // 35 accepts 0 to 34, an empty one nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)];
}

platform::BehaviourRef& instance_slot(platform::Engine& e) {
    return state::of(e).Mission_control.instance;
}
bool& died_flag(platform::Engine& e) {
    return state::of(e).Mission_control.died;
}
int32_t& index_slot(platform::Engine& e) {
    return state::of(e).Mission_control.mission_index;
}

}  // namespace

const platform::ClassInfo& Mission_control::info() {
    using M = Mission_control;
    static const platform::OpInfo ops[] = {platform::op<&M::start_delay>("start_delay"),
                                           platform::op<&M::skip>("skip")};
    static const platform::FieldInfo fields[] = {
        platform::static_field<&instance_slot>("instance"),
        platform::field<&M::controls>("controls"),
        platform::field<&M::pausebtn>("pausebtn"),
        platform::field<&M::missionpanel>("missionpanel"),
        platform::field<&M::btnAutoFire>("btnAutoFire"),
        platform::field<&M::enemycounter>("enemycounter"),
        platform::field<&M::healthbar>("healthbar"),
        platform::field<&M::timer>("timer"),
        platform::field<&M::bullets>("bullets"),
        platform::field<&M::total_enemy>("total_enemy"),
        platform::field<&M::Die_enemy>("Die_enemy"),
        platform::static_field<&died_flag>("died"),
        platform::static_field<&index_slot>("mission_index"),
        platform::field<&M::desc1>("desc1"),
        platform::field<&M::desc2>("desc2"),
    };
    static const platform::ClassInfo ci{"Mission_control", ops, fields};
    return ci;
}

void Mission_control::start() {
    auto& mc = state::of(engine()).Mission_control;
    mc.instance = platform::ref_to(*this);
    engine().clock().set_time_scale(1.0f);
    mc.died = false;
    // Has to precede SetTotalEnemies and the Enemies lookup, since both read the index from the
    // shared state.
    mc.mission_index = engine().prefs().get(state::keys::Load_Things);
    SetTotalEnemies();
    set_active(element(Enemies, mc.mission_index), true);
    invoke("start_delay", 0.1);
    Die_enemy = 0;
    // An index outside the catalogue leaves both labels with the scene's text.
    if (auto d = descriptions(mc.mission_index)) {
        if (desc1) desc1->text = d->first;
        if (desc2) desc2->text.assign(d->second);
    }
}

void Mission_control::SetTotalEnemies() {
    // Without a catalogue entry the total_enemy set in the scene stays in force.
    if (auto n = enemy_count(state::of(engine()).Mission_control.mission_index)) total_enemy = *n;
}

void Mission_control::start_delay() {
    set_active(healthbar, false);
    set_active(enemycounter, false);
    set_active(controls, false);
    set_active(pausebtn, false);
    set_active(btnAutoFire, false);
    set_active(missionpanel, true);
}

void Mission_control::update() {
    auto& st = state::of(engine());
    auto& mc = st.Mission_control;
    // Equality, not "at least": with a target of 4 the fourth kill ends the phase. Raising died
    // makes this block run once per start and also stops the kill hook from counting further.
    if (total_enemy == Die_enemy && !mc.died) {
        mc.died = true;
        set_active(element(missions, mc.mission_index), true);
        st.gamecontroler.des1 = true;
        if (sniper_mission(mc.mission_index)) st.gamecontroler.gun = true;
        if (bullet_limited_mission(mc.mission_index)) set_active(bullets, false);
    }
    // The auto-fire button beckons only while auto fire is off and the button can be seen.
    if (btnAutoFire && btnAutoFire->alive() && btnAutoFire->animator)
        btnAutoFire->animator->enabled =
            auto_fire_.get(engine().prefs()) == 0 && btnAutoFire->active_in_hierarchy();
}

void Mission_control::skip() {
    monetisation::hide_all_ads(engine());
    const int32_t index = state::of(engine()).Mission_control.mission_index;
    if (timed_mission(index)) set_active(timer, true);
    if (bullet_limited_mission(index)) set_active(bullets, true);
    // A bullet-limited mission shows the bullets element instead of the auto-fire button; in other
    // missions bullets is left as it was.
    set_active(btnAutoFire, !bullet_limited_mission(index));
    set_active(healthbar, true);
    set_active(enemycounter, true);
    set_active(controls, true);
    set_active(missionpanel, false);
    set_active(pausebtn, true);
}

}  // namespace commando::mission
