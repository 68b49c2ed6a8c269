#include "desktop/screens.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>

#include "content/layout.h"
#include "desktop/cubes.h"
#include "desktop/gl.h"
#include "desktop/palette.h"
#include "desktop/player_controls.h"
#include "desktop/settings_screen.h"
#include "desktop/world.h"

namespace commando::desktop {

namespace {

constexpr float kPi = 3.14159265f;

unsigned rgba(content::Colour c) {
    return IM_COL32(c.r, c.g, c.b, c.a);
}
unsigned rgba(int r, int g, int b, int a = 255) {
    return IM_COL32(r, g, b, a);
}

// Turns fractions of the rectangle into a window position. Fractions outside 0 to 1 are allowed
// and land outside it, which lets a shape stick out of its box.
ImVec2 at(const Area& a, float fx, float fy) {
    return {a.x + a.w * fx, a.y + a.h * fy};
}

// A square of the rectangle, centred, for icons.
Area square(const Area& a, float fraction = 0.8f) {
    // The shorter side decides, so the square stays inside a rectangle of either orientation. A
    // 200 by 100 area at 0.8 gives an 80 pixel square, 60 in from the left and 10 down from the
    // top.
    float s = std::min(a.w, a.h) * fraction;
    return {a.x + (a.w - s) / 2, a.y + (a.h - s) / 2, s, s};
}

// substr cuts its count to what is there, so a name shorter than the prefix compares unequal
// instead of reading past its end.
bool starts_with(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

void gun_silhouette(ImDrawList* dl, const Area& a, int kind, unsigned col) {
    // Side view, muzzle to the right, in the gun's own proportions: the pistol short with its grip, the
    // submachine guns with a straight or a curved magazine, the rifle long with a curved one, the
    // shotgun longest with its pump and no magazine, the sniper gun with its scope.
    struct Box {
        float x0, y0, x1, y1;
    };
    static constexpr Box kPistol[] = {
        {0.1f, 0.15f, 0.9f, 0.42f}, {0.15f, 0.42f, 0.4f, 1.0f}, {0.4f, 0.42f, 0.55f, 0.6f}};
    static constexpr Box kMp4[] = {{0.2f, 0.15f, 0.72f, 0.45f},
                                   {0.72f, 0.22f, 1.0f, 0.32f},
                                   {0.3f, 0.45f, 0.4f, 0.9f},
                                   {0.52f, 0.45f, 0.62f, 1.0f},
                                   {0.0f, 0.22f, 0.2f, 0.36f}};
    static constexpr Box kMp5[] = {{0.2f, 0.15f, 0.75f, 0.45f},  {0.75f, 0.2f, 1.0f, 0.3f},
                                   {0.3f, 0.45f, 0.4f, 0.9f},    {0.52f, 0.45f, 0.62f, 0.72f},
                                   {0.57f, 0.7f, 0.68f, 1.0f},   {0.0f, 0.15f, 0.2f, 0.5f},
                                   {0.26f, -0.05f, 0.36f, 0.15f}};
    static constexpr Box kAk47[] = {{0.22f, 0.15f, 0.68f, 0.45f}, {0.68f, 0.2f, 1.0f, 0.3f},
                                    {0.55f, 0.06f, 0.85f, 0.16f}, {0.3f, 0.45f, 0.4f, 0.9f},
                                    {0.48f, 0.45f, 0.58f, 0.7f},  {0.54f, 0.68f, 0.66f, 0.98f},
                                    {0.0f, 0.25f, 0.22f, 0.62f}};
    static constexpr Box kShotgun[] = {{0.22f, 0.15f, 0.52f, 0.45f}, {0.52f, 0.15f, 1.0f, 0.28f},
                                       {0.52f, 0.3f, 0.9f, 0.4f},    {0.62f, 0.28f, 0.78f, 0.5f},
                                       {0.3f, 0.45f, 0.4f, 0.85f},   {0.0f, 0.22f, 0.24f, 0.62f}};
    static constexpr Box kSniper[] = {{0.2f, 0.2f, 0.7f, 0.45f},
                                      {0.7f, 0.26f, 1.0f, 0.34f},
                                      {0.35f, -0.25f, 0.7f, 0.05f},
                                      {0.32f, 0.45f, 0.42f, 0.85f},
                                      {0.0f, 0.2f, 0.2f, 0.6f}};
    struct Gun {
        float length;
        const Box* boxes;
        std::size_t count;
    };
    static constexpr Gun kGuns[] = {
        {0.45f, kPistol, std::size(kPistol)},  {0.8f, kMp4, std::size(kMp4)},
        {0.85f, kMp5, std::size(kMp5)},        {0.95f, kAk47, std::size(kAk47)},
        {1.0f, kShotgun, std::size(kShotgun)}, {1.0f, kSniper, std::size(kSniper)}};
    const Gun& g = kGuns[static_cast<std::size_t>(std::clamp(kind, 0, 5))];
    const Area b{a.x + a.w * (1 - g.length) / 2, a.y + a.h * 0.3f, a.w * g.length, a.h * 0.4f};
    for (std::size_t i = 0; i < g.count; ++i)
        dl->AddRectFilled(at(b, g.boxes[i].x0, g.boxes[i].y0), at(b, g.boxes[i].x1, g.boxes[i].y1), col, 1);
}

// The procedural sprites: shapes drawn in code for each name the layout may use.
void sprite(ImDrawList* dl, std::string_view name, const Area& a, double time) {
    const unsigned white = rgba(255, 255, 255), gold = rgba(242, 210, 92), dark = rgba(20, 24, 30, 220);
    Area s = square(a);
    ImVec2 c = at(s, 0.5f, 0.5f);
    float r = s.w / 2;
    if (name == "menu_background" || name == "splash_background" || name == "briefing_background" ||
        name == "store_background") {
        unsigned top = name == "splash_background" ? rgba(30, 40, 28) : rgba(24, 34, 48);
        unsigned bottom = name == "store_background" ? rgba(48, 38, 24) : rgba(10, 12, 16);
        dl->AddRectFilledMultiColor(at(a, 0, 0), at(a, 1, 1), top, top, bottom, bottom);
        // Camouflage blotches, fixed so every frame is the same picture.
        for (int i = 0; i < 18; ++i) {
            float fx = std::fmod(0.37f * static_cast<float>(i * 7 + 3), 1.0f);
            float fy = std::fmod(0.61f * static_cast<float>(i * 5 + 1), 1.0f);
            dl->AddCircleFilled(at(a, fx, fy),
                                std::min(a.w, a.h) * (0.05f + 0.03f * static_cast<float>(i % 3)),
                                rgba(255, 255, 255, 10), 20);
        }
        if (name == "splash_background") {
            // The game's emblem over its title: a star in a ring over two chevrons.
            const float e = std::min(a.w, a.h) * 0.11f;
            // High enough that its chevrons stay clear of the title under it at every interface scale.
            const ImVec2 m = at(a, 0.5f, 0.235f);
            dl->AddCircle(m, e, gold, 40, e * 0.1f);
            ImVec2 pts[10];
            for (int i = 0; i < 10; ++i) {
                const float ang = -kPi / 2 + static_cast<float>(i) * kPi / 5;
                const float rad = (i % 2 ? 0.32f : 0.75f) * e;
                pts[i] = ImVec2(m.x + std::cos(ang) * rad, m.y + std::sin(ang) * rad);
            }
            for (int i = 0; i < 10; ++i)
                dl->AddTriangleFilled(m, pts[i], pts[(i + 1) % 10], gold);
            for (int k = 0; k < 2; ++k) {
                const float y = m.y + e * (1.3f + 0.3f * static_cast<float>(k));
                dl->AddLine(ImVec2(m.x - e, y - e * 0.1f), ImVec2(m.x, y + e * 0.25f), gold, e * 0.14f);
                dl->AddLine(ImVec2(m.x, y + e * 0.25f), ImVec2(m.x + e, y - e * 0.1f), gold, e * 0.14f);
            }
        }
        return;
    }
    if (name == "lock") {
        Area b = square(a, 0.5f);
        dl->AddRectFilled(at(b, 0.1f, 0.45f), at(b, 0.9f, 1.0f), gold, 3);
        dl->AddCircle(at(b, 0.5f, 0.45f), b.w * 0.28f, gold, 16, b.w * 0.1f);
        dl->AddCircleFilled(at(b, 0.5f, 0.7f), b.w * 0.08f, dark);
        return;
    }
    if (name == "arrow_left" || name == "arrow_right" || name == "arrow_up" || name == "arrow_down") {
        float dir = name == "arrow_left"    ? kPi
                    : name == "arrow_right" ? 0
                    : name == "arrow_up"    ? -kPi / 2
                                            : kPi / 2;
        auto p = [&](float ang, float rad) {
            return ImVec2(c.x + std::cos(dir + ang) * rad, c.y + std::sin(dir + ang) * rad);
        };
        dl->AddTriangleFilled(p(0, r * 0.7f), p(2.3f, r * 0.6f), p(-2.3f, r * 0.6f), white);
        return;
    }
    if (name == "coin") {
        dl->AddCircleFilled(c, r * 0.8f, gold, 24);
        dl->AddCircle(c, r * 0.6f, rgba(180, 140, 40), 24, r * 0.1f);
        return;
    }
    if (name == "heart") {
        dl->AddCircleFilled(at(s, 0.32f, 0.38f), r * 0.34f, rgba(220, 50, 60), 16);
        dl->AddCircleFilled(at(s, 0.68f, 0.38f), r * 0.34f, rgba(220, 50, 60), 16);
        dl->AddTriangleFilled(at(s, 0.04f, 0.46f), at(s, 0.96f, 0.46f), at(s, 0.5f, 0.92f),
                              rgba(220, 50, 60));
        return;
    }
    if (name == "pause") {
        dl->AddRectFilled(at(s, 0.25f, 0.2f), at(s, 0.42f, 0.8f), white, 2);
        dl->AddRectFilled(at(s, 0.58f, 0.2f), at(s, 0.75f, 0.8f), white, 2);
        return;
    }
    if (name == "play" || name == "video") {
        if (name == "video") dl->AddRectFilled(at(s, 0.05f, 0.2f), at(s, 0.95f, 0.8f), rgba(200, 40, 40), 6);
        dl->AddTriangleFilled(at(s, 0.38f, 0.3f), at(s, 0.38f, 0.7f), at(s, 0.7f, 0.5f), white);
        return;
    }
    if (name == "close") {
        dl->AddLine(at(s, 0.25f, 0.25f), at(s, 0.75f, 0.75f), white, r * 0.15f);
        dl->AddLine(at(s, 0.75f, 0.25f), at(s, 0.25f, 0.75f), white, r * 0.15f);
        return;
    }
    if (name == "check") {
        dl->AddLine(at(s, 0.2f, 0.5f), at(s, 0.42f, 0.72f), white, r * 0.15f);
        dl->AddLine(at(s, 0.42f, 0.72f), at(s, 0.8f, 0.28f), white, r * 0.15f);
        return;
    }
    if (name == "crosshair" || name == "target" || name == "radar" || name == "minimap") {
        dl->AddCircle(c, r * 0.8f, name == "target" ? rgba(230, 60, 50) : white, 24, r * 0.1f);
        dl->AddCircleFilled(c, r * 0.2f, name == "target" ? rgba(230, 60, 50) : white, 12);
        if (name == "radar") {
            float ang = static_cast<float>(std::fmod(time * 2, 2 * kPi));
            dl->AddLine(c, ImVec2(c.x + std::cos(ang) * r * 0.8f, c.y + std::sin(ang) * r * 0.8f), white, 2);
        }
        return;
    }
    if (name == "clock") {
        dl->AddCircle(c, r * 0.75f, white, 24, r * 0.12f);
        dl->AddLine(c, at(s, 0.5f, 0.25f), white, r * 0.1f);
        dl->AddLine(c, at(s, 0.7f, 0.5f), white, r * 0.1f);
        return;
    }
    if (name == "enemy" || name == "skull") {
        unsigned col = name == "enemy" ? rgba(220, 70, 60) : white;
        dl->AddCircleFilled(at(s, 0.5f, 0.3f), r * 0.25f, col, 16);
        dl->AddRectFilled(at(s, 0.28f, 0.55f), at(s, 0.72f, 0.95f), col, r * 0.2f);
        return;
    }
    if (name == "bullet") {
        dl->AddRectFilled(at(s, 0.38f, 0.35f), at(s, 0.62f, 0.9f), gold, 2);
        dl->AddTriangleFilled(at(s, 0.38f, 0.36f), at(s, 0.62f, 0.36f), at(s, 0.5f, 0.1f), gold);
        return;
    }
    if (name == "fire") {
        dl->AddCircleFilled(c, r * 0.85f, rgba(200, 40, 40, 200), 24);
        dl->AddCircle(c, r * 0.55f, white, 20, r * 0.08f);
        dl->AddLine(at(s, 0.5f, 0.15f), at(s, 0.5f, 0.85f), white, r * 0.06f);
        dl->AddLine(at(s, 0.15f, 0.5f), at(s, 0.85f, 0.5f), white, r * 0.06f);
        return;
    }
    if (name == "hand" || name == "hack" || name == "star" || name == "flag" || name == "gear") {
        // A badge with the symbol drawn in lines and shapes over it.
        dl->AddCircleFilled(c, r * 0.8f, rgba(40, 110, 170, 220), 24);
        const float k = r * 0.5f;  // the symbol's half size
        auto p = [&](float x, float y) { return ImVec2(c.x + x * k, c.y + y * k); };
        if (name == "hand") {
            // An open hand: the palm, four fingers and the thumb.
            dl->AddRectFilled(p(-0.55f, -0.05f), p(0.55f, 0.85f), white, k * 0.25f);
            for (int f = 0; f < 4; ++f) {
                const float x = -0.55f + 0.29f * static_cast<float>(f);
                dl->AddRectFilled(p(x, f == 0 || f == 3 ? -0.6f : -0.85f), p(x + 0.23f, 0.1f), white,
                                  k * 0.1f);
            }
            dl->AddQuadFilled(p(0.45f, 0.15f), p(0.95f, -0.3f), p(1.05f, -0.15f), p(0.55f, 0.45f), white);
        } else if (name == "hack") {
            // A terminal: its screen, a prompt and the cursor.
            dl->AddRect(p(-0.9f, -0.7f), p(0.9f, 0.55f), white, k * 0.1f, 0, k * 0.14f);
            dl->AddLine(p(-0.6f, -0.35f), p(-0.25f, -0.05f), white, k * 0.14f);
            dl->AddLine(p(-0.25f, -0.05f), p(-0.6f, 0.25f), white, k * 0.14f);
            dl->AddLine(p(0.0f, 0.25f), p(0.5f, 0.25f), white, k * 0.14f);
            dl->AddRectFilled(p(-0.35f, 0.6f), p(0.35f, 0.85f), white);
        } else if (name == "star") {
            // Five points, filled as a fan about the centre.
            ImVec2 pts[10];
            for (int i = 0; i < 10; ++i) {
                const float ang = -kPi / 2 + static_cast<float>(i) * kPi / 5;
                const float rad = i % 2 ? 0.42f : 1.0f;
                pts[i] = p(std::cos(ang) * rad, std::sin(ang) * rad);
            }
            for (int i = 0; i < 10; ++i)
                dl->AddTriangleFilled(c, pts[i], pts[(i + 1) % 10], gold);
        } else if (name == "flag") {
            // A pole and its flag.
            dl->AddLine(p(-0.6f, -0.9f), p(-0.6f, 0.95f), white, k * 0.16f);
            dl->AddQuadFilled(p(-0.55f, -0.85f), p(0.85f, -0.65f), p(0.85f, 0.05f), p(-0.55f, -0.1f),
                              rgba(230, 70, 60));
        } else {
            // A gear: teeth about a ring.
            for (int t = 0; t < 8; ++t) {
                const float ang = static_cast<float>(t) * kPi / 4;
                const float ca = std::cos(ang), sa = std::sin(ang), w = 0.2f;
                auto q = [&](float along, float across) {
                    return p(ca * along - sa * across, sa * along + ca * across);
                };
                dl->AddQuadFilled(q(0.5f, -w), q(1.0f, -w), q(1.0f, w), q(0.5f, w), white);
            }
            dl->AddCircle(c, k * 0.6f, white, 20, k * 0.3f);
        }
        return;
    }
    if (starts_with(name, "gun_")) {
        std::string_view g = name.substr(4);
        int kind = g == "pistol"              ? 0
                   : g == "mp4" || g == "m16" ? 1
                   : g == "mp5"               ? 2
                   : g == "ak47"              ? 3
                   : g == "sniper"            ? 5
                                              : 4;
        gun_silhouette(dl, a, kind, rgba(40, 44, 50));
        return;
    }
    if (starts_with(name, "gunbtn_")) {
        bool green = starts_with(name, "gunbtn_green");
        dl->AddRectFilled(at(a, 0, 0), at(a, 1, 1), green ? rgba(58, 120, 60) : rgba(200, 160, 40), 8);
        // The gun on the right, its name (the button's caption) on the left.
        int kind = name.back() - '0';
        gun_silhouette(dl, {a.x + a.w * 0.42f, a.y, a.w * 0.54f, a.h}, std::clamp(kind, 0, 4),
                       rgba(25, 25, 28));
        return;
    }
    if (name == "bar" || name == "bar_fill" || name == "frame") {
        dl->AddRect(at(a, 0, 0), at(a, 1, 1), rgba(255, 255, 255, 120), 3, 0, 2);
        return;
    }
    // Plain shapes: panels and buttons in their colours.
    unsigned fill = name == "button_green"    ? rgba(58, 107, 53)
                    : name == "button_red"    ? rgba(140, 40, 40)
                    : name == "button_blue"   ? rgba(44, 74, 107)
                    : name == "button_yellow" ? rgba(200, 160, 40)
                    : name == "panel_light"   ? rgba(70, 80, 95, 230)
                                              : rgba(29, 37, 48, 230);
    if (name == "button_round")
        dl->AddCircleFilled(c, r, fill, 24);
    else
        dl->AddRectFilled(at(a, 0, 0), at(a, 1, 1), fill, 6);
}

}  // namespace

namespace {

// The bytes are taken from the lowest up by shifting, so the result does not depend on the
// machine's byte order. The calls chain: each takes the hash so far and returns the next, and the
// order of the values matters.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    // FNV-1a over the value's bytes.
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 1099511628211ull;
    }
    return h;
}
// The cast keeps characters above 127 from being sign-extended into the upper bits. The length
// goes in last, which marks where the text ended before the next value is mixed in.
std::uint64_t mix(std::uint64_t h, std::string_view s) {
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return mix(h, s.size());
}
// The exact bits are hashed, so two scales that differ in the last place count as different looks.
// memcpy reads them without breaking the aliasing rules.
std::uint64_t mix(std::uint64_t h, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return mix(h, static_cast<std::uint64_t>(u));
}
// The standard 64-bit starting value of FNV-1a, to go with the multiplier in mix.
constexpr std::uint64_t kHashStart = 14695981039346656037ull;

// The part of a position below a whole pixel: 12.25 gives 0.25 and -0.25 gives 0.75. It goes into
// the bake keys, because edges are smoothed differently at different fractions, while a move by
// whole pixels can reuse the image.
float frac(float v) {
    return v - std::floor(v);
}

// A colour with channels from 0 to 1 and alpha not multiplied in. It serves for vertex colours,
// atlas samples and the product of the two.
struct Texel {
    float r, g, b, a;
};

// Bilinear, wrapping, as the renderer samples the atlas.
Texel sample(const unsigned char* pixels, int tw, int th, float u, float v) {
    // Texel centres lie at half positions, hence the half taken off. With u = 0.5 / tw, s is 0 and
    // texel 0 gets the full weight across; halfway to the next centre each neighbour gets half.
    const float s = u * static_cast<float>(tw) - 0.5f, t = v * static_cast<float>(th) - 0.5f;
    const float fs = std::floor(s), ft = std::floor(t);
    const float ks = s - fs, kt = t - ft;
    const int x0 = static_cast<int>(fs), y0 = static_cast<int>(ft);
    Texel out{0, 0, 0, 0};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            // The remainder of a negative number is negative in C++, so the width is added and the
            // remainder taken again. Column -1 of a 512 wide atlas becomes 511.
            const int x = ((x0 + i) % tw + tw) % tw, y = ((y0 + j) % th + th) % th;
            const unsigned char* p = pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(tw) +
                                               static_cast<std::size_t>(x)) *
                                                  4;
            const float k = (i ? ks : 1 - ks) * (j ? kt : 1 - kt);
            out.r += k * p[0];
            out.g += k * p[1];
            out.b += k * p[2];
            out.a += k * p[3];
        }
    return {out.r / 255, out.g / 255, out.b / 255, out.a / 255};
}

