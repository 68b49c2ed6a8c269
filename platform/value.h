// Values that bindings hand to the console and to editors: one closed set of kinds, one print format.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace commando::platform {

class SceneObject;

// A reference to a scene object as a field value: printed as its own and its effective activity.
struct ObjectState {
    bool self = false;
    bool effective = false;
};

// A reference to a behaviour or object printed by name ("none" when empty).
struct NameRef {
    std::string name;
};

struct None {};

using Value = std::variant<None, bool, int32_t, float, std::string, ObjectState, NameRef>;

// The console's print form: decimal ints, shortest round-trip floats, quoted escaped strings.
std::string format_value(const Value& v);
std::string format_float(float f);
std::string quote(std::string_view text);

}  // namespace commando::platform
