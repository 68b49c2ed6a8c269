// The game's shared flags, counters and instance slots: one object per engine, grouped by the class
// that declares them and named as the game names them. Everything starts false, 0 or empty.
#pragma once

#include <cstdint>

#include "platform/behaviour.h"
#include "platform/engine.h"

namespace commando::state {

using platform::BehaviourRef;

struct GamecontrolerStatics {
    BehaviourRef instance;
    bool ispause = false;
    bool isgameover = false;
    bool isgmeclear = false;
    bool item_picked = false;
    bool LowHealth = false;
    bool poorInternet = false;
    bool helth = false;
    bool given = false;
    bool target = false;
    bool looselvl = false;
    bool des1 = false;
    bool des2 = false;
    bool gun = false;
    bool autopause = false;
};

struct MissionControlStatics {
    BehaviourRef instance;
    bool died = false;
    int32_t mission_index = 0;
};

struct TargetsStatics {
    BehaviourRef instance;
    bool kill = false;
};

struct StoreControlerStatics {
    BehaviourRef instance;
    bool coins = false;
    bool poor = false;
};

struct ItemBlastStatics {
    bool isdestroy = false;
    int32_t MinBlast = 0;
};

struct AllAdsFunctionsStatics {
    BehaviourRef _instance;
    bool BannerAtLeft = false;
};

struct AllAdsInitializeStatics {
    bool initializeOnce = true;  // true at process start
    // The live messaging subscriptions of the last bootstrap start (0: none), replaced by each start.
    uint64_t token_subscription = 0;
    uint64_t message_subscription = 0;
};

struct MainManagerStatics {
    BehaviourRef instance;
};

struct FireBaseAnalyticsStatics {
    BehaviourRef instance;
};

// Statics that the game adds to the shooter kit's types.
struct ShooterPlayerStatics {
    BehaviourRef instance;
    bool low = false;
    bool AddHealth = false;
};

struct ShooterWeaponStatics {
    BehaviourRef instance;
};

struct GameState {
    GamecontrolerStatics gamecontroler;
    MissionControlStatics Mission_control;
    TargetsStatics targets;
    StoreControlerStatics StoreControler;
    ItemBlastStatics ItemBlast;
    AllAdsFunctionsStatics AllAdsFunctions;
    AllAdsInitializeStatics AllAdsInitialize;
    MainManagerStatics MainManager;
    FireBaseAnalyticsStatics FireBaseAnalytics;
    ShooterPlayerStatics ShooterPlayer;
    ShooterWeaponStatics ShooterWeapon;
};

// The game's state of an engine: an engine extension, so every engine has exactly one, made on first
// use and gone with the engine.
inline GameState& of(platform::Engine& e) {
    return e.ext<GameState>();
}

// The preference keys, spelled once.
namespace keys {
inline constexpr const char* Load_Things = "Load_Things";
inline constexpr const char* Unlocked_level = "Unlocked_level";
inline constexpr const char* Level = "Level";
inline constexpr const char* Cash = "Cash";
inline constexpr const char* Weapon = "Weapon";
inline constexpr const char* Mp4 = "Mp4";
inline constexpr const char* Mp5 = "Mp5";
inline constexpr const char* Ak47 = "Ak47";
inline constexpr const char* Shootgun = "Shootgun";
inline constexpr const char* Auto = "Auto";
inline constexpr const char* next = "next";
inline constexpr const char* home = "home";
inline constexpr const char* GameType = "Game Type";
}  // namespace keys

}  // namespace commando::state