// The shifts are ImGui's own, so this stays the inverse of IM_COL32 whichever channel order ImGui
// was built with.
Texel unpack(ImU32 c) {
    return {static_cast<float>((c >> IM_COL32_R_SHIFT) & 0xff) / 255,
            static_cast<float>((c >> IM_COL32_G_SHIFT) & 0xff) / 255,
            static_cast<float>((c >> IM_COL32_B_SHIFT) & 0xff) / 255,
            static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xff) / 255};
}

// Whether a pixel centre exactly on edge a->b belongs to the triangle: each shared edge goes to one
// of its two triangles, so the seams of anti-aliased shapes are not blended twice.
bool owns(ImVec2 a, ImVec2 b) {
    // Two triangles that share an edge and wind the same way run along it in opposite directions,
    // so dx and dy change sign and just one of them gets true. An edge going down from (0,0) to
    // (0,10) owns its pixels; the same edge going up does not. This holds only after bake_into has
    // given both triangles the same winding.
    const float dx = b.x - a.x, dy = b.y - a.y;
    return dy > 0 || (dy == 0 && dx < 0);
}

}  // namespace

void Bakery::init() {
    acc_.assign(static_cast<std::size_t>(kMaxSide) * kMaxSide * 4, 0.0f);
    pixels_.assign(static_cast<std::size_t>(kMaxSide) * kMaxSide, 0u);
    // Made now: a software OpenGL takes milliseconds to clear a new texture, too long for a frame.
    // Baked looks are drawn texel for pixel, so the nearest texel is exact and cheapest.
    texture_ = new_texture_2d(GL_RGBA8, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, nullptr, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Forgets the entries and starts the shelves again at the top left, without touching the texture.
// Entry pointers handed out earlier then refer to slots that will be reused, so this must not
// happen while a frame still uses them.
void Bakery::clear() {
    count_ = 0;
    shelf_x_ = shelf_y_ = shelf_h_ = 0;
}

// Also returns entries whose bake failed, with ok unset. That is how a shape that cannot be baked
// is remembered and not tried again each frame, so callers must look at ok as well as at null.
const Bakery::Entry* Bakery::find(const Key& key) const {
    for (int i = 0; i < count_; ++i)
        if (entries_[static_cast<std::size_t>(i)].key == key) return &entries_[static_cast<std::size_t>(i)];
    return nullptr;
}

// Queues one quad of the entry's own size, so a whole-pixel x and y gives one texel for each
// pixel. The tint multiplies the image; white leaves it as baked. PrimRectUV writes straight into
// the buffers, so the six indices and four vertices have to be reserved first.
void Bakery::draw(ImDrawList* dl, const Entry& e, float x, float y, ImU32 tint) const {
    dl->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture_)));
    dl->PrimReserve(6, 4);
    dl->PrimRectUV(ImVec2(x, y), ImVec2(x + static_cast<float>(e.w), y + static_cast<float>(e.h)),
                   ImVec2(static_cast<float>(e.tx) / kWidth, static_cast<float>(e.ty) / kHeight),
                   ImVec2(static_cast<float>(e.tx + e.w) / kWidth, static_cast<float>(e.ty + e.h) / kHeight),
                   tint);
    dl->PopTextureID();
}

