#include "apps/pilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <typeinfo>
#include <utility>
#include <vector>

#include "apps/screen.h"
#include "apps/wayfind.h"
#include "content/mission_terminal.h"
#include "mission/Mission_control.h"
#include "mission/animationdisabled.h"
#include "mission/catalogue.h"
#include "mission/gamecontroler.h"
#include "mission/objectives.h"
#include "mission/targets.h"
#include "platform/kit/breakable.h"
#include "platform/kit/collider.h"
#include "platform/kit/explosive_object.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/mine.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_pickup.h"
#include "platform/kit/weapon_set.h"
#include "platform/lookup.h"
#include "platform/press.h"
#include "replay/recorder.h"

namespace commando::apps {

namespace kit = platform::kit;
using platform::SceneObject;
using platform::Vec3;

namespace {

// Null counts as not shown, so panel and button slots can be passed in without a test of their
// own.
bool shown(const SceneObject* o) {
    return o && o->alive() && o->active_in_hierarchy();
}

// The collider whose middle a player aims at on a thing: its first, else a shown child's first; null
// when neither has one.
const kit::Collider* aim_collider(const SceneObject& o) {
    if (auto* c = o.get<kit::Collider>()) return c;
    for (SceneObject* ch : o.children())
        if (auto* c = ch->get<kit::Collider>(); c && shown(ch)) return c;
    return nullptr;
}

// Every living object's behaviours of each class Ts, in scene order, into one list per class: one walk,
// and which of the Ts each dynamic class is worked out once, by the casts, for its first object.
template <class... Ts>
class Survey {
  public:
    void collect(platform::Engine& e, std::vector<Ts*>&... out) {
        (out.clear(), ...);
        for (SceneObject* o : e.objects())
            if (o->alive())
                for (auto& b : o->behaviours()) {
                    const Kinds& is = kinds_of(*b);
                    std::size_t i = 0;
                    (take<Ts>(b.get(), is[i++], out), ...);
                }
    }

  private:
    using Kinds = std::array<bool, sizeof...(Ts)>;  // whether the class is a T, for each T
    template <class T>
    static bool is_a(platform::Behaviour* b) {
        return dynamic_cast<T*>(b) != nullptr;
    }
    const Kinds& kinds_of(platform::Behaviour& b) {
        const std::type_info& type = typeid(b);
        for (auto& [known, kinds] : known_)
            if (*known == type) return kinds;
        known_.emplace_back(&type, Kinds{is_a<Ts>(&b)...});
        return known_.back().second;
    }
    // A T derives from Behaviour once, without virtual inheritance (or this does not compile), so the
    // static cast finds what the dynamic one would.
    template <class T>
    static void take(platform::Behaviour* b, bool is, std::vector<T*>& out) {
        if (is) out.push_back(static_cast<T*>(b));
    }
    std::vector<std::pair<const std::type_info*, Kinds>> known_;
};

}  // namespace

// In hit points; fight() backs away below this.
constexpr float kLowHealth = 30.0f;

struct Pilot::Impl {
    platform::Engine& e;
    state::GameState& s;
    PilotResult r;

    kit::ShooterPlayer* player = nullptr;
    mission::gamecontroler* gc = nullptr;
    mission::Mission_control* mc = nullptr;

    // what the bot has seen of the scene, gathered once per try
    std::vector<kit::ShooterEnemy*> enemies;
    std::vector<kit::WeaponPickup*> pickups;
    std::vector<kit::ExplosiveObject*> explosives;
    std::vector<kit::Mine*> mines;
    std::vector<mission::objectives*> spots;
    std::vector<mission::animationdisabled*> barriers;
    std::vector<content::HackingTerminal*> terminals;
    std::vector<kit::Collider*> walls;  // solid boxes a player cannot step over

