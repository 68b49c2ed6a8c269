#include "desktop/cubes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include "desktop/gl.h"

namespace commando::desktop {

namespace {

// Every face of a box is flat, so its light is worked out once per vertex and passed on unblended; only
// the fog, which grows with distance across a face, is left to each pixel.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_colour;
layout(location = 3) in mat4 i_model;
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform vec3 u_light;
uniform float u_ambient;
flat out vec4 v_colour;
out vec3 v_eye;
void main() {
    vec4 w = i_model * vec4(a_pos, 1.0);
    vec3 n = normalize(mat3(i_model) * a_normal);
    float diffuse = max(dot(n, u_light), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    v_colour = vec4(i_colour.rgb * (u_ambient * (0.7 + 0.3 * sky) + (1.0 - u_ambient) * diffuse), i_colour.a);
    v_eye = w.xyz - u_eye;
    gl_Position = u_view_proj * w;
}
)";

const char* kFogged = R"(#version 330 core
flat in vec4 v_colour;
in vec3 v_eye;
uniform vec3 u_sky;
uniform vec2 u_fog;  // where the fog starts, and one over its depth
out vec4 o_colour;
void main() {
    float fog = clamp((length(v_eye) - u_fog.x) * u_fog.y, 0.0, 1.0);
    o_colour = vec4(mix(v_colour.rgb, u_sky, fog), v_colour.a);
}
)";

// For boxes wholly nearer than the fog's start, where the fogged shader would mix in nothing.
const char* kPlain = R"(#version 330 core
flat in vec4 v_colour;
out vec4 o_colour;
void main() {
    o_colour = v_colour;
}
)";

unsigned compile(unsigned kind, const char* src, std::string& error) {
    unsigned s = glCreateShader(kind);
    shader_source(s, src);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("a shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The unit cube, outward faces wound counter-clockwise: four corners per face (position and normal
// each) and two triangles per face as indices into them.
void cube_mesh(float* out, unsigned char* index) {
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const unsigned char quad[6] = {0, 1, 2, 0, 2, 3};
    unsigned char base = 0;
    for (const Face& f : faces) {
        for (const auto& c : corners) {
            for (int i = 0; i < 3; ++i)
                *out++ = 0.5f * (f.n[i] + c[0] * f.u[i] + c[1] * f.v[i]);
            for (int i = 0; i < 3; ++i)
                *out++ = f.n[i];
        }
        for (unsigned char q : quad)
            *index++ = static_cast<unsigned char>(base + q);
        base = static_cast<unsigned char>(base + 4);
    }
}

// Points the per-instance attributes at instance `first` of the bound instance buffer.
void point_instances(std::size_t first, std::size_t stride) {
    const std::size_t at = first * stride;
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, static_cast<int>(stride), reinterpret_cast<void*>(at));
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, static_cast<int>(stride),
                              reinterpret_cast<void*>(at + (4 + 4 * c) * sizeof(float)));
}

unsigned link(unsigned vs, unsigned fs) {
    unsigned p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

glm::mat4 box_model(const glm::vec3& centre, const glm::vec3& half) {
    glm::mat4 m(0.0f);
    m[0][0] = 2 * half.x;
    m[1][1] = 2 * half.y;
    m[2][2] = 2 * half.z;
    m[3] = glm::vec4(centre, 1.0f);
    return m;
}

void set(Cubes::Instance& i, const glm::mat4& model, const glm::vec4& colour) {
    std::memcpy(i.colour, glm::value_ptr(colour), sizeof i.colour);
    std::memcpy(i.model, glm::value_ptr(model), sizeof i.model);
}

glm::vec3 centre_of(const Cubes::Instance& i) {
    return {i.model[12], i.model[13], i.model[14]};
}

// The radius of the sphere about the box's centre through its corners.
float radius_of(const Cubes::Instance& i) {
    const glm::vec3 x(i.model[0], i.model[1], i.model[2]), y(i.model[4], i.model[5], i.model[6]),
        z(i.model[8], i.model[9], i.model[10]);
    return 0.5f * std::sqrt(glm::dot(x, x) + glm::dot(y, y) + glm::dot(z, z));
}

// Floor pieces overlap their neighbours by this much, so no seam can open between them.
constexpr float kOverlap = 0.05f;

}  // namespace

Frustum::Frustum(const glm::mat4& m) {
    const glm::vec4 w(m[0][3], m[1][3], m[2][3], m[3][3]);
    for (int r = 0; r < 3; ++r) {
        // Inside the view, -w <= x, y, z <= w in clip space.
        const glm::vec4 row(m[0][r], m[1][r], m[2][r], m[3][r]);
        planes[2 * r] = w + row;
        planes[2 * r + 1] = w - row;
    }
    for (glm::vec4& p : planes) {
        const float len = glm::length(glm::vec3(p));
        p = len > 0 ? p / len : glm::vec4(0, 0, 0, 1);
    }
}