// Has to run before the first bake of a frame. By then the quads of the last frame have been
// rendered, so a full texture can be started over without changing anything still waiting to be
// drawn.
void Bakery::begin_frame() {
    if (!full_) return;
    clear();
    full_ = false;
}

const Bakery::Entry* Bakery::bake(const Key& key, const ImDrawList& list, float ax, float ay) {
    // Full: this frame's quads already queued still read the texture where they are, so nothing is
    // overwritten until the next frame starts over; until then the shapes are drawn.
    if (full_ || count_ == kEntries) {
        full_ = true;
        return nullptr;
    }
    // The slot is taken and keyed before the checks below. If one of them returns early (no atlas
    // pixels, no texture, no vertices, or a shape too large), the entry stays with ok unset and
    // find will return it next time. A null result means something else: there was no room, so try
    // again in a later frame.
    Entry& e = entries_[static_cast<std::size_t>(count_++)];
    e = Entry{};
    e.key = key;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    if (!atlas->TexPixelsRGBA32 || !texture_ || list.VtxBuffer.Size == 0) return &e;

    float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
    for (const ImDrawVert& v : list.VtxBuffer) {
        x0 = std::min(x0, v.pos.x);
        y0 = std::min(y0, v.pos.y);
        x1 = std::max(x1, v.pos.x);
        y1 = std::max(y1, v.pos.y);
    }
    // The box is widened to whole pixels. Shapes from x 10.3 to 20.2 give bx = 10 and w = 21 - 10
    // = 11, so the pixels covered in part at both ends are kept.
    const int bx = static_cast<int>(std::floor(x0)), by = static_cast<int>(std::floor(y0));
    const int w = static_cast<int>(std::ceil(x1)) - bx, h = static_cast<int>(std::ceil(y1)) - by;
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return &e;
    // Either there is room on the current shelf, or on a new one below it with a gap of one. This
    // must agree with the shelf step in bake_into, which moves down only when the width does not
    // fit and does no check of its own.
    const bool fits =
        (shelf_x_ + w <= kWidth && shelf_y_ + h <= kHeight) || shelf_y_ + shelf_h_ + 1 + h <= kHeight;
    if (!fits) {
        // Full (the window changed size often): start over next frame; the looks bake again when drawn.
        --count_;
        full_ = true;
        return nullptr;
    }
    return bake_into(e, list, bx, by, w, h, ax, ay);
}

// A small software rasteriser. It blends the list's triangles in order into acc_, turns the result
// into packed pixels, finds them a place on a shelf, uploads them and fills in the entry. The
// caller has checked that w and h are within kMaxSide and that there is room. Clip rectangles in
// the list are not applied, so a baked look must not depend on clipping.
const Bakery::Entry* Bakery::bake_into(Entry& e, const ImDrawList& list, int bx, int by, int w, int h,
                                       float ax, float ay) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    const unsigned char* tex = reinterpret_cast<const unsigned char*>(atlas->TexPixelsRGBA32);
    const int tw = atlas->TexWidth, th = atlas->TexHeight;
    const ImVec2 white = atlas->TexUvWhitePixel;
    // Just the part this image needs is cleared. Rows are w pixels apart, not kMaxSide, here and
    // in pixels_, which is what lets the upload below read them as tightly packed.
    std::fill(acc_.begin(), acc_.begin() + static_cast<std::ptrdiff_t>(w) * h * 4, 0.0f);
    const ImDrawVert* vtx = list.VtxBuffer.Data;
    const ImDrawIdx* idx = list.IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        // A callback command carries no triangles to fill.
        if (cmd.UserCallback) continue;
        for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
            // Indices count from the command's own vertex offset, so both offsets have to be
            // added, as a renderer does.
            const ImDrawVert* t[3] = {&vtx[cmd.VtxOffset + idx[cmd.IdxOffset + i]],
                                      &vtx[cmd.VtxOffset + idx[cmd.IdxOffset + i + 1]],
                                      &vtx[cmd.VtxOffset + idx[cmd.IdxOffset + i + 2]]};
            ImVec2 p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = ImVec2(t[k]->pos.x - static_cast<float>(bx), t[k]->pos.y - static_cast<float>(by));
            // Twice the signed area, which is also the sum of the three edge values computed for
            // each pixel. Zero means a triangle without an inside; it is skipped, as the weights
            // below divide by this.
            float area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
            if (area == 0) continue;
            // Both windings occur in draw lists. Swapping two corners makes the area positive, so
            // inside means above zero for each edge. The vertex pointers are swapped along with
            // the positions, or colours and texture coordinates would go to the wrong corners.
            if (area < 0) {
                std::swap(p[1], p[2]);
                std::swap(t[1], t[2]);
                area = -area;
            }
            const Texel c[3] = {unpack(t[0]->col), unpack(t[1]->col), unpack(t[2]->col)};
            // Untextured shapes point all their vertices at the atlas's white pixel. Sampling that
            // would multiply by one, so such triangles skip the costly lookup.
            const bool plain = t[0]->uv.x == white.x && t[0]->uv.y == white.y && t[1]->uv.x == white.x &&
                               t[1]->uv.y == white.y && t[2]->uv.x == white.x && t[2]->uv.y == white.y;
            // Listed so that entry k is the edge facing corner k, the same numbering as the loops
            // below use.
            const bool own[3] = {owns(p[1], p[2]), owns(p[2], p[0]), owns(p[0], p[1])};
            const int px0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].x, p[1].x, p[2].x}))));
            const int py0 = std::max(0, static_cast<int>(std::floor(std::min({p[0].y, p[1].y, p[2].y}))));
            const int px1 = std::min(w - 1, static_cast<int>(std::ceil(std::max({p[0].x, p[1].x, p[2].x}))));
            const int py1 = std::min(h - 1, static_cast<int>(std::ceil(std::max({p[0].y, p[1].y, p[2].y}))));
            for (int y = py0; y <= py1; ++y) {
                // Narrow the row to where every edge can hold (each edge is linear along the row),
                // then test the pixels left exactly.
                const float cy = static_cast<float>(y) + 0.5f;
                float lo = static_cast<float>(px0), hi = static_cast<float>(px1) + 1;
                for (int k = 0; k < 3; ++k) {
                    const ImVec2 a = p[(k + 1) % 3], b = p[(k + 2) % 3];
                    // Along a row the edge value is slope * cx + at0. With slope 2 and at0 -20 it
                    // turns positive at 10, so lo becomes 9. The margin of one allows for pixel
                    // centres and rounding; a pixel too many is harmless, since the exact test
                    // follows. A level edge with the row on its outer side empties the row.
                    const float slope = -(b.y - a.y), at0 = (b.x - a.x) * (cy - a.y) + (b.y - a.y) * a.x;
                    if (slope > 0)
                        lo = std::max(lo, -at0 / slope - 1);
                    else if (slope < 0)
                        hi = std::min(hi, -at0 / slope + 1);
                    else if (at0 < 0)
                        hi = lo - 1;
                }
                const int xa = std::max(px0, static_cast<int>(std::floor(lo)));
                const int xb = std::min(px1, static_cast<int>(std::ceil(hi)));
                for (int x = xa; x <= xb; ++x) {
                    const float cx = static_cast<float>(x) + 0.5f;
                    // Edge k faces vertex k; its weight is the sub-triangle opposite it.
                    float l[3];
                    // The loop stops at the first edge that fails, leaving later values of l
                    // unset; they are read only when the pixel passed for each edge.
                    bool in = true;
                    for (int k = 0; k < 3 && in; ++k) {
                        const ImVec2 a = p[(k + 1) % 3], b = p[(k + 2) % 3];
                        l[k] = (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
                        in = l[k] > 0 || (l[k] == 0 && own[k]);
                    }
                    if (!in) continue;
                    // The three weights add up to 1 and blend the corner values. At corner 0 the
                    // first is 1 and the other two are 0.
                    const float k0 = l[0] / area, k1 = l[1] / area, k2 = l[2] / area;
                    Texel s{k0 * c[0].r + k1 * c[1].r + k2 * c[2].r, k0 * c[0].g + k1 * c[1].g + k2 * c[2].g,
                            k0 * c[0].b + k1 * c[1].b + k2 * c[2].b, k0 * c[0].a + k1 * c[1].a + k2 * c[2].a};
                    if (!plain) {
                        const float u = k0 * t[0]->uv.x + k1 * t[1]->uv.x + k2 * t[2]->uv.x;
                        const float v = k0 * t[0]->uv.y + k1 * t[1]->uv.y + k2 * t[2]->uv.y;
                        const Texel m = sample(tex, tw, th, u, v);
                        s = {s.r * m.r, s.g * m.g, s.b * m.b, s.a * m.a};
                    }
                    s.a = std::clamp(s.a, 0.0f, 1.0f);
                    float* d = &acc_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                                      static_cast<std::size_t>(x)) *
                                     4];
                    // Over, premultiplied: the same as blending each shape onto the screen in turn.
                    d[0] = s.r * s.a + d[0] * (1 - s.a);
                    d[1] = s.g * s.a + d[1] * (1 - s.a);
                    d[2] = s.b * s.a + d[2] * (1 - s.a);
                    d[3] = s.a + d[3] * (1 - s.a);
                }
            }
        }
    }
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Adding a half rounds to the nearest step instead of down: 0.5 becomes 128. The clamp comes
    // first, so the result fits one byte.
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (std::size_t i = 0; i < n; ++i) {
        const float* d = &acc_[i * 4];
        // The colour was built up multiplied by its alpha, while ImGui's blending expects it
        // unmultiplied, so it is divided out again. Full red at half alpha, drawn twice, gathers
        // red 0.75 and alpha 0.75, which gives red 1 at alpha 0.75. Where alpha rounds to 0 the
        // pixel is simply cleared, which also avoids dividing by zero.
        const float a = d[3];
        const std::uint32_t alpha = byte(a);
        pixels_[i] = alpha == 0 ? 0u : IM_COL32(byte(d[0] / a), byte(d[1] / a), byte(d[2] / a), alpha);
    }

    // Shelves fill from left to right, and the next one starts below the tallest image so far plus
    // a gap of one. If that image is 40 high on the first shelf, the second starts at 41.
    if (shelf_x_ + w > kWidth) {
        shelf_x_ = 0;
        shelf_y_ += shelf_h_ + 1;
        shelf_h_ = 0;
    }
    e.tx = shelf_x_;
    e.ty = shelf_y_;
    shelf_x_ += w + 1;
    shelf_h_ = std::max(shelf_h_, h);

    // Baking happens between other OpenGL work, so the state changed here is read first and put
    // back after the upload. The unpack buffer matters most: with one bound, the pixel pointer
    // would be taken as an offset into it.
    GLint bound = 0, row = 0, align = 0, unpack_buffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpack_buffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, e.tx, e.ty, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row);
    glPixelStorei(GL_UNPACK_ALIGNMENT, align);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpack_buffer));

    // Set last, once the pixels are really in the texture. The offsets are counted from the
    // anchor's whole pixel: with ax = 100.3 and the image starting at 98, dx is -2, so the same
    // look at anchor 250.3 is drawn from 248.
    e.ok = true;
    e.dx = bx - static_cast<int>(std::floor(ax));
    e.dy = by - static_cast<int>(std::floor(ay));
    e.w = w;
    e.h = h;
    return &e;
}

