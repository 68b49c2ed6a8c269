#include "mission/classes.h"

namespace commando::mission {

std::span<const platform::ClassInfo* const> kit_classes() { return {}; }

}  // namespace commando::mission
