/*
 * Paints tiling surface patterns on the processor and hands them to OpenGL as one texture array.
 * For each pixel make_surface asks texel for a colour, which is built from hashed noise and packed
 * by byte. Surfaces does this layer by layer into pixels_, on a worker thread or inside step,
 * while made_ publishes how many layers are complete. The order is prepare, then step as often as
 * wanted, then finish, which joins the worker and uploads. finish and shutdown call OpenGL, so
 * they belong on the thread that holds its context.
 */
#include "desktop/surfaces.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "desktop/gl.h"
#include "desktop/shaders.h"

namespace commando::desktop {

namespace {

using content::Material;

// The shaders multiply a texel by this, so a tile's brightness can rise above the box's colour.
constexpr float kRange = shaders::kSurfaceRange;

// Unsigned overflow wraps by definition, so the large products are well defined. The shifts fold
// high bits into low ones, which keeps neighbouring cells from giving related values.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Dropping 8 bits leaves 24, which a float holds exactly; dividing by 16777216 then gives [0, 1),
// never 1 itself.
float rnd(int x, int y, uint32_t seed) {
    return static_cast<float>(hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), seed) >> 8) /
           16777216.0f;
}

// A negative `i` leaves a negative remainder in C++, hence the second step: wrap(-1, 6) is (-1 +
// 6) % 6 = 5. `period` must be above zero.
int wrap(int i, int period) {
    return ((i % period) + period) % period;
}

// Smooth noise on a lattice of `px` by `py` cells across the tile, so it wraps at the tile's edges; `x`
// and `y` in [0, 1).
float noise(float x, float y, int px, int py, uint32_t seed) {
    const float fx = x * static_cast<float>(px), fy = y * static_cast<float>(py);
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
    // Smoothstep flattens the blend at both ends of a cell, so the lattice does not show as
    // creases.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    // The far corner wraps too: with px = 6 the last cell blends column 5 into column 0, the one
    // the tile begins with, so copies join without an edge.
    const int x0 = wrap(ix, px), x1 = wrap(ix + 1, px), y0 = wrap(iy, py), y1 = wrap(iy + 1, py);
    const float a = rnd(x0, y0, seed), b = rnd(x1, y0, seed), c = rnd(x0, y1, seed), d = rnd(x1, y1, seed);
    const float top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float noise(float x, float y, int period, uint32_t seed) {
    return noise(x, y, period, period, seed);
}

// Octaves of noise, each of twice the cells and half the weight; about 0..1, centred on 0.5.
float fbm(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Doubling a whole cell count keeps every octave periodic across the tile; the seed moves
        // by 101 so octaves do not share a lattice.
        sum += weight * noise(x, y, period << o, seed + static_cast<uint32_t>(o) * 101u);
        total += weight;
        weight *= 0.5f;
    }
    // Four octaves weigh 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375; dividing by the sum keeps the range
    // equal whatever the count. Zero octaves would divide zero by zero.
    return sum / total;
}

struct Rgb {
    float r, g, b;
};

Rgb grey(float v) {
    return {v, v, v};
}

