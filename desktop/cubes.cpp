#include "desktop/cubes.h"

#include <cstring>
#include <glm/gtc/type_ptr.hpp>

#include "desktop/gl.h"

namespace commando::desktop {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_colour;
layout(location = 3) in mat4 i_model;
uniform mat4 u_view_proj;
out vec3 v_normal;
out vec4 v_colour;
out vec3 v_world;
void main() {
    vec4 w = i_model * vec4(a_pos, 1.0);
    v_world = w.xyz;
    v_normal = mat3(i_model) * a_normal;
    v_colour = i_colour;
    gl_Position = u_view_proj * w;
}
)";

const char* kFragment = R"(#version 330 core
in vec3 v_normal;
in vec4 v_colour;
in vec3 v_world;
uniform vec3 u_eye;
uniform vec3 u_sky;
uniform vec3 u_light;
uniform float u_ambient;
uniform vec2 u_fog;
out vec4 o_colour;
void main() {
    vec3 n = normalize(v_normal);
    float diffuse = max(dot(n, u_light), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 lit = v_colour.rgb * (u_ambient * (0.7 + 0.3 * sky) + (1.0 - u_ambient) * diffuse);
    float d = length(v_world - u_eye);
    float fog = clamp((d - u_fog.x) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0);
    o_colour = vec4(mix(lit, u_sky, fog), v_colour.a);
}
)";

unsigned compile(unsigned kind, const char* src, std::string& error) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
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

// The unit cube, outward faces wound counter-clockwise: position and normal per vertex.
void cube_mesh(float* out) {
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (const Face& f : faces)
        for (const auto& c : corners) {
            for (int i = 0; i < 3; ++i)
                *out++ = 0.5f * (f.n[i] + c[0] * f.u[i] + c[1] * f.v[i]);
            for (int i = 0; i < 3; ++i)
                *out++ = f.n[i];
        }
}

}  // namespace

bool Cubes::init(std::string& error) {
    unsigned vs = compile(GL_VERTEX_SHADER, kVertex, error);
    if (!vs) return false;
    unsigned fs = compile(GL_FRAGMENT_SHADER, kFragment, error);
    if (!fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    int ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "the world shader does not link";
        return false;
    }
    u_view_proj_ = glGetUniformLocation(program_, "u_view_proj");
    u_eye_ = glGetUniformLocation(program_, "u_eye");
    u_sky_ = glGetUniformLocation(program_, "u_sky");
    u_light_ = glGetUniformLocation(program_, "u_light");
    u_ambient_ = glGetUniformLocation(program_, "u_ambient");
    u_fog_ = glGetUniformLocation(program_, "u_fog");

    float mesh[36 * 6];
    cube_mesh(mesh);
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

    glGenBuffers(1, &instances_);
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    capacity_ = 4096;
    glBufferData(GL_ARRAY_BUFFER, capacity_ * sizeof(Instance), nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), nullptr);
    glVertexAttribDivisor(2, 1);
    for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>((4 + 4 * c) * sizeof(float)));
        glVertexAttribDivisor(3 + c, 1);
    }
    glBindVertexArray(0);
    opaque_.reserve(capacity_);
    clear_.reserve(256);
    return true;
}

void Cubes::shutdown() {
    if (instances_) glDeleteBuffers(1, &instances_);
    if (mesh_) glDeleteBuffers(1, &mesh_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    instances_ = mesh_ = vao_ = program_ = 0;
}

void Cubes::add(const glm::mat4& model, const glm::vec4& colour) {
    auto& list = colour.a < 0.999f ? clear_ : opaque_;
    Instance& i = list.emplace_back();
    std::memcpy(i.colour, glm::value_ptr(colour), sizeof i.colour);
    std::memcpy(i.model, glm::value_ptr(model), sizeof i.model);
}

void Cubes::add_box(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour) {
    glm::mat4 m(0.0f);
    m[0][0] = 2 * half.x;
    m[1][1] = 2 * half.y;
    m[2][2] = 2 * half.z;
    m[3] = glm::vec4(centre, 1.0f);
    add(m, colour);
}

void Cubes::clear() {
    opaque_.clear();
    clear_.clear();
}

void Cubes::upload_and_draw(std::vector<Instance>& list) {
    if (list.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    if (list.size() > capacity_) {
        while (capacity_ < list.size())
            capacity_ *= 2;
        glBufferData(GL_ARRAY_BUFFER, capacity_ * sizeof(Instance), nullptr, GL_STREAM_DRAW);
    }
    // Orphan the old contents so the driver need not wait for the previous draw.
    glBufferData(GL_ARRAY_BUFFER, capacity_ * sizeof(Instance), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, list.size() * sizeof(Instance), list.data());
    glDrawArraysInstanced(GL_TRIANGLES, 0, 36, static_cast<int>(list.size()));
}

void Cubes::draw(const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light, bool mirrored) {
    glUseProgram(program_);
    glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(u_eye_, 1, glm::value_ptr(eye));
    glUniform3fv(u_sky_, 1, glm::value_ptr(light.sky));
    glm::vec3 l = glm::normalize(light.light_dir);
    glUniform3fv(u_light_, 1, glm::value_ptr(l));
    glUniform1f(u_ambient_, light.ambient);
    glUniform2f(u_fog_, light.fog_start, light.fog_end);
    glBindVertexArray(vao_);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(mirrored ? GL_CW : GL_CCW);
    glDisable(GL_BLEND);
    upload_and_draw(opaque_);
    if (!clear_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        upload_and_draw(clear_);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
    clear();
}

}  // namespace commando::desktop
