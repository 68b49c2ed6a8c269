/*
 * Draws a frame of coloured, textured boxes with sun shadows, fog and a sky through OpenGL. The
 * add calls queue boxes and floors; draw() then renders the sun's depth maps, culls and sorts the
 * queue into one staged array, uploads it, and draws the solid boxes, the sky and the transparent
 * boxes in that order. It empties the queue at the end, so a scene is queued afresh for each
 * frame. Shadow work is kept between frames: the still scenery's map is redrawn only when its
 * contents, the sun's view or the ground change. init() must succeed before the first draw.
 */
#include "desktop/cubes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <tuple>
#include <vector>

#include "desktop/gl.h"
#include "desktop/shaders.h"
#include "desktop/surfaces.h"

namespace commando::desktop {

namespace {

// `body` after the target's version line and `defines`.
unsigned compile(unsigned kind, const char* body, const std::string& defines = {}) {
    // This target's version line (desktop or web), then the variant's defines, then the body.
    const char* parts[2] = {defines.c_str(), body};
    return compile_shader(kind, parts, 2);
}

// The unit cube, outward faces wound counter-clockwise: four corners per face (position and normal
// each) and two triangles per face as indices into them.
void cube_mesh(float* out, unsigned char* index) {
    // A face by its outward normal and two axes in its plane, chosen so that u cross v gives n.
    // That is what makes the corner order below counter-clockwise from outside, so back-face
    // culling relies on it for any face changed here. The first corner of the first face is 0.5 *
    // ((1,0,0) - (0,1,0) - (0,0,1)) = (0.5, -0.5, -0.5).
    struct Face {
        float n[3], u[3], v[3];
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                           {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                           {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const unsigned char quad[6] = {0, 1, 2, 0, 2, 3};
    // Corners are not shared between faces, since each needs its own face's normal. The base goes
    // 0, 4, up to 20, so the 24 corners have indices 0 to 23 and fit a byte.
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
    // The draw call takes no first instance, so the attribute pointers are moved instead. An
    // instance is 24 floats (96 bytes): four for attribute 2, the matrix's four columns for 3 to
    // 6, and four for 7. Instance 10 therefore begins at byte 960 and its matrix at byte 976. The
    // pointers are recorded in the bound vertex array, so this must run with the boxes' one bound.
    const std::size_t at = first * stride;
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, static_cast<int>(stride), reinterpret_cast<void*>(at));
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, static_cast<int>(stride),
                              reinterpret_cast<void*>(at + (4 + 4 * c) * sizeof(float)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, static_cast<int>(stride),
                          reinterpret_cast<void*>(at + 20 * sizeof(float)));
}

// The unit cube reaches 0.5 from its centre, so each axis is scaled by twice the half size: a half
// of 3 gives a scale of 6, and 0.5 * 6 is 3 again. The matrix starts as zeros, so the last column
// must supply the 1 that keeps w right.
glm::mat4 box_model(const glm::vec3& centre, const glm::vec3& half) {
    glm::mat4 m(0.0f);
    m[0][0] = 2 * half.x;
    m[1][1] = 2 * half.y;
    m[2][2] = 2 * half.z;
    m[3] = glm::vec4(centre, 1.0f);
    return m;
}

// Fills every float of the instance, the fourth surface value too, because same() compares
// instances byte by byte and a leftover value would make still scenery look changed. The second
// surface value is tiles per metre: a tile of 2 m gives 0.5. The third marks a box that stands
// still, which draw_shadows() reads to choose between its two lists.
void set(Cubes::Instance& i, const glm::mat4& model, const glm::vec4& colour, content::Material material,
         bool fixed) {
    std::memcpy(i.colour, glm::value_ptr(colour), sizeof i.colour);
    std::memcpy(i.model, glm::value_ptr(model), sizeof i.model);
    i.surface[0] = static_cast<float>(material);
    i.surface[1] = 1.0f / surface_tile_metres(material);
    i.surface[2] = fixed ? 1.0f : 0.0f;
    i.surface[3] = 0;
}

glm::vec3 centre_of(const Cubes::Instance& i) {
    return {i.model[12], i.model[13], i.model[14]};
}

// The radius of the sphere about the box's centre through its corners.
float radius_of(const Cubes::Instance& i) {
    // The matrix's columns are the box's full edges, so half the root of their summed squares is
    // half the diagonal, given that the edges are at right angles. Edges of 0.6, 0.8 and 2.4 give
    // 0.5 * sqrt(0.36 + 0.64 + 5.76) = 1.3.
    const glm::vec3 x(i.model[0], i.model[1], i.model[2]), y(i.model[4], i.model[5], i.model[6]),
        z(i.model[8], i.model[9], i.model[10]);
    return 0.5f * std::sqrt(glm::dot(x, x) + glm::dot(y, y) + glm::dot(z, z));
}

// Boxes at least this big about (metres from the centre to a corner: a figure's head, helmet, body and
// limbs) are never left out for being small, so a far figure keeps its shape; only its details go.
constexpr float kWhole = 0.2f;

// Floor pieces overlap their neighbours by this much, so no seam can open between them.
constexpr float kOverlap = 0.05f;

// Boxes read from a texture: rows of this many (the vertex shader's), six RGBA texels each (an
// Instance), and at most this many a draw.
constexpr int kRowBoxes = 256, kBoxTexels = 6;
// init() builds exactly this many copies of the cube, so a draw must not ask for more. 256 copies
// have 6,144 corners, well within 16-bit indices.
constexpr std::size_t kBoxBatch = 256;
static_assert(sizeof(Cubes::Instance) == kBoxTexels * 4 * sizeof(float));

}  // namespace

// Takes six planes out of a view-projection matrix: for each of x, y and z, the last row plus and
// minus that axis's row. glm stores columns first, so m[c][r] walks along a row. A point is inside
// a plane when its dot product with the normal, plus the plane's w, is not negative.
Frustum::Frustum(const glm::mat4& m) {
    const glm::vec4 w(m[0][3], m[1][3], m[2][3], m[3][3]);
    for (int r = 0; r < 3; ++r) {
        // Inside the view, -w <= x, y, z <= w in clip space.
        const glm::vec4 row(m[0][r], m[1][r], m[2][r], m[3][r]);
        planes[2 * r] = w + row;
        planes[2 * r + 1] = w - row;
    }
    for (glm::vec4& p : planes) {
        // Dividing by the normal's length makes the plane give true distances, which sees() needs
        // to compare them with a radius. A plane with no normal is replaced by one that gives 1
        // for every point, so it culls nothing.
        const float len = glm::length(glm::vec3(p));
        p = len > 0 ? p / len : glm::vec4(0, 0, 0, 1);
    }
}

// A sphere is rejected only when it lies wholly behind one plane. Near a corner of the view one
// may pass although it is outside, which costs a draw but never loses a visible box. A position
// that is not a number passes too, since the comparison is then false.
bool Frustum::sees(const glm::vec3& c, float radius) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -radius) return false;
    return true;
}

// Compiles and links the programs the current quality needs, then looks up their uniforms and
// fixes their texture units. It reads quality_ and from_texture_, so both must be set first. On
// failure it returns false with the reason; programs linked by then stay in their fields until
// drop_programs() deletes them.
bool Cubes::build_programs(std::string& error) {
    std::string taps = quality_.textures ? "" : "#define PLAIN 1\n";
    if (from_texture_) taps += "#define FROM_TEXTURE 1\n";
    // Reduces the setting to the three cases the shaders are built for: no map gives 0, more than
    // one tap gives 4, the rest 1. With a map, a setting of 9 becomes 4 and a setting of 0 becomes
    // 1.
    const int shadow_taps = quality_.shadow_size <= 0 ? 0 : quality_.shadow_taps > 1 ? 4 : 1;
    taps += "#define SHADOW_TAPS " + std::to_string(shadow_taps) + "\n";
    // Why the first program that did not link failed.
    std::string why;
    unsigned vs = compile(GL_VERTEX_SHADER, shaders::kBoxVertex, taps);
    unsigned fogged = compile(GL_FRAGMENT_SHADER, shaders::kBoxFragment, taps + "#define FOG 1\n");
    unsigned plain = compile(GL_FRAGMENT_SHADER, shaders::kBoxFragment, taps);
    // The ground's own programs exist only with soft shadows. Otherwise their ids stay 0, which
    // make_shadow_map() and draw_part() take as the sign to do without the baked ground light.
    if (shadow_taps > 1) {
        const unsigned fg =
            compile(GL_FRAGMENT_SHADER, shaders::kBoxFragment, taps + "#define FOG 1\n#define GROUND 1\n");
        const unsigned pg = compile(GL_FRAGMENT_SHADER, shaders::kBoxFragment, taps + "#define GROUND 1\n");
        const unsigned bv = compile(GL_VERTEX_SHADER, shaders::kBakeVertex);
        const unsigned bf = compile(GL_FRAGMENT_SHADER, shaders::kBakeFragment, shaders::kGroundPoint);
        const unsigned nv = compile(GL_VERTEX_SHADER, shaders::kDepthVertex);
        const unsigned nf = compile(GL_FRAGMENT_SHADER, shaders::kGroundNowFragment, shaders::kGroundPoint);
        fogged_ground_.id = link_shaders(vs, fg, &why);
        plain_ground_.id = link_shaders(vs, pg, &why);
        bake_program_ = link_shaders(bv, bf, &why);
        now_program_ = link_shaders(nv, nf, &why);
        for (unsigned sh : {fg, pg, bv, bf, nv, nf})
            if (sh) glDeleteShader(sh);
        if (!bake_program_ || !now_program_ || !fogged_ground_.id || !plain_ground_.id) {
            for (unsigned sh : {vs, fogged, plain})
                if (sh) glDeleteShader(sh);
            error = "the ground's shader: " + why;
            return false;
        }
        fogged_ground_.ground = plain_ground_.ground = true;
        for (const auto& [at, program, name] : {std::tuple{&bake_inverse_, bake_program_, "u_inverse"},
                                                std::tuple{&bake_size_, bake_program_, "u_size"},
                                                std::tuple{&bake_height_, bake_program_, "u_height"},
                                                std::tuple{&bake_texel_, bake_program_, "u_texel"},
                                                std::tuple{&now_view_proj_, now_program_, "u_view_proj"},
                                                std::tuple{&now_inverse_, now_program_, "u_inverse"},
                                                std::tuple{&now_size_, now_program_, "u_size"},
                                                std::tuple{&now_height_, now_program_, "u_height"}})
            *at = glGetUniformLocation(program, name);
        // A sampler uniform keeps its value in the program, so setting it once here is enough. The
        // numbers must match the units draw_shadows() binds: 5 for the still map while baking, 3
        // for the baked light and 4 for the moving boxes' map.
        glUseProgram(bake_program_);
        glUniform1i(glGetUniformLocation(bake_program_, "u_still"), 5);
        glUseProgram(now_program_);
        glUniform1i(glGetUniformLocation(now_program_, "u_baked"), 3);
        glUniform1i(glGetUniformLocation(now_program_, "u_moving"), 4);
    }
    unsigned dvs = compile(GL_VERTEX_SHADER, shaders::kDepthVertex);
    unsigned dfs = compile(GL_FRAGMENT_SHADER, shaders::kDepthFragment);
    unsigned rfs = compile(GL_FRAGMENT_SHADER, shaders::kRestoreFragment);
    fogged_.id = link_shaders(vs, fogged, &why);
    plain_program_.id = link_shaders(vs, plain, &why);
    // The same vertex shader for both, so the restore covers exactly the texels the boxes wrote.
    depth_program_ = link_shaders(dvs, dfs, &why);
    restore_program_ = link_shaders(dvs, rfs, &why);
    // Linked programs keep what they need, so the shader objects can go whether or not linking
    // succeeded. The vertex shader was shared by the ground's programs as well, which is why it is
    // deleted only now.
    for (unsigned sh : {vs, fogged, plain, dvs, dfs, rfs})
        if (sh) glDeleteShader(sh);
    // The sky by day and at night, and the sun's disc.
    struct Source {
        SkyProgram* program;
        const char *vertex, *fragment, *defines;
    };
    // (Only where the sky is drawn: the gun in hand and the store's gun never draw it.)
    for (const Source& src :
         {Source{&sky_[0], shaders::kSkyVertex, shaders::kSkyFragment, ""},
          Source{&sky_[1], shaders::kSkyVertex, shaders::kSkyFragment, "#define STARS 1\n"},
          Source{&sun_, shaders::kSunVertex, shaders::kSunFragment, ""}}) {
        if (!quality_.sky) break;
        const unsigned v = compile(GL_VERTEX_SHADER, src.vertex, src.defines);
        const unsigned f = compile(GL_FRAGMENT_SHADER, src.fragment, src.defines);
        src.program->id = link_shaders(v, f, &why);
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        SkyProgram& k = *src.program;
        // A name the linked program does not use gives -1, and glUniform calls ignore -1. That
        // lets draw_sky() set the shared uniforms on the sky and on the sun's disc without asking
        // which of them has what.
        for (auto [at, name] :
             {std::pair{&k.view_proj, "u_view_proj"}, std::pair{&k.eye, "u_eye"},
              std::pair{&k.light, "u_light"}, std::pair{&k.sun, "u_sun"}, std::pair{&k.horizon, "u_horizon"},
              std::pair{&k.zenith, "u_zenith"}, std::pair{&k.stars, "u_stars"}, std::pair{&k.time, "u_time"},
              std::pair{&k.textures, "u_textures"}, std::pair{&k.cloud_layer, "u_cloud_layer"},
              std::pair{&k.clouds, "u_clouds"}, std::pair{&k.size, "u_size"}})
            *at = k.id ? glGetUniformLocation(k.id, name) : -1;
        if (k.id) {
            glUseProgram(k.id);
            glUniform1i(k.textures, 0);
        }
    }
    if (!fogged_.id || !plain_program_.id || !depth_program_ || !restore_program_ ||
        (quality_.sky && (!sky_[0].id || !sky_[1].id || !sun_.id))) {
        error = "the world shader: " + why;
        return false;
    }
    for (Program* p : {&fogged_, &plain_program_, &fogged_ground_, &plain_ground_}) {
        // The ground's two programs may not have been built; their locations are then left alone,
        // as nothing draws with them.
        if (!p->id) continue;
        p->view_proj = glGetUniformLocation(p->id, "u_view_proj");
        p->eye = glGetUniformLocation(p->id, "u_eye");
        p->sky = glGetUniformLocation(p->id, "u_sky");
        p->light = glGetUniformLocation(p->id, "u_light");
        p->sun = glGetUniformLocation(p->id, "u_sun");
        p->sky_light = glGetUniformLocation(p->id, "u_sky_light");
        p->ground_light = glGetUniformLocation(p->id, "u_ground_light");
        p->fog = glGetUniformLocation(p->id, "u_fog");
        p->lod = glGetUniformLocation(p->id, "u_lod");
        p->shadow = glGetUniformLocation(p->id, "u_shadow");
        p->textures = glGetUniformLocation(p->id, "u_textures");
        p->shadow_map = glGetUniformLocation(p->id, "u_shadow_map");
        p->texel = glGetUniformLocation(p->id, "u_texel");
        p->occlusion = glGetUniformLocation(p->id, "u_occlusion");
        p->first = glGetUniformLocation(p->id, "u_first");
        glUseProgram(p->id);
        // Units across the box and shadow programs: 0 surfaces, 1 shadow map, 2 still map for the
        // restore, 3 ground light, 4 moving map, 5 still map for the bake, 6 boxes read from a
        // texture. Samplers of different types in one program must not share a unit or the draw
        // fails, so they are set apart even where a texture goes unused.
        glUniform1i(glGetUniformLocation(p->id, "u_boxes"), 6);
        glUniform1i(p->textures, 0);
        glUniform1i(p->shadow_map, 1);
        glUniform1i(glGetUniformLocation(p->id, "u_baked_sun"), 3);
    }
    depth_view_proj_ = glGetUniformLocation(depth_program_, "u_view_proj");
    restore_view_proj_ = glGetUniformLocation(restore_program_, "u_view_proj");
    glUseProgram(restore_program_);
    glUniform1i(glGetUniformLocation(restore_program_, "u_still"), 2);
    glUseProgram(0);
    return true;
}

// Whole structs are reset, so the uniform locations go with the ids they belonged to. Ids of 0 are
// skipped, and a second call finds nothing to delete. fogged_.id at 0 is also what makes
// set_quality() build again.
void Cubes::drop_programs() {
    for (unsigned* id :
         {&fogged_.id, &plain_program_.id, &fogged_ground_.id, &plain_ground_.id, &bake_program_,
          &now_program_, &depth_program_, &restore_program_, &sky_[0].id, &sky_[1].id, &sun_.id})
        if (*id) glDeleteProgram(*id);
    fogged_ = plain_program_ = fogged_ground_ = plain_ground_ = Program{};
    bake_program_ = now_program_ = 0;
    sky_[0] = sky_[1] = sun_ = SkyProgram{};
    depth_program_ = restore_program_ = 0;
}

void Cubes::make_shadow_map() {
    // Sixteen bits of depth are enough over the map's 200 m (3 mm a step), and half the memory a
    // software renderer clears and reads each frame. Filtered (four texels compared and blended) for
    // soft edges, unless the quality asks for the one texel.
    // The still scenery's map is only read back texel by texel, so neither filtered nor compared.
    const auto depth_texture = [](unsigned& id, int size, const void* pixels, bool filtered, bool compared) {
        id = new_texture_2d(GL_DEPTH_COMPONENT16, size, size, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, pixels,
                            filtered ? GL_LINEAR : GL_NEAREST);
        if (!compared) return;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    };
    // There is depth and no colour here, so the draw and read buffers are set to none; desktop GL
    // may otherwise call the framebuffer incomplete. On failure both the framebuffer and the
    // texture are deleted and set to 0, so the caller has only the other targets to tidy.
    const auto depth_target = [](unsigned& fbo, unsigned& texture) {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (ok) return true;
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &texture);
        fbo = texture = 0;
        return false;
    };
    // Nothing in shadow, for a draw without a map of its own.
    const uint16_t far = 0xffff;
    depth_texture(no_shadow_, 1, &far, false, true);
    if (quality_.shadow_size > 0) {
        depth_texture(shadow_map_, quality_.shadow_size, nullptr, quality_.shadow_taps > 0, true);
        depth_texture(still_map_, quality_.shadow_size, nullptr, false, false);
        if (!depth_target(shadow_fbo_, shadow_map_) || !depth_target(still_fbo_, still_map_)) {
            // Either target may have failed. If the first did, the second was not tried, so
            // still_map_ has no framebuffer yet; if the second did, the first is complete and must
            // be undone here. With shadow_fbo_ at 0, draw_shadows() returns at once.
            if (shadow_fbo_) glDeleteFramebuffers(1, &shadow_fbo_);
            for (unsigned* t : {&shadow_map_, &still_map_})
                if (*t) glDeleteTextures(1, t);
            shadow_fbo_ = shadow_map_ = still_map_ = 0;
        }
    }
    // White: all in the sun, for a draw without the ground's light.
    const uint8_t white = 0xff;
    glGenTextures(1, &no_light_);
    glBindTexture(GL_TEXTURE_2D, no_light_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (shadow_fbo_ && bake_program_) {
        const int size = quality_.shadow_size;
        // Half the texels: one filtered tap of it is as soft as the boxes' four of the full map.
        depth_texture(moving_map_, size / 2, nullptr, true, true);
        const auto light_target = [size](unsigned& fbo, unsigned& texture) {
            // One byte a texel holds how lit the ground is. It is read with linear filtering, so
            // the edge of a shadow is blended between texels.
            texture = new_texture_2d(GL_R8, size, size, GL_RED, GL_UNSIGNED_BYTE, nullptr, GL_LINEAR);
            glGenFramebuffers(1, &fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return ok;
        };
        // Both are tried before the test, and a failed one keeps its ids, so the block below
        // deletes whichever exist. If either failed, the moving target is never tried and only its
        // texture is there to delete.
        const bool baked_ok = light_target(ground_fbo_, ground_light_);
        const bool now_ok = light_target(ground_now_fbo_, ground_now_);
        if (!baked_ok || !now_ok || !depth_target(moving_fbo_, moving_map_)) {
            for (unsigned* f : {&ground_fbo_, &ground_now_fbo_, &moving_fbo_})
                if (*f) glDeleteFramebuffers(1, f);
            for (unsigned* t : {&ground_light_, &ground_now_, &moving_map_})
                if (*t) glDeleteTextures(1, t);
            ground_fbo_ = ground_now_fbo_ = moving_fbo_ = ground_light_ = ground_now_ = moving_map_ = 0;
        }
        // A sampler object bound to a unit overrides the texture's own settings. The still map can
        // thus be read as plain depths by the restore and compared with filtering by the bake,
        // without a second copy.
        glGenSamplers(1, &compare_);
        glSamplerParameteri(compare_, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(compare_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(compare_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(compare_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(compare_, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(compare_, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The new textures hold nothing usable, so the next draw_shadows() must draw the still scenery
    // and clear the moving map in full instead of patching them.
    shadow_drawn_ = false;
    still_valid_ = false;
}

void Cubes::drop_shadow_map() {
    for (unsigned* f : {&shadow_fbo_, &still_fbo_, &moving_fbo_, &ground_fbo_, &ground_now_fbo_})
        if (*f) glDeleteFramebuffers(1, f);
    for (unsigned* t :
         {&shadow_map_, &no_shadow_, &still_map_, &moving_map_, &ground_light_, &ground_now_, &no_light_})
        if (*t) glDeleteTextures(1, t);
    if (compare_) glDeleteSamplers(1, &compare_);
    shadow_fbo_ = still_fbo_ = moving_fbo_ = ground_fbo_ = ground_now_fbo_ = 0;
    shadow_map_ = no_shadow_ = still_map_ = moving_map_ = ground_light_ = ground_now_ = no_light_ = compare_ =
        0;
    shadow_drawn_ = false;
    still_valid_ = false;
}

void Cubes::make_sky_dome() {
    // Rings of directions from just below the horizon to the zenith, a ring every 5.7 degrees; fine
    // enough that the gradient and the glow worked out per corner read as smooth. The ground hides all
    // below the horizon (it reaches past the draw distance, fogged into the horizon's colour, the
    // frame's clear colour too), so the dome starts just under it rather than paying there for
    // pixels the depth test throws away.
    constexpr int kAround = 64, kRings = 16;
    // The step is 5.67 degrees and the lowest ring lies at -12 + 11.33 = -0.67. Sixteen steps up
    // from there is exactly 90 degrees, so the last ring closes the dome at the zenith; changing
    // kRings alone would leave a hole or overshoot.
    constexpr float kStep = 102.0f / 18, kLowest = -12.0f + 2 * kStep;
    std::vector<float> dirs;
    std::vector<uint16_t> index;
    for (int r = 0; r <= kRings; ++r) {
        const float el = glm::radians(kLowest + kStep * static_cast<float>(r));
        // Runs to kAround inclusive, so the first direction is repeated at the end of each ring
        // and the index needs no wrap-around. That gives 17 rings of 65, or 1,105 directions,
        // within 16-bit indices.
        for (int a = 0; a <= kAround; ++a) {
            const float az = glm::two_pi<float>() * static_cast<float>(a) / kAround;
            dirs.insert(dirs.end(), {std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az)});
        }
    }
    for (int r = 0; r < kRings; ++r)
        for (int a = 0; a < kAround; ++a) {
            // Directions lie ring after ring, so ring 2, step 3 is 2 * 65 + 3 = 133.
            const auto at = [&](int ring, int step) {
                return static_cast<uint16_t>(ring * (kAround + 1) + step);
            };
            index.insert(index.end(), {at(r, a), at(r, a + 1), at(r + 1, a + 1), at(r, a), at(r + 1, a + 1),
                                       at(r + 1, a)});
        }
    sky_indices_ = static_cast<int>(index.size());
    glGenVertexArrays(1, &sky_vao_);
    glBindVertexArray(sky_vao_);
    glGenBuffers(1, &sky_mesh_);
    glBindBuffer(GL_ARRAY_BUFFER, sky_mesh_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(float)), dirs.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glGenBuffers(1, &sky_index_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sky_index_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index.size() * sizeof(uint16_t)),
                 index.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

// Creates the GL objects, in an order that matters: the quality is stored first because the
// programs are built from it, and the programs come before the shadow maps, which look at what was
// built. A false return comes only from the programs, before any buffer or texture is made. A GL
// context must be current.
bool Cubes::init(std::string& error, unsigned textures, const Quality& quality, int texture_size) {
    quality_ = quality;
    from_texture_ = from_texture_ || kBoxesFromTexture;
    texture_size_ = texture_size;
    if (!build_programs(error)) return false;
    {
        // For plain colours: white layers.
        glGenTextures(1, &own_textures_);
        glBindTexture(GL_TEXTURE_2D_ARRAY, own_textures_);
        // 204 of 255: a brightness of 1 once the shader scales it by the surfaces' range.
        std::vector<uint32_t> pixels(kSurfaceLayers, 0xffccccccu);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, 1, 1, kSurfaceLayers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    }
    set_textures(textures, texture_size);
    make_shadow_map();
    make_sky_dome();

    float mesh[24 * 6];
    unsigned char index[36];
    cube_mesh(mesh, index);
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &mesh_);
    glBindBuffer(GL_ARRAY_BUFFER, mesh_);
    glGenBuffers(1, &indices_);
    // The element buffer is remembered by the bound vertex array, so binding vao_ later brings the
    // indices back with it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    if (from_texture_) {
        // The cube kBoxBatch times over, each copy's corners after the last's.
        std::vector<float> meshes(kBoxBatch * std::size(mesh));
        std::vector<uint16_t> indices(kBoxBatch * std::size(index));
        for (std::size_t b = 0; b < kBoxBatch; ++b) {
            std::copy(std::begin(mesh), std::end(mesh),
                      meshes.begin() + static_cast<long>(b * std::size(mesh)));
            // Each copy's indices are moved past the corners of the copies before it: index 5 of
            // copy 2 becomes 2 * 24 + 5 = 53. Drawing the first n * 36 indices then draws n boxes
            // in one call without instancing.
            for (std::size_t k = 0; k < std::size(index); ++k)
                indices[b * std::size(index) + k] = static_cast<uint16_t>(b * 24 + index[k]);
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes.size() * sizeof(float)), meshes.data(),
                     GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                     indices.data(), GL_STATIC_DRAW);
    } else {
        glBufferData(GL_ARRAY_BUFFER, sizeof mesh, mesh, GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof index, index, GL_STATIC_DRAW);
    }
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));

    // The same triangles by the cube's eight corners, for the shadow pass.
    for (int k = 0; k < 36; ++k) {
        const float* at = mesh + 6 * index[k];
        corner_of_[k] =
            static_cast<unsigned char>((at[0] > 0 ? 4 : 0) | (at[1] > 0 ? 2 : 0) | (at[2] > 0 ? 1 : 0));
    }
    // Counted in boxes. It must be a whole number of texture rows: 4,096 is 16 rows of 256, and
    // growing by doubling keeps it so.
    capacity_ = 4096;
    used_ = 0;
    if (from_texture_) {
        instances_ =
            new_texture_2d(GL_RGBA32F, kRowBoxes * kBoxTexels, static_cast<int>(capacity_ / kRowBoxes),
                           GL_RGBA, GL_FLOAT, nullptr, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    } else {
        glGenBuffers(1, &instances_);
        glBindBuffer(GL_ARRAY_BUFFER, instances_);
        glBufferData(GL_ARRAY_BUFFER, capacity_ * sizeof(Instance), nullptr, GL_STREAM_DRAW);
        // A divisor of 1 moves these attributes on once per box rather than once per corner, so
        // all 24 corners see the same matrix and colour.
        for (int a = 2; a < 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        point_instances(0, sizeof(Instance));
    }
    glBindVertexArray(0);
    // Room is taken ahead so that a scene of ordinary size queues and sorts without allocating in
    // the middle of a frame.
    opaque_.reserve(capacity_);
    staging_.reserve(capacity_);
    order_.reserve(capacity_);
    far_order_.reserve(capacity_);
    clear_.reserve(256);
    floors_.reserve(4);
    near_floor_.reserve(8);
    far_floor_.reserve(32);
    for (auto* list : {&still_drawn_, &still_now_, &moving_now_})
        list->reserve(capacity_);
    moving_rects_.reserve(capacity_);
    next_rects_.reserve(capacity_);
    glGenVertexArrays(1, &corner_vao_);
    glBindVertexArray(corner_vao_);
    glGenBuffers(1, &corner_buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, corner_buffer_);
    // Counted in boxes of eight corners, twice the instances' room, because the buffer also
    // carries the rectangles draw_shadows() adds after the boxes.
    corner_capacity_ = 2 * capacity_;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corner_capacity_ * 8 * sizeof(glm::vec3)), nullptr,
                 GL_STREAM_DRAW);
    corner_used_ = 0;
    glEnableVertexAttribArray(0);
    // Left empty here: upload_corners() fills it when it first sees more boxes than it has indices
    // for.
    glGenBuffers(1, &corner_index_);
    glBindVertexArray(0);
    corners_.reserve(corner_capacity_ * 8);
    return true;
}

// Rebuilds only what a change touches. Going from a map of 1,024 to 2,048 remakes the maps; going
// to 0 rebuilds the programs as well, since the number of taps is compiled in. Settings such as
// the ground's occlusion and the shadow's reach are read at each draw and need no rebuild. A
// fogged_.id of 0 means an earlier build failed or was dropped, so the same quality is then tried
// again.
bool Cubes::set_quality(const Quality& quality, std::string& error) {
    if (quality == quality_ && fogged_.id) return true;
    const bool taps = quality.shadow_taps != quality_.shadow_taps || quality.textures != quality_.textures ||
                      (quality.shadow_size > 0) != (quality_.shadow_size > 0) || quality.sky != quality_.sky;
    const bool map =
        quality.shadow_size != quality_.shadow_size || quality.shadow_taps != quality_.shadow_taps;
    quality_ = quality;
    if (taps || !fogged_.id) {
        // Programs before maps, because make_shadow_map() makes the ground's targets only if it
        // finds bake_program_.
        drop_programs();
        if (!build_programs(error)) return false;
    }
    if (map) {
        drop_shadow_map();
        make_shadow_map();
    }
    return true;
}

// The instances are a texture or a buffer according to from_texture_, and each kind needs its own
// delete call. The GL context must still be current. Textures handed in by the caller are only
// forgotten; just the white ones made by init() are deleted.
void Cubes::shutdown() {
    if (instances_ && from_texture_)
        glDeleteTextures(1, &instances_);
    else if (instances_)
        glDeleteBuffers(1, &instances_);
    if (mesh_) glDeleteBuffers(1, &mesh_);
    if (indices_) glDeleteBuffers(1, &indices_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (sky_vao_) glDeleteVertexArrays(1, &sky_vao_);
    if (sky_mesh_) glDeleteBuffers(1, &sky_mesh_);
    if (sky_index_) glDeleteBuffers(1, &sky_index_);
    for (unsigned* b : {&corner_buffer_, &corner_index_})
        if (*b) glDeleteBuffers(1, b);
    if (corner_vao_) glDeleteVertexArrays(1, &corner_vao_);
    corner_buffer_ = corner_index_ = corner_vao_ = 0;
    // Without this, a later init() would make a new, empty index buffer while upload_corners()
    // still believed it was filled.
    corner_indexed_ = 0;
    if (own_textures_) glDeleteTextures(1, &own_textures_);
    drop_programs();
    drop_shadow_map();
    instances_ = mesh_ = indices_ = vao_ = sky_vao_ = sky_mesh_ = sky_index_ = own_textures_ = textures_ = 0;
}

// An alpha under 0.999 sends the box to the transparent list, which is blended, sorted farthest
// first and left out of the shadow maps. A box marked fixed goes into the still map, so moving it
// makes draw_shadows() redraw that whole map.
void Cubes::add(const glm::mat4& model, const glm::vec4& colour, content::Material material, bool fixed) {
    set((colour.a < 0.999f ? clear_ : opaque_).emplace_back(), model, colour, material, fixed);
}

void Cubes::add_box(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour,
                    content::Material material) {
    add(box_model(centre, half), colour, material, true);
}

// A solid floor is kept apart so that plan() can cut it round the eye. Being outside opaque_, it
// casts no shadow. A see-through floor is blended like any other transparent box and is not cut.
void Cubes::add_floor(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour,
                      content::Material material) {
    if (colour.a < 0.999f) {
        add_box(centre, half, colour, material);
        return;
    }
    floors_.push_back({centre, half, colour, material});
}

void Cubes::clear() {
    opaque_.clear();
    floors_.clear();
    clear_.clear();
}

// Sorts what can be seen into two lists: order_ for boxes wholly nearer than plain_within, which
// need no fog, and far_order_ for the rest. With plain_within at 50, a box of radius 1 is plain at
// 48 m (49 < 50) and fogged at 49.5 m. Both are overwritten by the next call, so the caller must
// stage them first.
void Cubes::sort_in_view(const std::vector<Instance>& list, const Frustum& view, const glm::vec3& eye,
                         bool nearest_first, float plain_within, float drop_beyond, float smallest) {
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
        const float d = std::sqrt(key);
        if (d - r > drop_beyond) continue;             // wholly in the fog: the sky's colour either way
        // Radius against distance is the box's apparent size. With smallest at 0.004, a detail of
        // radius 0.05 goes beyond 12.5 m, while one of 0.2 or more stays at any distance short of
        // drop_beyond.
        if (r < kWhole && r < d * smallest) continue;  // a detail too small to see from here
        (d + r < plain_within ? order_ : far_order_)
            .push_back({nearest_first ? key : -key, static_cast<uint32_t>(n)});
    }
    for (auto* o : {&order_, &far_order_})
        std::sort(o->begin(), o->end(), [](const Order& a, const Order& b) {
            return a.key < b.key || (a.key == b.key && a.index < b.index);
        });
}

// Copies the boxes in sorted order, so that each part of the frame is one unbroken range. It only
// appends; plan() notes the size between calls to know where each part ends.
void Cubes::stage(const std::vector<Instance>& list, const std::vector<Order>& order) {
    for (const Order& o : order)
        staging_.push_back(list[o.index]);
}

void Cubes::stage_floor(const glm::vec3& lo, const glm::vec3& hi, const Floor& f, const Frustum& view) {
    // An empty piece is dropped here, and so is one whose bounds are not numbers, because the test
    // is written so that it must succeed.
    if (!(lo.x < hi.x && lo.z < hi.z)) return;
    const glm::vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    if (!view.sees(centre, glm::length(half))) return;
    set(far_floor_.emplace_back(), box_model(centre, half), f.colour, f.material, true);
}

// Lays out the frame in staging_ as five ranges in a row: plain boxes up to plain_boxes_, near
// floor up to plain_, fogged boxes up to fogged_boxes_, far floor up to solid_, and transparent
// boxes to the end. draw() uses these marks as they stand, so the order of the steps is the order
// of the ranges. Any new range needs its own mark and a draw to match.
void Cubes::plan(const glm::mat4& view_proj, const glm::vec3& eye, float fog_start, float fog_end,
                 float smallest) {
    const Frustum view(view_proj);
    staging_.clear();
    near_floor_.clear();
    far_floor_.clear();
    for (const Floor& f : floors_) {
        // The square about the eye whose every point is nearer than the fog's start is drawn plain; the
        // rest of the floor, in up to eight pieces round it, with fog.
        const glm::vec3 lo = f.centre - f.half, hi = f.centre + f.half;
        // The greater height difference to the floor's top or bottom. Using the worse of the two
        // keeps the estimate below true for the whole thickness.
        const float dy = std::max(std::abs(eye.y - lo.y), std::abs(eye.y - hi.y));
        // Half the square's side, from the corner's distance: 2a² + dy² must stay under
        // fog_start². With fog_start 50 and dy 30, sqrt((2500 - 900) / 2) is 28.3, and 0.99 of
        // that is 28.0; the corner then lies 49.7 m away. When the eye is higher than the fog's
        // start there is no such square, and a is 0.
        const float a = fog_start > dy ? 0.99f * std::sqrt((fog_start * fog_start - dy * dy) / 2) : 0.0f;
        // The cuts are held within the floor. If the eye is far off to one side, both middle cuts
        // fall on the same edge, the square is empty, and the whole floor is staged with fog.
        const float cut_x[4] = {lo.x, std::clamp(eye.x - a, lo.x, hi.x), std::clamp(eye.x + a, lo.x, hi.x),
                                hi.x};
        const float cut_z[4] = {lo.z, std::clamp(eye.z - a, lo.z, hi.z), std::clamp(eye.z + a, lo.z, hi.z),
                                hi.z};
        const bool near = cut_x[1] < cut_x[2] && cut_z[1] < cut_z[2];
        if (!near) {
            stage_floor(lo, hi, f, view);
            continue;
        }
        const glm::vec3 nlo(cut_x[1], lo.y, cut_z[1]), nhi(cut_x[2], hi.y, cut_z[2]);
        set(near_floor_.emplace_back(), box_model((nlo + nhi) * 0.5f, (nhi - nlo) * 0.5f), f.colour,
            f.material, true);
        // A three by three grid of pieces with the middle left out, as that is the near square.
        // Where the square touches the floor's edge the outer strip has no width and is skipped.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (i == 1 && j == 1) continue;
                if (!(cut_x[i] < cut_x[i + 1] && cut_z[j] < cut_z[j + 1])) continue;
                // Only edges that meet another piece are widened, so the floor never reaches past
                // its own bounds. A cut at x = 10 makes the piece to its right begin at 9.95.
                const glm::vec3 plo(i > 0 ? cut_x[i] - kOverlap : cut_x[i], lo.y,
                                    j > 0 ? cut_z[j] - kOverlap : cut_z[j]);
                const glm::vec3 phi(i < 2 ? cut_x[i + 1] + kOverlap : cut_x[i + 1], hi.y,
                                    j < 2 ? cut_z[j + 1] + kOverlap : cut_z[j + 1]);
                stage_floor(plo, phi, f, view);
            }
    }
    // Nearest first, so the depth test can throw away the pixels hidden behind. The floor follows
    // the boxes for the same reason: much of it may be covered by them.
    sort_in_view(opaque_, view, eye, true, fog_start, fog_end, smallest);
    stage(opaque_, order_);
    plain_boxes_ = staging_.size();
    staging_.insert(staging_.end(), near_floor_.begin(), near_floor_.end());
    plain_ = staging_.size();
    stage(opaque_, far_order_);
    fogged_boxes_ = staging_.size();
    staging_.insert(staging_.end(), far_floor_.begin(), far_floor_.end());
    solid_ = staging_.size();
    // Transparent boxes all take the fogged part, farthest first.
    sort_in_view(clear_, view, eye, false, -1.0f, fog_end);
    stage(clear_, far_order_);
}

// Copies staging_ to the GPU and sets base_, which draw_range() adds to its ranges. With room for
// 4,096 and 3,000 used, 500 more go in at 3,000; 1,500 more do not fit, so the storage is renewed
// and they go in at 0. The texture path writes from the start each time and leaves base_ at 0.
void Cubes::upload() {
    const std::size_t count = staging_.size();
    base_ = 0;
    if (count == 0) return;
    if (from_texture_) {
        upload_texture(count);
        return;
    }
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

void Cubes::upload_texture(std::size_t count) {
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_2D, instances_);
    if (count > capacity_) {
        // Grows with the scene, never in a steady one.
        while (capacity_ < count)
            capacity_ *= 2;
        // Giving the texture new storage loses what it held, which does no harm because all of the
        // staged boxes are written straight after.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kRowBoxes * kBoxTexels,
                     static_cast<int>(capacity_ / kRowBoxes), 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    // The full rows, then what is left in the last.
    const std::size_t rows = count / kRowBoxes, rest = count % kRowBoxes;
    if (rows > 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kRowBoxes * kBoxTexels, static_cast<int>(rows), GL_RGBA,
                        GL_FLOAT, staging_.data());
    if (rest > 0)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<int>(rows), static_cast<int>(rest) * kBoxTexels, 1,
                        GL_RGBA, GL_FLOAT, staging_.data() + rows * kRowBoxes);
    // Unit 0 is made active again, as the code that follows binds textures without choosing a
    // unit.
    glActiveTexture(GL_TEXTURE0);
}

// Works out each box's eight corners in the world, so the shadow pass needs just the sun's matrix
// and no normals or instances. Corner 5 (bits 4 and 1) is the centre plus x, minus y, plus z, the
// numbering corner_of_ uses.
void Cubes::add_corners(const std::vector<Instance>& list) {
    for (const Instance& i : list) {
        const glm::vec3 c(i.model[12], i.model[13], i.model[14]);
        const glm::vec3 x = 0.5f * glm::vec3(i.model[0], i.model[1], i.model[2]);
        const glm::vec3 y = 0.5f * glm::vec3(i.model[4], i.model[5], i.model[6]);
        const glm::vec3 z = 0.5f * glm::vec3(i.model[8], i.model[9], i.model[10]);
        for (int k = 0; k < 8; ++k)
            corners_.push_back(c + (k & 4 ? x : -x) + (k & 2 ? y : -y) + (k & 1 ? z : -z));
    }
}

// Puts rectangles round the moving boxes as the sun sees them, in clip coordinates from -1 to 1,
// and leaves them in next_rects_. The texel is a clip-space width, 2 / size. Grouping depends on
// the order in the list: parts queued apart from their figure get rectangles of their own, which
// is still correct but costs more.
void Cubes::bound_moving(const std::vector<Instance>& list, const glm::mat4& sun, float texel) {
    // A figure's parts are queued one after another: those within this of its first part share a
    // rectangle, so the still depths go back by a few large triangles rather than by every box's.
    constexpr float kFigure = 2.0f;
    next_rects_.clear();
    glm::vec3 anchor(0.0f);
    for (const Instance& i : list) {
        const glm::vec3 c = centre_of(i);
        const glm::vec4 at = sun * glm::vec4(c, 1.0f);
        glm::vec2 reach(0.0f);
        // Summing the absolute reach of the three edges gives the width of the box's bounds
        // whichever way it is turned. The zero in the last place leaves out the matrix's
        // translation, since these are directions.
        for (int a = 0; a < 3; ++a)
            reach += glm::abs(
                glm::vec2(sun * glm::vec4(i.model[4 * a], i.model[4 * a + 1], i.model[4 * a + 2], 0.0f)));
        // Half of each axis, and two texels more for the rasteriser's rounding.
        reach = 0.5f * reach + glm::vec2(2 * texel);
        const glm::vec4 r(at.x - reach.x, at.y - reach.y, at.x + reach.x, at.y + reach.y);
        // Measured from the group's first box and not from the previous one, so a long row of
        // close boxes cannot chain into one huge rectangle.
        if (!next_rects_.empty() && glm::distance(c, anchor) < kFigure) {
            glm::vec4& g = next_rects_.back();
            g = glm::vec4(std::min(g.x, r.x), std::min(g.y, r.y), std::max(g.z, r.z), std::max(g.w, r.w));
            continue;
        }
        anchor = c;
        next_rects_.push_back(r);
    }
}

// Sends corners_ to the GPU and sets corner_base_, counting in groups of eight points. The list
// must be a whole number of groups, which is why draw_shadows() pads it. It leaves corner_vao_
// bound, and the shadow draws that follow depend on that.
void Cubes::upload_corners() {
    const std::size_t boxes = corners_.size() / 8;
    corner_base_ = 0;
    if (boxes == 0) return;
    glBindVertexArray(corner_vao_);
    // The index pattern depends only on the number of boxes, so it is rebuilt just when there are
    // more than ever before. Corner 5 of box 2 becomes 2 * 8 + 5 = 21.
    if (boxes > corner_indexed_) {
        // Grows with the scene, never in a steady one.
        std::vector<uint32_t> index(boxes * 36);
        for (std::size_t b = 0; b < boxes; ++b)
            for (int k = 0; k < 36; ++k)
                index[b * 36 + k] = static_cast<uint32_t>(b * 8 + corner_of_[k]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, corner_index_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index.size() * sizeof(uint32_t)),
                     index.data(), GL_STATIC_DRAW);
        corner_indexed_ = boxes;
    }
    glBindBuffer(GL_ARRAY_BUFFER, corner_buffer_);
    if (corner_used_ + boxes > corner_capacity_) {
        // Renewed only when full, as the instances' buffer.
        while (corner_capacity_ < boxes)
            corner_capacity_ *= 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corner_capacity_ * 8 * sizeof(glm::vec3)),
                     nullptr, GL_STREAM_DRAW);
        corner_used_ = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(corner_used_ * 8 * sizeof(glm::vec3)),
                    static_cast<GLsizeiptr>(corners_.size() * sizeof(glm::vec3)), corners_.data());
    corner_base_ = corner_used_;
    corner_used_ += boxes;
}

