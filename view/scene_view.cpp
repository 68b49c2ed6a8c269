/*
 * Turns the engine's live objects into a flat SceneView that a front end can draw from. read_view
 * empties the per-read lists, refreshes the theme and the noted holders when the scene has
 * changed, then walks the objects and hands each to the widget, body, prop, box and sound readers.
 * Passes that need the finished lists follow: parent indexes, store and target marks, then the
 * HUD, store, brief, effects and ads. The view's memo holds what must survive between reads, such
 * as play counts and the effect sequence, so a caller should pass the same SceneView every time.
 */
#include "view/scene_view.h"

#include <algorithm>
#include <cmath>

#include "content/layout.h"
#include "content/mission_files.h"
#include "content/mission_scene.h"
#include "content/mission_terminal.h"
#include "frontend/Store.h"
#include "frontend/StoreControler.h"
#include "mission/Blast.h"
#include "mission/Mission_control.h"
#include "mission/gamecontroler.h"
#include "mission/hacking.h"
#include "mission/objectives.h"
#include "mission/targets.h"
#include "mission/timer.h"
#include "platform/ads/sim_primary.h"
#include "platform/ads/sim_secondary.h"
#include "platform/engine.h"
#include "platform/kit/breakable.h"
#include "platform/kit/collider.h"
#include "platform/kit/explosive_object.h"
#include "platform/kit/kit_world.h"
#include "platform/kit/mine.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/kit/weapon_pickup.h"
#include "platform/kit/weapon_set.h"
#include "platform/minimap.h"
#include "platform/press.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "state/game_state.h"

