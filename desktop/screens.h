// The 2D layer over the world: every widget of the scene at its layout rectangle (panels, labels,
// buttons, toggles, sliders, images with procedural sprites), the HUD's crosshair and minimap, and the
// ad stand-ins (banners, the interstitial to close, the rewarded video to skip). Drawn with Dear
// ImGui's draw lists and DejaVu fonts; the game's state is only read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/palette.h"
#include "view/scene_view.h"

struct ImFont;
struct ImDrawList;

namespace commando::content {
class Layout;
class Looks;
struct WidgetLayout;
}  // namespace commando::content

namespace commando::desktop {

class Cubes;
struct Settings;

// What a point of the window would press.
struct Hit {
    enum class What { Nothing, Widget, CloseAd, SkipAd } what = What::Nothing;
    view::ObjHandle widget;
};

struct Area {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The store's gun model, drawn from inside ImGui's command list so it lands in its widget's place.
struct GunCall {
    Cubes* cubes = nullptr;
    const content::Looks* looks = nullptr;
    int kind = 0;
    Area area;
    int framebuffer_height = 0;
    double time = 0;
};

// Looks that change rarely (a widget's fill, icon and border; the minimap's frame and markers) drawn
// once by a small software rasteriser into a texture of their own, then drawn as one quad, texel for
// pixel. A software OpenGL pays dearly for each small triangle of an anti-aliased shape, so this
// keeps the 2D layer's cost near its pixel count. Keyed by everything the look depends on; when the
// texture is full it starts over at the next frame, so no quad already queued reads another look.
class Bakery {
  public:
    static constexpr int kWidth = 1024, kHeight = 1024;  // the texture the baked looks share
    static constexpr int kMaxSide = 400;                 // bigger looks are drawn as shapes
    struct Key {
        const void* what = nullptr;  // the widget's layout entry, or a tag
        std::uint64_t bits = 0;      // sprite name, state and shape, hashed
        float w = 0, h = 0, fx = 0, fy = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        bool ok = false;     // false: could not bake (too big, no texture); draw the shapes
        int dx = 0, dy = 0;  // the image's corner from the floored anchor point
        int w = 0, h = 0;
        int tx = 0, ty = 0;  // its place in the texture
    };

    // Needs the window's GL context.
    void init();
    // Before a frame's first look: when the texture filled up during the last frame, starts over.
    void begin_frame();
    // The entry for `key`, or null when it must be baked.
    const Entry* find(const Key& key) const;
    // Rasterises `list` (drawn at window coordinates; the anchor point `ax`, `ay`) into a new entry
    // and uploads it. One quad per look: split into blocks, the seams cost a software rasteriser more
    // than the clear corners saved. Null when the texture is full: draw the shapes this frame.
    const Entry* bake(const Key& key, const ImDrawList& list, float ax, float ay);
    // Queues the entry's quad with its corner at window point x, y.
    void draw(ImDrawList* dl, const Entry& e, float x, float y, unsigned tint) const;
    void clear();

  private:
    static constexpr int kEntries = 128;
    const Entry* bake_into(Entry& e, const ImDrawList& list, int bx, int by, int w, int h, float ax,
                           float ay);

    std::array<Entry, kEntries> entries_{};
    int count_ = 0;
    int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
    bool full_ = false;                  // a bake found no room this frame
    unsigned texture_ = 0;               // freed with the window's GL context
    std::vector<float> acc_;             // premultiplied RGBA while rasterising
    std::vector<std::uint32_t> pixels_;  // the upload
};

class Screens {
  public:
    // `settings`: the player's palette, crosshair and scale for the HUD, read as they change.
    explicit Screens(const Settings& settings);
    ~Screens();
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;
    // Loads the fonts; false with `error` when no DejaVu font is found (the tool's own font is used).
    bool init(std::string& error);
    void shutdown();
    // The styles the widgets name.
    void set_layout(const content::Layout* layout);
    // The looks table the store's gun is drawn from; null draws no gun.
    void set_looks(const content::Looks* looks) { looks_ = looks; }
    // The sniper's scope is up: it has its own reticle, so the crosshair steps aside.
    void set_scoped(bool scoped) { scoped_ = scoped; }

    // Queues the 2D layer for a window of `width` x `height` pixels; `store_gun` draws the store's gun
    // model inside its rectangle. Call between ImGui::NewFrame and ImGui::Render.
    void draw(const view::SceneView& view, float width, float height, double ui_time, bool captured,
              Cubes& store_gun, int framebuffer_height);

    // The widget or ad button under a window point (topmost first).
    Hit hit(const view::SceneView& view, float x, float y, float width, float height) const;
    // The names `click` knows the ad stand-ins' buttons by.
    static constexpr std::string_view kCloseAd = "ad:close";
    static constexpr std::string_view kSkipAd = "ad:skip";
    // A widget's rectangle in the window (or an ad button's, by the names above): the first effectively
    // active one of that name (pressable ones first). False when none is on screen.
    bool widget_area(const view::SceneView& view, std::string_view name, float width, float height,
                     Area& out) const;
    // The same grown by the interface's scale about the widget's anchor, as drawn and clicked: each
    // group (a top-level widget and its children) as far as the settings ask while it stays in the
    // window and clear of the groups it is clear of at 100 %.
    Area area(const view::Widget& w, float width, float height) const;
    // At 100 %.
    static Area place(const view::Widget& w, float width, float height);
    // Where a button's or label's caption is drawn inside its rectangle `a` (`scale`: the window's over
    // the canvas, times the interface's); one line wider than this shrinks to fit.
    static Area caption_box(const view::Widget& w, const Area& a, float scale);
    // Where an ad banner stands (in its corner, a little larger than its nominal size so it reads).
    static Area banner_area(const view::Banner& b, float width, float height);

