// The mission controller: sets a mission scene up for its mission index (enemy group, description
// texts, the mission panel) and runs the enemy phase, counting the kills that the kill hook reports.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/lookup.h"
#include "platform/scene_object.h"
#include "state/game_state.h"

namespace commando::mission {

class Mission_control : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    // Scene references, in the game's declared order.
    platform::SceneObject* controls = nullptr;
    platform::SceneObject* pausebtn = nullptr;
    platform::SceneObject* missionpanel = nullptr;
    platform::SceneObject* btnAutoFire = nullptr;  // carries an animator
    platform::SceneObject* enemycounter = nullptr;
    platform::SceneObject* healthbar = nullptr;
    platform::SceneObject* timer = nullptr;  // the countdown panel
    platform::SceneObject* bullets = nullptr;
    // One entry per mission index, in mission order.
    std::vector<platform::SceneObject*> missions;
    std::vector<platform::SceneObject*> Enemies;
    int32_t total_enemy = 0;
    // Incremented by the enemy kill hook while `died` is false.
    int32_t Die_enemy = 0;
    platform::TextLabel* desc1 = nullptr;
    platform::TextLabel* desc2 = nullptr;

    void start() override;
    void update() override;

    void start_delay();
    void skip();

  private:
    void SetTotalEnemies();
    platform::PrefLookup auto_fire_{state::keys::Auto};
};

}  // namespace commando::mission
