// The alternate gun store: an arrow points at the gun that the chosen mission suggests, only that
// gun can be bought, and the mission button follows every buy, successful or not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/lookup.h"
#include "platform/scene_object.h"
#include "state/game_state.h"

namespace commando::frontend {

class Store : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    std::vector<platform::SceneObject*> GunModels;    // element i is gun index i (0..4)
    std::vector<platform::SceneObject*> GunsButtons;  // each carries an image
    std::vector<platform::SceneObject*> Arrow;        // one marker per gun button
    std::vector<std::string> Gunsbtn_Green;           // selected look of each button (sprite names)
    std::vector<std::string> Gunsbtn_Yellow;          // unselected look
    platform::TextLabel* txtPrice = nullptr;
    platform::SceneObject* btnBuy = nullptr;
    platform::SceneObject* Equipped = nullptr;
    platform::SceneObject* btnMisson = nullptr;
    platform::SceneObject* ArrowMission = nullptr;
    platform::SceneObject* Loading = nullptr;

  private:
    // The store's own balance: read from "Cash" when it starts and not read again.
    int32_t cash = 0;
    int32_t GetGunIndex = 0;

  public:
    std::vector<int32_t> price;  // what gun i costs; need not match the label
    platform::TextLabel* TotalCash = nullptr;

  private:
    bool flag = false;  // a gun was selected since the start or the last buy
    platform::PrefLookup mission_{state::keys::Load_Things};

  public:
    void start() override;
    void update() override;

    void Guns(int gun_index);
    void Buy();
    void Updateall();
    void Battle();
};

}  // namespace commando::frontend
