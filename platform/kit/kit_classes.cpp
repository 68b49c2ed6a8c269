#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"

namespace commando::platform::kit {

const ClassInfo& ShooterPlayer::info() {
    static const FieldInfo fields[] = {field<&ShooterPlayer::hitPoints>("hitPoints"),
                                       field<&ShooterPlayer::maxHitPoints>("maxHitPoints")};
    static const ClassInfo ci{"ShooterPlayer", {}, fields};
    return ci;
}

const ClassInfo& ShooterWeapon::info() {
    static const FieldInfo fields[] = {field<&ShooterWeapon::bulletsLeft>("bulletsLeft"),
                                       field<&ShooterWeapon::owned>("owned")};
    static const ClassInfo ci{"ShooterWeapon", {}, fields};
    return ci;
}

}  // namespace commando::platform::kit

#include "platform/kit/classes.h"

namespace commando::platform::kit {

std::span<const ClassInfo* const> classes() {
    static const ClassInfo* const list[] = {&ShooterPlayer::info(), &ShooterWeapon::info()};
    return list;
}

}  // namespace commando::platform::kit
