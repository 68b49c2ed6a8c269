/*
 * Behaviours that act on the object they sit on: one ties its audio source to the object's active
 * state, the other offers operations, listed by name in its ClassInfo, that switch the object on
 * and off.
 */
#include "content/menu_widgets.h"

#include "platform/scene_object.h"

namespace commando::content {

const platform::ClassInfo& PlayOnEnable::info() {
    static const platform::ClassInfo ci{"PlayOnEnable", {}, {}};
    return ci;
}

void PlayOnEnable::on_enable() {
    // An object without an audio source is left alone.
    if (object().audio) object().audio->play();
}

// A hidden panel plays no sound: closing the briefing halfway silences its typing.
void PlayOnEnable::on_disable() {
    if (object().audio) object().audio->stop();
}

const platform::ClassInfo& Panel::info() {
    static const platform::OpInfo ops[] = {platform::op<&Panel::show>("show"),
                                           platform::op<&Panel::hide>("hide")};
    static const platform::ClassInfo ci{"Panel", ops, {}};
    return ci;
}

void Panel::show() {
    object().set_active(true);
}

void Panel::hide() {
    object().set_active(false);
}

}  // namespace commando::content
