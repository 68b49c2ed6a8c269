// Where each on-screen widget sits and how it is drawn, read from content/layout/*.toml.
//
// Every widget of a scene (an object under the scene's root "Canvas") has one entry, keyed by its
// object path ("Canvas/PausePanel/btnRetry"), in the files of its screen kind: the classic menu, the
// alternate menu, or the mission scenes (one template for all 35). An entry gives the widget's
// rectangle in a virtual 1280x720 canvas, the anchor that keeps it in place when the window's shape
// changes, an optional caption, a style (colours and font, from layout/styles.toml) and an optional
// procedural sprite. Front ends look entries up by path; `commando content check` matches the files
// against the scenes.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/game.h"
#include "content/toml_fields.h"

namespace commando::platform {
class SceneObject;
}

namespace commando::content {

inline constexpr float kCanvasWidth = 1280;
inline constexpr float kCanvasHeight = 720;

// Which scenes a layout file describes.
enum class Screen { Classic, Alternate, Mission };
inline constexpr int kScreenCount = 3;
const char* screen_name(Screen s);  // "classic", "alternate", "mission"
// The screen kind of scene `build_index` under `frontend`: 0 is a menu, 1..35 are missions.
Screen screen_of(Frontend frontend, int build_index);

// The point of the window a widget keeps its distance to. `Stretch` scales the rectangle with the
// window on both axes (backgrounds, full-screen overlays).
enum class Anchor { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight, Stretch };
const char* anchor_name(Anchor a);

enum class TextAlign { Left, Center, Right };

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Rect&) const = default;
};

struct WidgetStyle {
    std::string name;
    Colour fill{0, 0, 0, 0};
    Colour text{255, 255, 255, 255};
    Colour border{0, 0, 0, 0};
    float border_width = 0;
    float font_size = 24;  // in virtual canvas pixels
    TextAlign align = TextAlign::Center;
    std::string file;
    int line = 0;
};

struct WidgetLayout {
    std::string path;
    Rect rect;  // virtual canvas pixels, y down
    Anchor anchor = Anchor::Center;
    // Drawn instead of the widget's own text (buttons have none); a label without one shows its text.
    std::optional<std::string> caption;
    std::string style;
    // A procedural sprite drawn under the caption; empty for none. A widget whose image the game sets
    // (the alternate store's gun buttons) draws the game's sprite instead.
    std::string sprite;
    std::string file;
    int line = 0;
};

class Layout {
  public:
    // Reads a styles file ([style.NAME] tables). False with `error` ("PATH:LINE:COLUMN: what").
    bool add_styles(std::string_view text, const std::string& path, std::string& error);
    // Reads a screen file: `screen = "classic" | "alternate" | "mission"` and one table per widget path.
    // Styles it names must have been added before. A path given twice (in any file) is refused.
    bool add_screen(std::string_view text, const std::string& path, std::string& error);

    // No allocation: the scene view looks widgets up every frame.
    const WidgetLayout* find(Screen screen, std::string_view path) const;
    const WidgetStyle* style(std::string_view name) const;

    const std::vector<WidgetLayout>& widgets(Screen screen) const;
    // Entry `index` of widgets(screen), or null when there is none (a view's widget without an entry
    // has -1 for both).
    const WidgetLayout* entry(int screen, int index) const {
        if (screen < 0 || screen >= kScreenCount || index < 0) return nullptr;
        const std::vector<WidgetLayout>& list = screens_[screen].entries;
        return static_cast<std::size_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)]
                                                             : nullptr;
    }
    const std::vector<WidgetStyle>& styles() const { return styles_; }

  private:
    struct Index {
        std::vector<WidgetLayout> entries;
        std::map<std::string, std::size_t, std::less<>> by_path;
    };
    Index screens_[kScreenCount];
    std::vector<WidgetStyle> styles_;
    std::map<std::string, std::size_t, std::less<>> style_by_name_;
};

// layout/ in the content folder (content/content_dir.h).
std::string layout_dir();
// styles.toml first, then every other *.toml of `dir` in name order.
std::optional<Layout> load_layout(const std::string& dir, std::string& error);

// Where an anchor sits in its window, as fractions of the width and height (the centre for `Center`
// and `Stretch`).
struct AnchorPoint {
    float x = 0.5f, y = 0.5f;
};
AnchorPoint anchor_point(Anchor a);

// The widget's rectangle in a window of `width` x `height` pixels: sizes scale by the smaller of the
// two axis ratios (so shapes keep their proportions) and the anchor keeps the widget's distance to its
// corner, edge or centre; `Stretch` scales each axis by its own ratio.
Rect place(const WidgetLayout& w, float width, float height);
// The same for a rectangle and anchor of the canvas.
Rect place(const Rect& r, Anchor anchor, float width, float height);

// The path of an object from its root: "Canvas/PausePanel/btnRetry".
std::string object_path(const platform::SceneObject& o);
// The same into `out` (cleared first), which keeps its capacity: no allocation once warm.
void object_path(const platform::SceneObject& o, std::string& out);
// A widget: an object below a root object named "Canvas".
bool is_widget(const platform::SceneObject& o);

// The procedural sprites a front end draws in code; layout files and scenes may name only these.
std::span<const std::string_view> sprite_names();
bool known_sprite(std::string_view name);

}  // namespace commando::content