    // the way-finder's view of the walls still standing, and its working lists, kept between frames
    std::vector<WallBox> standing;
    uint64_t standing_version = 0;
    // The collider of each standing box, and Engine::structure_changes() when they were listed: while
    // that count stays, every wall lives or not as then, and only the ones that may move are compared.
    std::vector<const kit::Collider*> standing_from;
    std::vector<std::size_t> standing_moving;  // where the ones not fixed are in standing_from
    uint64_t standing_at = UINT64_MAX;
    WayScratch way;

    // the last shot, to tell a hit from a miss on the next frame
    kit::ShooterEnemy* shot_at = nullptr;
    // This and the count below are read just before firing; settle_shot() compares them with the
    // current values.
    float shot_at_hp = 0;
    int32_t targets_before_shot = 0;
    // At most one shot waits to be judged, because engage() settles the last one before it fires
    // again.
    bool shot_pending = false;

    double tap_ready_at = 0;  // a finger needs a moment between taps
    // The panel whose reading time is running. It is only compared by address, and a different
    // panel restarts the wait.
    const SceneObject* seen_panel = nullptr;
    double panel_since = 0;
    bool video_asked = false;
    double next_shot_at = 0;
    // Starts at -1 so that even a count of 0 differs on the first look.
    int32_t counted_before = -1;
    // being stuck while walking
    Vec3 last_pos;
    double last_check = 0;
    double sidestep_until = 0;
    // Sideways direction, flipped each time the bot gets stuck. The flip comes before the first
    // use, so the first sidestep goes to -1 and the next to 1.
    float sidestep = 1;

    Impl(platform::Engine& engine, state::GameState& st) : e(engine), s(st) {}

    double now() const { return e.clock().unscaled_time(); }

    platform::SlotLookup<kit::ShooterPlayer> player_slot;
    platform::SlotLookup<mission::gamecontroler> gc_slot;
    platform::SlotLookup<mission::Mission_control> mc_slot;
    bool refresh() {
        player = player_slot.get(e, s.ShooterPlayer.instance);
        gc = gc_slot.get(e, s.gamecontroler.instance);
        mc = mc_slot.get(e, s.Mission_control.instance);
        return player && gc && mc;
    }

    Survey<kit::ShooterEnemy, kit::WeaponPickup, kit::ExplosiveObject, kit::Mine, mission::objectives,
           mission::animationdisabled, content::HackingTerminal, kit::Collider>
        surveyor;
    void survey() {
        surveyor.collect(e, enemies, pickups, explosives, mines, spots, barriers, terminals, walls);
        standing_at = UINT64_MAX;
        std::erase_if(walls, [this](const kit::Collider* c) {
            return c->shape != kit::Collider::Shape::Box || !c->solid || c->trigger ||
                   c->object().layer() != kit::layers::Default ||
                   c->centre().y + c->halfExtents.y <= player->object().position.y + 0.3f;
        });
    }

    // Taps the button bound to CLASS.OP once the panel has been up for `read` seconds.
    bool tap(const SceneObject* panel, double read, std::string_view cls, std::string_view op) {
        if (panel != seen_panel) {
            seen_panel = panel;
            panel_since = now();
        }
        // True does not mean that a press took place: it is also returned while a wait is running
        // and when the press is refused. False means no button is bound to the operation.
        if (now() - panel_since < read || now() < tap_ready_at) return true;
        auto name = button_for(e, cls, op);
        if (!name) return false;
        std::string error;
        // The 0.2 second pause follows only an accepted press, so a refused one can be tried again
        // on the next frame.
        if (replay::hands::press(e, *name, error)) tap_ready_at = now() + 0.2;
        return true;
    }

    kit::ShooterWeapon* weapon() const { return player->current_weapon(); }

    // Where a player aims at a thing: the middle of its aim collider, else a metre above its feet. The
    // collider is kept for the last thing asked while nothing changes what aim_collider finds.
    const SceneObject* aimed_object = nullptr;
    platform::KeptAnswer<const kit::Collider*> aimed_collider;
    Vec3 aim_point(const SceneObject& o) {
        if (&o != aimed_object) aimed_collider = {};
        aimed_object = &o;
        const kit::Collider* c = aimed_collider.get(e.structure_changes(), [&] { return aim_collider(o); });
        return c ? c->centre() : o.position + Vec3{0, 1.0f, 0};
    }

