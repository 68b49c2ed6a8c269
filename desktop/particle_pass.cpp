/*
 * Draws a frame's particles as instanced quads. The setup step builds the shader program, a fixed
 * four-corner buffer and a larger streaming buffer; each draw then has the particle pool write its
 * quads into a reused vector, copies them into the next free stretch of the streaming buffer and
 * issues one call. The vertex shader places each quad's corners in the world and the fragment
 * shader rounds it off. Setup must succeed before anything is drawn, and both need a current GL
 * context.
 */
#include "desktop/particle_pass.h"

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "desktop/cubes.h"
#include "desktop/gl.h"

namespace commando::desktop {

namespace {

// A round particle faces the eye; a streak lies along its trail, turned about it to face the eye.
const char* const kVertex = R"(
layout(location = 0) in vec2 a_corner;
layout(location = 1) in vec4 i_at;      // position, half size
layout(location = 2) in vec4 i_colour;  // premultiplied
layout(location = 3) in vec4 i_trail;
uniform mat4 u_view_proj;
uniform vec3 u_eye;
out vec2 v_uv;
out vec4 v_colour;
void main() {
    vec3 at = i_at.xyz;
    float size = i_at.w;
    vec3 to_eye = normalize(u_eye - at);
    vec3 p;
    float len = length(i_trail.xyz);
    if (len > 1e-4) {
        vec3 axis = i_trail.xyz / len;
        vec3 side = cross(axis, to_eye);
        side = length(side) > 1e-4 ? normalize(side) : vec3(0.0, 1.0, 0.0);
        // From the particle back along its trail, with round ends a size long.
        p = at - axis * (0.5 * len) + axis * a_corner.y * (0.5 * len + size) + side * a_corner.x * size;
    } else {
        vec3 right = cross(vec3(0.0, 1.0, 0.0), to_eye);
        right = length(right) > 1e-4 ? normalize(right) : vec3(1.0, 0.0, 0.0);
        vec3 up = cross(to_eye, right);
        p = at + (right * a_corner.x + up * a_corner.y) * size;
    }
    v_uv = a_corner;
    v_colour = i_colour;
    gl_Position = u_view_proj * vec4(p, 1.0);
}
)";

// The corner doubles as a coordinate from -1 to 1, so the quad's inscribed circle has radius 1 and
// the rest is discarded. Halfway out r2 is 0.25, k is 0.75 and the weight 0.5625. Colour and alpha
// are scaled together, which keeps the result premultiplied.
const char* const kFragment = R"(
in vec2 v_uv;
in vec4 v_colour;
out vec4 o_colour;
void main() {
    float r2 = dot(v_uv, v_uv);
    if (r2 >= 1.0) discard;
    float k = 1.0 - r2;
    o_colour = v_colour * (k * k);
}
)";

}  // namespace

// On failure program_ stays 0 and no buffers are made, which draw() takes as its cue to return
// early.
bool ParticlePass::init(std::string& error) {
    const unsigned vs = compile_shader(GL_VERTEX_SHADER, &kVertex, 1);
    const unsigned fs = compile_shader(GL_FRAGMENT_SHADER, &kFragment, 1);
    program_ = link_program(vs, fs, "the particle shader", error);
    if (!program_) return false;
    view_proj_ = glGetUniformLocation(program_, "u_view_proj");
    eye_ = glGetUniformLocation(program_, "u_eye");

    const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &corners_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    glGenBuffers(1, &instances_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    glBufferData(GL_ARRAY_BUFFER, kSlots * sizeof(ParticleQuad), nullptr, GL_STREAM_DRAW);
    // Attributes 1 to 3 advance once per instance, not per corner. Their pointers are left to
    // draw(), since the offset changes every frame.
    for (unsigned a = 1; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    quads_.reserve(Particles::kCapacity);
    return true;
}

// Zeroing the names makes a second call do nothing and turns a later draw() into an early return.
void ParticlePass::shutdown() {
    if (instances_) glDeleteBuffers(1, &instances_);
    if (corners_) glDeleteBuffers(1, &corners_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    instances_ = corners_ = vao_ = program_ = 0;
}

void ParticlePass::draw(const Particles& particles, double now, const glm::mat4& view_proj,
                        const glm::vec3& eye, const Lighting& light) {
    particles.build(now, eye, light.sky, light.fog_start, light.fog_end, quads_);
    if (quads_.empty() || !program_) return;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // Each frame writes where no earlier draw reads, and the buffer is renewed only when full, so the
    // driver neither waits for last frame's draw nor makes new storage every frame.
    if (used_ + quads_.size() > kSlots) {
        // With kCapacity quads a frame, four frames fill the buffer exactly and the fifth lands
        // here. Draws already queued keep the old storage.
        glBufferData(GL_ARRAY_BUFFER, kSlots * sizeof(ParticleQuad), nullptr, GL_STREAM_DRAW);
        used_ = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(used_ * sizeof(ParticleQuad)),
                    static_cast<GLsizeiptr>(quads_.size() * sizeof(ParticleQuad)), quads_.data());
    // The draw call always counts instances from 0, so the starting slot goes in through the
    // pointers: with used_ at 10, attribute 2 starts 10 quads and 16 bytes in. They refer to the
    // buffer bound at this moment, so instances_ must still be bound.
    for (unsigned a = 1; a < 4; ++a)
        glVertexAttribPointer(
            a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleQuad),
            reinterpret_cast<void*>(used_ * sizeof(ParticleQuad) + (a - 1) * 4 * sizeof(float)));
    used_ += quads_.size();
    glUseProgram(program_);
    glUniformMatrix4fv(view_proj_, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(eye_, 1, glm::value_ptr(eye));
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The result is source + destination * (1 - alpha): alpha 0 purely adds light, alpha 1
    // replaces what is behind.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<int>(quads_.size()));
    // Depth clears obey this mask too, so leaving it off would stop a later clear from working.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace commando::desktop