namespace commando::view {

// The switch has no default, so a compiler can point out a kind added without a name; a value
// outside the enum falls through to "?". The two name functions below work the same way.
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
        case Kind::Arrow:
            return "arrow";
        case Kind::Spot:
            return "spot";
        case Kind::Server:
            return "server";
        case Kind::BlastTarget:
            return "blast target";
        case Kind::Debris:
            return "debris";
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

const char* widget_role_name(WidgetRole r) {
    switch (r) {
        case WidgetRole::None:
            return "none";
        case WidgetRole::Fire:
            return "fire";
        case WidgetRole::Pause:
            return "pause";
        case WidgetRole::Resume:
            return "resume";
        case WidgetRole::AutoFire:
            return "auto fire";
        case WidgetRole::Use:
            return "use";
        case WidgetRole::Health:
            return "health";
        case WidgetRole::StoreGun:
            return "store gun";
    }
    return "?";
}

// The controls a player uses while the mission runs. Resume, Health and StoreGun have roles but
// are left out, so a new role counts as no play control until it is added here.
bool play_control(WidgetRole r) {
    return r == WidgetRole::Fire || r == WidgetRole::Pause || r == WidgetRole::AutoFire ||
           r == WidgetRole::Use;
}

// Keeps the strings' memory: clear() instead of a fresh object.
void Box::reset() {
    handle = {};
    kind = Kind::Wall;
    centre = half = {};
    solid = active = true;
    layer = 0;
    barrier = BarrierLook::Door;
    // -1 means the box is no scenery piece. read_box writes this field only when it finds a match,
    // so a value left from an earlier use would tie the box to the wrong piece.
    decor = -1;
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
    look = ActorLook::Soldier;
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
    // Assigning a fresh PlayerView restores every default, including those of fields added later.
    // The string is moved out first and put back after, so its memory outlives the assignment;
    // StoreView and MissionBrief do the same.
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
    // A widget that is not a slider reports the range 0 to 1, which also fits a toggle's value of
    // 0 or 1.
    max = 1;
    active = active_self = interactable = locked = has_rect = false;
    action_class = action = {};
    role = WidgetRole::None;
    gun = -1;
    rect = {};
    anchor = Anchor::Center;
    style.clear();
    has_caption = false;
    caption.clear();
    icon.clear();
    // -1 in both means that the layout has no entry for the widget; read_widget fills them
    // together with the rect.
    layout_screen = layout_entry = -1;
}

void Decor::reset() {
    kind.clear();
    min = max = {};
    solid = false;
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

void StoreView::reset() {
    std::string n = std::move(name);
    n.clear();
    *this = StoreView{};
    name = std::move(n);
}

void MissionBrief::reset() {
    std::string i = std::move(item);
    i.clear();
    *this = MissionBrief{};
    item = std::move(i);
}

void Banner::reset() {
    label.clear();
    width = height = 0;
    position = BannerPosition::TopLeft;
    loaded = false;
}

// A linear search that returns the first match in list order, or null. The pointer leads into
// `widgets`, which the next read into this view refills, so it must not be kept across reads.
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

namespace {

namespace kit = platform::kit;
using platform::SceneObject;

// Turns radians into degrees: a quarter turn of about 1.5708 becomes 90.
constexpr float kDegrees = 180.0f / 3.14159265358979f;

// The roles an object plays, found by one walk over its behaviours (comparing class tables is cheaper
// than casting to each kit class in turn).
struct Roles {
    kit::ShooterPlayer* player = nullptr;
    kit::ShooterEnemy* enemy = nullptr;
    kit::WeaponPickup* pickup = nullptr;
    kit::Breakable* dummy = nullptr;
    kit::ExplosiveObject* explosive = nullptr;
    kit::Mine* mine = nullptr;
    platform::MinimapMarker* marker = nullptr;
    mission::hacking* server = nullptr;
    mission::Blast* blast_target = nullptr;
    mission::objectives* proximity = nullptr;  // on the objective's parent; its spot is another object
    // Set for a Damageable whose class is none of those roles_of names before its cast. With a box
    // collider that is no trigger, it makes the object a barrier.
    bool damageable = false;
    // A count, though the readers only ask whether it is zero; read_view visits the colliders
    // themselves again to make one box for each.
    int colliders = 0;

    // The server's collider is its rack: drawn by its look, like the kit's props.
    bool prop() const { return pickup || dummy || explosive || mine || server; }
};

// Compares each behaviour's class table by address, so a match means that exact class and not one
// derived from it. The dynamic_cast to Damageable comes last and runs only for behaviours that
// matched nothing else. If an object carries two behaviours of one class, the later one is kept.
Roles roles_of(const SceneObject& o) {
    Roles r;
    for (const auto& up : o.behaviours()) {
        platform::Behaviour* b = up.get();
        const platform::ClassInfo* ci = &b->class_info();
        if (ci == &kit::Collider::info())
            ++r.colliders;
        else if (ci == &kit::ShooterPlayer::info())
            r.player = static_cast<kit::ShooterPlayer*>(b);
        else if (ci == &kit::ShooterEnemy::info())
            r.enemy = static_cast<kit::ShooterEnemy*>(b);
        else if (ci == &kit::WeaponPickup::info())
            r.pickup = static_cast<kit::WeaponPickup*>(b);
        else if (ci == &kit::Breakable::info())
            r.dummy = static_cast<kit::Breakable*>(b);
        else if (ci == &kit::ExplosiveObject::info())
            r.explosive = static_cast<kit::ExplosiveObject*>(b);
        else if (ci == &kit::Mine::info())
            r.mine = static_cast<kit::Mine*>(b);
        else if (ci == &platform::MinimapMarker::info())
            r.marker = static_cast<platform::MinimapMarker*>(b);
        else if (ci == &mission::hacking::info())
            r.server = static_cast<mission::hacking*>(b);
        else if (ci == &mission::Blast::info())
            r.blast_target = static_cast<mission::Blast*>(b);
        else if (ci == &mission::objectives::info())
            r.proximity = static_cast<mission::objectives*>(b);
        else if (dynamic_cast<kit::Damageable*>(b))
            r.damageable = true;
    }
    return r;
}

// Counts the ancestors: a root has depth 0, its child 1. The real hierarchy is used here, unlike
// Widget::parent, which stays -1 for children of the root.
int widget_depth(const SceneObject& o) {
    int depth = 0;
    for (const SceneObject* p = o.parent(); p; p = p->parent())
        ++depth;
    return depth;
}

// Measured from +z towards +x, ignoring height: (0, 0, 1) gives 0, (1, 0, 0) gives 90 and (-1, 0,
// 0) gives -90.
float yaw_of(Vec3 forward) {
    return std::atan2(forward.x, forward.z) * kDegrees;
}

// Makes room for index n - 1 and never shrinks. Old entries keep their values and only the new
// ones get `fill`, so once the tables cover the highest slot in use, further reads allocate
// nothing here.
template <class T>
void grow(std::vector<T>& v, std::size_t n, T fill) {
    if (v.size() < n) v.resize(n, fill);
}

// Maps by name and not by number, so the two enums may differ in order. A value outside the enum
// is shown at the top left.
BannerPosition banner_position(platform::ads::AdPosition p) {
    switch (p) {
        case platform::ads::AdPosition::TopLeft:
            return BannerPosition::TopLeft;
        case platform::ads::AdPosition::TopRight:
            return BannerPosition::TopRight;
        case platform::ads::AdPosition::BottomLeft:
            return BannerPosition::BottomLeft;
        case platform::ads::AdPosition::BottomRight:
            return BannerPosition::BottomRight;
    }
    return BannerPosition::TopLeft;
}

EffectKind effect_kind(kit::KitEffect::Kind k) {
    switch (k) {
        case kit::KitEffect::Kind::Impact:
            return EffectKind::Impact;
        case kit::KitEffect::Kind::Blast:
            return EffectKind::Blast;
        case kit::KitEffect::Kind::EnemyShot:
            return EffectKind::EnemyShot;
    }
    return EffectKind::Impact;
}

// Empties what each read builds anew. The theme, the memo and the player's start are left alone on
// purpose: they last for a whole scene or longer and are refreshed in read_view.
void clear_lists(SceneView& out) {
    out.camera = {};
    out.player.reset();
    out.boxes.clear();
    out.actors.clear();
    out.props.clear();
    out.widgets.clear();
    out.hud.reset();
    out.minimap.clear();
    out.sounds.clear();
    out.sounds_ended.clear();
    out.effects.clear();
    out.ads.banners.clear();
    out.ads.interstitial = out.ads.rewarded = false;
    out.ads.rewarded_left = 0;
    out.store.reset();
    out.brief.reset();
}

// read_widget casts the layout's anchor to the view's by its number, so both enums must keep the
// same order. Checking Center and Stretch catches a shift that moves either of them; a swap among
// the others would still compile.
static_assert(static_cast<int>(Anchor::Stretch) == static_cast<int>(content::Anchor::Stretch) &&
              static_cast<int>(Anchor::Center) == static_cast<int>(content::Anchor::Center));

// The game's objects that give widgets their roles, found once per read.
struct RoleSources {
    // Null when there is no gamecontroler; a slider's address never equals null, so no widget then
    // gets the Health role.
    const platform::Slider* health = nullptr;  // the player's health bar
};

// The behaviour of type T on the object `h`, or null.
template <class T>
const T* behaviour_at(const platform::Engine& e, ObjHandle h) {
    // UINT32_MAX is the slot of an empty handle, which is not passed to resolve. An object that is
    // gone, or lacks the behaviour, also gives null, so callers need a single test.
    const SceneObject* o = h.slot == UINT32_MAX ? nullptr : e.resolve(h);
    return o && o->alive() ? o->get<T>() : nullptr;
}

// Where the store and the target phase are, noted when a scene loads: their objects may be inactive
// (their instance slots unset) while the view must still know the guns and the targets.
void find_holders(const platform::Engine& e, SceneView& out) {
    // Both are cleared first so that a scene without a store or a target phase does not keep the
    // last scene's handles. Inactive objects are searched too; if several qualify, the last one is
    // noted.
    out.memo.store = out.memo.targets = {};
    for (const SceneObject* o : e.objects()) {
        if (!o->alive()) continue;
        if (o->get<frontend::StoreControler>()) out.memo.store = o->handle();
        if (o->get<mission::targets>()) out.memo.targets = o->handle();
    }
}

// The roles and looks that hang on other objects' lists: the store's models by gun, the target phase's
// enemies.
void read_listed(const platform::Engine& e, SceneView& out) {
    // Needs the finished widget and actor lists, and the slot index that read_view builds just
    // before the call.
    const auto& index = out.memo.widget_of_slot;
    if (const auto* store = behaviour_at<frontend::StoreControler>(e, out.memo.store))
        for (std::size_t i = 0; i < store->GunsModel.size(); ++i) {
            const SceneObject* o = store->GunsModel[i];
            // An empty entry is skipped but still uses up its number: if entry 1 is null, the next
            // model remains gun 2.
            if (!o) continue;
            const ObjHandle h = o->handle();
            const int32_t at = h.slot < index.size() ? index[h.slot] : -1;
            if (at < 0 || static_cast<std::size_t>(at) >= out.widgets.size()) continue;
            Widget& w = out.widgets[static_cast<std::size_t>(at)];
            // The index is not emptied between reads, so a slot may still point at a position that
            // now belongs to another widget. Comparing the whole handle rejects such a leftover.
            if (w.handle != h) continue;
            w.role = WidgetRole::StoreGun;
            w.gun = static_cast<int32_t>(i);
        }
    // An actor starts with the Soldier look from its reset and is changed here if its handle is in
    // the target phase's list. The list is compared by handle, and its empty entries are skipped.
    if (const auto* targets = behaviour_at<mission::targets>(e, out.memo.targets))
        for (Actor& a : out.actors)
            for (const SceneObject* o : targets->target)
                if (o && a.handle == o->handle()) a.look = ActorLook::Target;
}

// What pressing runs, by the class and operation of the widget's first binding.
WidgetRole role_of_operation(const platform::ClassInfo& cls, std::string_view op) {
    struct Row {
        const platform::ClassInfo* cls;
        std::string_view op;
        WidgetRole role;
    };
    // Both the class and the operation must match, since a name such as "use" or "fire" means
    // nothing without its class. Further buttons get a role by adding a row here.
    static const Row kRows[] = {
        {&kit::ShooterPlayer::info(), "fire", WidgetRole::Fire},
        {&kit::ShooterPlayer::info(), "use", WidgetRole::Use},
        {&mission::gamecontroler::info(), "pausebutton", WidgetRole::Pause},
        {&mission::gamecontroler::info(), "resumegame", WidgetRole::Resume},
        {&mission::gamecontroler::info(), "AutoFireFunction", WidgetRole::AutoFire},
        {&mission::objectives::info(), "DoButton", WidgetRole::Use},
        {&content::HackingTerminal::info(), "StartHacking", WidgetRole::Use},
    };
    for (const Row& r : kRows)
        if (r.cls == &cls && r.op == op) return r.role;
    return WidgetRole::None;
}

// Fills one widget from its object. `parent` is left at -1 because the parent may not have been
// read yet; read_view sets it in a later pass, and read_listed may still change the role to
// StoreGun.
void read_widget(const SceneObject& o, const ViewOptions& options, content::Screen screen,
                 const RoleSources& sources, SceneView& out) {
    Widget& w = out.widgets.push();
    w.handle = o.handle();
    w.depth = widget_depth(o);
    w.name.assign(o.name());
    // The path is built in the memo's string, so its memory is reused from widget to widget and
    // from read to read.
    content::object_path(o, out.memo.path);
    w.path.assign(out.memo.path);
    w.active = o.active_in_hierarchy();
    w.active_self = o.active_self();
    // One object may carry several parts, and the first match decides the kind: a button with a
    // label and an image is a Button. The text and the sprite are copied separately below, so that
    // button still reports its caption and picture.
    if (o.button) {
        w.kind = WidgetKind::Button;
        w.locked = platform::is_locked(o);
    } else if (o.toggle) {
        w.kind = WidgetKind::Toggle;
        w.value = o.toggle->on ? 1.0f : 0.0f;
    } else if (o.slider) {
        w.kind = WidgetKind::Slider;
        w.value = o.slider->value;
        w.min = o.slider->min;
        w.max = o.slider->max;
    } else if (o.label) {
        w.kind = WidgetKind::Label;
    } else if (o.image) {
        w.kind = WidgetKind::Image;
    }
    if (o.label) w.text.assign(o.label->text);
    if (o.image) w.sprite.assign(o.image->sprite);
    // Only buttons and toggles can be pressed; a slider is reported as not interactable even while
    // it is active. `locked` is worked out for buttons alone, so for a toggle being active is
    // enough.
    w.interactable = (o.button || o.toggle) && w.active && !w.locked;
    const std::vector<platform::Binding>* bindings = o.button   ? &o.button->on_click
                                                     : o.toggle ? &o.toggle->on_change
                                                                : nullptr;
    // The first binding with both a target and an operation decides the action and the role. The
    // search stops there even if that binding has no known role, so later bindings are not
    // considered.
    if (bindings)
        for (const platform::Binding& b : *bindings)
            if (b.target && b.op) {
                w.action_class = b.target->class_info().name;
                w.action = b.op->name;
                w.role = role_of_operation(b.target->class_info(), w.action);
                break;
            }
    // Recognised by address, as the very slider that the gamecontroler holds, so neither its name
    // nor its place in the scene matters.
    if (o.slider && &*o.slider == sources.health) w.role = WidgetRole::Health;
    if (options.layout) {
        // Layout entries are found by screen and path. The result points into that screen's list,
        // so subtracting the list's start gives the entry's index: the third entry gives 2.
        if (const content::WidgetLayout* l = options.layout->find(screen, w.path)) {
            w.layout_screen = static_cast<int32_t>(screen);
            w.layout_entry = static_cast<int32_t>(l - options.layout->widgets(screen).data());
            w.has_rect = true;
            w.rect = Rect{l->rect.x, l->rect.y, l->rect.w, l->rect.h};
            w.anchor = static_cast<Anchor>(l->anchor);
            w.style.assign(l->style);
            // Kept apart from the text so that a caption which is present but empty differs from
            // no caption at all.
            w.has_caption = l->caption.has_value();
            if (l->caption) w.caption.assign(*l->caption);
            w.icon.assign(l->sprite);
        }
    }
}

// Called once per collider, so an object with two box colliders yields two boxes with the same
// handle.
void read_box(const SceneObject& o, const kit::Collider& c, const Roles& r, const BarrierLook barrier,
              SceneView& out) {
    // The view describes axis sizes only for boxes; colliders of other shapes leave no entry.
    if (c.shape != kit::Collider::Shape::Box) return;
    // Bodies and props are drawn by their looks, not by their colliders.
    if (r.player || r.enemy || r.prop() || o.layer() == kit::layers::Enemy ||
        o.layer() == kit::layers::Player)
        return;
    Box& b = out.boxes.push();
    b.handle = o.handle();
    // The trigger test comes first: a damageable object whose collider is a trigger is reported as
    // Trigger, not Barrier. The line below it likewise keeps a trigger from being solid, whatever
    // its own flag says.
    b.kind = c.trigger ? Kind::Trigger : r.damageable ? Kind::Barrier : Kind::Wall;
    b.centre = c.centre();
    b.half = c.halfExtents;
    b.solid = c.solid && !c.trigger;
    b.active = c.live();
    b.layer = o.layer();
    if (b.kind == Kind::Barrier) b.barrier = barrier;
    // read_theme fills this table when the scene changes. An object created later may take over a
    // slot, so the generation must match too, or it would pass for the scenery piece that had the
    // slot before. Both tables grow together, so the one bounds check covers them.
    const std::vector<int32_t>& decor = out.memo.decor_of_slot;
    const ObjHandle h = o.handle();
    if (h.slot < decor.size() && decor[h.slot] >= 0 && out.memo.decor_gens[h.slot] == h.gen)
        b.decor = decor[h.slot];
    b.name.assign(o.name());
    b.tag.assign(o.tag());
}

// Fills the camera, the player's figures and an actor. read_view calls it before the object walk,
// which makes the player `actors[0]`; the start position relies on that.
void read_player(const kit::ShooterPlayer& p, SceneView& out) {
    const SceneObject& o = p.object();
    Camera& cam = out.camera;
    cam.present = true;
    cam.eye = p.camera();
    cam.forward = p.aim_direction();
    cam.yaw = p.yaw;
    cam.pitch = p.pitch;

    PlayerView& v = out.player;
    v.present = true;
    v.handle = o.handle();
    v.hit_points = p.hitPoints;
    v.max_hit_points = p.maxHitPoints;
    v.dead = p.dead();
    v.sprinting = p.sprinting();
    // Needs both the flag and an object under the aim, so `aim_object` is set only when there is
    // something to name.
    v.aim_on_target = p.lookTarget && p.lookHit.object;
    if (v.aim_on_target) v.aim_object = p.lookHit.object->handle();
    // Without a weapon set, or below without a current weapon, the weapon fields keep the defaults
    // from the reset.
    if (kit::WeaponSet* set = p.weapon_set()) {
        v.weapon_index = set->current_index();
        v.sniper = v.weapon_index == content::weapons::Sniper;
        v.switching = set->switching();
    }
    if (kit::ShooterWeapon* w = p.current_weapon()) {
        v.bullets = w->bulletsLeft;
        v.magazine = w->magazineSize;
        v.reserve = w->reserveAmmo;
        v.reloading = w->reloading();
        v.shots_fired = w->shotsFired;
        v.weapon.assign(w->displayName);
        v.weapon_object = w->object().handle();
    }

    Actor& a = out.actors.push();
    a.handle = o.handle();
    a.kind = Kind::Player;
    a.position = o.position;
    // The aim direction, including pitch, and not the object's own forward, which apply_input
    // keeps level.
    a.forward = cam.forward;
    a.yaw = p.yaw;
    a.hit_points = p.hitPoints;
    a.max_hit_points = p.maxHitPoints;
    a.active = o.active_in_hierarchy();
    a.alive = !p.dead();
    a.name.assign(o.name());
}

// Dead enemies are still listed, with `alive` false, and the ragdoll and replaced flags tell how
// the body should be shown. The look stays Soldier here until read_listed marks the targets.
void read_enemy(const kit::ShooterEnemy& e, SceneView& out) {
    const SceneObject& o = e.object();
    Actor& a = out.actors.push();
    a.handle = o.handle();
    a.kind = Kind::Enemy;
    a.position = o.position;
    a.forward = o.forward;
    a.yaw = yaw_of(o.forward);
    a.hit_points = e.hitPoints;
    a.max_hit_points = e.maxHitPoints;
    a.active = o.active_in_hierarchy();
    a.alive = !e.dead();
    a.ragdoll = e.died_by_ragdoll();
    a.replaced = e.died_by_model();
    a.sees_player = e.sees_player();
    a.shots_fired = e.shotsFired;
    a.name.assign(o.name());
}

// Fills what all props share and returns the new entry so that the caller can add the rest. The
// caller should finish with the reference before pushing another prop, as the list may grow.
Prop& push_prop(const SceneObject& o, Kind kind, SceneView& out) {
    Prop& p = out.props.push();
    p.handle = o.handle();
    p.kind = kind;
    p.position = o.position;
    p.forward = o.forward;
    p.active = o.active_in_hierarchy();
    // An object without an animator counts as not animating; a dummy also takes this flag as a
    // sign that it is broken.
    p.animating = o.animator && o.animator->enabled;
    p.name.assign(o.name());
    p.tag.assign(o.tag());
    return p;
}

// The hacking runs from when the server's animator is switched on until the goal is reached, a fixed
// time of game clock later.
void read_hack(const SceneObject& server, SceneView& out) {
    const bool running = server.animator && server.animator->enabled;
    double& start = out.memo.hack_start;
    // A negative start means that no hack is running. Switching the animator off returns to that
    // state, so a later hack begins again from zero.
    if (!running) {
        start = -1;
        return;
    }
    // The first read that sees the animator on sets the start, so that read reports 0. Halfway
    // through kSeconds the progress is 0.5, and it stays at 1 afterwards. `out.time` is the scaled
    // clock, so the progress slows or stops with the game.
    if (start < 0) start = out.time;
    out.hud.hacking = true;
    out.hud.hack_progress =
        static_cast<float>(std::clamp((out.time - start) / mission::hacking::kSeconds, 0.0, 1.0));
}

void read_props(const SceneObject& o, const Roles& r, const SceneObject* door, const SceneObject* arrow,
                SceneView& out) {
    // The chain gives an object at most one kind of its own, the first that fits: a pickup that
    // also has a minimap marker is a Pickup. Marked is the last resort for marker objects that are
    // neither player nor enemy.
    if (r.pickup) {
        Prop& p = push_prop(o, Kind::Pickup, out);
        p.weapon_index = r.pickup->weaponIndex;
        // The mission's special gun is the only pickup of the sniper (the item is a mission pick of no
        // weapon).
        p.sniper = r.pickup->weaponIndex == content::weapons::Sniper;
    } else if (r.dummy) {
        Prop& p = push_prop(o, Kind::Dummy, out);
        // Either the flag or a running animator counts, so a dummy already shows as broken while
        // it is animating.
        p.broken = r.dummy->broken || p.animating;
    } else if (r.explosive) {
        Prop& p = push_prop(o, Kind::Explosive, out);
        p.broken = r.explosive->exploded;
        p.blast_radius = r.explosive->blastRadius;
    } else if (r.mine) {
        Prop& p = push_prop(o, Kind::Mine, out);
        p.broken = r.mine->exploded;
        p.blast_radius = r.mine->blastRadius;
    } else if (&o == door) {
        push_prop(o, Kind::Door, out);
    } else if (&o == arrow) {
        push_prop(o, Kind::Arrow, out);
    } else if (r.server) {
        push_prop(o, Kind::Server, out);
        read_hack(o, out);
    } else if (r.blast_target) {
        push_prop(o, Kind::BlastTarget, out);
    } else if (o.tag() == "Metal") {
        // What an explosive flings into a blast objective's trigger.
        push_prop(o, Kind::Debris, out);
    } else if (r.marker && !r.player && !r.enemy) {
        push_prop(o, Kind::Marked, out);
    }
    // Outside the chain because it concerns another object: the spot is added under its own handle
    // and position, besides any entry made for the object that holds the objective.
    if (r.proximity)
        if (const SceneObject* spot = r.proximity->objective; spot && spot->alive())
            push_prop(*spot, Kind::Spot, out);
}

// Finds sounds that started or ended since the last read by comparing each source with the counts
// noted then. With `report` false it only takes the notes.
void read_sound(const SceneObject& o, bool report, bool widget, SceneView& out) {
    const platform::AudioSource& a = *o.audio;
    const ObjHandle h = o.handle();
    auto& plays = out.memo.plays;
    auto& gens = out.memo.gens;
    auto& playing = out.memo.playing;
    grow(plays, std::size_t{h.slot} + 1, 0u);
    grow(gens, std::size_t{h.slot} + 1, UINT32_MAX);
    grow(playing, std::size_t{h.slot} + 1, uint8_t{0});
    // A slot can be reused by a new object. A different generation makes `seen` 0, so the
    // newcomer's first play is reported instead of being measured against the old object's count.
    const bool same = gens[h.slot] == h.gen;
    const uint32_t seen = same ? plays[h.slot] : 0;
    // An end is reported only if the play count has not moved; a higher count means that another
    // play began in between. This test must run before the line that overwrites the noted playing
    // state.
    if (report && same && playing[h.slot] && !a.playing && a.plays == seen)
        out.sounds_ended.push().source = h;
    playing[h.slot] = a.playing ? 1 : 0;
    // With 2 plays seen and 5 now, a single sound is reported, not three, since one source is
    // heard once at a time. A play that began and stopped between two reads is not reported as a
    // start.
    if (report && a.plays > seen && a.playing) {
        Sound& s = out.sounds.push();
        s.source = h;
        s.clip.assign(a.clip);
        s.position = o.position;
        // Sounds from widgets, and every sound in scene 0, have no place in the world and are to
        // be played flat.
        s.positional = !widget && out.scene_index > 0;
        s.seconds = static_cast<float>(a.clip_seconds);
    }
    plays[h.slot] = a.plays;
    gens[h.slot] = h.gen;
}

// Each source is looked up through the game state's instance and skipped when absent, which leaves
// its fields at the defaults from the reset.
void read_hud(const state::GameState& st, const platform::Engine& e, SceneView& out) {
    Hud& h = out.hud;
    if (auto* gc = st.gamecontroler.instance.as<mission::gamecontroler>(e)) {
        h.cleared = platform::effectively_active(gc->gameclear);
        h.lost = platform::effectively_active(gc->gameover);
    }
    if (auto* mc = st.Mission_control.instance.as<mission::Mission_control>(e)) {
        h.mission = true;
        h.kills = mc->Die_enemy;
        h.enemies_needed = mc->total_enemy;
        // The countdown is shown only while the timer's object is active, so a mission without a
        // running timer reports no time left.
        if (platform::effectively_active(mc->timer))
            if (auto* t = mc->timer->get<mission::timer>()) {
                h.countdown = true;
                h.countdown_left = t->Timer();
            }
    }
    if (auto* t = st.targets.instance.as<mission::targets>(e)) {
        h.targets_hit = t->Die_enemy;
        // The length of the phase's list, which stays the same as targets fall unless the list
        // itself is changed.
        h.targets_needed = static_cast<int32_t>(t->target.size());
    }
}

Colour colour_of(content::Colour c) {
    return {c.r, c.g, c.b, c.a};
}

// The loaded mission's looks from its file, and which boxes are its solid scenery; the defaults when
// the scene has no file.
void read_theme(const platform::Engine& e, SceneView& out) {
    SceneTheme& t = out.theme;
    t.decor.clear();
    // The defaults are copied field by field because assigning a whole plain theme would discard
    // the memory of the decor list and the item string.
    const SceneTheme plain;
    t.mission = false;
    t.sky = plain.sky;
    t.ground = plain.ground;
    t.wall = plain.wall;
    t.ground_material = plain.ground_material;
    t.wall_material = plain.wall_material;
    t.sun = plain.sun;
    t.sun_elevation = plain.sun_elevation;
    t.sun_azimuth = plain.sun_azimuth;
    t.stars = plain.stars;
    t.ground_half_extent = plain.ground_half_extent;
    t.item.clear();
    t.blast = false;
    t.glass_barrier = false;
    auto& decor = out.memo.decor_of_slot;
    // Forgets the pieces of the previous scene; otherwise boxes could be tied to entries of the
    // old decor list. The generations may stay, since read_box looks at them only for entries that
    // are not negative.
    std::fill(decor.begin(), decor.end(), -1);
    const content::MissionData* d = e.scene_index() > 0 ? content::loaded_mission_data(e) : nullptr;
    if (!d) return;
    t.mission = true;
    t.sky = colour_of(d->theme.sky);
    t.ground = colour_of(d->theme.ground);
    t.wall = colour_of(d->theme.wall);
    t.ground_material = d->theme.ground_material;
    t.wall_material = d->theme.wall_material;
    t.sun = colour_of(d->theme.sun);
    t.sun_elevation = d->theme.sun_elevation;
    t.sun_azimuth = d->theme.sun_azimuth;
    t.stars = d->theme.stars;
    t.ground_half_extent = d->ground_half_extent;
    t.item.assign(d->objective.item);
    t.blast = d->objective.kind == content::ObjectiveKind::Blast;
    t.glass_barrier = content::glass_barrier(d->objective);
    for (const content::Scenery& sc : d->scenery) {
        Decor& k = t.decor.push();
        k.kind.assign(sc.kind);
        k.min = sc.box.min;
        k.max = sc.box.max;
        k.solid = sc.solid;
    }
    // The list of pieces runs parallel to the file's scenery, so piece i belongs to decor entry i.
    // The generation is stored beside the index for read_box to check.
    if (const auto* pieces = e.find_ext<content::SceneryObjects>())
        for (std::size_t i = 0; i < pieces->pieces.size() && i < t.decor.size(); ++i) {
            const ObjHandle h = pieces->pieces[i];
            grow(decor, std::size_t{h.slot} + 1, -1);
            grow(out.memo.decor_gens, std::size_t{h.slot} + 1, UINT32_MAX);
            decor[h.slot] = static_cast<int32_t>(i);
            out.memo.decor_gens[h.slot] = h.gen;
        }
}

void read_ads(const platform::Engine& e, SceneView& out) {
    auto& primary = e.services().sim_primary();
    const auto& views = primary.banners();
    for (std::size_t i = 0; i < views.size(); ++i) {
        const platform::ads::SimBannerView& v = *views[i];
        // A label made again replaces its older view.
        bool newest = true;
        // Looks for a later view with the same label. With views a, b, a the first is passed over
        // and the other two remain. A hidden newest view still replaces the older one, so that
        // label then shows nothing.
        for (std::size_t j = i + 1; j < views.size() && newest; ++j)
            if (views[j]->label() == v.label()) newest = false;
        if (!newest || !v.visible()) continue;
        Banner& b = out.ads.banners.push();
        b.label.assign(v.label());
        b.width = v.size().width;
        b.height = v.size().height;
        b.position = banner_position(v.position());
        b.loaded = v.loaded();
    }
    out.ads.interstitial = primary.interstitial_on_screen();
    auto& secondary = e.services().sim_secondary();
    out.ads.rewarded = secondary.video_playing();
    // The time left is asked for only while a video plays and is 0 otherwise.
    out.ads.rewarded_left = out.ads.rewarded ? secondary.video_left() : 0;
}

// What an impact's ray ended on: a body (and the enemy it belongs to), a wall or a prop.
void read_impact(const platform::Engine& engine, Effect& f) {
    // The object that was hit may be gone by the time of the read; the effect then keeps its point
    // but gets no surface.
    SceneObject* o = engine.resolve(f.source);
    if (!o) return;
    // The ray may end on a part of a body, so the enemy is searched for from that object upwards,
    // and only for objects on the Enemy layer.
    if (const kit::ShooterEnemy* e =
            o->layer() == kit::layers::Enemy ? kit::find_up<kit::ShooterEnemy>(o) : nullptr) {
        f.surface = Surface::Body;
        f.actor = e->object().handle();
        // Judged by the hit points at the time of the read. If two hits in the same step bring an
        // enemy to 0, both impacts are marked as killing.
        f.killed = e->hitPoints <= 0;
        return;
    }
    const Roles r = roles_of(*o);
    // A wall is what has a collider but is neither damageable nor a prop. Anything else keeps the
    // surface that the effect started with.
    if (r.colliders && !r.damageable && !r.prop() && !o->get<kit::Breakable>()) f.surface = Surface::Wall;
}

void read_effects(const platform::Engine& engine, const kit::KitWorld& w, bool report, SceneView& out) {
    const kit::EffectRing& ring = w.effects;
    uint64_t seq = out.memo.events_seen;
    // On a first read nothing old is reported. A noted number above the ring's total means that
    // the ring has started again, so reading resumes from its present end.
    if (!report || seq > ring.total()) seq = ring.total();
    // A reader that fell behind the ring starts at the oldest kept.
    if (ring.total() - seq > kit::EffectRing::kCapacity) seq = ring.total() - kit::EffectRing::kCapacity;
    // Each effect has a running number, and the loop covers those from the last noted one up to
    // the total: with 7 noted and a total of 10, effects 7, 8 and 9 are reported.
    for (; seq < ring.total(); ++seq) {
        const kit::KitEffect* k = ring.at(seq);
        if (!k) continue;
        Effect& f = out.effects.push();
        f.kind = effect_kind(k->kind);
        f.point = k->point;
        f.to = k->to;
        f.radius = k->radius;
        f.hit = k->hit;
        f.source = k->source;
        if (f.kind == EffectKind::Impact) read_impact(engine, f);
        // The damage is taken from the shooter as it is now; if the shooter is gone, the effect
        // keeps its default damage.
        if (f.kind == EffectKind::EnemyShot)
            if (SceneObject* o = engine.resolve(f.source))
                if (const kit::ShooterEnemy* e = o->get<kit::ShooterEnemy>()) f.damage = e->damage;
    }
    out.memo.events_seen = ring.total();
}

// A whole-number field of a behaviour by its name in the class's table; -1 when it has none.
int32_t int_field(const platform::Behaviour& b, const platform::Engine& e, std::string_view name) {
    // Statics, fields of other types and fields without a getter are passed over. The casts are
    // there because the getter takes non-const pointers, although it is used here only to read.
    for (const platform::FieldInfo& f : b.class_info().fields)
        if (f.name == name && f.kind == platform::ValueKind::Int && f.get && !f.is_static) {
            const platform::Value v =
                f.get(const_cast<platform::Behaviour*>(&b), const_cast<platform::Engine&>(e));
            if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
        }
    return -1;
}

// The object that carries a label.
ObjHandle label_object(const platform::Engine& e, const platform::TextLabel* label) {
    // The label is matched by address against the one each object holds. A null label, or one that
    // no object carries, gives an empty handle.
    if (label)
        for (const SceneObject* o : e.objects())
            if (o->label && &*o->label == label) return o->handle();
    return {};
}

// The gun the store shows: the model on show, its figures from the mission's weapons, its price.
void read_store(const state::GameState& st, const platform::Engine& e, SceneView& out) {
    // The weapons' figures are the same for every game: made once.
    static const auto specs = content::player_weapons(0);
    // Tries the classic store first and otherwise looks for an active alternate one. `models`
    // doubles as the sign that a store was found at all, and the price stays 0 for a gun that is
    // equipped or has no price entry.
    StoreView& s = out.store;
    const std::vector<SceneObject*>* models = nullptr;
    int32_t price = 0;
    int32_t coins = -1;  // the alternate store keeps a balance of its own
    if (auto* c = st.StoreControler.instance.as<frontend::StoreControler>(e);
        c && platform::effectively_active(c->store)) {
        models = &c->GunsModel;
        s.gun = c->shown_gun();
        if (c->buybtn) s.buy = c->buybtn->handle();
        s.label = label_object(e, c->GunPrice);
        // Prices here start at gun 1: gun 2 costs gunprice[1], and gun 0 has no entry and costs
        // nothing. The alternate store below indexes its prices by the gun itself.
        if (s.gun >= 1 && static_cast<std::size_t>(s.gun) <= c->gunprice.size() &&
            !platform::effectively_active(c->Equiped))
            price = c->gunprice[static_cast<std::size_t>(s.gun - 1)];
    } else {
        for (const SceneObject* o : e.objects())
            if (auto* a = o->get<frontend::Store>(); a && o->active_in_hierarchy()) {
                models = &a->GunModels;
                // Read through the class's field table; -1 means that it has no such field, and
                // the saved cash is then used further down.
                coins = int_field(*a, e, "cash");
                if (a->btnBuy) s.buy = a->btnBuy->handle();
                s.label = label_object(e, a->txtPrice);
                // The gun on show is the one whose model is active; if several are, the last one
                // counts.
                for (std::size_t i = 0; i < models->size(); ++i)
                    if (platform::effectively_active((*models)[i])) s.gun = static_cast<int32_t>(i);
                if (s.gun >= 0 && static_cast<std::size_t>(s.gun) < a->price.size() &&
                    !platform::effectively_active(a->Equipped))
                    price = a->price[static_cast<std::size_t>(s.gun)];
                break;
            }
    }
    // Without a store, or with a gun that has no weapon figures, `shown` stays false and the gun
    // is set to -1, which also protects the lookup that follows.
    if (!models || s.gun < 0 || static_cast<std::size_t>(s.gun) >= specs.size()) {
        s.gun = -1;
        return;
    }
    const platform::kit::WeaponSpec& w = specs[static_cast<std::size_t>(s.gun)];
    s.shown = true;
    s.name.assign(w.name);
    // The damage of a whole shot: 8 pellets of 10 give 80. A weapon with 0 pellets counts as one,
    // so its damage is not lost.
    s.damage = w.damage * static_cast<float>(std::max(w.pellets, 1));
    // The interval turned round: 0.1 seconds gives 10 shots per second. An interval of 0 gives 0
    // instead of a division by zero.
    s.shots_per_second = w.fire_interval > 0 ? 1.0f / w.fire_interval : 0;
    s.magazine = w.magazine;
    s.price = price;
    s.coins = coins >= 0 ? coins : e.prefs().get(state::keys::Cash);
    s.affordable = s.coins >= price;
}

void read_brief(const platform::Engine& e, SceneView& out) {
    const content::MissionData* d = content::loaded_mission_data(e);
    if (!d) return;
    MissionBrief& b = out.brief;
    // Counted from 1 for display, while the data counts from 0: index 5 is mission 6.
    b.number = d->index + 1;
    b.objective = content::objective_kind_name(d->objective.kind);
    b.item.assign(d->objective.item);
    b.required = d->objective.required;
}

}  // namespace

// The engine is only read; all that changes is `out`. The steps depend on one another: the theme
// comes before the boxes, the player before the other actors, and the slot index before the listed
// roles.
void read_view(const platform::Engine& engine, const ViewOptions& options, SceneView& out) {
    const auto& clock = engine.clock();
    // Sounds and effects are reported relative to the previous read; the first read only notes them.
    const bool report = out.memo.frame >= 0;
    if (!report) {
        // Sounds and effects come in bursts (a blast, a volley): room for more than a step makes, so a
        // burst bigger than any before it does not allocate mid-fight.
        out.effects.reserve(kit::EffectRing::kCapacity);
        out.sounds.reserve(64);
        out.sounds_ended.reserve(64);
        // Reserving entries gives their strings no memory of their own, so each clip name is given
        // room here as well.
        for (std::size_t i = 0; i < out.sounds.capacity(); ++i)
            out.sounds[i].clip.reserve(32);
    }
    // Compares the number of loads and not the scene index, so restarting the same mission counts
    // as a change too.
    out.scene_changed = !report || out.memo.scene_loads != engine.scene_loads();
    if (out.scene_changed) out.memo.hack_start = -1;
    out.frame = clock.frame_count();
    out.scene_index = engine.scene_index();
    if (out.scene_name != engine.scene_name()) out.scene_name.assign(engine.scene_name());
    out.time = clock.scaled_time();
    out.unscaled_time = clock.unscaled_time();
    out.time_scale = clock.time_scale();
    out.audio_paused = engine.audio_paused();
    // The presses since the last read, at most 1000: from 41 to 44 gives 3. The cap is applied
    // before narrowing, so a huge difference cannot overflow the 32-bit result.
    out.presses =
        report ? static_cast<int32_t>(std::min<uint64_t>(engine.presses() - out.memo.presses, 1000)) : 0;
    out.memo.presses = engine.presses();
    clear_lists(out);
    // Done only on a change because the theme and the holders last as long as the scene. It has to
    // come before the barrier's look is chosen and before read_box looks up the scenery.
    if (out.scene_changed) {
        read_theme(engine, out);
        find_holders(engine, out);
    }

    const state::GameState* st = engine.find_ext<state::GameState>();
    const SceneObject* door = nullptr;
    const SceneObject* arrow = nullptr;
    RoleSources sources;
    if (st)
        if (auto* gc = st->gamecontroler.instance.as<mission::gamecontroler>(engine)) {
            door = gc->door;
            arrow = gc->aerrow;
            sources.health = gc->health;
        }
    const BarrierLook barrier = out.theme.glass_barrier ? BarrierLook::Glass : BarrierLook::Door;
    // The layout screen depends on the front end and the scene; a negative scene index is treated
    // as scene 0.
    const content::Screen screen = content::screen_of(
        options.alternate_frontend ? content::Frontend::Alternate : content::Frontend::Classic,
        std::max(engine.scene_index(), 0));

    // The player first among the actors.
    if (const kit::KitWorld* w = engine.find_ext<kit::KitWorld>())
        if (const kit::ShooterPlayer* p = w->player(); p && p->object().alive()) read_player(*p, out);
    if (out.scene_changed) out.player_started = false;
    // The start is noted on the first read of the scene in which the player exists, which may be
    // later than the load, and is then kept. `actors[0]` is the player because nothing else has
    // been pushed yet.
    if (!out.player_started && out.player.present) {
        out.player_started = true;
        out.player_start = out.actors[0].position;
    }

    for (const SceneObject* o : engine.objects()) {
        if (!o->alive()) continue;
        // An object is read either as a widget or as part of the world, not both; the sound check
        // after the branches applies to either.
        const bool widget = content::is_widget(*o);
        if (widget) {
            read_widget(*o, options, screen, sources, out);
        } else {
            const Roles r = roles_of(*o);
            if (r.enemy) read_enemy(*r.enemy, out);
            read_props(*o, r, door, arrow, out);
            if (r.colliders)
                for (const auto& up : o->behaviours())
                    if (&up->class_info() == &kit::Collider::info())
                        read_box(*o, static_cast<const kit::Collider&>(*up), r, barrier, out);
        }
        if (o->audio) read_sound(*o, report, widget, out);
    }

    // Parents by index: an object may come before its parent in scene order.
    auto& index = out.memo.widget_of_slot;
    // Covers every widget before any parent is looked up. Entries of slots that hold no widget now
    // are left as they were, so whoever uses the index must compare the handle.
    for (std::size_t i = 0; i < out.widgets.size(); ++i) {
        const ObjHandle h = out.widgets[i].handle;
        grow(index, std::size_t{h.slot} + 1, -1);
        index[h.slot] = static_cast<int32_t>(i);
    }
    for (Widget& w : out.widgets) {
        const SceneObject* o = engine.resolve(w.handle);
        const SceneObject* parent = o ? o->parent() : nullptr;
        // The root canvas and its direct children keep the parent -1, so a front end sees those
        // children as top level.
        if (!parent || !parent->parent()) continue;  // the canvas's own children
        const std::size_t slot = parent->handle().slot;
        const int32_t i = slot < index.size() ? index[slot] : -1;
        // The bounds and handle checks reject leftovers from earlier reads, as well as a parent
        // that is no widget; the child then stays at -1.
        if (i >= 0 && static_cast<std::size_t>(i) < out.widgets.size() &&
            out.widgets[i].handle == parent->handle())
            w.parent = i;
    }

    // Runs here because it needs the slot index as well as the complete widget and actor lists.
    read_listed(engine, out);

    if (engine.scene_index() > 0) {
        if (const auto* map = engine.find_ext<platform::Minimap>())
            for (const platform::MinimapMarker* m : map->markers()) {
                const SceneObject& o = m->object();
                // Markers of dead, hidden or removed objects are left out, so the list holds only
                // what the map should show now.
                if (!o.alive() || !o.active_in_hierarchy() || m->removed()) continue;
                MapMarker& k = out.minimap.push();
                k.handle = o.handle();
                k.position = o.position;
                k.icon.assign(m->icon);
            }
    }
    if (st) read_hud(*st, engine, out);
    if (st && engine.scene_index() == 0) read_store(*st, engine, out);
    if (engine.scene_index() > 0) read_brief(engine, out);
    if (const kit::KitWorld* w = engine.find_ext<kit::KitWorld>()) read_effects(engine, *w, report, out);
    read_ads(engine, out);

    // Written last: `report`, `scene_changed` and the press count compare against the previous
    // read, and an earlier write would make every read look like the one before.
    out.memo.frame = out.frame;
    out.memo.scene_loads = engine.scene_loads();
}

}  // namespace commando::view
