// Turns the scene view into boxes for the cube renderer: the mission's walls and props, enemies as
// jointed bodies that walk, aim and fall, pickups that turn, blasts and breaking glass, the player's
// gun in view. Positions are interpolated between the last two steps, keyed by object handle.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "desktop/cubes.h"
#include "view/scene_view.h"

namespace commando::content {
class Looks;
struct Model;
struct Variant;
}  // namespace commando::content

namespace commando::desktop {

struct Settings;

// What the front end adds to the player's camera: the sights' field of view (0 keeps the player's),
// a kick or a fall (radians; metres dropped).
struct CameraNudge {
    float fov = 0;
    float pitch = 0, yaw = 0, roll = 0, drop = 0;
};

// The texels a side of each generated surface, by the graphics settings.
int texture_texels(const Settings& s);
// The farthest draw distance the settings allow, metres: the ground reaches past it.
inline constexpr int kMaxDrawDistance = 300;

class World {
  public:
    // `settings`: the player's field of view and comfort options, read as they change.
    explicit World(const Settings& settings) : settings_(settings) {}

    // Before the next read into `view`: keeps its poses as the previous step's.
    void before_read(const view::SceneView& view);
    // After a read: notes deaths, breakages, shots and the kit's effects of that step.
    void after_read(const view::SceneView& view);
    // The looks table's burst colour of what went off in the blast at `point` in the step last read
    // (alpha 0 when it has none): the particles' fire takes it.
    glm::vec4 blast_colour(glm::vec3 point) const;

    // The camera at `alpha` (0 the previous step, 1 the last) for a window of this aspect ratio.
    glm::mat4 view_proj(const view::SceneView& view, float alpha, float aspect, glm::vec3& eye,
                        const CameraNudge& nudge = {}) const;
    // Queues the world into `cubes`; `gun` gets what is drawn in view over the world: the player's gun
    // and the direction arrow, pointing toward the nearest target or objective.
    void build(const view::SceneView& view, float alpha, double time, Cubes& cubes, Cubes& gun) const;
    // A prop the player is sent to: a pickup the minimap marks (the item, the sniper gun), the server to
    // hack until the hack starts.
    static bool objective_here(const view::SceneView& view, const view::Prop& p);
    // Nearer than this (metres, along the ground) the objective itself shows: its markers, in the
    // world and on screen, step aside.
    static constexpr float kMarkerNear = 4.0f;
    // The store's gun `index` (its place in the store) turning on its stand, for a rectangle of this
    // aspect ratio, from the looks table; nothing without one.
    static void build_store_gun(const content::Looks* looks, int index, double time, Cubes& cubes,
                                glm::mat4& view_proj, float aspect);

    // The theme's light, its fog reaching as far as the settings' draw distance.
    Lighting lighting() const;
    // The game's seed, which picks how each enemy and civilian is dressed.
    void set_seed(uint64_t seed) { seed_ = seed; }
    // What the renderer does per pixel, by the graphics settings.
    static Quality quality(const Settings& s);

    // A scene was loaded: its theme (sky, ground, walls) and its scenery as the looks table colours it.
    // A theme not read from a mission's file (the menu, a scene without one) keeps the default look.
    void set_theme(const view::SceneTheme& theme, const content::Looks* looks);

  private:
    // The theme's colours, surfaces, sun and sky.
    void set_lighting(const view::SceneTheme& theme);

    const Settings& settings_;
    uint64_t seed_ = 1;
    struct Track {
        uint32_t gen = UINT32_MAX;
        glm::vec3 pos{0};
        glm::vec3 fwd{0, 0, 1};
        bool alive = true;
        bool active = true;
        double death_time = -1e9;  // game time it died (or broke, or went off)
        float stride = 0;          // metres walked, for the legs' swing
        float speed = 0;           // metres per step last step
        double hit_time = -1e9;    // the last shot that struck it, and which way that shot went
        glm::vec3 hit_dir{0};
    };
    struct Burst {
        view::EffectKind kind = view::EffectKind::Impact;
        glm::vec3 point{0}, to{0};
        float radius = 0;
        glm::vec4 colour{0};  // the look's burst of what went off; alpha 0 for the plain fire
        double time = -1e9;
    };
    struct Shards {
        glm::vec3 centre{0}, half{0};
        bool glass = false;
        glm::vec4 colour{0};  // the look's burst; alpha 0 for the plain colours
        double time = -1e9;
    };

