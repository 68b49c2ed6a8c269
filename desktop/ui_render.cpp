/*
 * Turns one frame of ImGui draw data into OpenGL calls. A call to draw saves the GL state, has
 * setup set blending, projection and bindings, copies the lists into two shared buffers through
 * upload, then has draw_list split the commands into runs for the textured or the plain program
 * before the state goes back. The upload and the draw loop walk the lists in the same order, which
 * is what makes their separately kept offsets agree. The bound_ field carries the current program
 * from one list to the next, so it must be cleared whenever other code may have changed it.
 * Drawing does nothing until init has succeeded.
 */
#include "desktop/ui_render.h"

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "desktop/gl.h"

namespace commando::desktop {

namespace {

constexpr const char* kVertex = R"(
uniform mat4 u_proj;
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_colour;
#ifdef TEXTURED
out vec2 v_uv;
#endif
out vec4 v_colour;
void main() {
#ifdef TEXTURED
    v_uv = a_uv;
#endif
    v_colour = a_colour;
    gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

constexpr const char* kFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
#ifdef TEXTURED
in vec2 v_uv;
#endif
in vec4 v_colour;
out vec4 o_colour;
void main() {
#ifdef TEXTURED
    o_colour = v_colour * texture(u_texture, v_uv);
#else
    o_colour = v_colour;
#endif
}
)";

// The defines go in as the first source string, ahead of the body, so that the #ifdef lines in
// both stages see them. Vertex and fragment must get the same defines, or v_uv would exist on one
// side only.
unsigned build(const char* defines, std::string& error) {
    const char* vs[2] = {defines, kVertex};
    const char* fs[2] = {defines, kFragment};
    const unsigned v = compile_shader(GL_VERTEX_SHADER, vs, 2);
    const unsigned f = compile_shader(GL_FRAGMENT_SHADER, fs, 2);
    return link_program(v, f, "the interface's shaders", error);
}

// The attributes of ImDrawVert from vertex `first` of the bound buffer on.
void point_vertices(std::size_t first) {
    // Byte offset into the bound vertex buffer, passed as a pointer the way GL expects. With
    // ImGui's default 20-byte vertex, first = 100 gives 2000, and uv, 8 bytes in, is read from
    // 2008.
    const std::size_t at = first * sizeof(ImDrawVert);
    const auto off = [at](std::size_t field) { return reinterpret_cast<void*>(at + field); };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), off(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), off(offsetof(ImDrawVert, uv)));
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader's vec4.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          off(offsetof(ImDrawVert, col)));
}

}  // namespace

bool UiRenderer::init(std::string& error) {
    for (Program* p : {&textured_, &plain_}) {
        p->id = build(p == &textured_ ? "#define TEXTURED 1\n" : "", error);
        if (!p->id) {
            // If the second program fails, this also frees the first one.
            shutdown();
            return false;
        }
        p->proj = glGetUniformLocation(p->id, "u_proj");
        p->texture = glGetUniformLocation(p->id, "u_texture");
        glUseProgram(p->id);
        // The plain variant never reads u_texture, so its location is normally -1, which
        // glUniform1i silently ignores.
        glUniform1i(p->texture, 0);
    }
    glUseProgram(0);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The enabled flags are stored in the vertex array object, so setting them once here is
    // enough; the pointers themselves are set while drawing.
    for (unsigned a = 0; a < 3; ++a)
        glEnableVertexAttribArray(a);
    glBindVertexArray(0);
    return true;
}

void UiRenderer::shutdown() {
    for (Program* p : {&textured_, &plain_}) {
        if (p->id) glDeleteProgram(p->id);
        *p = Program{};
    }
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    vbo_ = ibo_ = vao_ = 0;
    // The capacities must fall to zero with the buffers, or upload after a new init would take the
    // new, empty buffers for large enough and skip giving them a store.
    vbo_bytes_ = ibo_bytes_ = 0;
}