// The indices always count from box 0, so the pointer is moved to the first box wanted instead.
// upload_corners() must have run for this frame.
void Cubes::draw_corners(std::size_t first, std::size_t count) {
    if (count == 0) return;
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3),
                          reinterpret_cast<void*>((corner_base_ + first) * 8 * sizeof(glm::vec3)));
    glDrawElements(GL_TRIANGLES, static_cast<int>(count * 36), GL_UNSIGNED_INT, nullptr);
}

// Draws one stretch of the staged boxes with two programs: boxes from first up to floors, then
// floor pieces up to end. Where the ground's program cannot be used, floors is moved to end, so
// the box program takes the whole stretch.
void Cubes::draw_part(const Program& boxes, const Program& ground, std::size_t first, std::size_t floors,
                      std::size_t end, const glm::mat4& view_proj, const glm::vec3& eye,
                      const Lighting& light) {
    // The ground's own shader only for the one floor its light was baked for.
    if (!ground.id || floors_.size() != 1) floors = end;
    if (floors > first) {
        use(boxes, view_proj, eye, light);
        draw_range(first, floors - first);
    }
    if (end > floors) {
        use(ground, view_proj, eye, light);
        draw_range(floors, end - floors);
    }
}

// Needs use() first: it selects the program and sets first_at_, the uniform the texture path
// writes. A count of 600 becomes draws of 256, 256 and 88, each told which box it begins with. The
// other path draws them all at once as instances.
void Cubes::draw_range(std::size_t first, std::size_t count) {
    if (count == 0) return;
    if (from_texture_) {
        for (std::size_t done = 0; done < count; done += kBoxBatch) {
            const std::size_t boxes = std::min(kBoxBatch, count - done);
            glUniform1i(first_at_, static_cast<int>(base_ + first + done));
            glDrawElements(GL_TRIANGLES, static_cast<int>(boxes * 36), GL_UNSIGNED_SHORT, nullptr);
        }
        return;
    }
    point_instances(base_ + first, sizeof(Instance));
    glDrawElementsInstanced(GL_TRIANGLES, 36, GL_UNSIGNED_BYTE, nullptr, static_cast<int>(count));
}