Screens::Screens(const Settings& settings) : settings_(settings) {}
Screens::~Screens() = default;

// False is not fatal: it means the built-in font stands in, with the reason in error, and drawing
// works. Needs an ImGui context and, for the bakery, a current OpenGL context.
bool Screens::init(std::string& error) {
    ImGuiIO& io = ImGui::GetIO();
    const char* candidates[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
                                "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"};
    for (const char* path : candidates) {
        // With an error code, exists reports a path it cannot look at as missing instead of
        // throwing, so the next candidate is tried.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;
        // Two sizes of one face, so that small labels and large titles are each scaled from glyphs
        // of a near size; text chooses between them. Both must load, otherwise the next file is
        // tried.
        small_ = io.Fonts->AddFontFromFileTTF(path, 22.0f);
        large_ = io.Fonts->AddFontFromFileTTF(path, 52.0f);
        if (small_ && large_) break;
    }
    // A draw list of its own, never shown: find_or_bake draws a look into it to get the triangles.
    // It shares ImGui's curve tables and settings, so the shapes come out as in a normal list.
    scratch_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    bakery_.init();
    if (small_ && large_) return true;
    small_ = large_ = io.Fonts->AddFontDefault();
    error = "no DejaVu font found (install fonts-dejavu-core); using the built-in font";
    return false;
}

// The fonts belong to ImGui's atlas, so the pointers are only dropped here, not freed.
void Screens::shutdown() {
    small_ = large_ = nullptr;
}

namespace {

// The anchor as fractions of the window; callers multiply by its width and height to get the fixed
// point a widget grows from.
ImVec2 anchor_at(content::Anchor a) {
    const content::AnchorPoint k = content::anchor_point(a);
    return {k.x, k.y};
}

// `r` grown by `f` about the anchor's point of the window.
Area grown(const content::Rect& r, content::Anchor anchor, float f, float width, float height) {
    // The anchor point stays put and distances from it grow with the size. About (1280, 0), the
    // rectangle 1090, 164, 170, 170 at f = 1.5 becomes 995, 246, 255, 255: the gap on its right
    // goes from 20 to 30. A stretched widget follows the window and is not grown.
    if (f == 1.0f || anchor == content::Anchor::Stretch) return {r.x, r.y, r.w, r.h};
    const ImVec2 k = anchor_at(anchor);
    const float px = k.x * width, py = k.y * height;
    return {px + (r.x - px) * f, py + (r.y - py) * f, r.w * f, r.h * f};
}

bool overlap(const Area& a, const Area& b) {
    // A shared edge (or a sliver under a pixel) is not an overlap.
    constexpr float e = 0.5f;
    return a.x + e < b.x + b.w && b.x + e < a.x + a.w && a.y + e < b.y + b.h && b.y + e < a.y + a.h;
}

// How far apart two rectangles stand: the widest gap between them along either axis (0 or less when
// they meet or overlap).
float separation(const Area& a, const Area& b) {
    return std::max({b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h)});
}

// The largest f in [1, k] keeping `r` grown about its anchor inside the window (1 when it is not
// inside at 100 %).
float fit(const content::Rect& r, content::Anchor anchor, float k, float width, float height) {
    const ImVec2 a = anchor_at(anchor);
    const float px = a.x * width, py = a.y * height;
    float f = k;
    // Each edge moves linearly from the anchor: x(f) = p + (x - p) f must stay in [0, size].
    auto limit = [&](float p, float edge, float size) {
        // With the anchor at 640 and a left edge at 240, d is -400 and f may reach 640 / 400 = 1.6
        // before the edge meets 0. An edge on the anchor's own line does not move and sets no
        // limit, which also avoids dividing by nearly zero.
        const float d = edge - p;
        if (d < -1e-4f) f = std::min(f, p / -d);
        if (d > 1e-4f) f = std::min(f, (size - p) / d);
    };
    limit(px, r.x, width);
    limit(px, r.x + r.w, width);
    limit(py, r.y, height);
    limit(py, r.y + r.h, height);
    return std::max(1.0f, f);
}

// These styles form the layer regroup keeps apart from the HUD. panel_up uses a narrower test that
// leaves out screen.
bool dialog_style(std::string_view style) {
    return style == "panel" || style == "notice" || style == "screen";
}

// The minimap, drawn in code under the pause button: laid out like a widget anchored top right.
const content::WidgetLayout& minimap_layout() {
    // The rectangle repeats the size of 170 and the top of 164 that hud uses to draw the minimap.
    // The two must change together, or regroup would keep the neighbours clear of the wrong place.
    static const content::WidgetLayout kMinimap{
        "", {1090, 164, 170, 170}, content::Anchor::TopRight, {}, "", "", "", 0};
    return kMinimap;
}

}  // namespace

void Screens::set_layout(const content::Layout* layout) {
    layout_ = layout;
    groups_ = Groups{};
    if (!layout) return;
    for (int s = 0; s < content::kScreenCount; ++s) {
        const auto screen = static_cast<content::Screen>(s);
        const std::vector<content::WidgetLayout>& entries = layout->widgets(screen);
        std::vector<int>& root = groups_.root[static_cast<std::size_t>(s)];
        root.resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The group a widget grows with: its outermost ancestor that keeps to an anchor (children
            // of a stretched backdrop anchor by themselves).
            const std::string_view path = entries[i].path;
            int r = static_cast<int>(i);
            for (std::size_t cut = path.find('/'); cut != std::string_view::npos;
                 cut = path.find('/', cut + 1)) {
                const content::WidgetLayout* up = layout->find(screen, path.substr(0, cut));
                if (up && up->anchor != content::Anchor::Stretch) {
                    r = static_cast<int>(up - entries.data());
                    break;
                }
            }
            // Siblings of one look under a stretched backdrop (the mission list's tiles) are a grid: they
            // grow as one, so the grid keeps its rows and columns.
            if (r == static_cast<int>(i) && entries[i].anchor != content::Anchor::Stretch) {
                const std::size_t cut = path.rfind('/');
                const std::string_view parent = cut == std::string_view::npos ? "" : path.substr(0, cut);
                for (std::size_t j = 0; j < i; ++j) {
                    const std::string_view other = entries[j].path;
                    if (root[j] != static_cast<int>(j) || entries[j].style != entries[i].style ||
                        entries[j].anchor != entries[i].anchor || other.size() <= parent.size() ||
                        other.substr(0, parent.size()) != parent || other[parent.size()] != '/' ||
                        other.find('/', parent.size() + 1) != std::string_view::npos)
                        continue;
                    r = static_cast<int>(j);
                    break;
                }
            }
            root[i] = r;
        }
        // One more for the minimap on the mission screen.
        groups_.factor[static_cast<std::size_t>(s)].assign(entries.size() + 1, 1.0f);
    }
}

float Screens::interface_scale() const {
    return std::clamp(static_cast<float>(settings_.interface_scale) / 100.0f, 1.0f, 2.0f);
}

void Screens::note_banners(const view::SceneView& view) const {
    std::array<Area, kKeepZones> zones{};
    std::size_t n = 0;
    for (const view::Banner& b : view.ads.banners)
        if (n < zones.size()) zones[n++] = banner_area(b, 1, 1);
    bool same = n == banners_seen_;
    for (std::size_t i = 0; same && i < n; ++i)
        same = zones[i].x == banner_zones_[i].x && zones[i].y == banner_zones_[i].y &&
               zones[i].w == banner_zones_[i].w && zones[i].h == banner_zones_[i].h;
    if (same) return;
    banner_zones_ = zones;
    banners_seen_ = n;
    for (std::size_t i = 0; i < n; ++i) {
        // The size and corner only: the label's text is not needed to lay out.
        banner_of_zone_[i].width = view.ads.banners[i].width;
        banner_of_zone_[i].height = view.ads.banners[i].height;
        banner_of_zone_[i].position = view.ads.banners[i].position;
    }
    groups_.width = -1;  // regroup at the next look
}