    // Can the player's shot reach `target` along the line from the eye to `point`?
    bool clear_shot(SceneObject& target, Vec3 point, float range) {
        auto& w = kit::world_of(e);
        Vec3 eye = player->camera();
        Vec3 dir = (point - eye).normalized();
        kit::RayHit hit;
        // The nearest hit within the range is the nearest within any shorter length that holds one: a
        // ray a little past the aim point answers nearly always, at a fraction of the cells; only when
        // it meets nothing does the whole range need looking at.
        const float near = (point - eye).length() * 1.01f + 0.5f;
        const uint32_t mask = kit::kShotMask;
        const bool any = near < range && w.raycast(eye, dir, near, mask, hit, &player->object());
        if (!any && !w.raycast(eye, dir, range, mask, hit, &player->object())) return false;
        for (SceneObject* o = hit.object; o; o = o->parent())
            if (o == &target) return true;
        return false;
    }

    // A shot hit when it hurt the enemy aimed at, or counted a target.
    void settle_shot() {
        // Clearing the flag first means a shot is counted at most once. An enemy at 50 before the
        // shot and 30 now is a hit, and so is a target count that went from 2 to 3.
        if (!shot_pending) return;
        shot_pending = false;
        auto* t = s.targets.instance.as<mission::targets>(e);
        if ((shot_at && shot_at->hitPoints < shot_at_hp) || (t && t->Die_enemy > targets_before_shot))
            r.hits++;
    }

    void keep_armed() {
        kit::ShooterWeapon* w = weapon();
        if (!w) return;
        // An empty magazine is refilled while there is a reserve, otherwise the next weapon is
        // taken. Nothing is asked for during a reload.
        if (w->bulletsLeft <= 0 && !w->reloading()) {
            if (w->reserveAmmo > 0)
                replay::hands::reload(e, *player);
            else
                replay::hands::next_weapon(e, *player);
        }
    }

    // Aims at `target` and fires when the shot is clear; walks closer when it is not.
    void engage(SceneObject& target, float keep_away = 0) {
        Vec3 point = aim_point(target);
        player->face(point);
        kit::ShooterWeapon* w = weapon();
        float range = w ? std::min(w->range, 150.0f) : 100.0f;
        float dist = flat_distance(player->object().position, target.position);
        // Tested before the shot, so the bot does not fire at a mine or explosive while inside the
        // distance it must keep.
        if (keep_away > 0 && dist < keep_away) {
            player->moveInput = Vec3{0, 0, -1};  // back off out of the blast
            return;
        }
        // With a clear line the bot stands still, even if the weapon is not ready yet; walking is
        // for targets out of range or behind something.
        if (dist <= range && clear_shot(target, point, range)) {
            if (w && w->ready() && now() >= next_shot_at) {
                // The previous shot must be judged here, before its saved values are overwritten
                // below.
                settle_shot();
                // The target may be a part of an enemy, so the enemy is looked for upwards. Its
                // hit points and the count are read before firing, as afterwards the damage may
                // already be in them.
                kit::ShooterEnemy* aimed = kit::find_up<kit::ShooterEnemy>(&target);
                const float hp = aimed ? aimed->hitPoints : 0;
                auto* t = s.targets.instance.as<mission::targets>(e);
                const int32_t counted = t ? t->Die_enemy : 0;
                if (replay::hands::fire(e, *player)) {
                    r.shots++;
                    shot_pending = true;
                    shot_at = aimed;
                    shot_at_hp = hp;
                    targets_before_shot = counted;
                }
            }
            keep_armed();
            return;
        }
        walk_to(target.position, 2.0f);  // faces the way it walks
    }

