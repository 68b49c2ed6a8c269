/*
 * Maps materials to words and back through one table indexed by the enum's value.
 */
#include "content/material.h"

namespace commando::content {

namespace {

// Kept in the enum's order: kNames[2] is "brick" because Brick is 2.
constexpr std::string_view kNames[kMaterialCount] = {"none",  "concrete", "brick",   "plaster",
                                                     "metal", "wood",     "sand",    "grass",
                                                     "snow",  "rock",     "asphalt", "camouflage"};

}  // namespace

// A value outside the enum gives "none"; data() is null-terminated because each view spans a whole
// literal.
const char* material_name(Material m) {
    const int i = static_cast<int>(m);
    return i >= 0 && i < kMaterialCount ? kNames[i].data() : "none";
}

std::optional<Material> parse_material(std::string_view word) {
    for (int i = 1; i < kMaterialCount; ++i)
        if (kNames[i] == word) return static_cast<Material>(i);
    return std::nullopt;
}

const std::vector<std::string_view>& material_names() {
    // Built on the first call and shared afterwards.
    static const std::vector<std::string_view> names(std::begin(kNames) + 1, std::end(kNames));
    return names;
}

}  // namespace commando::content
