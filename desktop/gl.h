// OpenGL 3.3 core entry points. The system's GL library exports every core function, so no loader is
// needed; only desktop/ includes this.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
