/*
 * Shows a terminal's button while the player is near and, when it is pressed, hands over to the
 * `hacking` behaviour on the same object. `update` does the showing until `started` is set;
 * `StartHacking` sets it and hides the button, after which neither method does anything more.
 */
#include "content/mission_terminal.h"

#include "mission/hacking.h"
#include "platform/engine.h"

namespace commando::content {

const platform::ClassInfo& HackingTerminal::info() {
    static const platform::OpInfo ops[] = {platform::op<&HackingTerminal::StartHacking>("StartHacking")};
    static const platform::FieldInfo fields[] = {platform::field<&HackingTerminal::player>("player"),
                                                 platform::field<&HackingTerminal::terminal>("terminal"),
                                                 platform::field<&HackingTerminal::button>("button"),
                                                 platform::field<&HackingTerminal::started>("started")};
    static const platform::ClassInfo ci{"HackingTerminal", ops, fields};
    return ci;
}

void HackingTerminal::update() {
    if (started || !button || !player || !terminal) return;
    if (!terminal->alive() || !terminal->active_in_hierarchy() || !player->alive()) return;
    // The limit is exclusive: at 2.9 units the button shows, at exactly 3 it hides.
    const bool near = platform::distance(player->position, terminal->position) < kReach;
    // Sets the state only when it changes, not on every update.
    if (near != button->active_self()) button->set_active(near);
}

void HackingTerminal::StartHacking() {
    if (started || !terminal || !terminal->alive()) return;
    // Looked up before `started` is set, so a press that finds no `hacking` leaves the terminal
    // ready for another.
    auto* server = terminal->get<mission::hacking>();
    if (!server) {
        engine().log().error("HackingTerminal: the terminal '" + terminal->name() + "' has no hacking");
        return;
    }
    started = true;
    if (button) button->set_active(false);
    server->hackingg = true;
}

}  // namespace commando::content