bool Frustum::sees(const glm::vec3& c, float radius) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -radius) return false;
    return true;
}

bool Cubes::init(std::string& error) {
    unsigned vs = compile(GL_VERTEX_SHADER, kVertex, error);
    if (!vs) return false;
    unsigned fogged = compile(GL_FRAGMENT_SHADER, kFogged, error);
    unsigned plain = fogged ? compile(GL_FRAGMENT_SHADER, kPlain, error) : 0;
    if (fogged && plain) {
        fogged_.id = link(vs, fogged);
        plain_program_.id = link(vs, plain);
    }
    glDeleteShader(vs);
    if (fogged) glDeleteShader(fogged);
    if (plain) glDeleteShader(plain);
    if (!fogged || !plain) return false;
    if (!fogged_.id || !plain_program_.id) {
        error = "the world shader does not link";
        return false;
    }
    for (Program* p : {&fogged_, &plain_program_}) {
        p->view_proj = glGetUniformLocation(p->id, "u_view_proj");
        p->eye = glGetUniformLocation(p->id, "u_eye");
        p->sky = glGetUniformLocation(p->id, "u_sky");
        p->light = glGetUniformLocation(p->id, "u_light");
        p->ambient = glGetUniformLocation(p->id, "u_ambient");
        p->fog = glGetUniformLocation(p->id, "u_fog");
    }

    float mesh[24 * 6];
    unsigned char index[36];
    cube_mesh(mesh, index);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &mesh_);
    glBindBuffer(GL_ARRAY_BUFFER, mesh_);
    glBufferData(GL_ARRAY_BUFFER, sizeof mesh, mesh, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glGenBuffers(1, &indices_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof index, index, GL_STATIC_DRAW);

    glGenBuffers(1, &instances_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    capacity_ = 4096;
    glBufferData(GL_ARRAY_BUFFER, capacity_ * sizeof(Instance), nullptr, GL_STREAM_DRAW);
    used_ = 0;
    for (int a = 2; a < 7; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    point_instances(0, sizeof(Instance));
    glBindVertexArray(0);
    opaque_.reserve(capacity_);
    staging_.reserve(capacity_);
    order_.reserve(capacity_);
    far_order_.reserve(capacity_);
    clear_.reserve(256);
    floors_.reserve(4);
    near_floor_.reserve(8);
    far_floor_.reserve(32);
    return true;
}

void Cubes::shutdown() {
    if (instances_) glDeleteBuffers(1, &instances_);
    if (mesh_) glDeleteBuffers(1, &mesh_);
    if (indices_) glDeleteBuffers(1, &indices_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (Program* p : {&fogged_, &plain_program_})
        if (p->id) glDeleteProgram(p->id);
    fogged_ = plain_program_ = Program{};
    instances_ = mesh_ = indices_ = vao_ = 0;
}

void Cubes::add(const glm::mat4& model, const glm::vec4& colour) {
    set((colour.a < 0.999f ? clear_ : opaque_).emplace_back(), model, colour);
}

void Cubes::add_box(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour) {
    add(box_model(centre, half), colour);
}

void Cubes::add_floor(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour) {
    if (colour.a < 0.999f) {
        add_box(centre, half, colour);
        return;
    }
    floors_.push_back({centre, half, colour});
}

void Cubes::clear() {
    opaque_.clear();
    floors_.clear();
    clear_.clear();
}

void Cubes::sort_in_view(const std::vector<Instance>& list, const Frustum& view, const glm::vec3& eye,
                         bool nearest_first, float plain_within) {
    order_.clear();
    far_order_.clear();
    // Either may take every box as the eye moves: sized for that, a steady scene never grows them.
    order_.reserve(list.size());
    far_order_.reserve(list.size());
    for (std::size_t n = 0; n < list.size(); ++n) {
        const Instance& i = list[n];
        const float r = radius_of(i);
        const glm::vec3 c = centre_of(i);
        if (!view.sees(c, r)) continue;
        float key = glm::dot(c - eye, c - eye);
        if (!(key >= 0)) key = 3.0e38f;  // not a number: last, and the order stays strict
        (std::sqrt(key) + r < plain_within ? order_ : far_order_)
            .push_back({nearest_first ? key : -key, static_cast<uint32_t>(n)});
    }
    for (auto* o : {&order_, &far_order_})
        std::sort(o->begin(), o->end(), [](const Order& a, const Order& b) {
            return a.key < b.key || (a.key == b.key && a.index < b.index);
        });
}

void Cubes::stage(const std::vector<Instance>& list, const std::vector<Order>& order) {
    for (const Order& o : order)
        staging_.push_back(list[o.index]);
}

void Cubes::stage_floor(const glm::vec3& lo, const glm::vec3& hi, const glm::vec4& colour,
                        const Frustum& view) {
    if (!(lo.x < hi.x && lo.z < hi.z)) return;
    const glm::vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    if (!view.sees(centre, glm::length(half))) return;
    set(far_floor_.emplace_back(), box_model(centre, half), colour);
}

void Cubes::plan(const glm::mat4& view_proj, const glm::vec3& eye, float fog_start) {
    const Frustum view(view_proj);
    staging_.clear();
    near_floor_.clear();
    far_floor_.clear();
    for (const Floor& f : floors_) {
        // The square about the eye whose every point is nearer than the fog's start is drawn plain; the
        // rest of the floor, in up to eight pieces round it, with fog.
        const glm::vec3 lo = f.centre - f.half, hi = f.centre + f.half;
        const float dy = std::max(std::abs(eye.y - lo.y), std::abs(eye.y - hi.y));
        const float a = fog_start > dy ? 0.99f * std::sqrt((fog_start * fog_start - dy * dy) / 2) : 0.0f;
        const float cut_x[4] = {lo.x, std::clamp(eye.x - a, lo.x, hi.x), std::clamp(eye.x + a, lo.x, hi.x),
                                hi.x};
        const float cut_z[4] = {lo.z, std::clamp(eye.z - a, lo.z, hi.z), std::clamp(eye.z + a, lo.z, hi.z),
                                hi.z};
        const bool near = cut_x[1] < cut_x[2] && cut_z[1] < cut_z[2];
        if (!near) {
            stage_floor(lo, hi, f.colour, view);
            continue;
        }
        const glm::vec3 nlo(cut_x[1], lo.y, cut_z[1]), nhi(cut_x[2], hi.y, cut_z[2]);
        set(near_floor_.emplace_back(), box_model((nlo + nhi) * 0.5f, (nhi - nlo) * 0.5f), f.colour);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (i == 1 && j == 1) continue;
                if (!(cut_x[i] < cut_x[i + 1] && cut_z[j] < cut_z[j + 1])) continue;
                const glm::vec3 plo(i > 0 ? cut_x[i] - kOverlap : cut_x[i], lo.y,
                                    j > 0 ? cut_z[j] - kOverlap : cut_z[j]);
                const glm::vec3 phi(i < 2 ? cut_x[i + 1] + kOverlap : cut_x[i + 1], hi.y,
                                    j < 2 ? cut_z[j + 1] + kOverlap : cut_z[j + 1]);
                stage_floor(plo, phi, f.colour, view);
            }
    }
    sort_in_view(opaque_, view, eye, true, fog_start);
    stage(opaque_, order_);
    staging_.insert(staging_.end(), near_floor_.begin(), near_floor_.end());
    plain_ = staging_.size();
    stage(opaque_, far_order_);
    staging_.insert(staging_.end(), far_floor_.begin(), far_floor_.end());
    solid_ = staging_.size();
    // Transparent boxes all take the fogged part, farthest first.
    sort_in_view(clear_, view, eye, false, -1.0f);
    stage(clear_, far_order_);
}

void Cubes::upload() {
    const std::size_t count = staging_.size();
    base_ = 0;
    if (count == 0) return;
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    if (used_ + count > capacity_) {
        // Renew the buffer only when it is full, so the driver need not wait for the draws still
        // reading the old contents; each draw in between writes a part no earlier draw used.
        while (capacity_ < count)
            capacity_ *= 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
        used_ = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(used_ * sizeof(Instance)),
                    static_cast<GLsizeiptr>(count * sizeof(Instance)), staging_.data());
    base_ = used_;
    used_ += count;
}

void Cubes::draw_range(std::size_t first, std::size_t count) {
    if (count == 0) return;
    point_instances(base_ + first, sizeof(Instance));
    glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, nullptr, static_cast<int>(count));
}

void Cubes::use(const Program& p, const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light) {
    glUseProgram(p.id);
    glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(p.eye, 1, glm::value_ptr(eye));
    glUniform3fv(p.sky, 1, glm::value_ptr(light.sky));
    const glm::vec3 l = glm::normalize(light.light_dir);
    glUniform3fv(p.light, 1, glm::value_ptr(l));
    glUniform1f(p.ambient, light.ambient);
    glUniform2f(p.fog, light.fog_start, 1.0f / std::max(light.fog_end - light.fog_start, 0.001f));
}

void Cubes::draw(const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light, bool mirrored) {
    plan(view_proj, eye, light.fog_start);
    glBindVertexArray(vao_);
    upload();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(mirrored ? GL_CW : GL_CCW);
    glDisable(GL_BLEND);
    if (plain_ > 0) {
        use(plain_program_, view_proj, eye, light);
        draw_range(0, plain_);
    }
    use(fogged_, view_proj, eye, light);
    draw_range(plain_, solid_ - plain_);
    if (staging_.size() > solid_) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        draw_range(solid_, staging_.size() - solid_);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
    clear();
}

}  // namespace commando::desktop