// Selects a program and gives it the camera, the light, the fog and its textures. light_dir must
// not be zero, as it is normalised here. After draw_shadows() has run, shadow_drawn_ tells whether
// this frame has a usable map.
void Cubes::use(const Program& p, const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light) {
    glUseProgram(p.id);
    first_at_ = p.first;
    glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
    glUniform3fv(p.eye, 1, glm::value_ptr(eye));
    glUniform3fv(p.sky, 1, glm::value_ptr(light.sky));
    const glm::vec3 l = glm::normalize(light.light_dir);
    glUniform3fv(p.light, 1, glm::value_ptr(l));
    // The sun's share against the sky's; the sky lights from above in its own colour, the ground
    // throws back a little of the sun's.
    const glm::vec3 sun = light.sun * (1.0f - light.ambient);
    // Tints the sky's light by 30 percent of the zenith's colour, first scaled to a length of 1.7,
    // about that of white, so the tint changes hue more than brightness. The lower limit of 0.05
    // keeps a black night zenith from dividing by zero.
    const glm::vec3 sky =
        glm::mix(glm::vec3(1.0f), light.zenith / std::max(0.05f, glm::length(light.zenith) / 1.7f), 0.3f) *
        light.ambient;
    const glm::vec3 ground = sky * 0.55f + sun * 0.12f;
    glUniform3fv(p.sun, 1, glm::value_ptr(sun));
    glUniform3fv(p.sky_light, 1, glm::value_ptr(sky));
    glUniform3fv(p.ground_light, 1, glm::value_ptr(ground));
    // The shader gets one over the fog's depth, so it can multiply: fog from 50 to 150 gives 0.01.
    // The floor of 0.001 covers a start and end that are equal.
    glUniform3f(p.fog, light.fog_start, 1.0f / std::max(light.fog_end - light.fog_start, 0.001f), eye.y);
    glUniform1f(p.occlusion, quality_.ground_occlusion ? 0.45f : 0.0f);
    glUniform1f(p.lod, std::log2(std::max(light.pixel, 1e-6f) * static_cast<float>(texture_size_)));
    const bool shadowed = shadow_drawn_ && shadow_map_;
    // Without a map the zero matrix sends every point to the same spot, and no_shadow_ is bound
    // below, whose farthest depth passes the compare. One program thus serves with and without
    // shadows.
    glUniformMatrix4fv(p.shadow, 1, GL_FALSE, glm::value_ptr(shadowed ? shadow_matrix_ : glm::mat4(0.0f)));
    // Three quarters of a texel in texture coordinates, the spacing for the soft taps: 0.00073 for
    // a map of 1,024. The bake uses the same figure, so the ground's shadows match the boxes'.
    const float texel = shadowed ? 0.75f / static_cast<float>(quality_.shadow_size) : 0.0f;
    glUniform2f(p.texel, texel, texel);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowed ? shadow_map_ : no_shadow_);
    if (p.ground) {
        const bool lit = shadowed && ground_baked_;
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, lit ? ground_now_ : no_light_);
    }
    if (from_texture_) {
        glActiveTexture(GL_TEXTURE6);
        glBindTexture(GL_TEXTURE_2D, instances_);
    }
    // Unit 0 comes last, so it is left active for the code that follows.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, textures_);
}

