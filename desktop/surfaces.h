// The world's textures, made in code after the window opens: one seamless tile per surface of
// content::Material (brick courses, wood grain, camouflage blotches...) and one of clouds for the sky,
// all in one texture array with mipmaps. Each tile is a pattern of brightness about 1 with a little
// hue, so the colour a box is given from content still says what it is; the texture only adds grain.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "content/material.h"

namespace commando::desktop {

// The array's layers: content::Material by number (0, None, is plain white), then the clouds.
inline constexpr int kCloudLayer = content::kMaterialCount;
inline constexpr int kSurfaceLayers = kCloudLayer + 1;

// Metres one tile of the surface covers on a box, so a long wall repeats its bricks instead of
// stretching one picture.
float surface_tile_metres(content::Material m);

// Fills `out` with layer `layer` as `size` x `size` RGBA pixels (`size` a power of two, at least 16),
// the same bytes on every machine: the noise is integer hashing, no library random numbers.
void make_surface(int layer, int size, std::vector<uint8_t>& out);

// Making the layers takes a tenth of a second at 128 texels, too long to hold up the first frame: the
// first `step` after it starts a worker thread on them where there are threads (else each step makes
// a layer, between frames), and they are uploaded when the world first needs them.
class Surfaces {
  public:
    Surfaces() = default;
    ~Surfaces() { shutdown(); }
    Surfaces(const Surfaces&) = delete;
    Surfaces& operator=(const Surfaces&) = delete;

    // Makes ready to make every layer at `size` texels a side (a power of two), dropping any texture
    // made before. No OpenGL until `finish`.
    void prepare(int size);
    // The first call starts the worker; without one, each makes the next layer. True once every layer
    // is made (and then `finish` only uploads).
    bool step();
    // Makes what is left (waiting for the worker) and uploads the layers with their mipmaps. True
    // when the texture is there; false when the driver refuses it.
    bool finish();
    // Made and uploaded, or refused by the driver.
    bool done() const { return texture_ != 0 || failed_; }
    // The texture array once `finish` made it, else 0.
    unsigned texture() const { return texture_; }
    int size() const { return size_; }
    void shutdown();

  private:
    void make_layer(int layer);

    unsigned texture_ = 0;
    int size_ = 0;
    std::vector<uint8_t> pixels_;  // every layer, one after the other, while they are being made
    std::atomic<int> made_{0};     // layers made so far
    std::atomic<bool> cancel_{false};
    bool started_ = false;  // the worker was started (or there is none to be had)
    bool failed_ = false;
    std::thread worker_;
};

}  // namespace commando::desktop
