// A small OpenGL 3.3 core renderer for the world: one unit cube mesh drawn instanced, each instance with
// its own transform, colour and surface (a layer of the generated textures, tiled by the box's size),
// lit by the sun and the sky, shadowed by a sun shadow map fitted round the eye, darkened where it meets
// the ground, faded by distance into a sky of a gradient, a sun disc and clouds (or stars).
//
// A software renderer pays for every pixel, so each draw first plans what to send: boxes wholly outside
// the view are dropped; opaque ones go nearest first, so that the depth test spares the pixels they hide,
// and the transparent ones farthest first, so that they blend in order. Boxes wholly nearer than where
// the fog starts are drawn by a shader without fog, and the floors are cut so that the part round the eye
// is too. Ties keep the order the boxes were queued in, so the same scene gives the same picture.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "content/material.h"

namespace commando::desktop {

struct Lighting {
    glm::vec3 sky{0.55f, 0.70f, 0.86f};        // at the horizon, and the fog's colour
    glm::vec3 zenith{0.30f, 0.48f, 0.78f};     // overhead
    glm::vec3 light_dir{0.35f, 0.85f, 0.40f};  // towards the sun
    glm::vec3 sun{1.0f, 0.96f, 0.88f};         // the sun's colour and strength
    float ambient = 0.45f;                     // the sky's light against the sun's
    float fog_start = 40.0f;
    float fog_end = 160.0f;
    bool stars = false;     // a night sky: stars, no sun disc
    float time = 0;         // seconds, for the clouds' drift
    float pixel = 0.0016f;  // the angle one pixel spans (radians), for the textures' level of detail
};

// How much the renderer does per pixel: the graphics presets' part of it.
struct Quality {
    int shadow_size = 1024;        // texels a side of the sun's shadow map; 0 for none
    int shadow_taps = 1;           // 1: one filtered tap; 4: four, for softer edges
    float shadow_reach = 45;       // metres from the eye the shadow map covers
    bool sky = true;               // draw the sky (the world's renderer only)
    bool ground_occlusion = true;  // darken faces where they meet the ground
    bool textures = true;          // the surfaces' textures and the clouds; false for plain colours
    bool operator==(const Quality&) const = default;
};

// The six sides of a view, from its projection times view matrix.
struct Frustum {
    explicit Frustum(const glm::mat4& view_proj);
    // False when the sphere lies wholly outside one side.
    bool sees(const glm::vec3& centre, float radius) const;

    glm::vec4 planes[6];  // normalised, the inside positive
};

class Cubes {
  public:
    struct Instance {
        float colour[4];
        float model[16];
        // The texture layer, one over the tile's size in metres, 1 when the tiles are fixed to the
        // world (walls, ground: neighbours line up) or 0 to the box (moving parts), and spare.
        float surface[4];
    };

    // False with `error` when the shaders do not build (no usable OpenGL 3.3 core). `textures`: the
    // generated texture array (Surfaces), 0 for plain colours.
    bool init(std::string& error, unsigned textures = 0, const Quality& quality = {}, int texture_size = 128);
    void shutdown();
    // Before init: the boxes read from a texture by plain draws, not sent as instances (always so in
    // the browser, whose software renderer pays a whole draw for each instance).
    void set_boxes_from_texture(bool on) { from_texture_ = on; }
    // Rebuilds the shaders and the shadow map for other settings; false with `error` as init.
    bool set_quality(const Quality& quality, std::string& error);
    const Quality& quality() const { return quality_; }
    // Another texture array (Surfaces) of `size` texels a side; 0 for plain colours.
    void set_textures(unsigned textures, int size) {
        textures_ = textures ? textures : own_textures_;
        texture_size_ = size;
    }

    // Queues one box: `model` maps the unit cube (-0.5..0.5) into the world. Colours with alpha below
    // 1 are drawn after the opaque ones. `material` tiles its faces; `fixed` ties the tiles to the world
    // rather than to the box (for what never moves).
    void add(const glm::mat4& model, const glm::vec4& colour,
             content::Material material = content::Material::None, bool fixed = false);
    // A box by centre, half extents and colour, axis-aligned, its tiles fixed to the world.
    void add_box(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour,
                 content::Material material = content::Material::None);
    // An opaque axis-aligned box under everything else (the ground): drawn after the other opaque boxes,
    // whatever its distance, since what stands on it hides part of it. It takes shadows but casts none.
    void add_floor(const glm::vec3& centre, const glm::vec3& half, const glm::vec4& colour,
                   content::Material material = content::Material::None);