    // The walls still standing (a barrier may have been shot away since the survey), numbered anew
    // whenever they differ from the last frame's in any way, so the way-finder need not compare them.
    std::span<const WallBox> standing_walls() {
        if (standing_at == e.structure_changes() && moving_walls_kept()) return standing;
        standing_at = e.structure_changes();
        standing_from.clear();
        standing_moving.clear();
        std::size_t k = 0;
        bool same = true;
        for (const kit::Collider* c : walls) {
            if (!c->live()) continue;
            if (!c->fixed) standing_moving.push_back(standing_from.size());
            standing_from.push_back(c);
            const WallBox box{c->centre(), c->halfExtents};
            if (same && k < standing.size() && same_wall(standing[k], box)) {
                standing[k++] = box;
                continue;
            }
            if (same) standing.resize(k);
            same = false;
            standing.push_back(box);
            ++k;
        }
        if (same && k != standing.size()) {
            standing.resize(k);
            same = false;
        }
        if (!same) ++standing_version;
        return standing;
    }

    // Whether the walls that may move (a fixed wall's box stays as it is while the kit world has it)
    // are where the list has them; they are taken as they are now, as the full comparison does.
    bool moving_walls_kept() {
        for (std::size_t k : standing_moving) {
            const kit::Collider* c = standing_from[k];
            const WallBox box{c->centre(), c->halfExtents};
            if (!same_wall(standing[k], box)) return false;
            standing[k] = box;
        }
        return true;
    }

    // Walks toward a point, round the walls in the way; true once within `near` metres.
    bool walk_to(Vec3 goal, float near) {
        Vec3 pos = player->object().position;
        if (flat_distance(pos, goal) <= near) return true;
        const std::span<const WallBox> standing_now = standing_walls();
        goal = way_point(standing_now, standing_version, pos, goal, player->radius, way);
        Vec3 look = goal;
        look.y = player->camera().y;
        player->face(look);
        if (now() < sidestep_until) {
            player->moveInput = Vec3{sidestep, 0, 0.3f};
        } else {
            player->moveInput = Vec3{0, 0, 1};
        }
        if (now() - last_check > 0.6) {
            if (flat_distance(pos, last_pos) < 0.3f && now() >= sidestep_until) {
                sidestep_until = now() + 1.2;
                sidestep = -sidestep;
            }
            last_pos = pos;
            last_check = now();
        }
        return false;
    }

    // Distance is flat, so height is ignored. With `only_targets`, an enemy counts if it or one of
    // its parents is in the targets list; without a targets instance none qualifies.
    kit::ShooterEnemy* nearest_enemy(bool only_targets) {
        kit::ShooterEnemy* best = nullptr;
        float best_d = std::numeric_limits<float>::max();
        auto* t = s.targets.instance.as<mission::targets>(e);
        for (auto* en : enemies) {
            if (en->dead() || !shown(&en->object())) continue;
            if (only_targets) {
                bool is_target = false;
                if (t)
                    for (SceneObject* o : t->target)
                        for (SceneObject* p = &en->object(); p; p = p->parent())
                            if (p == o) is_target = true;
                if (!is_target) continue;
            }
            float d = flat_distance(en->object().position, player->object().position);
            if (d < best_d) {
                best_d = d;
                best = en;
            }
        }
        return best;
    }

    void fight() {
        kit::ShooterEnemy* en = nearest_enemy(false);
        if (!en) return;
        // After this call moveInput is still zero when engage() held its ground for a shot, and
        // only then does the low-health retreat apply. A walk toward the enemy is left as it is.
        engage(en->object());
        // Low on health: give ground while shooting, so fewer enemies keep a line on the player.
        if (player->hitPoints < kLowHealth && player->moveInput == Vec3{}) player->moveInput = Vec3{0, 0, -1};
    }

