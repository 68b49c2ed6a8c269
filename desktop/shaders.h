// The world's shaders. Each source is the body without its first line: the desktop puts
// "#version 330 core" before it, a build for the web "#version 300 es", and both may add #define lines
// after that (SHADOW_TAPS 0 for none, 1 or 4; FOG; PLAIN for colours without textures or clouds). So the
// bodies keep to what both languages share: explicit precision, no desktop-only built-ins or extensions.
#pragma once

namespace commando::desktop::shaders {

// The texels of the surface textures are stored at 1 / kSurfaceRange of their brightness.
inline constexpr float kSurfaceRange = 1.25f;

// A box's faces are flat: their light from the sun and the sky is worked out per vertex and passed on
// unblended; per pixel only the texture, the sun's shadow, the shade near the ground and the fog.
inline constexpr const char* kBoxVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
#ifdef FROM_TEXTURE
// Each box's six texels (its colour, the model's columns, its surface) in rows of 256 boxes; a draw's
// boxes are its vertices' in runs of 24, from the box u_first on.
uniform highp sampler2D u_boxes;
uniform int u_first;
#else
layout(location = 2) in vec4 i_colour;
layout(location = 3) in mat4 i_model;
layout(location = 7) in vec4 i_surface;
#endif
uniform mat4 u_view_proj;
uniform mat4 u_shadow;
uniform vec3 u_eye;
uniform vec3 u_light;
uniform vec3 u_sun;
uniform vec3 u_sky_light;
uniform vec3 u_ground_light;
uniform float u_occlusion;
uniform float u_lod;  // log2 of texels a pixel spans per metre away, for the textures' level
flat out vec4 v_ambient;
flat out vec3 v_direct;
flat out float v_occlusion;
out vec3 v_uv;
#if SHADOW_TAPS > 0
out vec3 v_shadow;
#endif
out vec3 v_eye;
out float v_lod;
void main() {
#ifdef FROM_TEXTURE
    int box = u_first + gl_VertexID / 24;
    ivec2 at = ivec2(box % 256 * 6, box / 256);
    vec4 i_colour = texelFetch(u_boxes, at, 0);
    mat4 i_model = mat4(texelFetch(u_boxes, at + ivec2(1, 0), 0), texelFetch(u_boxes, at + ivec2(2, 0), 0),
                        texelFetch(u_boxes, at + ivec2(3, 0), 0), texelFetch(u_boxes, at + ivec2(4, 0), 0));
    vec4 i_surface = texelFetch(u_boxes, at + ivec2(5, 0), 0);
#endif
    vec4 w = i_model * vec4(a_pos, 1.0);
    vec3 n = normalize(mat3(i_model) * a_normal);
    v_ambient = vec4(i_colour.rgb * mix(u_ground_light, u_sky_light, 0.5 + 0.5 * n.y), i_colour.a);
    v_direct = i_colour.rgb * u_sun * max(dot(n, u_light), 0.0);
    // Upright faces darken toward the ground they stand on.
    v_occlusion = n.y > 0.5 ? 0.0 : u_occlusion;
    // Tiles by the box's own size, so a long wall repeats them; fixed boxes also add their place, so
    // the tiles of neighbours (the ground's pieces) line up.
    vec3 size = vec3(length(i_model[0].xyz), length(i_model[1].xyz), length(i_model[2].xyz));
    vec3 p = a_pos * size + i_surface.z * i_model[3].xyz;
    vec3 an = abs(a_normal);
    vec2 uv = an.x > 0.5 ? p.zy : (an.y > 0.5 ? p.xz : p.xy);
    v_uv = vec3(uv * i_surface.y, i_surface.x);
#if SHADOW_TAPS > 0
    v_shadow = (u_shadow * w).xyz;
#endif
    v_eye = w.xyz - u_eye;
    // The level by distance and by how slanted the face is to the eye, worked out per corner: a
    // software renderer pays dearly for the per-pixel derivatives the plain lookup takes.
    float far = length(v_eye);
    // Half the slant's blur: a little shimmer at grazing angles rather than a smeared ground.
    float slant = max(abs(dot(n, v_eye)) / max(far, 0.001), 0.1);
    v_lod = u_lod + log2(max(far * i_surface.y, 0.001)) - 0.5 * log2(slant) - 0.5;
    gl_Position = u_view_proj * w;
}
)";