void Screens::regroup(float width, float height) const {
    const float k = interface_scale();
    // The Settings button's width follows its label, which names the binding: a rebinding regroups.
    const Area keep = settings_button_area(settings_, width, height);
    if (groups_.width == width && groups_.height == height && groups_.scale == k &&
        groups_.keep.x == keep.x && groups_.keep.y == keep.y && groups_.keep.w == keep.w &&
        groups_.keep.h == keep.h)
        return;
    groups_.width = width;
    groups_.height = height;
    groups_.scale = k;
    groups_.keep = keep;
    if (!layout_) return;
    // What a group keeps off: the Settings button the front end draws at the bottom centre over the
    // menus and dialogs, and the banners on screen, each where it stands at 100 % and now.
    Settings at100 = settings_;
    at100.interface_scale = 100;
    std::array<Area, kKeepZones + 1> zones{}, zones100{};
    std::size_t zone_count = 0;
    zones[zone_count] = keep;
    zones100[zone_count++] = settings_button_area(at100, width, height);
    for (std::size_t b = 0; b < banners_seen_; ++b, ++zone_count)
        zones[zone_count] = zones100[zone_count] = banner_area(banner_of_zone_[b], width, height);
    for (int s = 0; s < content::kScreenCount; ++s) {
        const auto screen = static_cast<content::Screen>(s);
        const std::vector<content::WidgetLayout>& entries = layout_->widgets(screen);
        std::vector<float>& factor = groups_.factor[static_cast<std::size_t>(s)];
        const std::vector<int>& root = groups_.root[static_cast<std::size_t>(s)];
        const std::size_t n = entries.size() + (screen == content::Screen::Mission ? 1 : 0);
        auto entry = [&](std::size_t i) -> const content::WidgetLayout& {
            return i < entries.size() ? entries[i] : minimap_layout();
        };
        auto root_of = [&](std::size_t i) {
            return i < entries.size() ? static_cast<std::size_t>(root[i]) : i;
        };
        auto grows = [&](std::size_t i) { return entry(root_of(i)).anchor != content::Anchor::Stretch; };
        // Each group grows as far as asked while all of it stays in the window...
        for (std::size_t i = 0; i < n; ++i)
            factor[i] = grows(i) && root_of(i) == i ? k : 1.0f;
        for (std::size_t i = 0; i < n; ++i) {
            if (!grows(i)) continue;
            const content::Rect r = content::place(entry(i), width, height);
            float& f = factor[root_of(i)];
            f = std::min(f, fit(r, entry(i).anchor, k, width, height));
        }
        // ...keeps what it holds off the Settings button and the banners (a dialog's backdrop may pass
        // under them, its buttons and labels may not)...
        constexpr float kStep = 0.02f;
        // Apart at 100 %, two things keep a little of that gap as they grow, not just clear of each
        // other: two boxes grown edge to edge read as one.
        constexpr float kGap = 8;
        const float window = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight);
        const auto gap_kept = [&](const Area& a100, const Area& b100) {
            return std::min(separation(a100, b100), kGap * window) - 0.5f;
        };
        auto keep_off = [&] {
            bool moved = false;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const auto r = static_cast<std::size_t>(root[i]);
                if (!grows(i) || dialog_style(entries[i].style) ||
                    entries[i].anchor == content::Anchor::Stretch)
                    continue;
                const content::Rect base = content::place(entries[i], width, height);
                for (std::size_t z = 0; z < zone_count; ++z) {
                    if (zones[z].w <= 0 || overlap({base.x, base.y, base.w, base.h}, zones100[z])) continue;
                    // In a mission the Settings button shows only with a dialog up, which takes the
                    // pointer from the HUD under it.
                    if (z == 0 && screen == content::Screen::Mission && !dialog_style(entries[r].style))
                        continue;
                    const float keep = gap_kept({base.x, base.y, base.w, base.h}, zones100[z]);
                    while (factor[r] > 1.0f &&
                           separation(grown(base, entries[i].anchor, factor[r], width, height), zones[z]) <
                               keep) {
                        factor[r] = std::max(1.0f, factor[r] - kStep);
                        moved = true;
                    }
                }
            }
            return moved;
        };
        // ...and two groups clear of each other at 100 % stay clear, piece by piece: the larger gives
        // way, a step at a time. Groups whose bounds meet at 100 % are not neighbours but one in another
        // or alternatives (two dialogs in the middle); dialogs are a layer over the HUD and are matched
        // only with one another.
        std::vector<Area>& bounds = groups_.bounds;
        bounds.assign(n, Area{});
        for (std::size_t i = 0; i < n; ++i) {
            if (!grows(i)) continue;
            const content::Rect r = content::place(entry(i), width, height);
            Area& b = bounds[root_of(i)];
            if (b.w <= 0) {
                b = {r.x, r.y, r.w, r.h};
                continue;
            }
            const float x1 = std::max(b.x + b.w, r.x + r.w), y1 = std::max(b.y + b.h, r.y + r.h);
            b.x = std::min(b.x, r.x);
            b.y = std::min(b.y, r.y);
            b.w = x1 - b.x;
            b.h = y1 - b.y;
        }
        auto keep_apart = [&] {
            bool moved = false;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t ri = root_of(i);
                if (!grows(i) || entry(i).anchor == content::Anchor::Stretch) continue;
                const content::Rect a = content::place(entry(i), width, height);
                for (std::size_t j = i + 1; j < n; ++j) {
                    const std::size_t rj = root_of(j);
                    if (rj == ri || !grows(j) || entry(j).anchor == content::Anchor::Stretch ||
                        dialog_style(entry(ri).style) != dialog_style(entry(rj).style) ||
                        overlap(bounds[ri], bounds[rj]))
                        continue;
                    const content::Rect b = content::place(entry(j), width, height);
                    if (overlap({a.x, a.y, a.w, a.h}, {b.x, b.y, b.w, b.h})) continue;
                    const float keep = gap_kept({a.x, a.y, a.w, a.h}, {b.x, b.y, b.w, b.h});
                    while (separation(grown(a, entry(i).anchor, factor[ri], width, height),
                                      grown(b, entry(j).anchor, factor[rj], width, height)) < keep) {
                        float& big = factor[ri] >= factor[rj] ? factor[ri] : factor[rj];
                        big = std::max(1.0f, big - kStep);
                        moved = true;
                        if (factor[ri] == 1.0f && factor[rj] == 1.0f) break;
                    }
                }
            }
            return moved;
        };
        // Growing less moves a group back towards its place at 100 %, which may be nearer the button or
        // a neighbour: both rules again until neither moves anything (factors only fall, so this ends).
        for (int pass = 0; pass < 64; ++pass) {
            const bool a = keep_off(), b = keep_apart();
            if (!a && !b) break;
        }
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (root[i] != static_cast<int>(i)) factor[i] = factor[static_cast<std::size_t>(root[i])];
    }
}

// Null asks for the minimap's factor. At 100 % the answer is 1 without any grouping work. A widget
// is recognised by its address lying inside one of the layout's lists, so a copied layout entry is
// not found and gets 1.
float Screens::factor(const content::WidgetLayout* l, float width, float height) const {
    if (!layout_ || interface_scale() == 1.0f) return 1.0f;
    regroup(width, height);
    for (int s = 0; s < content::kScreenCount; ++s) {
        const std::vector<content::WidgetLayout>& entries = layout_->widgets(static_cast<content::Screen>(s));
        const std::vector<float>& f = groups_.factor[static_cast<std::size_t>(s)];
        if (!l) {
            if (static_cast<content::Screen>(s) == content::Screen::Mission) return f[entries.size()];
            continue;
        }
        if (l >= entries.data() && l < entries.data() + entries.size())
            return f[static_cast<std::size_t>(l - entries.data())];
    }
    return 1.0f;
}

const content::WidgetLayout* Screens::entry_of(const view::Widget& w) const {
    return layout_ ? layout_->entry(w.layout_screen, w.layout_entry) : nullptr;
}

Area Screens::area(const view::Widget& w, float width, float height) const {
    if (!w.has_rect) return place(w, width, height);
    const auto anchor = static_cast<content::Anchor>(w.anchor);
    const content::Rect r =
        content::place(content::Rect{w.rect.x, w.rect.y, w.rect.w, w.rect.h}, anchor, width, height);
    return grown(r, anchor, factor(entry_of(w), width, height), width, height);
}

Area Screens::place(const view::Widget& w, float width, float height) {
    if (w.has_rect) {
        const content::Rect r = content::place(content::Rect{w.rect.x, w.rect.y, w.rect.w, w.rect.h},
                                               static_cast<content::Anchor>(w.anchor), width, height);
        return {r.x, r.y, r.w, r.h};
    }
    float s = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight);
    return {w.rect.x * s, w.rect.y * s, w.rect.w * s, w.rect.h * s};
}

bool Screens::in_dialog(const view::SceneView& view, const view::Widget& w) {
    const view::Widget* top = &w;
    for (int hops = 0; top->parent >= 0 && hops < 32; ++hops)
        top = &view.widgets[static_cast<std::size_t>(top->parent)];
    return top->has_rect && (top->style == "panel" || top->style == "notice");
}

bool Screens::panel_up(const view::SceneView& view) {
    if (view.ads.interstitial || view.ads.rewarded) return true;
    for (const view::Widget& w : view.widgets) {
        if (!w.active || w.depth != 1 || !w.has_rect) continue;
        if (w.style == "panel" || w.style == "notice") return true;
    }
    return false;
}

namespace {

// Where a text's first line starts down its box: one line centres in it; wrapped or left-aligned
// running text starts at the top.
float text_top(const Area& a, float text_height, float size, int align, bool wrap) {
    return text_height <= size * 1.5f && !(wrap && align == 0) ? a.y + (a.h - text_height) / 2 : a.y;
}

}  // namespace

void Screens::text(ImDrawList* dl, std::string_view s, const Area& a, float size, unsigned colour, int align,
                   bool wrap) {
    if (s.empty() || size <= 0) return;
    ImFont* font = size > 30 ? large_ : small_;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    float wrap_w = wrap ? a.w : 0.0f;
    ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, wrap_w, b, e);
    if (!wrap && ts.x > a.w && a.w > 0) {
        // One line never runs out of its box: it shrinks to fit (its width is linear in its size).
        size *= a.w / ts.x * 0.999f;
        font = size > 30 ? large_ : small_;
        ts = font->CalcTextSizeA(size, FLT_MAX, 0, b, e);
    }
    float x = a.x;
    if (align == 1) x = a.x + (a.w - ts.x) / 2;
    if (align == 2) x = a.x + a.w - ts.x;
    float y = text_top(a, ts.y, size, align, wrap);
    if (wrap && ts.y > size * 1.5f) x = a.x;
    ImVec4 clip(a.x - 2, a.y - 2, a.x + a.w + 2, a.y + a.h + 2);
    dl->AddText(font, size, ImVec2(x, y), colour, b, e, wrap_w, wrap ? &clip : nullptr);
}

