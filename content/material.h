// The surfaces the world is drawn with: each names a texture the front end makes in code (brick
// courses, wood grain, camouflage blotches...), tinted by the colour of whatever wears it. Scenery
// kinds and model parts in looks.toml, and a mission's [theme] ground and walls, pick one by name.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace commando::content {

// None draws the colour alone. The order is the texture layers' order in the front end.
enum class Material {
    None,
    Concrete,
    Brick,
    Plaster,
    Metal,
    Wood,
    Sand,
    Grass,
    Snow,
    Rock,
    Asphalt,
    Camouflage,
};
inline constexpr int kMaterialCount = static_cast<int>(Material::Camouflage) + 1;

const char* material_name(Material m);
// "brick" -> Brick; nullopt for a word that is not a material ("none" included: a file that names a
// surface means one).
std::optional<Material> parse_material(std::string_view word);
// Every name parse_material() takes, for messages.
const std::vector<std::string_view>& material_names();

}  // namespace commando::content