inline constexpr const char* kBoxFragment = R"(
precision highp float;
precision highp sampler2DArray;
precision highp sampler2DShadow;
flat in vec4 v_ambient;
flat in vec3 v_direct;
flat in float v_occlusion;
in vec3 v_uv;
#if SHADOW_TAPS > 0
in vec3 v_shadow;
#endif
in vec3 v_eye;
in float v_lod;
uniform sampler2DArray u_textures;
uniform sampler2DShadow u_shadow_map;
#ifdef GROUND
precision highp sampler2D;
uniform sampler2D u_baked_sun;
#endif
uniform vec2 u_texel;
uniform vec3 u_sky;
uniform vec3 u_fog;  // where the fog starts, one over its depth, the eye's height
out vec4 o_colour;
float sun_seen() {
#if defined(GROUND)
    // The sun's light on the ground, the still scenery's and the moving boxes' shadows in it.
    return textureLod(u_baked_sun, v_shadow.xy, 0.0).r;
#elif SHADOW_TAPS > 1
    vec2 t = u_texel;
    return 0.25 * (textureLod(u_shadow_map, v_shadow + vec3(-t.x, -t.y, 0.0), 0.0) +
                   textureLod(u_shadow_map, v_shadow + vec3(t.x, -t.y, 0.0), 0.0) +
                   textureLod(u_shadow_map, v_shadow + vec3(-t.x, t.y, 0.0), 0.0) +
                   textureLod(u_shadow_map, v_shadow + vec3(t.x, t.y, 0.0), 0.0));
#elif SHADOW_TAPS > 0
    return textureLod(u_shadow_map, v_shadow, 0.0);
#else
    return 1.0;
#endif
}
void main() {
#ifdef PLAIN
    vec3 tex = vec3(1.0);
#else
    vec3 tex = textureLod(u_textures, v_uv, v_lod).rgb * 1.25;
#endif
    float height = v_eye.y + u_fog.z;
    float shade = 1.0 - v_occlusion * (1.0 - clamp(height * 1.2, 0.0, 1.0));
    vec3 c = tex * (v_ambient.rgb + v_direct * sun_seen()) * shade;
#ifdef FOG
    float fog = clamp((length(v_eye) - u_fog.x) * u_fog.y, 0.0, 1.0);
    c = mix(c, u_sky, fog);
#endif
    o_colour = vec4(c, v_ambient.a);
}
)";

// The sun's shadow map: depth only, of boxes whose corners are already in the world (one draw for
// them all: a software renderer pays for every instance of an instanced draw as for a draw).
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 a_pos;
uniform mat4 u_view_proj;
void main() {
    gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

inline constexpr const char* kDepthFragment = R"(
precision highp float;
void main() {
}
)";

// The ground's light from the sun under the still scenery, one texel for each of the shadow map's: the
// point of the ground's top seen through that texel, compared with the still scenery's depths by the
// four filtered taps the boxes take, drawn once each time that map is.
inline constexpr const char* kBakeVertex = R"(
void main() {
    gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1), 0.0, 1.0);
}
)";

// The point of the ground's top seen through this texel of the sun's map, in the map's coordinates and
// depth: put before the bodies of the ground's light passes below.
inline constexpr const char* kGroundPoint = R"(
precision highp float;
uniform mat4 u_inverse;  // the sun's view back to the world
uniform float u_size;
uniform float u_height;  // the ground's top
vec3 ground_point() {
    vec2 ndc = gl_FragCoord.xy / u_size * 2.0 - 1.0;
    vec4 at = u_inverse * vec4(ndc, 0.0, 1.0);
    vec4 along = u_inverse * vec4(0.0, 0.0, 1.0, 0.0);
    return vec3(ndc, (u_height - at.y) / along.y) * 0.5 + 0.5;
}
)";

inline constexpr const char* kBakeFragment = R"(
precision highp sampler2DShadow;
uniform sampler2DShadow u_still;
uniform vec2 u_texel;
out vec4 o_light;
void main() {
    vec3 s = ground_point();
    vec2 t = u_texel;
    float lit = 0.25 * (textureLod(u_still, s + vec3(-t.x, -t.y, 0.0), 0.0) +
                        textureLod(u_still, s + vec3(t.x, -t.y, 0.0), 0.0) +
                        textureLod(u_still, s + vec3(-t.x, t.y, 0.0), 0.0) +
                        textureLod(u_still, s + vec3(t.x, t.y, 0.0), 0.0));
    o_light = vec4(lit, lit, lit, 1.0);
}
)";

// The ground's light now, one texel for each of the shadow map's: the still scenery's baked light times
// one filtered tap of the moving boxes' own map (half the texels, so that one tap is about as soft as
// the boxes' four), at the point of the ground's top seen through the texel. Drawn over the whole map
// when the still scenery's light is baked, else only round where moving boxes were and are: the ground
// then reads one texel where it read two.
inline constexpr const char* kGroundNowFragment = R"(
precision highp sampler2D;
precision highp sampler2DShadow;
uniform sampler2D u_baked;
uniform sampler2DShadow u_moving;
out vec4 o_light;
void main() {
    vec3 s = ground_point();
    float lit = texelFetch(u_baked, ivec2(gl_FragCoord.xy), 0).r * textureLod(u_moving, s, 0.0);
    o_light = vec4(lit, lit, lit, 1.0);
}
)";