// One texel of each surface at (u, v) in [0, 1) of the tile; `px`, `py` the texel for per-texel grain.
Rgb texel(int layer, float u, float v, int px, int py) {
    const float grain = rnd(px, py, 7u + static_cast<uint32_t>(layer)) - 0.5f;
    switch (static_cast<Material>(layer)) {
        case Material::None:
            return grey(1);
        case Material::Concrete: {
            float s = 0.93f + 0.16f * (fbm(u, v, 6, 4, 11) - 0.5f) + 0.05f * grain;
            if (rnd(px, py, 12) < 0.02f) s -= 0.12f;
            // Cast panels: a faint seam across the middle and at the edge.
            const float seam = std::min(std::abs(v - 0.5f), std::min(v, 1 - v));
            // At 128 texels the nearest centre lies 0.0039 from a seam and the next 0.0117, so one
            // row on each side darkens.
            if (seam < 0.008f) s *= 0.8f;
            return grey(s);
        }
        case Material::Brick: {
            constexpr int kRows = 12, kPerRow = 4;
            const float fy = v * kRows;
            const int row = static_cast<int>(fy);
            // Odd rows shift by half a brick. The row count is even, so the stagger carries on
            // from row 11 to row 0 of the next tile.
            const float fx = u * kPerRow + (row % 2 ? 0.5f : 0.0f);
            const int col = static_cast<int>(std::floor(fx));
            const float in_y = fy - static_cast<float>(row), in_x = fx - std::floor(fx);
            // The limits are fractions of a brick, which is wider than it is high: 0.14 / 12 and
            // 0.04 / 4 both come to about 0.01 of the tile, so the joints look equally thick.
            const bool mortar = in_y < 0.14f || in_x < 0.04f;
            const float n = 0.06f * (fbm(u, v, 16, 3, 21) - 0.5f) + 0.05f * grain;
            if (mortar) return grey(1.2f + n);
            // In a shifted row u = 0.95 gives fx = 4.3, column 4, which wraps to 0: the half
            // bricks at the two edges are one brick and must share a tint.
            const float tint = 0.78f + 0.3f * rnd(wrap(col, kPerRow), row, 22);
            return {tint * 1.06f + n, tint + n, tint * 0.92f + n};
        }
        case Material::Plaster: {
            const float s = 0.96f + 0.12f * (fbm(u, v, 4, 5, 31) - 0.5f) + 0.035f * grain;
            const float stain = fbm(u, v, 2, 2, 32) > 0.62f ? 0.93f : 1.0f;
            return grey(s * stain);
        }
        case Material::Metal: {
            // Two panels a tile, their seams dark, rivets along them, brushed streaks across.
            const float brushed = noise(u, v, 2, 64, 34);
            float s = 0.92f + 0.1f * (brushed - 0.5f) + 0.08f * (fbm(u, v, 3, 3, 35) - 0.5f) + 0.02f * grain;
            const float pv = std::fmod(v * 2, 1.0f);
            if (pv < 0.015f || pv > 0.985f || u < 0.008f || u > 0.992f) s *= 0.55f;
            // Eight rivets along u, each in the middle of its eighth, in rows 0.045 of a panel
            // inside both of its edges.
            const float ru = std::fmod(u * 8, 1.0f) - 0.5f, rv = pv < 0.5f ? pv - 0.045f : pv - 0.955f;
            if (ru * ru * 0.0156f + rv * rv < 0.00012f) s *= 1.25f;
            return grey(s);
        }
        case Material::Wood: {
            constexpr int kPlanks = 4;
            const float fx = u * kPlanks;
            const int plank = static_cast<int>(fx);
            const float in_x = fx - static_cast<float>(plank);
            if (in_x < 0.035f) return grey(0.45f);
            const float tint = 0.86f + 0.2f * rnd(plank, 0, 41);
            // Each plank has its own seed. The jump in the pattern between planks falls where the
            // dark gap begins, also at the tile's edge.
            const float grain_line = noise(u, v, 16, 2, 42 + static_cast<uint32_t>(plank));
            // Sixteen whole waves fit the tile, four to a plank, so the rings wrap; the noise
            // shifts their phase by up to 14 radians, a little over two waves.
            const float rings = 0.5f + 0.5f * std::sin(6.2831853f * u * 16.0f + grain_line * 14.0f);
            const float s = tint * (0.9f + 0.12f * rings) + 0.04f * grain;
            return {s * 1.04f, s, s * 0.9f};
        }
        case Material::Sand: {
            // Seven is whole so that the ripples meet at the top and bottom edges; the noise bends
            // them by up to 1.2 of a ripple.
            const float ripple = 0.05f * std::sin(6.2831853f * (v * 7 + 1.2f * fbm(u, v, 4, 2, 51)));
            const float s = 0.97f + ripple + 0.07f * (fbm(u, v, 8, 3, 52) - 0.5f) + 0.1f * grain;
            return {s * 1.02f, s, s * 0.95f};
        }
        case Material::Grass: {
            const float clump = fbm(u, v, 5, 3, 61);
            const float blade = noise(u, v, 96, 62);
            const float s = 0.86f + 0.34f * (blade - 0.5f) + 0.26f * (clump - 0.5f) + 0.14f * grain;
            // Dryness starts where the noise passes 0.55 and is full at 0.675, as 0.125 * 8 = 1.
            const float dry = 0.1f * std::clamp((fbm(u, v, 3, 2, 63) - 0.55f) * 8.0f, 0.0f, 1.0f);
            return {s * (0.95f + dry), s * 1.04f, s * (0.85f - dry * 0.5f)};
        }
        case Material::Snow: {
            const float drift = fbm(u, v, 4, 4, 71);
            const float s = 0.97f + 0.07f * (drift - 0.5f) + 0.025f * grain;
            const float hollow = drift < 0.42f ? 0.03f : 0.0f;
            return {s - hollow, s - hollow * 0.6f, s + hollow};
        }
        case Material::Rock: {
            const float n = fbm(u, v, 4, 5, 81);
            float s = 0.72f + 0.6f * (n - 0.5f) + 0.06f * grain;
            // Noise crosses 0.5 along winding curves, so a narrow band about that value draws thin
            // dark cracks.
            if (std::abs(noise(u, v, 6, 82) - 0.5f) < 0.015f) s *= 0.6f;
            return {s, s * 0.98f, s * 0.95f};
        }
        case Material::Asphalt: {
            const float patch = 0.06f * (fbm(u, v, 3, 3, 91) - 0.5f);
            const float gravel = rnd(px / 2, py / 2, 92) - 0.5f;
            return grey(0.9f + patch + 0.22f * gravel + 0.05f * grain);
        }
        case Material::Camouflage: {
            const float n = fbm(u, v, 3, 4, 101), m = fbm(u, v, 4, 3, 102);
            Rgb c{1.0f, 1.0f, 1.0f};
            if (n < 0.42f)
                c = {0.62f, 0.55f, 0.42f};  // dark brown
            else if (m > 0.58f)
                c = {1.18f, 1.14f, 0.92f};  // light sand
            else if (n > 0.56f)
                c = {0.78f, 0.9f, 0.66f};  // deep green
            const float weave = ((px + py) % 2 ? 0.03f : -0.03f) + 0.03f * grain;
            return {c.r + weave, c.g + weave, c.b + weave};
        }
    }
    // The cloud layer's number lies past the materials, so it leaves the switch unmatched.
    // Multiplying by kRange cancels the division in byte, and the noise is stored over the full
    // 0..255.
    if (layer == kCloudLayer) return grey(fbm(u, v, 4, 5, 111) * kRange);
    return grey(1);
}

