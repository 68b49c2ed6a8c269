// How each kind of object in a mission looks, read from content/looks.toml: a model is a handful of
// coloured boxes placed about the object's origin (metres, +y up, +z forward). Enemies are jointed
// bodies (head, torso, two arms, two legs, each box swinging about its joint's pivot) so a front end
// can make them walk, aim and fall; the player's guns carry where they sit in view and how they kick.
//
// Sections of the file, each a table of named models:
//   gun.NAME      the player's weapon NAME in view (every weapon of the player's list)
//   enemy.NAME    enemy bodies: "soldier" (the enemy groups), "target" (sniper target enemies)
//   model.NAME    further models, e.g. an enemy's replacement model after death
//   pickup.NAME   pickups: "sniper gun" and every item a mission asks the player to take
//   prop.NAME     dummy, mine, explosives, doors, glass, the direction arrow, the store's gun stand...
//   scenery.NAME  kinds of mission scenery and walls: colours and a surface pattern for a box
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/material.h"
#include "content/toml_fields.h"
#include "platform/math.h"

namespace commando::content {

// The role of a box in a jointed body; None for a rigid model's boxes.
enum class Joint { None, Head, Torso, ArmLeft, ArmRight, LegLeft, LegRight };
const char* joint_name(Joint j);

// How a rigid model moves once the game sets it going (a dummy hit, the door opening): it turns about
// `pivot` by `degrees` over `seconds`. Fall turns about the side (x) axis, the top toward +z for
// positive degrees; Swing turns about the vertical axis, as a door on its hinge.
enum class Motion { None, Fall, Swing };
const char* motion_name(Motion m);

struct Animation {
    Motion kind = Motion::None;
    platform::Vec3 pivot;
    float degrees = 0;
    float seconds = 0.5f;
};

struct ModelPart {
    std::string name;
    Joint joint = Joint::None;
    platform::Vec3 offset;  // the box's centre from the model's origin
    platform::Vec3 size;    // full extents
    platform::Vec3 pivot;   // the joint the box swings about (bodies), from the model's origin
    Colour colour;
    Material material = Material::None;  // the surface it wears, tinted by `colour`
    std::string role;                    // what the variants call its colour ("uniform", "helmet"), or empty
};

// One way a model may be dressed: a colour for the parts of each role, and how broad it stands.
struct Variant {
    std::vector<std::pair<std::string, Colour>> colours;  // by role
    float build = 1;                                      // across and front to back; the height stays
};

struct Model {
    std::string key;  // "gun.Pistol", "enemy.soldier", ...
    std::vector<ModelPart> parts;
    // The model shown instead once it is spent: an enemy that dies without a ragdoll, an explosive's or
    // a mine's remains after the blast ("model.NAME"); empty for none (the prop is then gone).
    std::string replacement;
    // Enemies: how far arms and legs swing when walking, and how far the arms rise to aim (degrees).
    float walk_swing = 0;
    float aim_raise = 0;
    // Guns: the gun's origin in view from the eye, and the kick of one shot.
    platform::Vec3 view_offset;
    float view_yaw = 0;         // degrees the muzzle turns in toward the crosshair
    float recoil_distance = 0;  // metres back
    float recoil_degrees = 0;   // muzzle up
    // Guns: where the player's hand ("model.hand") holds it, from the gun's origin; drawn in view only.
    bool has_hand = false;
    platform::Vec3 hand;
    // Turning on the spot (the store's stand, pickups), degrees per second.
    float spin = 0;
    // Floating up and down by this many metres (pickups, the arrow, the objective marker).
    float bob = 0;
    // Props: how it moves when the game sets it going.
    Animation animation;
    // A part that blinks (a mine's fuse): every `blink_seconds` it shows `blink_colour` for the second
    // half. -1 for none.
    int blink_part = -1;
    Colour blink_colour;
    float blink_seconds = 1;
    // The ways it may be dressed (enemies, civilians), each figure one of them; empty for one look.
    std::vector<Variant> variants;
    // The flash of a blast or of breaking (explosives, mines, door, glass); alpha 0 for none.
    Colour burst{0, 0, 0, 0};
    std::string file;
    int line = 0;
};

// Scenery and walls: a box given by the mission, drawn with these colours and a surface pattern.
enum class Pattern { Plain, Bricks, Windows, Planks, Mesh, Sandbags, Stripes };
const char* pattern_name(Pattern p);

struct SceneryLook {
    std::string name;
    Colour side;
    Colour top;
    Pattern pattern = Pattern::Plain;
    Colour trim;                         // the pattern's lines
    Material material = Material::None;  // the surface its sides and top wear, tinted by their colours
    std::string file;
    int line = 0;
};

class Looks {
  public:
    // `key` is "SECTION.NAME", e.g. "prop.mine"; null when absent. No allocation.
    const Model* model(std::string_view key) const;
    const SceneryLook* scenery(std::string_view name) const;

    const std::map<std::string, Model, std::less<>>& models() const { return models_; }
    const std::map<std::string, SceneryLook, std::less<>>& scenery_kinds() const { return scenery_; }

  private:
    friend std::optional<Looks> parse_looks(std::string_view, const std::string&, std::string&);
    std::map<std::string, Model, std::less<>> models_;
    std::map<std::string, SceneryLook, std::less<>> scenery_;
};

// The models every game needs; a looks file without one of them is refused.
const std::vector<std::string>& required_models();
// The scenery kinds every game needs ("wall" for the missions' walls).
const std::vector<std::string>& required_scenery();

// looks.toml in the content folder (content/content_dir.h).
std::string looks_file();
std::optional<Looks> load_looks(const std::string& path, std::string& error);
// From text already read; `path` names it in messages ("PATH:LINE:COLUMN: what").
std::optional<Looks> parse_looks(std::string_view text, const std::string& path, std::string& error);

}  // namespace commando::content