// Puts back the still scenery's depths (a map of the same size) where a moving box was drawn: drawn
// with the moving boxes of the frame before, which cover exactly the texels they wrote.
inline constexpr const char* kRestoreFragment = R"(
precision highp float;
precision highp sampler2D;
uniform sampler2D u_still;
void main() {
    gl_FragDepth = texelFetch(u_still, ivec2(gl_FragCoord.xy), 0).r;
}
)";

// The sky behind everything: a dome of directions about the eye at the far plane, fine enough that its
// colour can be worked out per corner: the gradient from the horizon (the fog's colour, so the ground
// fades into it) to the zenith, the sun's glow, and soft clouds on a plane overhead thinning toward the
// horizon. A software renderer pays for every pixel of sky, so per pixel there is nothing but the
// blend, and at night (STARS) the stars.
inline constexpr const char* kSkyVertex = R"(
precision highp sampler2DArray;
layout(location = 0) in vec3 a_dir;
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform vec3 u_light;
uniform vec3 u_sun;
uniform vec3 u_horizon;
uniform vec3 u_zenith;
uniform float u_stars;
uniform float u_time;
uniform float u_cloud_layer;
uniform float u_clouds;
uniform sampler2DArray u_textures;
out vec3 v_colour;
#ifdef STARS
out vec3 v_dir;
#endif
void main() {
    vec3 d = a_dir;
    float h = d.y;
    float glow = pow(max(dot(d, u_light), 0.0), 24.0);
    vec3 c = mix(u_horizon, u_zenith, sqrt(clamp(h, 0.0, 1.0))) + u_sun * glow * (0.3 - 0.2 * u_stars);
    vec3 lit = mix(u_horizon, vec3(1.0), 0.5 - 0.35 * u_stars) * (0.85 + 0.25 * glow);
    vec2 at = d.xz / (max(h, 0.0) + 0.18) * 0.3 + vec2(u_time * 0.004, u_time * 0.0015);
    float n = textureLod(u_textures, vec3(at, u_cloud_layer), 1.0).r * 1.25;
    float cloud = smoothstep(0.5, 0.74, n) * smoothstep(0.04, 0.3, h) * u_clouds;
    v_colour = mix(c, lit, cloud * 0.85);
#ifdef STARS
    v_dir = d * (1.0 - cloud);
#endif
    gl_Position = (u_view_proj * vec4(u_eye + d * 300.0, 1.0)).xyww;
}
)";

inline constexpr const char* kSkyFragment = R"(
precision highp float;
in vec3 v_colour;
#ifdef STARS
in vec3 v_dir;
#endif
out vec4 o_colour;
void main() {
    vec3 c = v_colour;
#ifdef STARS
    // Points on a fine grid of directions, a few of them lit; none behind the clouds.
    float clear = length(v_dir);
    vec3 q = floor(v_dir / clear * 420.0);
    float r = fract(sin(dot(q, vec3(12.9898, 78.233, 45.164))) * 43758.5453);
    c += vec3(0.9) * step(0.9968, r) * smoothstep(0.75, 1.0, clear) * smoothstep(0.0, 0.15, v_dir.y);
#endif
    o_colour = vec4(c, 1.0);
}
)";

// The sun's (or the moon's) disc: a small square toward the light at the far plane, round by its own
// coordinates, added over the sky.
inline constexpr const char* kSunVertex = R"(
uniform mat4 u_view_proj;
uniform vec3 u_eye;
uniform vec3 u_light;
uniform float u_size;
out vec2 v_at;
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 2 - 1), float((gl_VertexID >> 1) * 2 - 1));
    vec3 side = normalize(cross(u_light, abs(u_light.y) > 0.99 ? vec3(0.0, 0.0, 1.0) : vec3(0.0, 1.0, 0.0)));
    vec3 up = cross(side, u_light);
    vec3 p = u_light + (side * corner.x + up * corner.y) * u_size;
    v_at = corner;
    gl_Position = (u_view_proj * vec4(u_eye + p * 300.0, 1.0)).xyww;
}
)";

inline constexpr const char* kSunFragment = R"(
precision highp float;
in vec2 v_at;
uniform vec3 u_sun;
out vec4 o_colour;
void main() {
    float r = dot(v_at, v_at);
    o_colour = vec4(u_sun * 1.2, smoothstep(1.0, 0.55, r));
}
)";

}  // namespace commando::desktop::shaders
