// Small helpers shared by the front-end screens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace commando::frontend {

// A mission's scene has build index mission index + 1. An index whose scene number would not fit
// gives -1, which the scene loader refuses with an error line instead of wrapping around.
inline int mission_build_index(int32_t mission) {
    return mission == INT32_MAX ? -1 : mission + 1;
}

using platform::effectively_active;
using platform::set_active;
using platform::set_number;
using platform::set_text;

// Opens a store link through the system's link handler (never a shell). A scene that carries no
// link for the button writes an error line instead of opening an empty one.
void open_link(platform::Engine& engine, std::string_view url, std::string_view button);

}  // namespace commando::frontend
