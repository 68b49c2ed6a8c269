/*
 * Plays a recorded session again in a game of its own and stops at the first place where the two
 * differ. Each step applies the recorded operations, runs one frame of the recorded length,
 * gathers mission statistics and, where the recording has a checkpoint, compares the state digest.
 * Steps, operations and checkpoints are read through cursors that only move forward, so step()
 * must be called in sequence until it returns false. The first failure is kept as text and ends
 * the replay.
 */
#include "replay/playback.h"

#include <bit>
#include <unordered_map>

#include "mission/gamecontroler.h"
#include "platform/ads/sim_primary.h"
#include "platform/ads/sim_secondary.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_set.h"
#include "platform/services.h"
#include "replay/digest.h"
#include "replay/object_path.h"
#include "state/game_state.h"
#include "state/missions.h"

namespace commando::replay {

namespace {

bool shown(const platform::SceneObject* o) {
    return o && o->alive() && o->active_in_hierarchy();
}

}  // namespace

// The recorded save goes in before any frame runs, so the game starts from the same progress. The
// three arrays are indexed by field id, in parallel with the file's field table.
Playback::Playback(const ReplayFile& file) : file_(file) {
    auto prefs = std::make_unique<platform::MemoryPrefStore>();
    content::GameOptions go;
    go.seed = file.header.seed;
    go.frontend =
        file.header.frontend == "alternate" ? content::Frontend::Alternate : content::Frontend::Classic;
    game_ = std::make_unique<content::Game>(go);
    for (const auto& [k, v] : file.header.save)
        game_->prefs().set(k, v);
    game_->prefs().commit();
    recorded_.resize(file.fields.size());
    present_.assign(file.fields.size(), 0);
    seen_.assign(file.fields.size(), 0);
}

Playback::~Playback() = default;

// Only the first failure is kept, since later ones may merely follow from it.
void Playback::fail(std::string what) {
    // steps are counted from 1 where people read them
    if (desync_.empty()) desync_ = "step " + std::to_string(next_ + 1) + ": " + std::move(what);
}

// Carries out one operation; false makes step() stop. Operations that act on the player are
// refused up front when there is none, so the cases below use the pointer unchecked.
bool Playback::apply(const Op& op) {
    platform::Engine& e = game_->engine();
    auto* player = state::of(e).ShooterPlayer.instance.as<platform::kit::ShooterPlayer>(e);
    const bool needs_player = op.kind == OpKind::Controls || op.kind == OpKind::Fire ||
                              op.kind == OpKind::Use || op.kind == OpKind::Reload ||
                              op.kind == OpKind::NextWeapon || op.kind == OpKind::SwitchWeapon;
    if (needs_player && !player) {
        fail("the recording drives a player, and the replay has none");
        return false;
    }
    switch (op.kind) {
        // The mask names the controls that changed; the rest keep their values from earlier steps.
        // With only kYaw set, the player turns and moveInput stays as it was.
        case OpKind::Controls:
            if (op.mask & kMoveX) player->moveInput.x = op.c.move[0];
            if (op.mask & kMoveY) player->moveInput.y = op.c.move[1];
            if (op.mask & kMoveZ) player->moveInput.z = op.c.move[2];
            if (op.mask & kYaw) player->yaw = op.c.yaw;
            if (op.mask & kPitch) player->pitch = op.c.pitch;
            if (op.mask & kSprint) player->sprintInput = op.c.sprint;
            if (op.mask & kFireHeld) player->fireInput = op.c.fire;
            return true;
        case OpKind::Fire:
            (void)player->fire();
            return true;
        case OpKind::Use:
            (void)player->use();
            return true;
        case OpKind::Reload:
            player->reload();
            return true;
        case OpKind::NextWeapon:
            player->next_weapon();
            return true;
        case OpKind::SwitchWeapon:
            // Without a weapon set the switch does nothing and is not counted as a difference.
            if (auto* set = player->weapon_set()) set->switch_to(op.arg);
            return true;
        case OpKind::Press: {
            const std::string& path = file_.texts[op.text];
            platform::SceneObject* o = find_by_path(e, path);
            std::string error;
            if (!o) {
                fail("the recording presses '" + path + "', which the replay's scene does not hold");
                return false;
            }
            if (!press_object(e, *o, error)) {
                fail("the recording presses '" + path + "', which cannot be pressed: " + error);
                return false;
            }
            return true;
        }
        case OpKind::Back:
            e.app().press_back_key();
            return true;
        case OpKind::LoadScene:
            e.load_scene(op.arg);
            return true;
        case OpKind::AdClose:
            e.services().sim_primary().close_interstitials();
            return true;
        case OpKind::AdSkip:
            e.services().sim_secondary().skip_video();
            return true;
        case OpKind::Input:
            return take_input(op);
    }
    return false;
}

// Copies the recorded input into input_, which outlives the call so that step() can apply it again
// on steps that bring no new one.
bool Playback::take_input(const Op& op) {
    platform::Engine& e = game_->engine();
    inputs_ = true;
    input_.move_x = op.in.move_x;
    input_.move_z = op.in.move_z;
    input_.yaw_delta = op.in.yaw_delta;
    input_.pitch_delta = op.in.pitch_delta;
    input_.buttons = op.in.buttons;
    // Cleared first, or an input without a press would repeat the widget of the one before.
    input_.press = {};
    if (op.in.press) {
        const std::string& path = file_.texts[op.text];
        platform::SceneObject* o = find_by_path(e, path);
        if (!o) {
            fail("the recording presses '" + path + "', which the replay's scene does not hold");
            return false;
        }
        input_.press = o->handle();
    }
    view::apply_input(e, state::of(e), input_, input_result_);
    return true;
}

// The order matters: input and operations go in before the frame, and the checkpoint is compared
// after it, while next_ still names this step.
bool Playback::step() {
    if (finished()) return false;
    platform::Engine& e = game_->engine();
    // The entries must be in ascending step order: the cursor looks at one entry only, and one
    // whose step has passed would hold back all that follow.
    const bool has_ops = next_ops_ < file_.steps.size() && file_.steps[next_ops_].step == next_;
    bool new_input = false;
    if (has_ops) {
        // Looks through the step's operations before applying any, because a new input replaces
        // the repeated one and both must not act in the same step.
        const StepOps& s = file_.steps[next_ops_];
        for (uint32_t i = 0; i < s.count; ++i)
            new_input |= file_.ops[s.first + i].kind == OpKind::Input;
    }
    // a front end's input that did not change applies again, as it did in the recorded step
    if (inputs_ && !new_input) {
        if (input_.has_press()) {
            // the same widget again, found afresh: handles do not outlive a scene
            input_.press = {};
            // If the widget is gone, the press stays empty and the rest of the input still
            // applies; only a newly recorded press fails for a missing object.
            if (const Op* last = last_input_; last && last->in.press)
                if (platform::SceneObject* o = find_by_path(e, file_.texts[last->text]))
                    input_.press = o->handle();
        }
        view::apply_input(e, state::of(e), input_, input_result_);
    }
    if (has_ops) {
        const StepOps& s = file_.steps[next_ops_++];
        for (uint32_t i = 0; i < s.count; ++i) {
            const Op& op = file_.ops[s.first + i];
            // Points into the file's operations, so these must not move while the replay runs. The
            // repeat above reads the widget's path from it.
            if (op.kind == OpKind::Input) last_input_ = &op;
            if (!apply(op)) return false;
        }
    }
    e.run_frame(file_.header.dt);
    if (next_ == 0) cash_mark_ = e.prefs().get(state::keys::Cash);  // after the menu wrote its defaults
    // Before the checkpoint, so a step that turns out to differ is still in the statistics.
    observe();
    if (next_checkpoint_ < file_.checkpoints.size() && file_.checkpoints[next_checkpoint_].step == next_)
        check(file_.checkpoints[next_checkpoint_++]);
    if (!desync_.empty()) return false;
    ++next_;
    return true;
}

// Checkpoints hold only changes, so recorded_ and present_ build up from one to the next: a field
// listed at the first and not at the second keeps its value. The changes must therefore be taken
// in even when the checksums agree.
void Playback::check(const Checkpoint& c) {
    for (uint32_t i = 0; i < c.count; ++i) {
        const FieldChange& ch = file_.changes[c.first + i];
        present_[ch.field] = !ch.removed;
        recorded_[ch.field] = {file_.fields[ch.field].kind, ch.bits};
    }
    ++checked_;
    state_digest(game_->engine(), digest_);
    if (digest_hash(digest_) == c.hash) return;
    // Name the first field, in digest order, whose value differs from the recording's.
    std::fill(seen_.begin(), seen_.end(), 0);
    // Maps the names of the fields present in the recording to their ids; built only after a
    // mismatch. The keys are views into the file's field table.
    std::unordered_map<std::string_view, uint32_t> ids;
    for (uint32_t id = 0; id < file_.fields.size(); ++id)
        if (present_[id]) ids.emplace(file_.fields[id].name, id);
    for (const DigestEntry& d : digest_) {
        auto it = ids.find(d.name);
        if (it == ids.end()) {
            fail(d.name + " is " + format_field(d.value) + " in the replay and absent from the recording");
            return;
        }
        // Marked so that the last loop can find fields that the recording has and the replay
        // lacks.
        seen_[it->second] = 1;
        const FieldValue& r = recorded_[it->second];
        if (!(r == d.value)) {
            fail(d.name + " " + format_field(r) + " != " + format_field(d.value) + " (recorded != replayed)");
            return;
        }
    }
    for (uint32_t id = 0; id < file_.fields.size(); ++id)
        if (present_[id] && !seen_[id]) {
            fail(file_.fields[id].name + " is " + format_field(recorded_[id]) +
                 " in the recording and absent from the replay");
            return;
        }
    // Reached when names and values all match, for instance if only the order differs, which the
    // checksum covers and the lookup by name does not.
    fail("the state's checksum differs from the recording's, though every field it lists agrees");
}

// Updates the mission statistics after each frame. Scene numbers are one above mission numbers, so
// scene 5 is mission 4; other scenes and pending loads are passed over.
void Playback::observe() {
    platform::Engine& e = game_->engine();
    const int scene = e.scene_index();
    if (!state::in_catalogue(scene - 1) || e.scene_load_pending()) return;
    auto& st = state::of(e);
    auto* gc = st.gamecontroler.instance.as<mission::gamecontroler>(e);
    if (!gc) return;
    const int mission = scene - 1;
    // A new controller object means a new try. It joins the last outcome if that was the same
    // mission and not cleared; the test for 'c' recognises "cleared". Losing twice and then
    // winning gives one outcome with three tries.
    if (!(gc->object().handle() == try_of_)) {
        try_of_ = gc->object().handle();
        try_over_ = false;
        if (missions_.empty() || missions_.back().mission != mission || missions_.back().ending[0] == 'c') {
            MissionOutcome m;
            m.mission = mission;
            missions_.push_back(m);
        }
        missions_.back().tries++;
        // Holds until the try ends on screen, so a try broken off keeps it.
        missions_.back().ending = "left";
        // Below zero means no reading yet, so the first one is not taken for a loss.
        hp_ = -1;
        shots_seen_ = kills_seen_ = 0;
    }
    // After the end nothing more is counted until another controller appears.
    if (try_over_) return;
    MissionOutcome& m = missions_.back();
    if (auto* player = st.ShooterPlayer.instance.as<platform::kit::ShooterPlayer>(e)) {
        // Only drops are added up: 100, 70, 80, 75 gives 30 + 5 = 35, and healing takes nothing
        // back.
        if (hp_ >= 0 && player->hitPoints < hp_) m.hp_lost += hp_ - player->hitPoints;
        hp_ = player->hitPoints;
        if (m.gun.empty() && !player->dead())
            if (auto* w = player->current_weapon()) m.gun = w->object().name();
        // what the game counted, however the shots were made (a bot's fire, a front end's button)
        int shots = 0;
        if (platform::kit::WeaponSet* set = player->weapon_set())
            for (const platform::kit::ShooterWeapon* w : set->weapons)
                if (w) shots += w->shotsFired;
        // The weapons' counters are running totals, so only the rise since the last frame is
        // added: from 3 to 5 adds 2.
        if (shots > shots_seen_) m.shots += shots - shots_seen_;
        shots_seen_ = shots;
    }
    // the enemies down so far: a try left halfway (the menu, a quit) still counts its kills
    int kills = 0;
    for (platform::SceneObject* o : e.objects())
        if (o->alive())
            if (auto* en = o->get<platform::kit::ShooterEnemy>(); en && en->dead()) ++kills;
    // kills_seen_ keeps the highest count of this try, so a dead enemy leaving the scene takes no
    // kill back.
    if (kills > kills_seen_) {
        m.kills += kills - kills_seen_;
        kills_seen_ = kills;
    }
    const bool cleared = shown(gc->gameclear), lost = shown(gc->gameover);
    if (!cleared && !lost) return;
    try_over_ = true;
    // Cleared wins if both screens show.
    m.ending = cleared ? "cleared" : "lost";
    const int32_t cash = e.prefs().get(state::keys::Cash);
    // Adds the change in cash since the last finished try, or since the first frame: from 500 to
    // 650 adds 150. Money spent in between lowers it.
    m.coins += cash - cash_mark_;
    cash_mark_ = cash;
}

}  // namespace commando::replay
