// The world's textures, made in code when the window opens: one seamless tile per surface of
// content::Material (brick courses, wood grain, camouflage blotches...) and one of clouds for the sky,
// all in one texture array with mipmaps. Each tile is a pattern of brightness about 1 with a little
// hue, so the colour a box is given from content still says what it is; the texture only adds grain.
#pragma once

#include <cstdint>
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

class Surfaces {
  public:
    // Makes and uploads every layer at `size` pixels a side, with mipmaps. False when the driver
    // refuses the texture.
    bool init(int size);
    void shutdown();
    unsigned texture() const { return texture_; }
    int size() const { return size_; }

  private:
    unsigned texture_ = 0;
    int size_ = 0;
};

}  // namespace commando::desktop