void UiRenderer::setup(const ImDrawData* data, int fb_width, int fb_height) {
    glViewport(0, 0, fb_width, fb_height);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own source factor so that coverage adds up: 0.5 drawn over an opaque 1 stays
    // 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_SCISSOR_TEST);
    const float l = data->DisplayPos.x, r = l + data->DisplaySize.x;
    const float t = data->DisplayPos.y, b = t + data->DisplaySize.y;
    // Column-major orthographic matrix with y pointing down. For a 1280 by 720 display at the
    // origin, (0, 0) lands on (-1, 1), the top left, and (1280, 720) on (1, -1).
    const float m[16] = {2 / (r - l),       0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
                         (t + b) / (b - t), 0, 1};
    for (int i = 0; i < 16; ++i)
        proj_[i] = m[i];
    for (const Program* p : {&textured_, &plain_}) {
        glUseProgram(p->id);
        glUniformMatrix4fv(p->proj, 1, GL_FALSE, proj_);
    }
    // The loop above ends with plain_ in use, so this must name the last program in its list.
    bound_ = &plain_;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The index buffer binding belongs to the vertex array object, so vao_ has to be bound first.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
}

void UiRenderer::draw(const ImDrawData* data) {
    if (!data || !textured_.id) return;
    const int fb_width = static_cast<int>(data->DisplaySize.x * data->FramebufferScale.x);
    const int fb_height = static_cast<int>(data->DisplaySize.y * data->FramebufferScale.y);
    // A minimised window gives a zero size; leaving here comes before any GL state is touched.
    if (fb_width <= 0 || fb_height <= 0) return;
    // What the rest of the frame set, put back after: the interface leaves the state as it found it.
    GLint program = 0, texture = 0, active = 0, array = 0, vao = 0, viewport[4], box[4];
    GLint src_rgb = 0, dst_rgb = 0, src_a = 0, dst_a = 0, eq_rgb = 0, eq_a = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // The texture binding is kept per unit, so the caller's active unit is read first and unit 0
    // selected before its binding is queried.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glGetIntegerv(GL_BLEND_SRC_RGB, &src_rgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst_rgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &src_a);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &dst_a);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &eq_rgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &eq_a);
    const GLboolean blend = glIsEnabled(GL_BLEND), cull = glIsEnabled(GL_CULL_FACE),
                    depth = glIsEnabled(GL_DEPTH_TEST), stencil = glIsEnabled(GL_STENCIL_TEST),
                    scissor = glIsEnabled(GL_SCISSOR_TEST);

    setup(data, fb_width, fb_height);
    upload(data);
    // Running starts in elements, not bytes: after a list of 100 vertices the next one begins at
    // vertex 100.
    std::size_t vertices = 0, indices = 0;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList& list = *data->CmdLists[n];
        draw_list(list, data, fb_width, fb_height, vertices, indices);
        vertices += static_cast<std::size_t>(list.VtxBuffer.Size);
        indices += static_cast<std::size_t>(list.IdxBuffer.Size);
    }

    glUseProgram(static_cast<GLuint>(program));
    // This binding was read from unit 0, so it is restored before the caller's active unit is.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glActiveTexture(static_cast<GLenum>(active));
    glBindVertexArray(static_cast<GLuint>(vao));
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(array));
    glBlendEquationSeparate(static_cast<GLenum>(eq_rgb), static_cast<GLenum>(eq_a));
    glBlendFuncSeparate(static_cast<GLenum>(src_rgb), static_cast<GLenum>(dst_rgb),
                        static_cast<GLenum>(src_a), static_cast<GLenum>(dst_a));
    const auto put = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    put(GL_BLEND, blend);
    put(GL_CULL_FACE, cull);
    put(GL_DEPTH_TEST, depth);
    put(GL_STENCIL_TEST, stencil);
    put(GL_SCISSOR_TEST, scissor);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glScissor(box[0], box[1], box[2], box[3]);
}

void UiRenderer::upload(const ImDrawData* data) {
    // The frame's lists one after another in buffers that keep their store and only grow: a store made
    // afresh each frame costs a software renderer new pages, a page fault for every 4 KB written (the
    // window's main thread spent about a quarter of its time in them). A GPU's driver copies through
    // a staging area where last frame's draws still read the old contents.
    const auto fit = [](GLenum target, std::size_t bytes, std::size_t& capacity) {
        if (bytes <= capacity) return;
        // Doubling from 64 KB: a need of 150000 bytes goes 65536, 131072, 262144. A frame with
        // nothing to store returns above without allocating.
        capacity = std::max<std::size_t>(capacity, 64 * 1024);
        while (capacity < bytes)
            capacity *= 2;
        // Replaces the store of whatever is bound to the target, so setup must have run first. The
        // contents start undefined and are filled by the copies below.
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    };
    fit(GL_ARRAY_BUFFER, static_cast<std::size_t>(data->TotalVtxCount) * sizeof(ImDrawVert), vbo_bytes_);
    fit(GL_ELEMENT_ARRAY_BUFFER, static_cast<std::size_t>(data->TotalIdxCount) * sizeof(ImDrawIdx),
        ibo_bytes_);
    std::size_t vertices = 0, indices = 0;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList& list = *data->CmdLists[n];
        const std::size_t v = static_cast<std::size_t>(list.VtxBuffer.Size) * sizeof(ImDrawVert);
        const std::size_t i = static_cast<std::size_t>(list.IdxBuffer.Size) * sizeof(ImDrawIdx);
        if (v)
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertices), static_cast<GLsizeiptr>(v),
                            list.VtxBuffer.Data);
        if (i)
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(indices),
                            static_cast<GLsizeiptr>(i), list.IdxBuffer.Data);
        vertices += v;
        indices += i;
    }
}