    Track& track(std::vector<Track>& list, view::ObjHandle h);
    const Track* find(const std::vector<Track>& list, view::ObjHandle h) const;
    glm::vec3 lerp_pos(const std::vector<Track>& list, view::ObjHandle h, glm::vec3 now, float alpha,
                       bool snap) const;

    // The eye and the unit forward at `alpha`.
    void camera_at(const view::SceneView& view, float alpha, glm::vec3& eye, glm::vec3& fwd) const;
    void build_arrow(const view::SceneView& view, const view::Prop& p, glm::vec3 eye, glm::vec3 fwd,
                     double time, Cubes& cubes) const;
    // The variant of model `m` that figure `n` wears, by the seed; null for a model of one look.
    const content::Variant* variant_of(const content::Model& m, uint32_t n) const;
    // The civilians waiting at a spot.
    void build_civilians(const view::Prop& p, const glm::mat4& placed, double time, Cubes& c) const;
    void build_enemy(const view::Actor& a, const Track* t, glm::vec3 pos, double time, Cubes& cubes) const;
    // An enemy's body at `pos` facing `fwd`: flinching from a hit, or falling away from the shot that
    // killed it in one of a few ways, chosen per enemy.
    glm::mat4 body_pose(const view::Actor& a, const Track* t, glm::vec3 pos, double time) const;
    // The marker floated over a prop the player is sent to.
    void build_marker(glm::vec3 pos, double time, Cubes& cubes) const;
    // `facing` is where its front looks; `hacking` and `progress` the hack's, for the server rack.
    void build_prop(const view::Prop& p, const Track* t, glm::vec3 pos, glm::vec3 facing, bool hacking,
                    float progress, double time, Cubes& cubes) const;
    // A door or glass in the way, from the looks table stretched to its box; false without a look.
    bool build_barrier(const view::Box& b, Cubes& cubes) const;
    const content::Model* barrier_look(const view::Box& b) const;
    // The looks-table model of a prop, or null where the table has none.
    const content::Model* prop_look(const view::Prop& p) const;
    // The looks-table model of a gun by the weapon's name, or null.
    const content::Model* gun_look(std::string_view weapon) const;
    void build_gun(const view::SceneView& view, glm::vec3 eye, glm::vec3 fwd, double time, Cubes& gun) const;

    std::vector<Track> prev_actor_, prev_prop_;  // by slot: the pose of the previous step
    std::vector<Track> actors_, props_, boxes_;  // by slot: what has been seen of each object
    glm::vec3 prev_eye_{0}, prev_fwd_{0, 0, 1};
    bool snap_ = true;
    bool have_prev_camera_ = false;
    int32_t gun_shots_ = 0;
    double gun_shot_time_ = -1e9;
    std::array<Burst, 64> bursts_{};
    std::size_t next_burst_ = 0;
    std::array<Shards, 16> shards_{};
    std::size_t next_shards_ = 0;
    Lighting lighting_;
    glm::vec4 ground_{0.36f, 0.42f, 0.3f, 1};
    glm::vec4 wall_{0.6f, 0.57f, 0.5f, 1};
    content::Material ground_material_ = content::Material::None, wall_material_ = content::Material::None;
    float ground_half_ = 400;
    struct Piece {
        glm::vec3 centre{0}, half{0};
        glm::vec4 side{1}, top{1};
        content::Material material = content::Material::None;
        bool solid = false;
    };
    std::vector<Piece> scenery_;  // by the piece's index in the mission file
    const content::Looks* looks_ = nullptr;
    // A model from the looks table ("enemy.soldier", "gun.Pistol"), or null (before a scene's looks).
    const content::Model* model(std::string_view section, std::string_view name) const;
    mutable std::string key_;     // scratch for model lookups, keeps its capacity
    std::string item_look_;       // "pickup.ITEM" of the mission's item, empty for none
    bool blast_mission_ = false;  // its explosive is the tank that flings metal
};

}  // namespace commando::desktop