// Builds the sun's flat view over a square of 2 * reach round the eye. The eye's height is left
// out by taking the point below it at y = 0, so going up or down does not shift the map.
glm::mat4 Cubes::sun_view_proj(const glm::vec3& eye, const glm::vec3& light_dir, float reach, int size) {
    const glm::vec3 l = glm::normalize(light_dir);
    // lookAt() cannot work with an up direction along its line of sight, so a sun almost overhead
    // uses z in place of y.
    const glm::vec3 up = std::abs(l.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 view = glm::lookAt(glm::vec3(0), -l, up);
    glm::vec3 c(view * glm::vec4(eye.x, 0, eye.z, 1));
    // The centre moves in steps of whole texels, so still edges keep falling on the same texels
    // and do not shimmer as the eye moves. With a reach of 100 and a size of 2,048 a texel is
    // 0.098 m and a step 64 of them, 6.25 m. Below a size of 32 the step is one texel.
    const float step =
        2 * reach / static_cast<float>(std::max(size, 1)) * static_cast<float>(std::max(size / 32, 1));
    c.x = std::floor(c.x / step) * step;
    c.y = std::floor(c.y / step) * step;
    // Deep enough for the tallest scenery between the sun and the ground round the eye.
    const glm::mat4 proj =
        glm::ortho(c.x - reach, c.x + reach, c.y - reach, c.y + reach, -c.z - 100, -c.z + 100);
    return proj * view;
}

namespace {

// Compares bytes in order, so the same boxes queued in another order count as a change and the
// still map is drawn again. Empty lists are settled first, as their data pointer may be null.
bool same(const std::vector<Cubes::Instance>& a, const std::vector<Cubes::Instance>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
}

}  // namespace

// Updates the shadow map for this frame at as little cost as it can. Still scenery has a map of
// its own, drawn only on a change and copied into the shadow map; otherwise last frame's moving
// boxes are wiped out by putting still depths back. The moving boxes are then drawn on top. With a
// single floor, its light is kept in a texture in the same two layers. GL state is put back for
// draw(), and shadow_drawn_ turns true only at the end.
void Cubes::draw_shadows(const glm::vec3& eye, const Lighting& light) {
    shadow_drawn_ = false;
    // A sun at or under about one degree (0.02 of a unit direction) would throw shadows of endless
    // length, so there are none.
    if (!shadow_fbo_ || light.light_dir.y <= 0.02f) return;
    const int size = quality_.shadow_size;
    const glm::mat4 sun = sun_view_proj(eye, light.light_dir, quality_.shadow_reach, size);
    const Frustum view(sun);
    still_now_.clear();
    moving_now_.clear();
    // Culled against the sun's view and not the camera's, since a box behind the player can still
    // cast a shadow in front.
    for (const Instance& i : opaque_)
        if (view.sees(centre_of(i), radius_of(i)))
            (i.surface[2] > 0.5f ? still_now_ : moving_now_).push_back(i);
    // The ground's light is baked for one floor, the ground, by its top.
    const bool bake = ground_fbo_ && floors_.size() == 1;
    const float ground = bake ? floors_[0].centre.y + floors_[0].half.y : 0.0f;
    // The still map is kept only if the sun's matrix, the still boxes and the ground's height are
    // exactly as they were when it was drawn. A slight change in any of them redraws it all.
    const bool still_kept = still_valid_ && sun == still_sun_ && same(still_now_, still_drawn_) &&
                            bake == ground_baked_ && ground == still_ground_;
    // One array carries all of this pass's points, in this order: still boxes (only if redrawn),
    // moving boxes, six points for each restore rectangle, six for each light rectangle, then
    // padding. The offsets in the draws below rest on that order.
    corners_.clear();
    if (!still_kept) add_corners(still_now_);
    const std::size_t first_moving = corners_.size() / 8;
    add_corners(moving_now_);
    const std::size_t boxes = corners_.size() / 8;
    bound_moving(moving_now_, sun, 2.0f / static_cast<float>(size));
    const auto add_rect = [&](const glm::vec4& r, float wider) {
        const glm::vec4 w = r + glm::vec4(-wider, -wider, wider, wider);
        for (const auto& [x, y] : {std::pair{w.x, w.y}, std::pair{w.z, w.y}, std::pair{w.z, w.w},
                                   std::pair{w.x, w.y}, std::pair{w.z, w.w}, std::pair{w.x, w.w}})
            corners_.emplace_back(x, y, 0.0f);
    };
    // After the boxes, two triangles for each rectangle where last frame's moving boxes were.
    const std::size_t rects = still_kept ? moving_rects_.size() : 0;
    for (std::size_t n = 0; n < rects; ++n)
        add_rect(moving_rects_[n], 0.0f);
    // Then where the ground's light is drawn again: all of it with the still scenery's, else round where
    // the moving boxes were and are, wider by the moving map's filtered tap (a texel of it, two of the
    // light's) and one for rounding. The same figures as last frame, in the same order, give one
    // rectangle each round both places: they move a fraction of a texel a frame, and each texel drawn
    // costs the software renderer as a pixel does.
    const bool ground_now = bake && ground_now_fbo_;
    std::size_t light_rects = 0;
    if (ground_now && !still_kept) {
        add_rect(glm::vec4(-1, -1, 1, 1), 0.0f);
        light_rects = 1;
    } else if (ground_now) {
        const float wider = 3 * 2.0f / static_cast<float>(size);
        if (rects == next_rects_.size()) {
            for (std::size_t n = 0; n < rects; ++n) {
                const glm::vec4 &a = moving_rects_[n], &b = next_rects_[n];
                add_rect(
                    glm::vec4(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)),
                    wider);
            }
            light_rects = rects;
        } else {
            // The counts differ, so old and new cannot be paired and both lists are drawn. Where
            // they overlap the same light is worked out twice, and the result does not change.
            for (std::size_t n = 0; n < rects; ++n)
                add_rect(moving_rects_[n], wider);
            for (const glm::vec4& r : next_rects_)
                add_rect(r, wider);
            light_rects = rects + next_rects_.size();
        }
    }
    // upload_corners() counts in eights, so the tail must fill a group or the next upload would
    // overwrite it. Three boxes and two rectangles make 24 + 12 = 36 points, padded to 40. The
    // extra points are never drawn.
    while (corners_.size() % 8 != 0)
        corners_.emplace_back(0.0f);
    upload_corners();
    // The rectangles are in the sun's view already, and face either way.
    const auto draw_rects = [&](int view_proj) {
        if (rects == 0) return;
        glUniformMatrix4fv(view_proj, 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
        glDisable(GL_CULL_FACE);
        glDepthFunc(GL_ALWAYS);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3),
                              reinterpret_cast<void*>((corner_base_ + boxes) * 8 * sizeof(glm::vec3)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(rects * 6));
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
    };
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The world may be drawn into a target of its own (a smaller one): back to it after the map.
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    GLfloat range[2];
    glGetFloatv(GL_DEPTH_RANGE, range);
    // The map's depths as the lookups compare them: the whole range, whatever the camera's slice.
    depth_range(0.0, 1.0);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // The far sides only: a face toward the sun never shades itself.
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the sun, so rounding in a 16-bit map does not
    // speckle lit surfaces with their own shadow.
    glPolygonOffset(1.5f, 2.0f);
    if (!still_kept) {
        glBindFramebuffer(GL_FRAMEBUFFER, still_fbo_);
        glClear(GL_DEPTH_BUFFER_BIT);
        // A border of a texel stays clear, so what lies beyond the map's reach is in the sun.
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, size - 2, size - 2);
        glUseProgram(depth_program_);
        glUniformMatrix4fv(depth_view_proj_, 1, GL_FALSE, glm::value_ptr(sun));
        draw_corners(0, first_moving);
        // A blit obeys the scissor, so it goes off first; the clear border must be copied too.
        // Copying depth needs the same format on both sides, which depth_texture() gives all of
        // these maps.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, still_fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow_fbo_);
        glBlitFramebuffer(0, 0, size, size, 0, 0, size, size, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        // The swap keeps the list for the next comparison without copying it. still_now_ is left
        // with the old one, which the next call clears.
        still_drawn_.swap(still_now_);
        still_sun_ = sun;
        still_valid_ = true;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo_);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, size - 2, size - 2);
    if (rects > 0) {
        // The restore shader reads the still map from unit 2 and writes it back as depth inside
        // the rectangles, so only the texels the moving boxes may have touched are paid for.
        glUseProgram(restore_program_);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, still_map_);
        glActiveTexture(GL_TEXTURE0);
        draw_rects(restore_view_proj_);
    }
    glUseProgram(depth_program_);
    glUniformMatrix4fv(depth_view_proj_, 1, GL_FALSE, glm::value_ptr(sun));
    // The ordinary less-than test is back, so a moving box is kept only where it is nearer the sun
    // than the still scenery.
    draw_corners(first_moving, boxes - first_moving);
    if (moving_fbo_) {
        // The moving boxes alone, for the ground's one tap: cleared where they were, drawn where they are.
        glBindFramebuffer(GL_FRAMEBUFFER, moving_fbo_);
        glViewport(0, 0, size / 2, size / 2);
        glScissor(1, 1, size / 2 - 2, size / 2 - 2);
        // After a redraw the whole map is cleared, border included, so the scissor is lifted for
        // it. This is also what first gives a newly made map its contents, since still_valid_ is
        // false then.
        if (!still_kept) {
            glDisable(GL_SCISSOR_TEST);
            glClear(GL_DEPTH_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
        } else if (rects > 0) {
            // A clear limited to the rectangles: a depth range of 1 to 1 makes every fragment
            // write the farthest depth. The offset is off so that nothing is added to it, and the
            // sun's matrix is set again afterwards because draw_rects() replaced it.
            glDisable(GL_POLYGON_OFFSET_FILL);
            depth_range(1.0, 1.0);
            draw_rects(depth_view_proj_);
            depth_range(0.0, 1.0);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glUniformMatrix4fv(depth_view_proj_, 1, GL_FALSE, glm::value_ptr(sun));
        }
        draw_corners(first_moving, boxes - first_moving);
    }
    // Noted for the next comparison and for use(), which binds the ground's light only when one
    // was baked.
    if (!still_kept) {
        ground_baked_ = bake;
        still_ground_ = ground;
    }
    // Works out, for the whole ground at once, how much of the sun the still scenery lets through.
    // The inverse of the sun's matrix leads from a texel back to the world at the ground's height.
    // The depth test, culling and offset are off, since this target has no depth.
    if (!still_kept && bake) {
        glBindFramebuffer(GL_FRAMEBUFFER, ground_fbo_);
        glViewport(0, 0, size, size);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glUseProgram(bake_program_);
        glUniformMatrix4fv(bake_inverse_, 1, GL_FALSE, glm::value_ptr(glm::inverse(sun)));
        glUniform1f(bake_size_, static_cast<float>(size));
        glUniform1f(bake_height_, ground);
        const float texel = 0.75f / static_cast<float>(size);
        glUniform2f(bake_texel_, texel, texel);
        glActiveTexture(GL_TEXTURE5);
        glBindTexture(GL_TEXTURE_2D, still_map_);
        // The still map compares nothing by itself, so the sampler object lends it comparison and
        // filtering for this draw. It is taken off again straight after, or it would override the
        // settings of whatever is bound to unit 5 next.
        glBindSampler(5, compare_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindSampler(5, 0);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }
    // Combines the baked light with the moving boxes' map into the texture the ground is drawn
    // with. Only the light rectangles are covered; elsewhere last frame's result still holds.
    if (light_rects > 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, ground_now_fbo_);
        glViewport(0, 0, size, size);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glUseProgram(now_program_);
        glUniformMatrix4fv(now_view_proj_, 1, GL_FALSE, glm::value_ptr(glm::mat4(1.0f)));
        glUniformMatrix4fv(now_inverse_, 1, GL_FALSE, glm::value_ptr(glm::inverse(sun)));
        glUniform1f(now_size_, static_cast<float>(size));
        glUniform1f(now_height_, ground);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, ground_light_);
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, moving_map_);
        glActiveTexture(GL_TEXTURE0);
        // The light rectangles lie after the boxes, at eight points each, and the restore
        // rectangles, at six each. With 3 boxes and 2 rectangles they begin at point 36 of this
        // upload.
        glVertexAttribPointer(
            0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3),
            reinterpret_cast<void*>(((corner_base_ + boxes) * 8 + rects * 6) * sizeof(glm::vec3)));
        glDrawArrays(GL_TRIANGLES, 0, static_cast<int>(light_rects * 6));
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }
    // What was drawn now is what must be wiped next time.
    moving_rects_.swap(next_rects_);
    // draw() bound vao_ before calling and goes on to draw boxes with it, so it must be bound
    // again along with the caller's target, viewport and depth range.
    glBindVertexArray(vao_);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    depth_range(range[0], range[1]);
    // Clip coordinates run from -1 to 1 and texture coordinates from 0 to 1, so points are halved
    // and then moved by a half: -1 gives 0 and 1 gives 1. The rightmost matrix applies first.
    const glm::mat4 to_texture =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    shadow_matrix_ = to_texture * sun;
    shadow_drawn_ = true;
}

