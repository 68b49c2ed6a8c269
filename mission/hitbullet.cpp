/*
 * Reports each collision as two info log lines, and registers no operations or fields for a scene
 * to bind.
 */
#include "mission/hitbullet.h"

#include "platform/engine.h"

namespace commando::mission {

const platform::ClassInfo& hitbullet::info() {
    static const platform::ClassInfo ci{"hitbullet", {}, {}};
    return ci;
}

void hitbullet::on_collision_enter(platform::SceneObject& other) {
    engine().log().info(other.tag());
    engine().log().info(other.name());
}

}  // namespace commando::mission
