// The particles' pass: drawn after the world's transparent boxes, every live particle as one
// camera-facing quad (stretched along its motion for sparks and tracers), instanced in one draw. Glowing
// particles add light and soft ones cover, through one premultiplied blend, so the pass is one draw
// in the pool's order and the same scene gives the same picture. The depth test hides them behind
// walls; they write no depth.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "desktop/particles.h"

namespace commando::desktop {

struct Lighting;

class ParticlePass {
  public:
    // False with `error` when the shaders do not build.
    bool init(std::string& error);
    void shutdown();
    // Draws `particles` as they are at game time `now`.
    void draw(const Particles& particles, double now, const glm::mat4& view_proj, const glm::vec3& eye,
              const Lighting& light);
    std::size_t drawn() const { return quads_.size(); }

  private:
    // The instance buffer holds several frames' worth of a full pool.
    static constexpr std::size_t kSlots = Particles::kCapacity * 4;
    unsigned program_ = 0, vao_ = 0, corners_ = 0, instances_ = 0;
    std::size_t used_ = 0;  // slots written since the buffer was last renewed
    int view_proj_ = -1, eye_ = -1;
    std::vector<ParticleQuad> quads_;
};

}  // namespace commando::desktop