    // Draws what was queued with this camera and clears the queue. `mirrored`: the transform flips the
    // world's handedness (the game's coordinates are left-handed). With shadows on, the sun's shadow
    // map is drawn first from the same queue.
    void draw(const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light, bool mirrored);
    void clear();

    // Where the last draw's time went, in milliseconds, when timed (each part waits for the renderer
    // to finish it, so only for measuring): the shadow map, the opaque boxes, the sky, the transparent.
    struct Timings {
        double shadow = 0, opaque = 0, sky = 0, clear = 0;
    };
    void set_timed(bool timed) { timed_ = timed; }
    const Timings& timings() const { return timings_; }

    // The sun's view over the square of `reach` metres round `eye`, moved in steps of whole texels of a
    // map `size` texels a side so the shadows' edges do not crawl as the eye moves, and coarse ones
    // (a sixteenth of the reach), so the still scenery's map is kept while the eye walks a few metres.
    static glm::mat4 sun_view_proj(const glm::vec3& eye, const glm::vec3& light_dir, float reach, int size);

    std::size_t queued() const { return opaque_.size() + floors_.size() + clear_.size(); }
    // Boxes with alpha below 1 are queued (they blend over what is drawn before them).
    bool has_transparent() const { return !clear_.empty(); }

    // What the next draw sends, in order (no OpenGL needed): the boxes without fog, then the opaque
    // ones with fog, then the transparent ones. `draw` plans the same way.
    // Boxes wholly beyond `fog_end` (the draw distance) are dropped, and opaque details (smaller than
    // a head) that would span less than `smallest` radians from the eye (a face's eye far off: a pixel
    // or two at most).
    void plan(const glm::mat4& view_proj, const glm::vec3& eye, float fog_start, float fog_end = 1e30f,
              float smallest = 0);
    const std::vector<Instance>& planned() const { return staging_; }
    std::size_t planned_plain() const { return plain_; }  // of them, drawn without fog
    std::size_t planned_solid() const { return solid_; }  // drawn opaque (the plain ones included)

  private:
    struct Floor {
        glm::vec3 centre, half;
        glm::vec4 colour;
        content::Material material;
    };
    struct Order {
        float key;
        uint32_t index;  // the queue's order, for ties
    };
    struct Program {
        unsigned id = 0;
        int view_proj = -1, eye = -1, sky = -1, light = -1, sun = -1, sky_light = -1, ground_light = -1,
            fog = -1, lod = -1, shadow = -1, textures = -1, shadow_map = -1, texel = -1, occlusion = -1,
            first = -1;
        bool ground = false;  // reads the ground's baked light and the moving boxes' map
    };
    struct SkyProgram {
        unsigned id = 0;
        int view_proj = -1, eye = -1, light = -1, sun = -1, horizon = -1, zenith = -1, stars = -1, time = -1,
            textures = -1, cloud_layer = -1, clouds = -1, size = -1;
    };
    // Sorts the boxes of `list` in view, nearest first (or farthest first), in one pass: into
    // `order_` those wholly nearer than `plain_within`, the rest into `far_order_`.
    void sort_in_view(const std::vector<Instance>& list, const Frustum& view, const glm::vec3& eye,
                      bool nearest_first, float plain_within, float drop_beyond = 1e30f, float smallest = 0);
    void stage(const std::vector<Instance>& list, const std::vector<Order>& order);
    void stage_floor(const glm::vec3& lo, const glm::vec3& hi, const Floor& f, const Frustum& view);
    void upload();
    void draw_range(std::size_t first, std::size_t count);
    // Draws boxes [first, floors) by `boxes` and the floors [floors, end) by `ground` (or `boxes`).
    void draw_part(const Program& boxes, const Program& ground, std::size_t first, std::size_t floors,
                   std::size_t end, const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light);
    void use(const Program& p, const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light);
    bool build_programs(std::string& error);
    void drop_programs();
    void make_shadow_map();
    void drop_shadow_map();
    // The sun's shadow map from the opaque boxes within its reach. The still ones (queued with tiles
    // fixed to the world: walls, scenery) are drawn into a map of their own only when they or the sun's
    // view change; each frame that map's depths are put back where the moving boxes were, and the
    // moving boxes drawn over them, which gives the same map as drawing everything afresh.
    void draw_shadows(const glm::vec3& eye, const Lighting& light);
    void make_sky_dome();
    void draw_sky(const glm::mat4& view_proj, const glm::vec3& eye, const Lighting& light);

