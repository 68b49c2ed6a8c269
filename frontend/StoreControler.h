// The classic gun store: shows one of five guns, equips an owned one by writing "Weapon", sells
// guns 1 to 4 for coins, pays coins for a rewarded video and leads on to the briefing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/scene_object.h"

namespace commando::frontend {

class StoreControler : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    // The statics `instance`, `poor` and `coins` live in state::GameState::StoreControler.
    std::vector<platform::SceneObject*> GunsModel;  // element i is gun index i
    std::vector<int32_t> gunprice;                  // element i is the price of gun i + 1
    platform::TextLabel* TotalCoins = nullptr;
    platform::TextLabel* GunPrice = nullptr;
    platform::SceneObject* levelsp = nullptr;
    platform::SceneObject* desc = nullptr;
    platform::SceneObject* store = nullptr;
    platform::SceneObject* main = nullptr;
    platform::SceneObject* buybtn = nullptr;
    platform::SceneObject* Equiped = nullptr;
    platform::SceneObject* Battle = nullptr;
    platform::SceneObject* Notenoughcash = nullptr;
    platform::SceneObject* LowInternet = nullptr;
    platform::SceneObject* next = nullptr;
    platform::SceneObject* previous = nullptr;

    void awake() override;
    void start() override;
    void update() override;

    void NEXT();
    void PREVIOUS();
    void GunSelection(int gun);
    // The gun on show (its index), for a front end's view.
    int32_t shown_gun() const { return gun; }
    void buy();
    void showreward();
    void cancellow();
    void StoreBack();
    void startBattle();

  private:
    int32_t gun = 0;
    int32_t guntobuy = 0;

    void checkguns(int gunindex);
    void show_model(int gunindex);
    void set_price_label(int gunindex);
    void show_coins();
};

}  // namespace commando::frontend