    void pick_sniper() {
        SceneObject* gun = e.find_with_tag("Usable");
        if (!gun) return;
        if (shown(gc->pickbtn)) {
            player->face(aim_point(*gun));
            tap(gc->pickbtn, 0.0, "gamecontroler", "pickgun");
            return;
        }
        // Until the pick button shows, the bot comes within 1.2 metres and tries to use the gun
        // each frame.
        if (walk_to(gun->position, 1.2f)) {
            player->face(aim_point(*gun));
            replay::hands::use(e, *player);
        }
    }

    void shoot_targets() {
        auto* t = s.targets.instance.as<mission::targets>(e);
        if (!t) return;
        // one shot, then wait for it to be counted before the next
        if (t->Die_enemy != counted_before) {
            // A change in the count lifts the wait set by engage_once(). A shot at 20.0 blocks the
            // next until 20.5, but if it is counted at 20.1 the bot may fire from 20.1; a miss
            // waits the full half second.
            counted_before = t->Die_enemy;
            next_shot_at = std::min(next_shot_at, now());
        }
        // The gun named by the targets object is put in hand before any shot at them.
        if (auto* sniper = t->gun ? t->gun->get<kit::ShooterWeapon>() : nullptr) {
            if (auto* set = player->weapon_set(); set && set->current() != sniper)
                replay::hands::switch_weapon(e, *set, set->index_of(*sniper));
        }
        if (auto* en = nearest_enemy(true)) {
            engage_once(en->object());
            return;
        }
        for (SceneObject* o : t->target) {
            if (!shown(o)) continue;
            auto* b = o->get<kit::Breakable>();
            // An enabled animator is read as the sign that this target has already been hit, so no
            // more shots go to it.
            bool hit_already = o->animator && o->animator->enabled;
            if (b && !hit_already) {
                engage_once(*o);
                return;
            }
        }
    }

    void engage_once(SceneObject& target) {
        int32_t before = r.shots;
        engage(target);
        // engage() may walk, wait or be refused, so only a rise in the shot count starts the
        // half-second wait.
        if (r.shots != before) next_shot_at = now() + 0.5;
    }

    // The first match takes the whole frame, so the order is a priority: barriers, explosives,
    // mines, pickups, objective spots, then terminals. A later kind waits until nothing earlier
    // qualifies.
    void item_phase() {
        for (auto* b : barriers)
            if (shown(&b->object())) return engage(b->object());
        // The distance kept is the blast radius plus 3: with a radius of 5, the bot backs away
        // inside 8 metres and shoots from beyond that.
        for (auto* x : explosives)
            if (!x->pooled && !x->exploded && shown(&x->object()))
                return engage(x->object(), x->blastRadius + 3.0f);
        for (auto* m : mines)
            if (!m->exploded && shown(&m->object())) return engage(m->object(), m->blastRadius + 3.0f);
        for (auto* p : pickups) {
            if (!p->useable || !p->mission_pick || !shown(&p->object())) continue;
            if (walk_to(p->object().position, 1.2f)) {
                player->face(aim_point(p->object()));
                replay::hands::use(e, *player);
            }
            return;
        }
        for (auto* o : spots) {
            if (!shown(o->objective)) continue;
            if (shown(o->btnDo)) {
                tap(o->btnDo, 0.0, "objectives", "DoButton");
                return;
            }
            walk_to(o->objective->position, 1.5f);
            return;
        }
        for (auto* t : terminals) {
            if (t->started || !shown(t->terminal)) continue;
            if (shown(t->button)) {
                tap(t->button, 0.0, "HackingTerminal", "StartHacking");
                return;
            }
            walk_to(t->terminal->position, 1.5f);
            return;
        }
    }