    Quality quality_;
    bool timed_ = false;
    Timings timings_;
    Program fogged_, plain_program_;
    // For the ground where the boxes take four taps: its light now, the still scenery's baked light with
    // the moving boxes' shadows put in (0 ids elsewhere).
    Program fogged_ground_, plain_ground_;
    unsigned bake_program_ = 0, now_program_ = 0;
    int bake_inverse_ = -1, bake_size_ = -1, bake_height_ = -1, bake_texel_ = -1;
    int now_view_proj_ = -1, now_inverse_ = -1, now_size_ = -1, now_height_ = -1;
    SkyProgram sky_[2];  // by day, and at night with stars
    SkyProgram sun_;
    unsigned depth_program_ = 0, restore_program_ = 0;
    int depth_view_proj_ = -1, restore_view_proj_ = -1;
    unsigned textures_ = 0, own_textures_ = 0;
    int texture_size_ = 128;
    unsigned shadow_map_ = 0, shadow_fbo_ = 0, no_shadow_ = 0;
    glm::mat4 shadow_matrix_{1.0f};  // world to the shadow map's texture space
    bool shadow_drawn_ = false;
    unsigned still_map_ = 0, still_fbo_ = 0;                     // the still scenery's depths alone
    unsigned moving_map_ = 0, moving_fbo_ = 0;                   // the moving boxes' alone, for the ground
    unsigned ground_light_ = 0, ground_fbo_ = 0, no_light_ = 0;  // the still scenery's, baked
    unsigned ground_now_ = 0, ground_now_fbo_ = 0;               // with the moving boxes' shadows
    unsigned compare_ = 0;  // a sampler of the still map for the bake: filtered and compared
    bool still_valid_ = false;
    glm::mat4 still_sun_{0.0f};  // the sun's view they were drawn with
    float still_ground_ = 0;     // the ground's top the ground's light was baked for
    bool ground_baked_ = false;
    // The still boxes that map holds and those of this frame; the moving boxes of this frame.
    std::vector<Instance> still_drawn_, still_now_, moving_now_;
    // Rectangles of the sun's view (x0, y0, x1, y1) round the moving boxes the maps hold, a figure's
    // parts in one, and those of this frame's: where the still depths go back the next frame.
    std::vector<glm::vec4> moving_rects_, next_rects_;
    // Puts the rectangles round `list`'s boxes as `sun` sees them into `next_rects_`.
    void bound_moving(const std::vector<Instance>& list, const glm::mat4& sun, float texel);
    // The shadow pass's boxes as corners in the world, eight a box, drawn by one index list.
    unsigned corner_vao_ = 0, corner_buffer_ = 0, corner_index_ = 0;
    std::size_t corner_capacity_ = 0, corner_used_ = 0, corner_base_ = 0;  // in boxes
    std::size_t corner_indexed_ = 0;                                       // boxes the index list covers
    std::vector<glm::vec3> corners_;
    unsigned char corner_of_[36] = {};  // the cube's triangles as corners (x, y, z bits)
    // Puts `list`'s boxes as corners after those already in `corners_`.
    void add_corners(const std::vector<Instance>& list);
    void upload_corners();
    void draw_corners(std::size_t first, std::size_t count);
    unsigned sky_vao_ = 0, sky_mesh_ = 0, sky_index_ = 0;
    int sky_indices_ = 0;
    unsigned vao_ = 0, mesh_ = 0, indices_ = 0, instances_ = 0;
    // From a texture: `instances_` is a texture of six texels a box, and the mesh and its indices are
    // kBoxBatch cubes', a draw of up to that many boxes at a time from the box `u_first` names.
    bool from_texture_ = false;
    int first_at_ = -1;  // u_first of the program in use
    void upload_texture(std::size_t count);
    std::size_t capacity_ = 0;  // instances the GPU buffer holds
    std::size_t used_ = 0;      // of them, written since the buffer was last renewed
    std::size_t base_ = 0;      // where this draw's plan starts in it
    std::size_t plain_ = 0, solid_ = 0;
    std::size_t plain_boxes_ = 0, fogged_boxes_ = 0;  // where the floors start in each part
    std::vector<Instance> opaque_, clear_, staging_;
    std::vector<Floor> floors_;
    std::vector<Order> order_, far_order_;
    // Floor pieces round the eye, waiting for the plain part of the plan; the rest of the floors are
    // kept for the fogged part.
    std::vector<Instance> near_floor_, far_floor_;
};

}  // namespace commando::desktop
