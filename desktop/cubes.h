// A small OpenGL 3.3 core renderer for the world: one unit cube mesh drawn instanced, each instance with
// its own transform and colour, lit by one directional light and faded into the sky by distance.
#pragma once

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

class Cubes {
  public:
    // False with `error` when the shaders do not build (no usable OpenGL 3.3 core).
    bool init(std::string& error);
    void shutdown();

    // Queues one box: `model` maps the unit cube (-0.5..0.5) into the world. Colours with alpha below
    // 1 are drawn after the opaque ones.
    void add(const glm::mat4& model, const glm::vec4& colour);
    // A box by centre, half extents and colour, axis-aligned.
    void add_box(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour);

    // Draws what was queued with this camera and clears the queue. `mirrored`: the transform flips the
    // world's handedness (the game's coordinates are left-handed).
    void draw(const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light, bool mirrored);
    void clear();

    std::size_t queued() const { return opaque_.size() + clear_.size(); }

  private:
    struct Instance {
        float colour[4];
        float model[16];
    };
    void upload_and_draw(std::vector<Instance>& list);

    unsigned program_ = 0, vao_ = 0, mesh_ = 0, instances_ = 0;
    int u_view_proj_ = -1, u_eye_ = -1, u_sky_ = -1, u_light_ = -1, u_ambient_ = -1, u_fog_ = -1;
    std::size_t capacity_ = 0;  // instances the GPU buffer holds
    std::vector<Instance> opaque_, clear_;
};

}  // namespace commando::desktop