    // The banners on screen, which grown widgets keep clear of: before laying out a view's widgets
    // (draw() and hit() take note themselves).
    void note_banners(const view::SceneView& view) const;

    // The widget belongs to a dialog (a panel or notice and what it holds): drawn and pressed over the
    // rest of the screen and the HUD.
    static bool in_dialog(const view::SceneView& view, const view::Widget& w);
    // A dialog is up over a mission (its buttons want the pointer), or an ad covers the screen.
    static bool panel_up(const view::SceneView& view);
    // What the HUD holds on screen, which the overlays drawn over the world (the objective's marker,
    // a hint) keep clear of: its boxes, bars and buttons as drawn, the minimap and the banners (not
    // the screen-sized panels behind them). Fills `out` as far as it goes; returns how many.
    std::size_t hud_areas(const view::SceneView& view, float width, float height, std::span<Area> out) const;

  private:
    void widget(ImDrawList* dl, const view::SceneView& view, const view::Widget& w, float width, float height,
                double time);
    void hud(ImDrawList* dl, const view::SceneView& view, float width, float height, bool captured);
    // The minimap's square: under the pause button, growing like a widget anchored top right.
    Area minimap_area(float width, float height) const;
    void ads(ImDrawList* dl, const view::SceneView& view, float width, float height);
    // The store's gun: its name over it and its figures under it.
    // The store's gun turning on its stand, its name and its figures: in its model's rectangle, or (the
    // alternate store, which has none) on a display above the price.
    bool store_display(const view::SceneView& view, float width, float height, Area& out, float& k) const;
    void show_store_gun(ImDrawList* dl, const view::SceneView& view, float width, float height, double time,
                        Cubes& cubes, int framebuffer_height);
    // The mission panel's number and what the mission asks.
    void brief(ImDrawList* dl, const view::SceneView& view, float width, float height);
    // The hack's progress bar while it runs.
    void figure_separators(ImDrawList* dl, const view::SceneView& view, float width, float height);
    void hack_bar(ImDrawList* dl, const view::SceneView& view, float width, float height);
    void text(ImDrawList* dl, std::string_view s, const Area& a, float size, unsigned colour, int align,
              bool wrap);

    // The widget's fill and icon (`back`), or its toggle box and border (drawn over a slider's level).
    void look(ImDrawList* dl, const view::Widget& w, const Area& a, float scale, double time,
              bool back) const;
    // Draws what `draw` puts in `scratch_` as one baked quad tinted `tint` when it can (anchored at ax,
    // ay); false when the shapes must be drawn.
    template <class Draw>
    bool baked(ImDrawList* dl, const Bakery::Key& key, float ax, float ay, unsigned tint, Draw&& draw);
    // The baked look for `key`, baking what `draw` puts in `scratch_` when this frame may still bake;
    // null when it may not.
    template <class Draw>
    const Bakery::Entry* find_or_bake(const Bakery::Key& key, int flags, float ax, float ay, Draw&& draw);

    void marker(ImDrawList* dl, MarkerShape shape, float x, float y, float r, Rgba c);
    float interface_scale() const;
    // The widget's entry in the layout this draws with, or null.
    const content::WidgetLayout* entry_of(const view::Widget& w) const;
    // The growth of the group of entry `l` (null: the minimap's), worked out again when the window or
    // the scale changes.
    float factor(const content::WidgetLayout* l, float width, float height) const;
    void regroup(float width, float height) const;

    struct Groups {
        std::array<std::vector<int>, 3> root;  // per screen kind and entry: its group's top entry
        std::array<std::vector<float>, 3> factor;
        float width = -1, height = -1, scale = -1;
        Area keep;                 // the Settings button's rectangle the factors were worked out with
        std::vector<Area> bounds;  // scratch: each group's bounds at 100 %
    };
    mutable Groups groups_;
    static constexpr std::size_t kKeepZones = 8;
    mutable std::array<Area, kKeepZones> banner_zones_{};  // in a 1 x 1 window, to tell a change
    mutable std::array<view::Banner, kKeepZones> banner_of_zone_{};
    mutable std::size_t banners_seen_ = 0;

    Bakery bakery_;
    // Baking is spread over frames so that a scene's first frame stays short; until then the
    // shapes are drawn.
    static constexpr int kBakesPerFrame = 1;
    int bakes_left_ = 0;
    std::unique_ptr<ImDrawList> scratch_;
    static constexpr int kGunCalls = 4;
    std::array<GunCall, kGunCalls> gun_calls_{};
    const content::Layout* layout_ = nullptr;
    const Settings& settings_;
    const content::Looks* looks_ = nullptr;
    bool scoped_ = false;
    int store_gun_calls_ = 0;
    bool dim_ = false;         // the look being drawn is of a button the player cannot use now
    char line_[160] = {};      // scratch for the figures' lines
    ImFont* small_ = nullptr;  // baked at the sizes most text is drawn
    ImFont* large_ = nullptr;
};

}  // namespace commando::desktop
