// A small OpenGL 3.3 core renderer for the world: one unit cube mesh drawn instanced, each instance with
// its own transform and colour, lit by one directional light and faded into the sky by distance.
//
// A software renderer pays for every pixel, so each draw first plans what to send: boxes wholly outside
// the view are dropped; opaque ones go nearest first, so that the depth test spares the pixels they hide,
// and the transparent ones farthest first, so that they blend in order. Boxes wholly nearer than where
// the fog starts are drawn by a shader without fog, and the floors are cut so that the part round the eye
// is too. Ties keep the order the boxes were queued in, so the same scene gives the same picture.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace commando::desktop {

struct Lighting {
    glm::vec3 sky{0.55f, 0.70f, 0.86f};
    glm::vec3 light_dir{0.35f, 0.85f, 0.40f};  // towards the light
    float ambient = 0.45f;
    float fog_start = 40.0f;
    float fog_end = 160.0f;
};

// The six sides of a view, from its projection times view matrix.
struct Frustum {
    explicit Frustum(const glm::mat4& view_proj);
    // False when the sphere lies wholly outside one side.
    bool sees(const glm::vec3& centre, float radius) const;

    glm::vec4 planes[6];  // normalised, the inside positive
};

class Cubes {
  public:
    struct Instance {
        float colour[4];
        float model[16];
    };

    // False with `error` when the shaders do not build (no usable OpenGL 3.3 core).
    bool init(std::string& error);
    void shutdown();

    // Queues one box: `model` maps the unit cube (-0.5..0.5) into the world. Colours with alpha below
    // 1 are drawn after the opaque ones.
    void add(const glm::mat4& model, const glm::vec4& colour);
    // A box by centre, half extents and colour, axis-aligned.
    void add_box(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour);
    // An opaque axis-aligned box under everything else (the ground): drawn after the other opaque boxes,
    // whatever its distance, since what stands on it hides part of it.
    void add_floor(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour);

    // Draws what was queued with this camera and clears the queue. `mirrored`: the transform flips the
    // world's handedness (the game's coordinates are left-handed).
    void draw(const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light, bool mirrored);
    void clear();

    std::size_t queued() const { return opaque_.size() + floors_.size() + clear_.size(); }

    // What the next draw sends, in order (no OpenGL needed): the boxes without fog, then the opaque
    // ones with fog, then the transparent ones. `draw` plans the same way.
    void plan(const glm::mat4& view_proj, const glm::vec3& eye, float fog_start);
    const std::vector<Instance>& planned() const { return staging_; }
    std::size_t planned_plain() const { return plain_; }  // of them, drawn without fog
    std::size_t planned_solid() const { return solid_; }  // drawn opaque (the plain ones included)

  private:
    struct Floor {
        glm::vec3 centre, half;
        glm::vec4 colour;
    };
    struct Order {
        float key;
        uint32_t index;  // the queue's order, for ties
    };
    struct Program {
        unsigned id = 0;
        int view_proj = -1, eye = -1, sky = -1, light = -1, ambient = -1, fog = -1;
    };
    // Sorts the boxes of `list` in view, nearest first (or farthest first), in one pass: into
    // `order_` those wholly nearer than `plain_within`, the rest into `far_order_`.
    void sort_in_view(const std::vector<Instance>& list, const Frustum& view, const glm::vec3& eye,
                      bool nearest_first, float plain_within);
    void stage(const std::vector<Instance>& list, const std::vector<Order>& order);
    void stage_floor(const glm::vec3& lo, const glm::vec3& hi, const glm::vec4& colour, const Frustum& view);
    void upload();
    void draw_range(std::size_t first, std::size_t count);
    void use(const Program& p, const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light);

    Program fogged_, plain_program_;
    unsigned vao_ = 0, mesh_ = 0, indices_ = 0, instances_ = 0;
    std::size_t capacity_ = 0;  // instances the GPU buffer holds
    std::size_t used_ = 0;      // of them, written since the buffer was last renewed
    std::size_t base_ = 0;      // where this draw's plan starts in it
    std::size_t plain_ = 0, solid_ = 0;
    std::vector<Instance> opaque_, clear_, staging_;
    std::vector<Floor> floors_;
    std::vector<Order> order_, far_order_;
    // Floor pieces round the eye, waiting for the plain part of the plan; the rest of the floors are
    // kept for the fogged part.
    std::vector<Instance> near_floor_, far_floor_;
};

}  // namespace commando::desktop
