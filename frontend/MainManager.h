// The alternate front end's menu: its panels, the phone's back key, the upper menu strip, the exit
// confirmation and the rate and more-games links.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/scene_object.h"

namespace commando::frontend {

class MainManager : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    // The static `instance` lives in state::GameState::MainManager.
    platform::SceneObject* UpperMenu = nullptr;
    platform::SceneObject* MainPanel = nullptr;
    platform::SceneObject* MissionPanel = nullptr;
    platform::SceneObject* StorePanel = nullptr;
    platform::SceneObject* ExitPanel = nullptr;
    platform::SceneObject* StoreModel = nullptr;
    platform::SceneObject* bgSprite = nullptr;
    // The store links, from the scene's settings: the game's own page and the maker's page.
    std::string rate_url;
    std::string more_url;

    void start() override;
    void update() override;

    void Back();
    void btnMenu();
    void btnStore();
    void Battle();
    void yes();
    void rate();
    void more();

    // The main manager whose start ran last, or null.
    static MainManager* instance(platform::Engine& engine);
};

}  // namespace commando::frontend