    // One frame's decisions; true when the mission has ended.
    bool act() {
        if (!refresh()) return false;
        // Input does not carry over from the last frame; a branch that sets no movement leaves the
        // player standing.
        player->moveInput = Vec3{};
        if (shown(gc->gameclear)) return r.cleared = true;
        if (shown(gc->gameover)) return r.lost = true;
        // Open panels are dealt with before any play, one per frame, and the comma makes the
        // result false whatever tap() returned.
        if (shown(mc->missionpanel)) return tap(mc->missionpanel, 0.3, "Mission_control", "skip"), false;
        if (shown(gc->HealthPannel)) {
            if (shown(gc->poortext) || video_asked)
                tap(gc->HealthPannel, 1.0, "gamecontroler", "SkipReward");
            else if (tap(gc->HealthPannel, 0.3, "gamecontroler", "RewardedHealth"))
                video_asked = true;
            return false;
        }
        video_asked = false;
        if (shown(gc->desc1)) return tap(gc->desc1, 0.5, "gamecontroler", "crossdesc1"), false;
        if (shown(gc->desc2)) return tap(gc->desc2, 0.5, "gamecontroler", "crossdesc2"), false;
        if (shown(gc->gamepause)) return tap(gc->gamepause, 0.2, "gamecontroler", "resumegame"), false;
        // No panel is up here, so the same panel opening again later gets its full reading time.
        seen_panel = nullptr;
        if (player->dead()) return false;
        // Records the first weapon held; later switches do not change it.
        if (r.gun.empty())
            if (auto* w = weapon()) r.gun = w->object().name();
        const auto& flags = s.gamecontroler;
        // The shared flags choose the phase. Until `died` is set the bot fights; after that a
        // sniper mission fetches the gun or shoots the targets, and others work through
        // item_phase(). If no branch fits, it stands still and the last phase name remains.
        if (!s.Mission_control.died) {
            r.phase = "enemies";
            fight();
        } else if (mission::sniper_mission(s.Mission_control.mission_index)) {
            if (flags.gun) {
                r.phase = "sniper gun";
                pick_sniper();
            } else if (flags.target && !flags.item_picked) {
                r.phase = "targets";
                shoot_targets();
            }
        } else if (!flags.item_picked) {
            r.phase = "objective";
            item_phase();
        }
        return false;
    }
};

Pilot::Pilot(platform::Engine& engine, state::GameState& state, uint64_t seed)
    : e_(engine), s_(state), seed_(seed) {}

PilotResult Pilot::play(double timeout, const std::function<void()>& frame,
                        const std::function<void(const std::string&)>& tick) {
    Impl m(e_, s_);
    const double until = e_.clock().unscaled_time() + timeout;
    bool surveyed = false;
    long long n = 0;
    float hp = -1;
    while (e_.clock().unscaled_time() < until) {
        // Retried each frame until the player and both controllers exist, then done once.
        if (!surveyed && m.refresh()) {
            m.survey();
            surveyed = true;
        }
        if (m.player) {
            // Only drops are added up, and -1 means no reading yet. Going 100, 80, 90, 70 gives 20
            // + 20 = 40 lost.
            if (hp >= 0 && m.player->hitPoints < hp) m.r.hp_lost += hp - m.player->hitPoints;
            hp = m.player->hitPoints;
        }
        // Decisions come before the frame so that it runs on this turn's input; when the mission
        // has ended, no further frame is run.
        if (m.act()) break;
        frame();
        if (tick && (++n % 30) == 0) tick(m.r.phase);
    }
    // No later shot will settle the last one, so it is judged here or its hit would be lost.
    m.settle_shot();
    if (m.player) m.player->moveInput = Vec3{};
    // Counts the surveyed enemies that are dead at the end, whatever killed them.
    for (auto* en : m.enemies)
        if (en->dead()) m.r.kills++;
    (void)seed_;
    return m.r;
}

bool Pilot::press_retry() {
    auto name = button_for(e_, "gamecontroler", "retrygame");
    std::string error;
    // Without a bound button there is nothing to press, and the result is false; the reason for a
    // refused press is dropped.
    return name && replay::hands::press(e_, *name, error);
}

bool Pilot::press_next() {
    auto name = button_for(e_, "gamecontroler", "gotnext");
    std::string error;
    return name && replay::hands::press(e_, *name, error);
}

}  // namespace commando::apps