namespace {

void draw_gun_call(const ImDrawList*, const ImDrawCmd* cmd) {
    const GunCall& g = *static_cast<const GunCall*>(cmd->UserCallbackData);
    const int x = static_cast<int>(g.area.x), w = static_cast<int>(g.area.w), h = static_cast<int>(g.area.h);
    const int y = g.framebuffer_height - static_cast<int>(g.area.y) - h;
    if (w <= 0 || h <= 0) return;
    glViewport(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClear(GL_DEPTH_BUFFER_BIT);
    glm::mat4 vp;
    World::build_store_gun(g.looks, g.kind, g.time, *g.cubes, vp,
                           static_cast<float>(w) / static_cast<float>(h));
    // A display light from above and in front, over the buyer's shoulder, so the side that faces them
    // shows its parts; a brighter fill than the sky's outdoors, for dark gunmetal.
    Lighting light;
    light.light_dir = glm::normalize(glm::vec3(-0.35f, 0.8f, -0.55f));
    light.ambient = 0.6f;
    light.fog_start = 100;
    light.fog_end = 200;
    g.cubes->draw(vp, glm::vec3(0, 0.5f, -2.3f), light, true);
}

}  // namespace

namespace {

const content::WidgetStyle& style_of(const content::Layout* layout, const view::Widget& w) {
    static const content::WidgetStyle kPlain{};
    const content::WidgetStyle* found = layout ? layout->style(w.style) : nullptr;
    return found ? *found : kPlain;
}

int align_of(const content::WidgetStyle& st) {
    return st.align == content::TextAlign::Left ? 0 : st.align == content::TextAlign::Right ? 2 : 1;
}

std::string_view caption_of(const view::Widget& w) {
    return w.has_caption ? std::string_view(w.caption) : std::string_view(w.text);
}
std::string_view icon_of(const view::Widget& w) {
    return !w.sprite.empty() ? std::string_view(w.sprite) : std::string_view(w.icon);
}
// An icon beside a caption sits at the left end; alone (or a backdrop) it fills the rectangle.
bool icon_beside(const view::Widget& w) {
    const std::string_view icon = icon_of(w);
    return !icon.empty() && !caption_of(w).empty() && w.kind != view::WidgetKind::Panel &&
           !starts_with(icon, "gunbtn_") && icon.find("background") == std::string_view::npos;
}
bool is_button(const view::Widget& w) {
    return w.kind == view::WidgetKind::Button || w.kind == view::WidgetKind::Toggle;
}

}  // namespace

void Screens::look(ImDrawList* dl, const view::Widget& w, const Area& a, float scale, double time,
                   bool back) const {
    const content::WidgetStyle& st = style_of(layout_, w);
    const ImVec2 p0(a.x, a.y), p1(a.x + a.w, a.y + a.h);
    const float rounding = is_button(w) ? 8 * scale : 0;
    if (back) {
        if (st.fill.a) {
            content::Colour f = st.fill;
            // A button the player cannot press (a lock over it) or use now (Buy without the coins) is
            // dimmed.
            if (is_button(w) && (!w.interactable || dim_))
                f = {static_cast<uint8_t>(f.r / 2), static_cast<uint8_t>(f.g / 2),
                     static_cast<uint8_t>(f.b / 2), f.a};
            dl->AddRectFilled(p0, p1, rgba(f), rounding);
        }
        const std::string_view icon = icon_of(w);
        if (icon_beside(w)) {
            float side = std::min(a.h * 0.8f, a.w * 0.3f);
            Area box{a.x + 6 * scale, a.y + (a.h - side) / 2, side, side};
            sprite(dl, icon, box, time);
        } else if (!icon.empty() && w.kind == view::WidgetKind::Panel && a.h > 120 * scale &&
                   icon.find("background") == std::string_view::npos) {
            // A dialog's emblem sits in its top left corner.
            sprite(dl, icon, {a.x + 14 * scale, a.y + 14 * scale, 56 * scale, 56 * scale}, time);
        } else if (!icon.empty() && w.kind == view::WidgetKind::Panel &&
                   icon.find("background") == std::string_view::npos) {
            // A small box of the HUD: its icon at the left end, clear of the figures it holds.
            const float side = std::min(a.h * 0.75f, a.w * 0.3f);
            sprite(dl, icon, {a.x + 8 * scale, a.y + (a.h - side) / 2, side, side}, time);
        } else if (!icon.empty()) {
            sprite(dl, icon, a, time);
        }
        return;
    }
    if (w.kind == view::WidgetKind::Toggle) {
        Area box{a.x + 6 * scale, a.y + (a.h - 24 * scale) / 2, 24 * scale, 24 * scale};
        dl->AddRect(at(box, 0, 0), at(box, 1, 1), rgba(st.text), 3, 0, 2 * scale);
        if (w.value > 0.5f) sprite(dl, "check", box, time);
    }
    if (st.border.a && st.border_width > 0)
        dl->AddRect(p0, p1, rgba(st.border), rounding, 0, st.border_width * scale);
}

Area Screens::caption_box(const view::Widget& w, const Area& a, float scale) {
    // Clear of the icon beside it and of a toggle's box.
    float left = 0;
    if (w.has_rect && icon_beside(w)) left = std::min(a.h * 0.8f, a.w * 0.3f) + 6 * scale;
    if (w.has_rect && w.kind == view::WidgetKind::Panel && a.h <= 120 * scale && !icon_of(w).empty() &&
        icon_of(w).find("background") == std::string_view::npos)
        left = std::min(a.h * 0.75f, a.w * 0.3f) + 8 * scale;
    if (w.kind == view::WidgetKind::Toggle) left = std::max(left, 30 * scale);
    // A gun button's gun fills its right side.
    if (w.has_rect && starts_with(icon_of(w), "gunbtn_"))
        return {a.x + 8 * scale, a.y + 4 * scale, a.w * 0.42f - 8 * scale, a.h - 8 * scale};
    return {a.x + 8 * scale + left, a.y + 4 * scale, a.w - 16 * scale - left, a.h - 8 * scale};
}

// Returns null when this frame's budget is spent or the texture is full. Callers then draw the
// shapes directly, and the look gets another chance in a later frame, so a newly opened screen
// spreads its bakes over several frames. An entry found already baked costs nothing from the
// budget.
template <class Draw>
const Bakery::Entry* Screens::find_or_bake(const Bakery::Key& key, int flags, float ax, float ay,
                                           Draw&& draw) {
    if (const Bakery::Entry* e = bakery_.find(key)) return e;
    if (bakes_left_ == 0) return nullptr;
    --bakes_left_;
    ImDrawList& s = *scratch_;
    // The scratch list is made to match the real one: its flags decide how edges are smoothed, and
    // the font atlas has to be the texture, as the rasteriser samples from it. The full-screen
    // clip keeps ImGui from dropping anything.
    s._ResetForNewFrame();
    s.Flags = flags;
    s.PushClipRectFullScreen();
    s.PushTextureID(ImGui::GetIO().Fonts->TexID);
    draw(&s);
    return bakery_.bake(key, s, ax, ay);
}

// False means nothing was drawn and the caller must draw the look itself. The image goes to the
// anchor's whole pixel, while the fraction is already in the picture, provided the caller put it
// into the key.
template <class Draw>
bool Screens::baked(ImDrawList* dl, const Bakery::Key& key, float ax, float ay, ImU32 tint, Draw&& draw) {
    const Bakery::Entry* e = find_or_bake(key, dl->Flags, ax, ay, draw);
    if (!e || !e->ok) return false;
    bakery_.draw(dl, *e, std::floor(ax) + static_cast<float>(e->dx),
                 std::floor(ay) + static_cast<float>(e->dy), tint);
    return true;
}

void Screens::widget(ImDrawList* dl, const view::SceneView& view, const view::Widget& w, float width,
                     float height, double time) {
    if (!w.has_rect) return;
    const content::WidgetLayout* entry = entry_of(w);
    const float scale = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight) *
                        factor(entry, width, height);
    const Area a = area(w, width, height);
    const content::WidgetStyle& st = style_of(layout_, w);
    const ImVec2 p0(a.x, a.y), p1(a.x + a.w, a.y + a.h);
    const std::string_view caption = caption_of(w);
    const std::string_view icon = icon_of(w);
    // Buy with too few coins still answers (the game says so), but looks it cannot be had.
    dim_ = view.store.shown && !view.store.affordable && w.handle == view.store.buy;
    // And its price in red.
    const bool short_of = view.store.shown && !view.store.affordable && w.handle == view.store.label;

    // What does not move or count is baked; a slider's level, the radar's sweep and the store's
    // model are drawn each frame.
    const bool still = entry && w.kind != view::WidgetKind::Slider && w.style != "model" && icon != "radar";
    bool done = false;
    if (still) {
        std::uint64_t bits = mix(kHashStart, icon);
        bits = mix(bits, static_cast<std::uint64_t>(w.kind) | (w.interactable ? 16u : 0u) |
                             (w.value > 0.5f ? 32u : 0u) | (caption.empty() ? 64u : 0u) | (dim_ ? 128u : 0u));
        bits = mix(bits, scale);
        const Bakery::Key key{entry, bits, a.w, a.h, frac(a.x), frac(a.y)};
        done = baked(dl, key, a.x, a.y, IM_COL32_WHITE, [&](ImDrawList* d) {
            look(d, w, a, scale, time, true);
            look(d, w, a, scale, time, false);
        });
    }
    if (!done) look(dl, w, a, scale, time, true);
    if (w.kind == view::WidgetKind::Slider) {
        float k = w.max > w.min ? std::clamp((w.value - w.min) / (w.max - w.min), 0.0f, 1.0f) : 0.0f;
        unsigned fill = rgba(st.text);
        if (w.role == view::WidgetRole::Health) {
            // The health bar's level in the palette's colour; below a quarter it also gets an outline
            // (slowly blinking unless flashes are reduced), so the danger reads without the colour.
            const Role r = health_role(k, 1.0f);
            const Rgba c = colour(settings_.palette, r);
            fill = rgba(c.r, c.g, c.b);
            if (r == Role::health_danger && (settings_.reduce_flashes || std::fmod(time, 0.8) < 0.4))
                dl->AddRect(p0, p1, rgba(c.r, c.g, c.b), 3 * scale, 0, 3 * scale);
        }
        dl->AddRectFilled(p0, ImVec2(a.x + a.w * k, a.y + a.h), fill, 3 * scale);
    }
    if (!done) look(dl, w, a, scale, time, false);

    if (!caption.empty() && w.style != "model") {
        const int align = align_of(st);
        const float size = st.font_size * scale;
        if (w.kind == view::WidgetKind::Panel && a.h > size * 3) {
            // A screen or dialog: its caption is a heading at the top, centred in what the banners and
            // its own buttons beside it (Back, grown with the interface scale) leave of the top.
            Area head{a.x, a.y + 12 * scale, a.w, size * 1.6f};
            const auto keep_clear = [&](const Area& ob) {
                if (!overlap(ob, head)) return;
                const float gap = 12 * scale, right = head.x + head.w;
                if (ob.x + ob.w / 2 > head.x + head.w / 2)
                    head.w = std::max(0.0f, ob.x - gap - head.x);
                else
                    head.x = std::min(right, ob.x + ob.w + gap), head.w = right - head.x;
            };
            for (const view::Banner& b : view.ads.banners)
                keep_clear(banner_area(b, width, height));
            const auto self = static_cast<int32_t>(&w - view.widgets.begin());
            for (const view::Widget& o : view.widgets) {
                if (!o.active || !o.has_rect || !is_button(o)) continue;
                int32_t up = o.parent;
                for (int hops = 0; up >= 0 && up != self && hops < 32; ++hops)
                    up = view.widgets[static_cast<std::size_t>(up)].parent;
                if (up == self) keep_clear(area(o, width, height));
            }
            const content::WidgetStyle* hs = layout_ ? layout_->style("heading") : nullptr;
            float hsize = (hs ? hs->font_size : 34) * scale;
            text(dl, caption, head, hsize, hs ? rgba(hs->text) : rgba(242, 210, 92), 1, false);
        } else {
            const content::Colour c = st.text;
            const unsigned colour = short_of ? rgba(240, 110, 100)
                                    : dim_   ? rgba(c.r / 2 + 40, c.g / 2 + 40, c.b / 2 + 40, c.a)
                                             : rgba(c);
            text(dl, caption, caption_box(w, a, scale), size, colour, align,
                 w.kind == view::WidgetKind::Label);
        }
    }
}

void Screens::marker(ImDrawList* dl, MarkerShape shape, float x, float y, float r, Rgba c) {
    // Baked white about a fixed centre and tinted: markers move, so one image serves every position.
    static const char kMarkerTag = 0;
    // A half position is a pixel's centre, so the baked shape comes out even on both sides. For
    // drawing, x = 100.9 rounds 100.4 to 100, and the marker is centred on pixel 100. The tag
    // above serves through its address, which keeps marker keys apart from widget and minimap
    // keys; the radius is in the key, so a new scale bakes anew.
    constexpr float kCentre = 64.5f;
    const Bakery::Key key{&kMarkerTag, static_cast<std::uint64_t>(shape), r, r, 0, 0};
    const Bakery::Entry* e = find_or_bake(key, dl->Flags, kCentre, kCentre, [&](ImDrawList* s) {
        draw_marker(s, shape, kCentre, kCentre, r, Rgba{255, 255, 255, 255});
    });
    // The direct version takes the real colour and the exact position, as there is no white image
    // to tint.
    if (!e || !e->ok) {
        draw_marker(dl, shape, x, y, r, c);
        return;
    }
    // Texel for pixel: the marker lands on the nearest whole pixel.
    bakery_.draw(dl, *e, std::round(x - 0.5f) + static_cast<float>(e->dx),
                 std::round(y - 0.5f) + static_cast<float>(e->dy), IM_COL32(c.r, c.g, c.b, c.a));
}

Area Screens::minimap_area(float width, float height) const {
    const float scale = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight);
    const float mscale = scale * factor(nullptr, width, height);
    const content::Rect& place = minimap_layout().rect;
    const float size = place.w * mscale, margin = content::kCanvasWidth - place.x - place.w;
    return {width - size - margin * mscale, place.y * mscale, size, size};
}

