#include "mission/kit_rules.h"

#include <string>

#include "mission/Mission_control.h"
#include "mission/catalogue.h"
#include "mission/gamecontroler.h"
#include "mission/targets.h"
#include "platform/kit/breakable.h"
#include "platform/kit/kit_hooks.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/mine.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_pickup.h"
#include "platform/kit/weapon_set.h"
#include "platform/lookup.h"
#include "platform/minimap.h"
#include "state/game_state.h"

namespace commando::mission {

namespace kit = platform::kit;

namespace {

// The hooks expect a mission scene. A step that needs an instance the scene lacks is skipped with an
// error line; the hook's other steps still run.
class GameKitHooks final : public kit::KitHooks {
  public:
    explicit GameKitHooks(platform::Engine& e) : e_(e) {}

    // 1. Player start.
    void player_start(kit::ShooterPlayer& player) override {
        auto& s = st();
        s.ShooterPlayer.instance = platform::ref_to(player);
        s.ShooterPlayer.low = false;
        // An explosive destroyed in an earlier mission must not complete this one's objective. The
        // player starts with the mission scene, before any objective object can be active, so an
        // explosive destroyed later in this scene (even before its objective shows) still counts.
        s.ItemBlast.isdestroy = false;
    }

    // 2. Health reward, first in the player's every frame (also while frozen); no upper bound.
    void player_frame(kit::ShooterPlayer& player) override {
        auto& s = st();
        if (s.ShooterPlayer.AddHealth) {
            s.ShooterPlayer.AddHealth = false;
            player.hitPoints += 150.0f;
        }
    }

    // 3. Low health, once per mission.
    void player_damaged(kit::ShooterPlayer& player) override {
        auto& s = st();
        if (player.hitPoints <= 40.0f && !s.ShooterPlayer.low) {
            e_.log().info("health is low");
            s.ShooterPlayer.low = true;
            s.gamecontroler.LowHealth = true;
        }
    }

    // 4. Player death: the controller's fail routine. It is owned by the controller's object, not the
    // player's: the pause deactivates the player, and a routine of his would end with the pause.
    void player_dies(kit::ShooterPlayer&) override {
        if (auto* gc = st().gamecontroler.instance.as<gamecontroler>(e_))
            gc->start_die_wait();
        else
            e_.log().error("player die: no gamecontroler in the scene; the fail routine was not started");
        e_.log().info("player die ");
    }

    // 5. An enemy's ragdoll death counts a kill.
    void enemy_ragdoll_death(kit::ShooterEnemy&) override {
        auto& s = st();
        e_.log().info("die");
        if (!s.Mission_control.died) {
            if (auto* mc = s.Mission_control.instance.as<Mission_control>(e_))
                mc->Die_enemy += 1;
            else
                e_.log().error("die: no Mission_control in the scene; the kill was not counted");
        }
        if (s.gamecontroler.target) {
            if (auto* t = s.targets.instance.as<targets>(e_))
                t->Die_enemy += 1;
            else
                e_.log().error("die: no targets in the scene; the target was not counted");
        }
    }

    // 6. A dummy hit counts a target, at most one per frame; the dummy itself takes no damage.
    void breakable_hit(kit::Breakable& dummy, kit::ShooterWeapon&) override {
        auto& s = st();
        if (!s.gamecontroler.target || s.targets.kill) return;
        auto* t = s.targets.instance.as<targets>(e_);
        if (!t) {
            e_.log().error("dummt kill: no targets in the scene; the hit was not counted");
            return;
        }
        s.targets.kill = true;
        if (dummy.object().animator) dummy.object().animator->enabled = true;
        t->Die_enemy += 1;
        e_.log().info("dummt kill");
    }

    // 7, first: the item of an item mission.
    void pickup_removal_first(kit::WeaponPickup& pickup) override {
        auto& s = st();
        if (pickup.useable && pickup.mission_pick) {
            if (item_mission(s.Mission_control.mission_index)) s.gamecontroler.item_picked = true;
            e_.log().info("testing");
        }
        e_.log().info("pickup removed");
    }

    // 7, last: in the sniper missions every pickup starts the target phase.
    void pickup_removal_last(kit::WeaponPickup& pickup) override {
        auto& s = st();
        if (sniper_mission(s.Mission_control.mission_index)) {
            s.gamecontroler.target = true;
            s.gamecontroler.gun = false;
            s.gamecontroler.des2 = true;
        }
        if (auto* m = pickup.object().get<platform::MinimapMarker>()) m->remove();
    }

    // 8. A destroyed (not pooled) explosive object.
    void explosive_destroyed(kit::ExplosiveObject&) override { st().ItemBlast.isdestroy = true; }

    // 9. Each mine counts once.
    void mine_destroyed(kit::Mine& mine) override {
        if (!mine.NotMineBlast) return;
        mine.NotMineBlast = false;
        st().ItemBlast.MinBlast += 1;
        if (auto* m = mine.object().get<platform::MinimapMarker>()) m->remove();
    }

    // 10. Auto fire at flesh, when "Auto" is exactly 1.
    void look_at_hit(kit::ShooterPlayer&, const kit::RayHit& hit) override {
        if (auto_fire_.get(e_.prefs()) != 1 || !hit.object || hit.object->tag() != "Flesh") return;
        if (auto* w = st().ShooterWeapon.instance.as<kit::ShooterWeapon>(e_))
            w->fire();
        else
            e_.log().error("auto fire: no current ShooterWeapon");
    }

    // 11. The starting weapon from "Weapon"; the kit falls back to weapon 0 when it is not owned or
    // not in the list.
    int32_t starting_weapon(kit::WeaponSet&) override {
        const int32_t index = e_.prefs().get(state::keys::Weapon);
        e_.log().info(std::to_string(index));
        return index;
    }

    // 12. The weapon created last is the current weapon.
    void weapon_created(kit::ShooterWeapon& weapon) override {
        st().ShooterWeapon.instance = platform::ref_to(weapon);
    }

    // 13. onDie, once per enemy, before the kit chooses ragdoll or replacement model.
    void enemy_hit_points_gone(kit::ShooterEnemy& enemy) override { enemy.onDie.fire(); }

  private:
    state::GameState& st() { return state::of(e_); }
    platform::Engine& e_;
    platform::PrefLookup auto_fire_{state::keys::Auto};
};

}  // namespace

void install_kit_hooks(platform::Engine& engine) {
    kit::KitWorld& world = kit::world_of(engine);
    world.hooks = &engine.ext<GameKitHooks>();
}

}  // namespace commando::mission
