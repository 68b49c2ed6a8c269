/*
 * Keeps an offscreen framebuffer, a colour texture plus 24-bit depth, and rebuilds it only when
 * the requested size changes. The frame is drawn between begin and end, both with the GL context
 * current; end returns to framebuffer 0, and the texture then holds the picture.
 */
#include "desktop/world_target.h"

#include <algorithm>
#include <cmath>

#include "desktop/gl.h"

namespace commando::desktop {

int WorldTarget::scaled(int size, float scale) {
    // 1080 at 0.75 gives 810; 3 at 0.1 rounds to 0 and is raised to 1, so no side is empty.
    return std::max(1,
                    static_cast<int>(std::lround(static_cast<float>(size) * std::clamp(scale, 0.1f, 1.0f))));
}

bool WorldTarget::begin(int width, int height) {
    // One failure is final: shutdown leaves this flag set, so later sizes are not tried either.
    if (failed_) return false;
    if (width != width_ || height != height_) {
        shutdown();
        glGenFramebuffers(1, &fbo_);
        // No alpha: the picture is opaque wherever the world's glass was drawn.
        colour_ = new_texture_2d(GL_RGB8, width, height, GL_RGB, GL_UNSIGNED_BYTE, nullptr, GL_LINEAR);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            shutdown();
            failed_ = true;
            return false;
        }
        // Stored only once complete, so a matching size means a usable target.
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    return true;
}

void WorldTarget::end(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
}

// Zeroed names make a repeat call harmless, and the zero size makes begin rebuild.
void WorldTarget::shutdown() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

}  // namespace commando::desktop