void UiRenderer::draw_list(const ImDrawList& list, const ImDrawData* data, int fb_width, int fb_height,
                           std::size_t first_vertex, std::size_t first_index) {
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    const ImVec2 clip_off = data->DisplayPos, clip_scale = data->FramebufferScale;
    // A value no command's offset is expected to have, so the first drawn command sets the
    // attribute pointers.
    unsigned pointed = UINT32_MAX;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback) {
            if (cmd.UserCallback == ImDrawCallback_ResetRenderState)
                setup(data, fb_width, fb_height);
            else
                cmd.UserCallback(&list, &cmd);
            // A callback may have changed the pointers or the program, so both are forgotten and
            // set again by the next command that draws.
            pointed = UINT32_MAX;
            bound_ = nullptr;
            continue;
        }
        const float x0 = (cmd.ClipRect.x - clip_off.x) * clip_scale.x;
        const float y0 = (cmd.ClipRect.y - clip_off.y) * clip_scale.y;
        const float x1 = (cmd.ClipRect.z - clip_off.x) * clip_scale.x;
        const float y1 = (cmd.ClipRect.w - clip_off.y) * clip_scale.y;
        // An empty clip rectangle shows nothing, and a negative width or height would be a GL
        // error in glScissor.
        if (x1 <= x0 || y1 <= y0) continue;
        // GL measures the scissor box from the bottom: at height 720, a clip from y 100 to 300
        // starts at 420 and is 200 high.
        glScissor(static_cast<int>(x0), static_cast<int>(static_cast<float>(fb_height) - y1),
                  static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
        if (cmd.VtxOffset != pointed) {
            point_vertices(first_vertex + cmd.VtxOffset);
            pointed = cmd.VtxOffset;
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
        // Runs of triangles alike: all three corners at the white texel, or not.
        const ImDrawIdx* idx = list.IdxBuffer.Data + cmd.IdxOffset;
        // Indices count from the command's VtxOffset, so the CPU's view is shifted just as the
        // attribute pointers are.
        const ImDrawVert* vtx = list.VtxBuffer.Data + cmd.VtxOffset;
        // One corner off the white texel is enough to need the texture, since uv is interpolated
        // across the triangle.
        const auto plain_at = [&](unsigned i) {
            const ImVec2 a = vtx[idx[i]].uv, b = vtx[idx[i + 1]].uv, c = vtx[idx[i + 2]].uv;
            return a.x == white.x && a.y == white.y && b.x == white.x && b.y == white.y && c.x == white.x &&
                   c.y == white.y;
        };
        // Runs keep the triangles in their original order, because blending depends on it; sorting
        // by program would change overlaps. Triangles plain, plain, textured, plain give index
        // runs 0-6, 6-9 and 9-12, three draws.
        for (unsigned start = 0; start + 2 < cmd.ElemCount;) {
            const bool plain = plain_at(start);
            unsigned end = start + 3;
            while (end + 2 < cmd.ElemCount && plain_at(end) == plain)
                end += 3;
            const Program* p = plain ? &plain_ : &textured_;
            if (p != bound_) {
                glUseProgram(p->id);
                bound_ = p;
            }
            // The last argument is a byte offset into the index buffer: first_index 600, IdxOffset
            // 30 and start 6 give 636 * 2 = 1272. GL_UNSIGNED_SHORT matches ImGui's default 16-bit
            // ImDrawIdx; a wider index type would need this changed too.
            glDrawElements(
                GL_TRIANGLES, static_cast<GLsizei>(end - start), GL_UNSIGNED_SHORT,
                reinterpret_cast<void*>((first_index + cmd.IdxOffset + start) * sizeof(ImDrawIdx)));
            start = end;
        }
    }
}

}  // namespace commando::desktop
