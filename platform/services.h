// The stand-ins for the outside services (ad networks, analytics, messaging), owned by the engine.
// They count unscaled time and deliver their results on the game's thread in the engine's pump step.
#pragma once

namespace commando::platform {

class Engine;

class Services {
public:
    explicit Services(Engine& engine);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    // Once per frame, after a scene load takes effect and before the start step.
    void pump();

private:
    Engine& engine_;
};

}  // namespace commando::platform
