/*
 * Loads the widget layout of the game's screens from TOML files and fits it to a window. The
 * styles are read first, then the screen files, because a widget that names an unknown style is
 * refused. Faults found while reading are thrown as DataFault and caught in add_styles and
 * add_screen, which hand them on as false and a message in `error`. Widgets are then looked up by
 * screen and path, where the path has the same "Canvas/..." form that object_path builds from a
 * live object. Rectangles are written for a fixed canvas, and place() maps them to the real width
 * and height.
 */
#include "content/layout.h"
#include "content/content_dir.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/scene_object.h"
#include "platform/text_file.h"
#include "platform/toml_doc.h"

namespace commando::content {

namespace {

// The sprite names a layout file may use; add_screen refuses others, so a new sprite must be
// listed here first.
constexpr std::string_view kSprites[] = {
    // panels and buttons
    "panel", "panel_dark", "panel_light", "button", "button_green", "button_red", "button_blue",
    "button_yellow", "button_round", "frame", "bar", "bar_fill",
    // icons
    "arrow_left", "arrow_right", "arrow_up", "arrow_down", "lock", "coin", "crosshair", "heart", "bullet",
    "target", "clock", "skull", "star", "play", "pause", "fire", "hand", "close", "check", "video", "gear",
    "minimap", "radar", "enemy", "hack", "flag",
    // backgrounds
    "menu_background", "splash_background", "briefing_background", "store_background",
    // guns, for the store and its buttons
    "gun_pistol", "gun_mp4", "gun_mp5", "gun_ak47", "gun_shotgun", "gun_m16",
    // the alternate store's gun buttons, which its behaviour switches between yellow and green
    "gunbtn_yellow_0", "gunbtn_yellow_1", "gunbtn_yellow_2", "gunbtn_yellow_3", "gunbtn_yellow_4",
    "gunbtn_green_0", "gunbtn_green_1", "gunbtn_green_2", "gunbtn_green_3", "gunbtn_green_4"};

// The order must follow the Screen enum: screen_name uses the enum value as an index here, and
// add_screen casts a position here back to a Screen. The entries are literals, so data() is a
// terminated C string.
constexpr std::string_view kScreens[kScreenCount] = {"classic", "alternate", "mission"};

constexpr std::pair<std::string_view, Anchor> kAnchors[] = {{"top_left", Anchor::TopLeft},
                                                            {"top", Anchor::Top},
                                                            {"top_right", Anchor::TopRight},
                                                            {"left", Anchor::Left},
                                                            {"center", Anchor::Center},
                                                            {"right", Anchor::Right},
                                                            {"bottom_left", Anchor::BottomLeft},
                                                            {"bottom", Anchor::Bottom},
                                                            {"bottom_right", Anchor::BottomRight},
                                                            {"stretch", Anchor::Stretch}};

constexpr std::pair<std::string_view, TextAlign> kAligns[] = {
    {"left", TextAlign::Left}, {"center", TextAlign::Center}, {"right", TextAlign::Right}};

template <class T, std::size_t N>
std::vector<std::string_view> names(const std::pair<std::string_view, T> (&table)[N]) {
    std::vector<std::string_view> out;
    for (const auto& [n, v] : table)
        out.push_back(n);
    return out;
}

// Throws when the word is not in the table, with the accepted words in the message, so it must be
// called inside a try that catches DataFault. `at` is the file position put in front of the
// message.
template <class T, std::size_t N>
T pick(const std::pair<std::string_view, T> (&table)[N], const std::string& word, const std::string& at,
       const char* what) {
    for (const auto& [n, v] : table)
        if (n == word) return v;
    throw DataFault{at + "unknown " + what + " '" + word + "' (" + one_of(names(table)) + ")"};
}

// A widget path: "Canvas/..." with no empty step.
bool good_path(std::string_view p) {
    // "Canvas/" on its own fails as well, since it ends with a slash.
    if (!p.starts_with("Canvas/") || p.ends_with('/')) return false;
    return p.find("//") == std::string_view::npos;
}

WidgetStyle read_style(const std::string& path, const std::string& name, const toml::table& t) {
    Fields f(path, t, "style." + name);
    // A fresh style supplies the fallback for each optional field below, so a field left out of
    // the file keeps the struct's default.
    WidgetStyle s;
    s.name = name;
    s.file = path;
    s.line = line_of(t);
    s.fill = f.colour("fill", false, s.fill);
    s.text = f.colour("text", false, s.text);
    s.border = f.colour("border", false, s.border);
    s.border_width = static_cast<float>(f.number("border_width", false, s.border_width, 0, 32));
    s.font_size = static_cast<float>(f.number("font_size", false, s.font_size, 6, 200));
    if (const toml::node* n = f.node("align", false)) {
        // The type is tested before the value is dereferenced below, because value() is empty for
        // a node that is not a string.
        if (!n->is_string()) throw DataFault{f.where(*n) + "'" + f.full("align") + "' must be a string"};
        s.align = pick(kAligns, std::string(*n->value<std::string_view>()), f.where(*n), "alignment");
    }
    f.finish();
    return s;
}

}  // namespace

const char* screen_name(Screen s) {
    return kScreens[static_cast<int>(s)].data();
}

Screen screen_of(Frontend frontend, int build_index) {
    // Build index 0 is the menu, the one scene whose layout depends on the front end; index 7 is
    // Mission with either.
    if (build_index != 0) return Screen::Mission;
    return frontend == Frontend::Alternate ? Screen::Alternate : Screen::Classic;
}

const char* anchor_name(Anchor a) {
    for (const auto& [n, v] : kAnchors)
        if (v == a) return n.data();
    return "center";
}

// Styles are added one by one as they are read, so those ahead of a fault stay in the Layout when
// this returns false. load_layout discards the whole Layout in that case.
bool Layout::add_styles(std::string_view text, const std::string& path, std::string& error) {
    auto root = platform::parse_toml(text, path, error);
    if (!root) return false;
    try {
        Fields top(path, *root, "");
        const toml::table* styles = top.table("style", true);
        top.finish();
        for (const auto& [k, v] : *styles) {
            const std::string name(k.str());
            const toml::table* t = v.as_table();
            if (!t) throw DataFault{top.where(v) + "'style." + name + "' must be a table"};
            // The map covers styles from earlier calls too, so a name must be unique across files,
            // not just within one.
            if (auto it = style_by_name_.find(name); it != style_by_name_.end())
                throw DataFault{top.where(v) + "style '" + name + "' is already defined at " +
                                styles_[it->second].file + ":" + std::to_string(styles_[it->second].line)};
            // If read_style throws, neither container has changed. The push comes before the
            // emplace, so size() - 1 is the new style's position and the map never points past the
            // end.
            styles_.push_back(read_style(path, name, *t));
            style_by_name_.emplace(name, styles_.size() - 1);
        }
    } catch (const DataFault& f) {
        error = f.message;
        return false;
    }
    return true;
}

bool Layout::add_screen(std::string_view text, const std::string& path, std::string& error) {
    auto root = platform::parse_toml(text, path, error);
    if (!root) return false;
    // Entries are kept only when the whole file is good.
    std::vector<WidgetLayout> read;
    Screen screen = Screen::Classic;
    try {
        const toml::node* s = root->get("screen");
        if (!s) throw DataFault{path + ": missing field 'screen' (" + one_of({kScreens, kScreens + 3}) + ")"};
        const auto word = s->value<std::string_view>();
        const auto* at = std::find(std::begin(kScreens), std::end(kScreens), word.value_or(""));
        if (!s->is_string() || at == std::end(kScreens))
            throw DataFault{platform::toml_where(path, s->source()) + "'screen' must be " +
                            one_of({kScreens, kScreens + 3})};
        // The position is the enum value: "alternate" is at 1, so it becomes the Screen with value
        // 1.
        screen = static_cast<Screen>(at - std::begin(kScreens));
        // Used only to look for duplicates here; new entries wait in `read` until the file has
        // passed.
        const Index& index = screens_[static_cast<int>(screen)];

        for (const auto& [k, v] : *root) {
            const std::string key(k.str());
            if (key == "screen") continue;
            const std::string at_v = platform::toml_where(path, v.source());
            const toml::table* t = v.as_table();
            if (!good_path(key))
                throw DataFault{at_v + "'" + key + "' is not a widget path (\"Canvas/...\")"};
            if (!t) throw DataFault{at_v + "'" + key + "' must be a table"};
            // Several files may lay out the same screen, but each path only once per screen. The
            // same path on another screen is no clash.
            if (auto it = index.by_path.find(key); it != index.by_path.end())
                throw DataFault{at_v + "'" + key + "' is already laid out at " +
                                index.entries[it->second].file + ":" +
                                std::to_string(index.entries[it->second].line)};
            for (const WidgetLayout& w : read)
                if (w.path == key)
                    throw DataFault{at_v + "'" + key + "' is already laid out at " + w.file + ":" +
                                    std::to_string(w.line)};

            Fields f(path, *t, key);
            WidgetLayout w;
            w.path = key;
            w.file = path;
            w.line = line_of(*t);
            // The wide bounds let a slightly negative x or y reach the canvas test below, whose
            // message explains the limits.
            const auto r = f.numbers<4>("rect", true, {}, -10000, 10000);
            w.rect = {r[0], r[1], r[2], r[3]};
            const toml::node* rn = f.node("rect", true);
            if (w.rect.w <= 0 || w.rect.h <= 0)
                throw DataFault{f.where(*rn) + "'" + f.full("rect") +
                                "' must have a width and height above 0"};
            // Touching the edge is allowed: x = 1180 with width 100 ends at 1280 and passes, while
            // width 101 is refused.
            if (w.rect.x < 0 || w.rect.y < 0 || w.rect.x + w.rect.w > kCanvasWidth ||
                w.rect.y + w.rect.h > kCanvasHeight)
                throw DataFault{f.where(*rn) + "'" + f.full("rect") +
                                "' must lie inside the 1280 x 720 canvas ([x, y, width, height])"};
            w.anchor = pick(kAnchors, f.string("anchor", true), f.where(*f.node("anchor", true)), "anchor");
            // The caption stays unset when the field is absent, which differs from a caption that
            // is present but empty.
            if (const toml::node* c = f.node("caption", false)) {
                w.caption = f.string("caption", false);
                // size() counts bytes, not letters, so a UTF-8 letter such as é uses two of the
                // 200.
                if (w.caption->size() > 200)
                    throw DataFault{f.where(*c) + "'" + f.full("caption") + "' is longer than 200 bytes"};
            }
            w.style = f.string("style", true);
            // Styles must have been added before the screens that use them; a style added later
            // does not help.
            if (!style(w.style))
                throw DataFault{f.where(*f.node("style", true)) + "unknown style '" + w.style +
                                "' (styles are defined in styles.toml)"};
            w.sprite = f.string("sprite", false);
            // An empty name skips the check, so a widget may go without a sprite.
            if (!w.sprite.empty() && !known_sprite(w.sprite))
                throw DataFault{f.where(*f.node("sprite", false)) + "unknown sprite '" + w.sprite + "'"};
            f.finish();
            read.push_back(std::move(w));
        }
    } catch (const DataFault& f) {
        error = f.message;
        return false;
    }
    Index& index = screens_[static_cast<int>(screen)];
    for (WidgetLayout& w : read) {
        // The size before the push is the index the entry is about to get. The path is copied into
        // the map first, because the next line moves the entry away.
        index.by_path.emplace(w.path, index.entries.size());
        index.entries.push_back(std::move(w));
    }
    return true;
}

// Returns null for a path that is not laid out. The pointer leads into the screen's vector, so a
// later add_screen for that screen can invalidate it, and it must not outlive the Layout.
const WidgetLayout* Layout::find(Screen screen, std::string_view path) const {
    const Index& index = screens_[static_cast<int>(screen)];
    auto it = index.by_path.find(path);
    return it == index.by_path.end() ? nullptr : &index.entries[it->second];
}

const WidgetStyle* Layout::style(std::string_view name) const {
    auto it = style_by_name_.find(name);
    return it == style_by_name_.end() ? nullptr : &styles_[it->second];
}

const std::vector<WidgetLayout>& Layout::widgets(Screen screen) const {
    return screens_[static_cast<int>(screen)].entries;
}

std::string layout_dir() {
    return (std::filesystem::path(content_dir()) / "layout").string();
}

// Gives a complete Layout or none: the first file that cannot be read or has a fault ends the load
// with `error` set.
std::optional<Layout> load_layout(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    // Only the folder itself is listed, not its subfolders. A failed increment(ec) ends the loop,
    // and the test after it tells that apart from a normal end. styles.toml is left out because it
    // is read separately, with a different reader.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".toml" && it->path().filename() != "styles.toml")
            files.push_back(it->path().string());
    if (ec) {
        error = dir + ": cannot read the layout folder: " + ec.message();
        return std::nullopt;
    }
    // Fixes the order in which widgets are stored and which of two clashing files is reported, as
    // directory order is unspecified.
    std::sort(files.begin(), files.end());
    Layout layout;
    const std::string styles = (fs::path(dir) / "styles.toml").string();
    // Must stay ahead of the loop below, since add_screen checks each widget's style against those
    // already loaded.
    auto text = platform::read_text_file(styles, "layout styles file", error);
    if (!text || !layout.add_styles(*text, styles, error)) return std::nullopt;
    for (const std::string& f : files) {
        text = platform::read_text_file(f, "layout file", error);
        if (!text || !layout.add_screen(*text, f, error)) return std::nullopt;
    }
    return layout;
}

// The anchor as a fraction of the width and height: 0 is left or top, 0.5 the middle, 1 right or
// bottom. Center takes the default branch.
AnchorPoint anchor_point(Anchor a) {
    switch (a) {
        case Anchor::TopLeft:
            return {0, 0};
        case Anchor::Top:
            return {0.5f, 0};
        case Anchor::TopRight:
            return {1, 0};
        case Anchor::Left:
            return {0, 0.5f};
        case Anchor::Right:
            return {1, 0.5f};
        case Anchor::BottomLeft:
            return {0, 1};
        case Anchor::Bottom:
            return {0.5f, 1};
        case Anchor::BottomRight:
            return {1, 1};
        default:
            return {};
    }
}

Rect place(const WidgetLayout& w, float width, float height) {
    return place(w.rect, w.anchor, width, height);
}

// Keeps a rectangle's offset from its anchor, scaled. In a 2560 x 720 window sx is 2 and sy is 1,
// so s is 1: {1180, 310, 100, 100} anchored right gets x = 2560 + (1180 - 1280) = 2460, still 100
// from the right edge, and keeps y = 310. With Stretch it becomes {2360, 310, 200, 100}.
Rect place(const Rect& r, Anchor anchor, float width, float height) {
    const float sx = width / kCanvasWidth, sy = height / kCanvasHeight;
    if (anchor == Anchor::Stretch) return {r.x * sx, r.y * sy, r.w * sx, r.h * sy};
    // One scale for both axes keeps the shape; the smaller one keeps the result within the window.
    const float s = std::min(sx, sy);
    const AnchorPoint k = anchor_point(anchor);
    const float ax = k.x, ay = k.y;
    return {ax * width + (r.x - ax * kCanvasWidth) * s, ay * height + (r.y - ay * kCanvasHeight) * s, r.w * s,
            r.h * s};
}

namespace {
// Recurses to the root before adding its own name, so the names come out root first, as in
// "Canvas/Panel/Button". It must not clear `out`, which already holds the parents' part.
void append_path(const platform::SceneObject& o, std::string& out) {
    if (o.parent()) {
        append_path(*o.parent(), out);
        out += '/';
    }
    out += o.name();
}
}  // namespace

void object_path(const platform::SceneObject& o, std::string& out) {
    // Clearing instead of making a new string lets a caller reuse one buffer over many objects.
    out.clear();
    append_path(o, out);
}

std::string object_path(const platform::SceneObject& o) {
    std::string s;
    object_path(o, s);
    return s;
}

// True for objects anywhere below a root named "Canvas". The root itself has no parent and is not
// a widget, which agrees with good_path refusing a bare "Canvas".
bool is_widget(const platform::SceneObject& o) {
    const platform::SceneObject* root = o.parent();
    if (!root) return false;
    while (root->parent())
        root = root->parent();
    return root->name() == "Canvas";
}

std::span<const std::string_view> sprite_names() {
    // The span views a constant array, so it stays valid for the whole run.
    return kSprites;
}

bool known_sprite(std::string_view name) {
    return std::find(std::begin(kSprites), std::end(kSprites), name) != std::end(kSprites);
}

}  // namespace commando::content