// Drawn after the solid boxes, so the sky's shader runs only for pixels they left open. The night
// program is a separate build, so the day's does not pay for the stars. It leaves one of the sky
// programs in use, and draw() has to select a box program again.
void Cubes::draw_sky(const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light) {
    const glm::vec3 l = glm::normalize(light.light_dir);
    const auto common = [&](const SkyProgram& k) {
        glUseProgram(k.id);
        glUniformMatrix4fv(k.view_proj, 1, GL_FALSE, glm::value_ptr(view_proj));
        glUniform3fv(k.eye, 1, glm::value_ptr(eye));
        glUniform3fv(k.light, 1, glm::value_ptr(l));
        glUniform3fv(k.sun, 1, glm::value_ptr(light.sun));
    };
    const SkyProgram& sky = sky_[light.stars ? 1 : 0];
    common(sky);
    glUniform3fv(sky.horizon, 1, glm::value_ptr(light.sky));
    glUniform3fv(sky.zenith, 1, glm::value_ptr(light.zenith));
    glUniform1f(sky.stars, light.stars ? 1.0f : 0.0f);
    glUniform1f(sky.time, light.time);
    glUniform1f(sky.cloud_layer, static_cast<float>(kCloudLayer));
    glUniform1f(sky.clouds, quality_.textures ? 1.0f : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, textures_);
    glBindVertexArray(sky_vao_);
    // Only where nothing was drawn: the far plane, behind everything.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, sky_indices_, GL_UNSIGNED_SHORT, nullptr);
    // The disc is still drawn a little under the horizon, down to about 3 degrees, so it sinks
    // from sight and does not vanish at once.
    if (l.y > -0.05f) {
        // The disc, added over the sky; the moon's smaller and paler.
        common(sun_);
        glUniform1f(sun_.size, light.stars ? 0.03f : 0.045f);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisable(GL_BLEND);
    }
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    // The transparent boxes come next and need the boxes' vertex array, not the dome's.
    glBindVertexArray(vao_);
}

