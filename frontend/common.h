// Small helpers shared by the front-end screens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/scene_object.h"

namespace commando::frontend {

// A mission's scene has build index mission index + 1. An index whose scene number would not fit
// gives -1, which the scene loader refuses with an error line instead of wrapping around.
inline int mission_build_index(int32_t mission) {
    return mission == INT32_MAX ? -1 : mission + 1;
}

// Scene references may be left empty by a scene; the screens then skip that object.
inline void set_active(platform::SceneObject* o, bool on) {
    if (o && o->alive()) o->set_active(on);
}

inline bool effectively_active(const platform::SceneObject* o) {
    return o && o->alive() && o->active_in_hierarchy();
}

// Assigns in place: once the label has held a text this long, the per-frame refresh allocates nothing.
inline void set_text(platform::TextLabel* label, std::string_view text) {
    if (label && label->text != text) label->text.assign(text);
}

// Opens a store link through the system's link handler (never a shell). A scene that carries no
// link for the button writes an error line instead of opening an empty one.
void open_link(platform::Engine& engine, std::string_view url, std::string_view button);

// An integer in decimal without grouping, written into `buf`.
std::string_view decimal(int32_t value, char (&buf)[16]);

}  // namespace commando::frontend