std::size_t Screens::hud_areas(const view::SceneView& view, float width, float height,
                               std::span<Area> out) const {
    std::size_t n = 0;
    const auto add = [&](const Area& a) {
        if (n < out.size() && a.w > 0 && a.h > 0) out[n++] = a;
    };
    if (view.camera.present) add(minimap_area(width, height));
    for (const view::Widget& w : view.widgets) {
        if (!w.active || !w.has_rect) continue;
        const Area a = area(w, width, height);
        // Screen-sized panels stand behind everything else.
        if (a.h < height * 0.4f || a.w < width * 0.4f) add(a);
    }
    for (const view::Banner& b : view.ads.banners)
        add(banner_area(b, width, height));
    return n;
}

void Screens::hud(ImDrawList* dl, const view::SceneView& view, float width, float height, bool captured) {
    if (!view.camera.present) return;
    const float scale = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight);
    const ImVec2 c(width / 2, height / 2);
    // The scope's own reticle stands in for the crosshair.
    if (!scoped_ && !panel_up(view) && view.player.present && !view.player.dead)
        draw_crosshair(settings_, view.player.aim_on_target, width, height);
    (void)captured;
    // The minimap under the pause button: the player at the centre, forward up, markers around.
    const float mscale = scale * factor(nullptr, width, height);
    const Area m = minimap_area(width, height);
    const float size = m.w, range = 45.0f;
    const ImVec2 mc = at(m, 0.5f, 0.5f);
    static const char kMinimapTag = 0;
    auto frame = [&](ImDrawList* d) {
        d->AddRectFilled(at(m, 0, 0), at(m, 1, 1), rgba(0, 0, 0, 120), 8 * mscale);
        d->AddRect(at(m, 0, 0), at(m, 1, 1), rgba(255, 255, 255, 90), 8 * mscale, 0, 2 * mscale);
    };
    if (!baked(dl, {&kMinimapTag, mix(kHashStart, mscale), m.w, m.h, frac(m.x), frac(m.y)}, m.x, m.y,
               IM_COL32_WHITE, frame))
        frame(dl);
    const platform::Vec3 eye = view.camera.eye;
    platform::Vec3 f = view.camera.forward;
    float fl = std::sqrt(f.x * f.x + f.z * f.z);
    float fx = fl > 1e-5f ? f.x / fl : 0, fz = fl > 1e-5f ? f.z / fl : 1;
    auto to_map = [&](platform::Vec3 p, ImVec2& out) {
        float dx = p.x - eye.x, dz = p.z - eye.z;
        // Right of the player maps right, ahead maps up.
        float right = dx * fz - dz * fx, ahead = dx * fx + dz * fz;
        float k = (size / 2 - 8 * mscale) / range;
        float x = right * k, y = -ahead * k;
        float lim = size / 2 - 6 * mscale;
        bool inside = std::fabs(x) <= lim && std::fabs(y) <= lim;
        x = std::clamp(x, -lim, lim);
        y = std::clamp(y, -lim, lim);
        out = ImVec2(mc.x + x, mc.y + y);
        return inside;
    };
    dl->PushClipRect(at(m, 0, 0), at(m, 1, 1), true);
    for (const view::Actor& a : view.actors) {
        if (a.kind != view::Kind::Enemy || !a.active || !a.alive) continue;
        ImVec2 p;
        // A sniper target, which the player is sent to hit from afar, shows at the map's edge when out
        // of its range, as the objectives do.
        const bool inside = to_map(a.position, p);
        if (!inside && a.look != view::ActorLook::Target) continue;
        // By shape as well as colour: a triangle, a star for one that sees the player.
        const Role r = a.sees_player ? Role::enemy_alert : Role::enemy;
        marker(dl, marker_shape(r), p.x, p.y, (inside ? 4.5f : 3.5f) * mscale, colour(settings_.palette, r));
    }
    for (const view::MapMarker& mk : view.minimap) {
        ImVec2 p;
        const bool inside = to_map(mk.position, p);
        const Role r = mk.icon.find("enemy") != std::string::npos ? Role::enemy : Role::objective;
        // Off the map's edge a marker shows smaller.
        marker(dl, marker_shape(r), p.x, p.y, (inside ? 5.0f : 3.5f) * mscale, colour(settings_.palette, r));
    }
    // The server to hack has no marker of the game's own, yet its mission says to follow the map to it.
    for (const view::Prop& pr : view.props) {
        if (pr.kind != view::Kind::Server || !pr.active || view.hud.hacking) continue;
        ImVec2 p;
        const bool inside = to_map(pr.position, p);
        marker(dl, marker_shape(Role::objective), p.x, p.y, (inside ? 5.0f : 3.5f) * mscale,
               colour(settings_.palette, Role::objective));
    }
    const Rgba me = colour(settings_.palette, Role::player);
    dl->AddTriangleFilled(ImVec2(mc.x, mc.y - 7 * mscale), ImVec2(mc.x - 5 * mscale, mc.y + 5 * mscale),
                          ImVec2(mc.x + 5 * mscale, mc.y + 5 * mscale), rgba(me.r, me.g, me.b));
    dl->PopClipRect();
    // A red edge while health is low.
    if (view.player.present && view.player.max_hit_points > 0 && !view.player.dead &&
        view.player.hit_points < 0.3f * view.player.max_hit_points) {
        const Rgba edge = colour(settings_.palette, Role::health_danger);
        unsigned red = rgba(edge.r, edge.g, edge.b, 90), none = rgba(edge.r, edge.g, edge.b, 0);
        float e = 60 * scale;
        dl->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(width, e), red, red, none, none);
        dl->AddRectFilledMultiColor(ImVec2(0, height - e), ImVec2(width, height), none, none, red, red);
    }
}

namespace {

// The ad stand-ins' buttons, in the corners; `k` is the interface's scale.
Area close_area(float width, float height, float k) {
    // Measured from the right edge, so growth goes inwards: at s = 1 the button is 120 wide and
    // ends 30 short of the edge, at s = 2 it is 240 wide and ends 60 short. ads, hit and
    // widget_area share this, so the button seen is the button pressed.
    float s = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight) * k;
    return {width - 150 * s, 30 * s, 120 * s, 56 * s};
}
Area skip_area(float width, float height, float k) {
    float s = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight) * k;
    return {width - 190 * s, height - 100 * s, 160 * s, 60 * s};
}

}  // namespace

void Screens::ads(ImDrawList* dl, const view::SceneView& view, float width, float height) {
    const float s = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight);
    for (const view::Banner& b : view.ads.banners) {
        const Area a = banner_area(b, width, height);
        const float h = a.h;
        dl->AddRectFilled(at(a, 0, 0), at(a, 1, 1), rgba(235, 235, 225, 230));
        dl->AddRect(at(a, 0, 0), at(a, 1, 1), rgba(90, 90, 90), 0, 0, 2);
        char line[96];
        std::snprintf(line, sizeof line, "Ad %dx%d %s", b.width, b.height, b.label.c_str());
        dl->PushClipRect(at(a, 0, 0), at(a, 1, 1), true);
        // Kept off the frame, so a long name shrinks inside it rather than run into the edges.
        const float pad = std::min(8 * s, a.w * 0.05f);
        text(dl, line, {a.x + pad, a.y, a.w - 2 * pad, a.h}, std::min(18 * s, h * 0.5f), rgba(40, 40, 40), 1,
             false);
        dl->PopClipRect();
    }
    if (view.ads.interstitial) {
        dl->AddRectFilled(ImVec2(0, 0), ImVec2(width, height), rgba(12, 14, 30, 245));
        text(dl, "Advertisement", {0, height * 0.35f, width, 80 * s}, 56 * s, rgba(255, 255, 255), 1, false);
        text(dl, "An interstitial ad stands here. Close it to go on.", {0, height * 0.5f, width, 40 * s},
             24 * s, rgba(200, 200, 210), 1, false);
        Area c = close_area(width, height, interface_scale());
        dl->AddRectFilled(at(c, 0, 0), at(c, 1, 1), rgba(80, 80, 90), 8 * s);
        text(dl, "Close X", c, 24 * s * interface_scale(), rgba(255, 255, 255), 1, false);
    }
    if (view.ads.rewarded) {
        dl->AddRectFilled(ImVec2(0, 0), ImVec2(width, height), rgba(30, 10, 10, 245));
        char line[64];
        std::snprintf(line, sizeof line, "Rewarded video: %d s",
                      static_cast<int>(std::ceil(view.ads.rewarded_left)));
        text(dl, line, {0, height * 0.4f, width, 80 * s}, 52 * s, rgba(255, 255, 255), 1, false);
        text(dl, "Watch to the end for the reward, or skip it for nothing.",
             {0, height * 0.52f, width, 40 * s}, 24 * s, rgba(220, 200, 200), 1, false);
        Area k = skip_area(width, height, interface_scale());
        dl->AddRectFilled(at(k, 0, 0), at(k, 1, 1), rgba(90, 60, 60), 8 * s);
        text(dl, "Skip >>", k, 26 * s * interface_scale(), rgba(255, 255, 255), 1, false);
    }
}

namespace {
// What a mission asks, in a line: its enemies first, then its objective.
void objective_text(const view::SceneView& v, char* out, std::size_t size) {
    const view::MissionBrief& b = v.brief;
    const std::string_view k = b.objective;
    char then[96];
    if (k == "sniper")
        std::snprintf(then, sizeof then, "take the sniper gun and hit every target");
    else if (k == "pickup")
        std::snprintf(then, sizeof then, "find the %s and take it", b.item.empty() ? "item" : b.item.c_str());
    else if (k == "proximity")
        std::snprintf(then, sizeof then, "reach the marked spot");
    else if (k == "explosive")
        std::snprintf(then, sizeof then, "set off the explosive");
    else if (k == "blast")
        std::snprintf(then, sizeof then, "blow up the tank so its metal hits the mark");
    else if (k == "mines")
        std::snprintf(then, sizeof then, "set off %d mines", b.required);
    else if (k == "hacking")
        std::snprintf(then, sizeof then, "hack the server at its terminal");
    else
        std::snprintf(then, sizeof then, "reach the objective");
    const int n = v.hud.enemies_needed;
    if (n > 0)
        std::snprintf(out, size, "Take down %d %s, then %s.", n, n == 1 ? "enemy" : "enemies", then);
    else
        std::snprintf(out, size, "%c%s.", then[0] - 'a' + 'A', then + 1);
}
}  // namespace

bool Screens::store_display(const view::SceneView& view, float width, float height, Area& out,
                            float& k) const {
    if (!view.store.shown) return false;
    const float canvas = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight);
    const view::Widget* price = nullptr;
    for (const view::Widget& w : view.widgets) {
        if (!w.active || !w.has_rect) continue;
        if (w.role == view::WidgetRole::StoreGun) {
            out = area(w, width, height);
            k = canvas * factor(entry_of(w), width, height);
            return true;
        }
        if (w.handle == view.store.label) price = &w;
    }
    // The alternate store shows its gun on a display of its own, with no widget for it: above its price,
    // as wide as the room beside the gun buttons allows, growing with the price's group.
    if (!price) return false;
    const Area p = area(*price, width, height);
    k = canvas * factor(entry_of(*price), width, height);
    const float w =
        std::min(560 * k, 2 * std::min(p.x + p.w / 2 - 370 * canvas, width - 300 * canvas - p.x - p.w / 2));
    const float h = std::min(350 * k, p.y - 110 * canvas);
    if (w <= 0 || h <= 0) return false;
    out = {p.x + p.w / 2 - w / 2, p.y - h - 8 * k, w, h};
    return true;
}

