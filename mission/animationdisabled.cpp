/*
 * Retires an object in two steps: disabledanimator() halts the animator, if there is one, and
 * schedules Destroyobj(), which destroys the object.
 */
#include "mission/animationdisabled.h"

#include "platform/engine.h"

namespace commando::mission {

const platform::ClassInfo& animationdisabled::info() {
    static const platform::OpInfo ops[] = {
        platform::op<&animationdisabled::disabledanimator>("disabledanimator"),
        platform::op<&animationdisabled::Destroyobj>("Destroyobj")};
    static const platform::ClassInfo ci{"animationdisabled", ops, {}};
    return ci;
}

void animationdisabled::disabledanimator() {
    if (object().animator) object().animator->enabled = false;
    // The call goes by name, so renaming Destroyobj() means changing this string too.
    invoke("Destroyobj", 0.8);
}

void animationdisabled::Destroyobj() {
    engine().destroy(object());
}

}  // namespace commando::mission
