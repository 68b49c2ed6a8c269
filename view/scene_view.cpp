#include "view/scene_view.h"

#include "platform/engine.h"

namespace commando::view {

const char* kind_name(Kind k) {
    switch (k) {
        case Kind::Wall:
            return "wall";
        case Kind::Barrier:
            return "barrier";
        case Kind::Trigger:
            return "trigger";
        case Kind::Player:
            return "player";
        case Kind::Enemy:
            return "enemy";
        case Kind::Pickup:
            return "pickup";
        case Kind::Dummy:
            return "dummy";
        case Kind::Explosive:
            return "explosive";
        case Kind::Mine:
            return "mine";
        case Kind::Marked:
            return "marked";
        case Kind::Door:
            return "door";
    }
    return "?";
}

const char* widget_kind_name(WidgetKind k) {
    switch (k) {
        case WidgetKind::Panel:
            return "panel";
        case WidgetKind::Label:
            return "label";
        case WidgetKind::Button:
            return "button";
        case WidgetKind::Toggle:
            return "toggle";
        case WidgetKind::Slider:
            return "slider";
        case WidgetKind::Image:
            return "image";
    }
    return "?";
}

// Keeps the strings' memory: clear() instead of a fresh object.
void Box::reset() {
    handle = {};
    kind = Kind::Wall;
    centre = half = {};
    solid = active = true;
    layer = 0;
    name.clear();
    tag.clear();
}

void Actor::reset() {
    handle = {};
    kind = Kind::Enemy;
    position = {};
    forward = {0, 0, 1};
    yaw = hit_points = max_hit_points = 0;
    active = alive = true;
    ragdoll = replaced = sees_player = false;
    shots_fired = 0;
    name.clear();
}

void Prop::reset() {
    handle = {};
    kind = Kind::Pickup;
    position = {};
    forward = {0, 0, 1};
    active = true;
    broken = animating = sniper = false;
    weapon_index = -1;
    blast_radius = 0;
    name.clear();
    tag.clear();
}

void PlayerView::reset() {
    std::string w = std::move(weapon);
    w.clear();
    *this = PlayerView{};
    weapon = std::move(w);
}

void Widget::reset() {
    handle = {};
    kind = WidgetKind::Panel;
    parent = -1;
    depth = 0;
    path.clear();
    name.clear();
    text.clear();
    sprite.clear();
    value = min = 0;
    max = 1;
    active = interactable = locked = has_rect = false;
    rect = {};
    layout = nullptr;
}

void MapMarker::reset() {
    handle = {};
    position = {};
    icon.clear();
}

void Sound::reset() {
    source = {};
    clip.clear();
    position = {};
    positional = false;
    seconds = 0;
}

void Banner::reset() {
    label.clear();
    width = height = 0;
    position = BannerPosition::TopLeft;
    loaded = false;
}

const Widget* SceneView::widget(std::string_view path) const {
    for (const Widget& w : widgets)
        if (w.path == path) return &w;
    return nullptr;
}

const Widget* SceneView::widget(ObjHandle h) const {
    for (const Widget& w : widgets)
        if (w.handle == h) return &w;
    return nullptr;
}

void read_view(const platform::Engine& engine, const ViewOptions& /*options*/, SceneView& out) {
    const auto& clock = engine.clock();
    out.scene_changed = out.memo.scene_index != engine.scene_index() || out.memo.frame < 0;
    out.frame = clock.frame_count();
    out.scene_index = engine.scene_index();
    if (out.scene_name != engine.scene_name()) out.scene_name.assign(engine.scene_name());
    out.time = clock.scaled_time();
    out.unscaled_time = clock.unscaled_time();
    out.time_scale = clock.time_scale();
    out.audio_paused = engine.audio_paused();
    out.camera = {};
    out.player.reset();
    out.boxes.clear();
    out.actors.clear();
    out.props.clear();
    out.widgets.clear();
    out.hud.reset();
    out.minimap.clear();
    out.sounds.clear();
    out.effects.clear();
    out.ads.banners.clear();
    out.ads.interstitial = out.ads.rewarded = false;
    out.ads.rewarded_left = 0;
    out.memo.frame = out.frame;
    out.memo.scene_index = out.scene_index;
}

}  // namespace commando::view