void Screens::show_store_gun(ImDrawList* dl, const view::SceneView& view, float width, float height,
                             double time, Cubes& cubes, int framebuffer_height) {
    Area a;
    float k = 1;
    if (!store_display(view, width, height, a, k)) return;
    if (store_gun_calls_ < kGunCalls) {
        GunCall& g = gun_calls_[static_cast<std::size_t>(store_gun_calls_++)];
        g = {&cubes, looks_, view.store.gun, a, framebuffer_height, time};
        dl->AddCallback(draw_gun_call, &g);
        dl->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    }
    // Its name over it and its figures under it; its price is the game's own label.
    const view::StoreView& st = view.store;
    const content::WidgetStyle* hs = layout_ ? layout_->style("heading") : nullptr;
    text(dl, st.name, {a.x, a.y, a.w, 44 * k}, 36 * k, hs ? rgba(hs->text) : rgba(242, 210, 92), 1, false);
    std::snprintf(line_, sizeof line_, "Damage %.0f   Rate %.1f/s   Magazine %d", st.damage,
                  st.shots_per_second, st.magazine);
    const Area row{a.x, a.y + a.h - 30 * k, a.w, 30 * k};
    dl->AddRectFilled(at(row, 0.05f, 0), at(row, 0.95f, 1), rgba(10, 12, 16, 170), 6 * k);
    text(dl, line_, row, 22 * k, rgba(235, 235, 235), 1, false);
}

void Screens::brief(ImDrawList* dl, const view::SceneView& view, float width, float height) {
    if (view.brief.number <= 0) return;
    // The panel whose button starts the mission.
    const view::Widget* panel = nullptr;
    for (const view::Widget& w : view.widgets)
        if (w.active && w.parent >= 0 && w.action_class == "Mission_control" && w.action == "skip")
            panel = &view.widgets[static_cast<std::size_t>(w.parent)];
    if (!panel || !panel->has_rect) return;
    const Area a = area(*panel, width, height);
    const float k = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight) *
                    factor(entry_of(*panel), width, height);
    std::snprintf(line_, sizeof line_, "Mission %d", view.brief.number);
    text(dl, line_, {a.x, a.y + 76 * k, a.w, 40 * k}, 30 * k, rgba(235, 235, 235), 1, false);
    objective_text(view, line_, sizeof line_);
    text(dl, line_, {a.x + 40 * k, a.y + 136 * k, a.w - 80 * k, 120 * k}, 24 * k, rgba(220, 225, 230), 1,
         true);
    if (view.hud.countdown) {
        std::snprintf(line_, sizeof line_, "Against the clock: %d:%02d",
                      static_cast<int>(view.hud.countdown_left) / 60,
                      static_cast<int>(view.hud.countdown_left) % 60);
        text(dl, line_, {a.x, a.y + 250 * k, a.w, 30 * k}, 22 * k, rgba(242, 210, 92), 1, false);
    }
}

void Screens::figure_separators(ImDrawList* dl, const view::SceneView& view, float width, float height) {
    // A HUD box holding two figures (killed and total, minutes and seconds, targets shot and total)
    // reads as one figure: a slash between the two counts, a colon between minutes and seconds.
    for (std::size_t i = 0; i < view.widgets.size(); ++i) {
        const view::Widget& box = view.widgets[i];
        if (!box.active || !box.has_rect || box.kind != view::WidgetKind::Panel || box.style != "hud_box")
            continue;
        const view::Widget* pair[2] = {nullptr, nullptr};
        int n = 0;
        for (std::size_t j = i + 1; j < view.widgets.size() && n < 3; ++j) {
            const view::Widget& w = view.widgets[j];
            if (w.parent != static_cast<int32_t>(i)) continue;
            if (!w.active || !w.has_rect || w.kind != view::WidgetKind::Label || w.style != "figure" ||
                w.text.empty()) {
                n = 3;
                break;
            }
            if (n < 2) pair[n] = &w;
            ++n;
        }
        if (n != 2) continue;
        if (area(*pair[1], width, height).x < area(*pair[0], width, height).x) std::swap(pair[0], pair[1]);
        const Area a = area(*pair[0], width, height), b = area(*pair[1], width, height);
        const float scale = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight) *
                            factor(entry_of(*pair[0]), width, height);
        const content::WidgetStyle& st = style_of(layout_, *pair[0]);
        const float size = st.font_size * scale;
        ImFont* font = size > 30 ? large_ : small_;
        const Area first = caption_box(*pair[0], a, scale), second = caption_box(*pair[1], b, scale);
        const ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, pair[0]->text.data(),
                                              pair[0]->text.data() + pair[0]->text.size());
        const float end = first.x + std::min(first.w, ts.x);
        if (second.x <= end) continue;
        const bool clock = icon_of(box) == "clock";
        // Centred on the digits' ink rather than on the line as the font sets it: there "/" hangs below
        // the digits' foot and ":" sits at the height of the small letters, both low beside the figures.
        const char sep = clock ? ':' : '/';
        const ImFontGlyph* g = font->FindGlyph(sep);
        const ImFontGlyph* digit = font->FindGlyph('0');
        if (!g || !digit) continue;
        const float k = size / font->FontSize;
        // The figures are labels: drawn as text() draws a wrapped line.
        const float line = text_top(first, ts.y, size, align_of(st), true);
        const float y = line + ((digit->Y0 + digit->Y1) - (g->Y0 + g->Y1)) / 2 * k;
        const float x = end + (second.x - end - g->AdvanceX * k) / 2;
        dl->AddText(font, size, ImVec2(x, y), rgba(st.text), &sep, &sep + 1);
    }
}

void Screens::hack_bar(ImDrawList* dl, const view::SceneView& view, float width, float height) {
    if (!view.hud.hacking || view.hud.hack_progress >= 1 || panel_up(view)) return;
    const float k =
        std::min(width / content::kCanvasWidth, height / content::kCanvasHeight) * interface_scale();
    // Low on the screen, so the rack's front, where the hack also shows, stays clear above it.
    const float w = 360 * k, h = 20 * k, x = (width - w) / 2, y = height * 0.8f;
    const float p = std::clamp(view.hud.hack_progress, 0.0f, 1.0f);
    dl->AddRectFilled(ImVec2(x - 6 * k, y - 34 * k), ImVec2(x + w + 6 * k, y + h + 6 * k),
                      rgba(10, 12, 16, 180), 6 * k);
    dl->AddRectFilled(ImVec2(x, y), ImVec2(x + w * p, y + h), rgba(80, 200, 120), 3 * k);
    dl->AddRect(ImVec2(x, y), ImVec2(x + w, y + h), rgba(235, 235, 235), 3 * k, 0, 2 * k);
    std::snprintf(line_, sizeof line_, "Hacking %d %%", static_cast<int>(p * 100));
    text(dl, line_, {x, y - 30 * k, w, 26 * k}, 22 * k, rgba(235, 235, 235), 1, false);
}

// A banner is drawn 1.2 times its nominal size on the design canvas: 320 by 50 becomes 384 by 60
// at scale 1. A position that is not on the left or the top is put at the right or the bottom,
// flush with the window's edge.
Area Screens::banner_area(const view::Banner& b, float width, float height) {
    const float s = std::min(width / content::kCanvasWidth, height / content::kCanvasHeight);
    const float w = static_cast<float>(b.width) * s * 1.2f, h = static_cast<float>(b.height) * s * 1.2f;
    const bool left =
        b.position == view::BannerPosition::TopLeft || b.position == view::BannerPosition::BottomLeft;
    const bool top =
        b.position == view::BannerPosition::TopLeft || b.position == view::BannerPosition::TopRight;
    return {left ? 0 : width - w, top ? 0 : height - h, w, h};
}

Hit Screens::hit(const view::SceneView& view, float x, float y, float width, float height) const {
    note_banners(view);
    Hit h;
    if (view.ads.interstitial) {
        if (close_area(width, height, interface_scale()).contains(x, y)) h.what = Hit::What::CloseAd;
        return h;
    }
    if (view.ads.rewarded) {
        if (skip_area(width, height, interface_scale()).contains(x, y)) h.what = Hit::What::SkipAd;
        return h;
    }
    // Dialogs draw over the rest and later widgets over earlier ones: the last one under the point of
    // the topmost layer takes it. A dialog up (a pause, a clear, a notice to answer) holds the pointer:
    // the screen and the HUD around it are not pressed through it.
    bool modal = false;
    for (const view::Widget& w : view.widgets)
        modal = modal || (w.active && w.depth == 1 && in_dialog(view, w));
    for (int layer = 1; layer >= (modal ? 1 : 0); --layer)
        for (std::size_t i = view.widgets.size(); i-- > 0;) {
            const view::Widget& w = view.widgets[i];
            if (!w.active || !w.has_rect || in_dialog(view, w) != (layer == 1)) continue;
            if (!area(w, width, height).contains(x, y)) continue;
            if (w.kind != view::WidgetKind::Button && w.kind != view::WidgetKind::Toggle) {
                // A lock or a dialog over the point swallows it; plain labels and groups let it through.
                if (w.style == "lock" || w.kind == view::WidgetKind::Panel) {
                    if (w.style == "lock" || w.style == "panel" || w.style == "notice" || w.style == "screen")
                        return h;
                }
                continue;
            }
            if (!w.interactable) return h;
            h.what = Hit::What::Widget;
            h.widget = w.handle;
            return h;
        }
    return h;
}

bool Screens::widget_area(const view::SceneView& view, std::string_view name, float width, float height,
                          Area& out) const {
    if (name == kCloseAd || name == kSkipAd) {
        if (name == kCloseAd ? !view.ads.interstitial : !view.ads.rewarded) return false;
        out = name == kCloseAd ? close_area(width, height, interface_scale())
                               : skip_area(width, height, interface_scale());
        return true;
    }
    note_banners(view);
    const view::Widget* best = nullptr;
    for (const view::Widget& w : view.widgets) {
        if (!w.active || w.name != name) continue;
        if (!best || (w.interactable && !best->interactable)) best = &w;
    }
    if (!best) return false;
    out = area(*best, width, height);
    return true;
}

void Screens::draw(const view::SceneView& view, float width, float height, double ui_time, bool captured,
                   Cubes& store_gun, int framebuffer_height) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    note_banners(view);
    store_gun_calls_ = 0;
    bakes_left_ = kBakesPerFrame;
    bakery_.begin_frame();
    // The screen and its HUD, then the dialogs over them (a prompt of the HUD never shows through a
    // panel), then the ads over everything. Under every window of the tool's own (the settings screen)
    // and the front end's overlays drawn in the foreground (captions, the focus mark): the game's layer,
    // ads included, is the bottom one.
    for (const view::Widget& w : view.widgets)
        if (w.active && !in_dialog(view, w)) widget(dl, view, w, width, height, ui_time);
    show_store_gun(dl, view, width, height, ui_time, store_gun, framebuffer_height);
    hud(dl, view, width, height, captured);
    hack_bar(dl, view, width, height);
    figure_separators(dl, view, width, height);
    for (const view::Widget& w : view.widgets)
        if (w.active && in_dialog(view, w)) widget(dl, view, w, width, height, ui_time);
    brief(dl, view, width, height);
    ads(dl, view, width, height);
}

}  // namespace commando::desktop
