// The top behaviour of the classic menu scene: decides what shows first (splash, main panel or the
// mission list) and serves the main panel's play, exit, rate and more-games buttons.
#pragma once

#include <string>

#include "platform/behaviour.h"
#include "platform/scene_object.h"

namespace commando::frontend {

class MainmenuManager : public platform::Behaviour {
  public:
    static const platform::ClassInfo& info();
    const platform::ClassInfo& class_info() const override { return info(); }

    platform::SceneObject* Exit = nullptr;
    platform::SceneObject* Mian = nullptr;
    platform::SceneObject* levelsPanel = nullptr;
    platform::SceneObject* Store = nullptr;
    platform::SceneObject* splash = nullptr;
    // The store links, from the scene's settings: the game's own page and the maker's page.
    std::string rate_url;
    std::string more_url;

    void start() override;

    void splashh();
    void startBattle();
    void Exitbtn();
    void NoBtn();
    void yesbtn();
    void rate();
    void more();
};

}  // namespace commando::frontend
