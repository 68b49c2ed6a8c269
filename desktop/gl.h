// OpenGL entry points: 3.3 core on the desktop, ES 3.0 (WebGL2) in the browser. The system's GL library
// exports every core function, so no loader is needed; only desktop/ includes this. The shaders are
// written once, for 3.3 core, and each target's version line is put in when they are compiled.
#pragma once

#include <cstring>
#include <string>

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <GL/glcorearb.h>
#endif

namespace commando::desktop {

#if defined(__EMSCRIPTEN__)
// The context asked for: ES 3.0 (WebGL2).
inline constexpr int kContextMajor = 3, kContextMinor = 0;
inline constexpr bool kContextEs = true;
// The version the interface's renderer is told (it keeps 31 characters and adds its own precision).
inline constexpr const char* kGlslVersion = "#version 300 es";
inline constexpr const char* kShaderHeader = "#version 300 es\nprecision highp float;\n";
// SwiftShader, the browsers' renderer where there is no GPU, draws each instance of an instanced draw
// as a draw of its own: there the world's boxes are read from a texture by one plain draw instead.
inline constexpr bool kBoxesFromTexture = true;
inline void depth_range(double near, double far) {
    glDepthRangef(static_cast<float>(near), static_cast<float>(far));
}
#else
inline constexpr int kContextMajor = 3, kContextMinor = 3;
inline constexpr bool kContextEs = false;
inline constexpr const char* kGlslVersion = "#version 330 core";
inline constexpr const char* kShaderHeader = "#version 330 core\n";
inline constexpr bool kBoxesFromTexture = false;
inline void depth_range(double near, double far) {
    glDepthRange(near, far);
}
#endif

// Waits until the renderer has done all that was asked of it, for the frame's figures and the
// preset's pick. A browser's finish() returns at once (WebGL's only flushes), so there a read of one
// pixel of the bound framebuffer, which needs all the drawing done, waits instead.
inline void finish_drawing() {
#if defined(__EMSCRIPTEN__)
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
#else
    glFinish();
#endif
}

// A new 2D texture of `internal` texels, `filter`ed both ways and clamped at its edges, left bound;
// `pixels` in `format` and `type`, or null for texels drawn into later.
inline unsigned new_texture_2d(int internal, int width, int height, unsigned format, unsigned type,
                               const void* pixels, int filter) {
    unsigned id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, type, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// Compiles this target's version line and then `parts` as one shader of `kind`. Whether it compiled is
// asked only when a program made with it does not link (link_shaders): each question waits for the
// driver, in a browser a round trip to the process that runs WebGL, while the compiling itself can go
// on there as the next commands are sent.
inline unsigned compile_shader(unsigned kind, const char* const* parts, int count) {
    const char* all[4] = {kShaderHeader};
    for (int i = 0; i < count && i < 3; ++i)
        all[i + 1] = parts[i];
    const unsigned s = glCreateShader(kind);
    if (!s) return 0;
    glShaderSource(s, 1 + (count < 3 ? count : 3), all, nullptr);
    glCompileShader(s);
    return s;
}

// Why `p`, of `vs` and `fs`, did not link: the first of them that did not compile and the compiler's
// log, else the linker's log.
inline std::string link_failure(unsigned p, unsigned vs, unsigned fs) {
    char log[1024] = {};
    for (const unsigned s : {vs, fs}) {
        int ok = 0;
        if (s) glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (ok) continue;
        if (s) glGetShaderInfoLog(s, sizeof log, nullptr, log);
        return std::string(s == vs ? "the vertex shader" : "the fragment shader") +
               " does not compile: " + log;
    }
    if (p) glGetProgramInfoLog(p, sizeof log, nullptr, log);
    return std::string("does not link: ") + log;
}

// Links `vs` and `fs` into a program, leaving both to the caller (one shader may serve several
// programs); 0 when they do not link, with why in `why` when it is given and still empty.
inline unsigned link_shaders(unsigned vs, unsigned fs, std::string* why = nullptr) {
    const unsigned p = vs && fs ? glCreateProgram() : 0;
    int ok = 0;
    if (p) {
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        glGetProgramiv(p, GL_LINK_STATUS, &ok);
    }
    if (ok) return p;
    if (why && why->empty()) *why = link_failure(p, vs, fs);
    if (p) glDeleteProgram(p);
    return 0;
}

// Links `vs` and `fs` (both then deleted) into a program; 0, with `what` and why in `error`, when they
// do not link.
inline unsigned link_program(unsigned vs, unsigned fs, const char* what, std::string& error) {
    std::string why;
    const unsigned p = link_shaders(vs, fs, &why);
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!p) error = std::string(what) + ": " + why;
    return p;
}

}  // namespace commando::desktop