// Renders the queued scene into the bound target. The caller clears nothing in the queue: it is
// empty on return. A mirrored view turns every triangle's winding round, so the front face is
// swapped for it and put back at the end.
void Cubes::draw(const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light, bool mirrored) {
    using Clock = std::chrono::steady_clock;
    auto mark = Clock::now();
    // The time since the last mark, once the renderer has done what was asked before it.
    const auto lap = [&](double& into) {
        // GL queues work and returns early, so a fair time needs a wait for it to finish. That
        // wait is costly, so it is done only when timings are asked for; otherwise they stay at
        // their initial values.
        if (!timed_) return;
        finish_drawing();
        const auto now = Clock::now();
        into = std::chrono::duration<double, std::milli>(now - mark).count();
        mark = now;
    };
    timings_ = Timings{};
    glBindVertexArray(vao_);
    // Shadows come before plan() and upload(), as they work from the queued boxes and not the
    // staged ones. They also change culling and winding, which are set again below.
    if (quality_.shadow_size > 0) draw_shadows(eye, light);
    lap(timings_.shadow);
    // A software renderer pays for each small box as for a triangle's worth of setup: the details of
    // far figures (faces, hands, sights) that would cover under five pixels across are left out.
    plan(view_proj, eye, light.fog_start, light.fog_end, 2.5f * light.pixel);
    upload();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(mirrored ? GL_CW : GL_CCW);
    glDisable(GL_BLEND);
    // The plain part is nearer, so drawing it first lets its depths reject fogged pixels behind
    // it.
    draw_part(plain_program_, plain_ground_, 0, plain_boxes_, plain_, view_proj, eye, light);
    draw_part(fogged_, fogged_ground_, plain_, fogged_boxes_, solid_, view_proj, eye, light);
    lap(timings_.opaque);
    if (quality_.sky) {
        draw_sky(view_proj, eye, light);
        use(fogged_, view_proj, eye, light);
    }
    lap(timings_.sky);
    // Last of all, so that the sky and the solid boxes are already there to blend with. They are
    // tested against depth but do not write it, or a near pane could blot out another where the
    // two cross.
    if (staging_.size() > solid_) {
        use(fogged_, view_proj, eye, light);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        draw_range(solid_, staging_.size() - solid_);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    lap(timings_.clear);
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
    clear();
}

}  // namespace commando::desktop
