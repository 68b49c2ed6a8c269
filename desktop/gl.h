// OpenGL entry points: 3.3 core on the desktop, ES 3.0 (WebGL2) in the browser. The system's GL library
// exports every core function, so no loader is needed; only desktop/ includes this. The shaders are
// written once, for 3.3 core, and each target's version line is put in when they are compiled.
#pragma once

#include <cstring>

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
// The version the interface's renderer is told (it keeps 31 characters and adds its own precision).
inline constexpr const char* kGlslVersion = "#version 300 es";
inline constexpr const char* kShaderHeader = "#version 300 es\nprecision highp float;\n";
inline void depth_range(double near, double far) {
    glDepthRangef(static_cast<float>(near), static_cast<float>(far));
}
#else
inline constexpr const char* kGlslVersion = "#version 330 core";
inline constexpr const char* kShaderHeader = "#version 330 core\n";
inline void depth_range(double near, double far) {
    glDepthRange(near, far);
}
#endif

// Gives a shader its source: one written for 3.3 core with this target's version line instead.
inline void shader_source(unsigned shader, const char* src) {
    constexpr const char kWritten[] = "#version 330 core\n";
    if (std::strncmp(src, kWritten, sizeof kWritten - 1) == 0) src += sizeof kWritten - 1;
    const char* parts[2] = {kShaderHeader, src};
    glShaderSource(shader, 2, parts, nullptr);
}

}  // namespace commando::desktop