// Adding 0.5 makes the truncating cast round to nearest. The clamp must come first, as casting a
// float outside the byte's range is undefined.
uint8_t byte(float v) {
    return static_cast<uint8_t>(std::clamp(v / kRange * 255.0f + 0.5f, 0.0f, 255.0f));
}

}  // namespace

float surface_tile_metres(Material m) {
    switch (m) {
        case Material::Brick:
            return 2.4f;
        case Material::Wood:
            return 1.2f;
        case Material::Metal:
            return 2.0f;
        case Material::Camouflage:
            return 1.6f;
        case Material::Grass:
        case Material::Sand:
        case Material::Snow:
        case Material::Asphalt:
            return 3.0f;
        default:
            return 4.0f;
    }
}

void make_surface(int layer, int size, std::vector<uint8_t>& out) {
    out.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const float inv = 1.0f / static_cast<float>(size);
    // The grain is by texel of a 256 tile whatever the size, so smaller tiles keep the same picture.
    const int step = std::max(1, 256 / size);
    uint8_t* p = out.data();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampling at texel centres keeps u and v strictly between 0 and 1. At size 128 the
            // step is 2, so texel 5 takes the grain of texel 10.
            const Rgb c = texel(layer, (static_cast<float>(x) + 0.5f) * inv,
                                (static_cast<float>(y) + 0.5f) * inv, x * step, y * step);
            *p++ = byte(c.r);
            *p++ = byte(c.g);
            *p++ = byte(c.b);
            *p++ = 255;
        }
}

// shutdown has to come first: it stops a worker still writing to pixels_, and it also zeroes size_
// and raises cancel_, which are set again below.
void Surfaces::prepare(int size) {
    shutdown();
    size_ = size;
    pixels_.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4 * kSurfaceLayers, 0);
    made_ = 0;
    cancel_ = false;
    started_ = false;
}

bool Surfaces::step() {
    if (size_ == 0 || done()) return true;
    // Pairs with the release in make_layer: whoever reads a count of n also sees the pixels of the
    // first n layers.
    const int made = made_.load(std::memory_order_acquire);
    if (made >= kSurfaceLayers) return true;
#if !defined(__EMSCRIPTEN__)
    // No threads in a page without cross-origin isolation: there each step makes a layer.
    if (!started_) {
        // Set before the attempt, so a failed start is not tried again on the next step.
        started_ = true;
        try {
            worker_ = std::thread([this] {
                for (int layer = 0; layer < kSurfaceLayers && !cancel_; ++layer)
                    make_layer(layer);
            });
            return false;
        } catch (const std::system_error&) {
            // No thread to be had: the layers are made here, a step at a time.
        }
    }
#endif
    // A thread stays joinable until it is joined, even after its function returns. While it is,
    // the layers are the worker's and this thread must not write them.
    if (worker_.joinable()) return false;
    make_layer(made);
    return made + 1 >= kSurfaceLayers;
}

void Surfaces::make_layer(int layer) {
    std::vector<uint8_t> one;
    make_surface(layer, size_, one);
    std::copy(one.begin(), one.end(), pixels_.begin() + static_cast<std::ptrdiff_t>(one.size()) * layer);
    // The count rises only after the copy, since a reader takes it as proof that the layer is
    // complete.
    made_.store(layer + 1, std::memory_order_release);
}

// Blocks until every layer exists. Once the upload has succeeded or been refused, further calls
// just repeat the answer; without a prepare it returns false.
bool Surfaces::finish() {
    if (done() || size_ == 0) return texture_ != 0;
    if (worker_.joinable()) worker_.join();
    started_ = true;  // what is left is made here
    while (!step()) {
    }
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture_);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, size_, size_, kSurfaceLayers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels_.data());
    glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    // The nearest mip level, blended within it: the cheaper of the mipmapped filters for a software
    // renderer, and far from the eye it still keeps the tiles from shimmering.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<uint8_t>().swap(pixels_);
    if (glGetError() == GL_NO_ERROR) return true;
    glDeleteTextures(1, &texture_);
    texture_ = 0;
    // Makes done() true, so a refused upload is not repeated until shutdown or prepare resets it.
    failed_ = true;
    return false;
}

void Surfaces::shutdown() {
    // The worker looks at this between layers, so the join waits for at most the layer in hand.
    // The join must precede freeing pixels_, which the worker writes to.
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    if (texture_) glDeleteTextures(1, &texture_);
    texture_ = 0;
    size_ = 0;
    failed_ = false;
    std::vector<uint8_t>().swap(pixels_);
}

}  // namespace commando::desktop
