// The 2D layer over the world: every widget of the scene at its layout rectangle (panels, labels,
// buttons, toggles, sliders, images with procedural sprites), the HUD's crosshair and minimap, and the
// ad stand-ins (banners, the interstitial to close, the rewarded video to skip). Drawn with Dear
// ImGui's draw lists and DejaVu fonts; the game's state is only read.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "view/scene_view.h"

struct ImFont;
struct ImDrawList;

namespace commando::content {
class Layout;
class Looks;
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

class Screens {
  public:
    // Loads the fonts; false with `error` when no DejaVu font is found (the tool's own font is used).
    bool init(std::string& error);
    void shutdown();
    // The styles the widgets name.
    void set_layout(const content::Layout* layout) { layout_ = layout; }
    // The player's palette, crosshair and scale for the HUD; null keeps the built-in looks.
    void set_settings(const Settings* settings) { settings_ = settings; }
    // The looks table the store's gun is drawn from; null keeps the built-in shapes.
    void set_looks(const content::Looks* looks) { looks_ = looks; }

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
    static Area place(const view::Widget& w, float width, float height);

    // A dialog is up over a mission (its buttons want the pointer), or an ad covers the screen.
    static bool panel_up(const view::SceneView& view);

  private:
    void widget(ImDrawList* dl, const view::SceneView& view, const view::Widget& w, float width, float height,
                double time, Cubes& store_gun, int framebuffer_height);
    void hud(ImDrawList* dl, const view::SceneView& view, float width, float height, bool captured);
    void ads(ImDrawList* dl, const view::SceneView& view, float width, float height);
    void text(ImDrawList* dl, std::string_view s, const Area& a, float size, unsigned colour, int align,
              bool wrap);

    static constexpr int kGunCalls = 4;
    std::array<GunCall, kGunCalls> gun_calls_{};
    const content::Layout* layout_ = nullptr;
    const Settings* settings_ = nullptr;
    const content::Looks* looks_ = nullptr;
    int store_gun_calls_ = 0;
    ImFont* small_ = nullptr;  // baked at the sizes most text is drawn
    ImFont* large_ = nullptr;
};

}  // namespace commando::desktop
