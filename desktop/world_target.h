// The world drawn at fewer pixels than the window and stretched over it as the 2D layer's first picture,
// the rest of that layer at the window's own pixels: a software renderer's frame is mostly pixels, and
// text and buttons stay sharp. (A picture drawn by the 2D layer's shader, not a framebuffer blit: a
// software renderer's blit is slow.)
#pragma once

namespace commando::desktop {

class WorldTarget {
  public:
    WorldTarget() = default;
    WorldTarget(const WorldTarget&) = delete;
    WorldTarget& operator=(const WorldTarget&) = delete;
    ~WorldTarget() { shutdown(); }

    // The world's size for a window of `width` x `height` at `scale` (0 to 1] of its pixels a side.
    static int scaled(int size, float scale);

    // Draws what follows into a `width` x `height` target (made or resized now), or false where this
    // GL cannot make one: then the window's own is drawn into at full size.
    bool begin(int width, int height);
    // The window's own framebuffer, `width` x `height`, drawn into from now on.
    void end(int width, int height);
    // The picture drawn, a texture (rows bottom up, as GL keeps them).
    unsigned texture() const { return colour_; }
    void shutdown();

  private:
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool failed_ = false;
};

}  // namespace commando::desktop
