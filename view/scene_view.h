// The scene view: plain data read from the engine after each step, everything a front end draws and
// plays (camera, the mission's theme and decor, world boxes, actors with their looks, pickups and props,
// widgets with their layout and role, sounds started this step, ad overlays, effects). It never points
// into the engine or the content: a renderer may keep the last two views to interpolate between them,
// keyed by object handle. A front end needs nothing else: it never tests an object's name and never
// reads the mission files, so a rename is one layout entry.
//
// To add a fact a screen needs: a field here (reset in its struct's reset()), filled in read_view().
//
// Reading into the same SceneView again reuses its memory: once its lists and strings have grown to
// a scene's size, read_view() allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/material.h"
#include "platform/behaviour.h"
#include "platform/math.h"

namespace commando::platform {
class Engine;
}
namespace commando::content {
class Layout;
}  // namespace commando::content

namespace commando::view {

using platform::ObjHandle;
using platform::Vec3;

// A list whose elements outlive clear(): their strings keep their capacity for the next read.
template <class T>
class Items {
  public:
    void clear() { size_ = 0; }
    // The next element, reset to its defaults but with the memory of its strings kept.
    T& push() {
        if (size_ == store_.size()) store_.emplace_back();
        T& t = store_[size_++];
        t.reset();
        return t;
    }
    void reserve(std::size_t n) {
        if (store_.size() < n) store_.resize(n);
    }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return store_.size(); }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return store_[i]; }
    const T& operator[](std::size_t i) const { return store_[i]; }
    T* begin() { return store_.data(); }
    T* end() { return store_.data() + size_; }
    const T* begin() const { return store_.data(); }
    const T* end() const { return store_.data() + size_; }

  private:
    std::vector<T> store_;
    std::size_t size_ = 0;
};

// In the layout's virtual canvas (1280 x 720 pixels, y down).
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const Rect&) const = default;
};

// The point of the window a widget keeps its distance to, as the layout gives it (content::Anchor's
// values, in its order). `Stretch` scales the rectangle with the window on both axes.
enum class Anchor : uint8_t {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight,
    Stretch
};

// The player's eye in a mission; absent in the menu scene.
struct Camera {
    bool present = false;
    Vec3 eye;
    Vec3 forward{0, 0, 1};
    float yaw = 0;    // degrees, 0 looks along +z
    float pitch = 0;  // degrees, up positive
};

// What an object is, for the looks table.
enum class Kind : uint8_t {
    Wall,     // a solid box of the world layer
    Barrier,  // a breakable door or glass in the way (a breakable with a box collider)
    Trigger,  // a trigger box (drawn only in debug views)
    Player,
    Enemy,
    Pickup,  // a weapon or item pickup; `sniper` marks the mission's special gun
    Dummy,   // a shooting dummy
    Explosive,
    Mine,
    Marked,       // another object with a minimap marker (objective spots, terminals)
    Door,         // the mission's animated door
    Arrow,        // the direction arrow that shows the way to the objective
    Spot,         // where a proximity objective is reached
    Server,       // the server a hacking objective hacks
    BlastTarget,  // what the tank's metal must reach in a blast objective
    Debris,       // the tank's metal, flung by its blast
};
const char* kind_name(Kind k);

// A colour, sRGB with alpha.
struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Colour&) const = default;
};

// Which look a barrier wears.
enum class BarrierLook : uint8_t { Door, Glass };

// An axis-aligned box of the world: walls, barriers, triggers.
struct Box {
    ObjHandle handle;
    Kind kind = Kind::Wall;
    Vec3 centre;
    Vec3 half;
    bool solid = true;
    bool active = true;  // effectively active and its collider live
    int layer = 0;
    BarrierLook barrier = BarrierLook::Door;  // a barrier's look
    int32_t decor = -1;  // the index in SceneTheme::decor of the piece this box is, or -1
    std::string name;
    std::string tag;
    void reset();
};

// Which look an actor wears.
enum class ActorLook : uint8_t {
    Soldier,  // the player, an enemy of the enemy groups
    Target,   // an enemy the target phase counts
};

// The player and the enemies.
struct Actor {
    ObjHandle handle;
    Kind kind = Kind::Enemy;
    Vec3 position;  // feet
    Vec3 forward{0, 0, 1};
    float yaw = 0;  // degrees, derived from forward for enemies
    float hit_points = 0;
    float max_hit_points = 0;
    bool active = true;
    bool alive = true;
    bool ragdoll = false;   // died as a ragdoll
    bool replaced = false;  // died by swapping in its replacement model
    bool sees_player = false;
    int32_t shots_fired = 0;  // grows by one per shot: a renderer sees each muzzle flash
    ActorLook look = ActorLook::Soldier;
    std::string name;
    void reset();
};

// Pickups, dummies, explosives, mines, marked objects and the door.
struct Prop {
    ObjHandle handle;
    Kind kind = Kind::Pickup;
    Vec3 position;
    Vec3 forward{0, 0, 1};
    bool active = true;
    bool broken = false;     // a dummy that was hit (its animator runs), an explosive or mine gone off
    bool animating = false;  // its animator is enabled (the door opening, a dummy falling)
    bool sniper = false;     // the pickup of the mission's special gun
    int32_t weapon_index = -1;
    float blast_radius = 0;
    std::string name;
    std::string tag;
    void reset();
};

// The player's own figures, for the HUD and the gun in view.
struct PlayerView {
    bool present = false;
    ObjHandle handle;
    float hit_points = 0;
    float max_hit_points = 0;
    bool dead = false;
    bool sprinting = false;
    bool reloading = false;
    bool switching = false;
    int32_t weapon_index = -1;
    bool sniper = false;  // the weapon in hand is the mission's special gun (it has a scope)
    int32_t bullets = 0;
    int32_t magazine = 0;
    int32_t reserve = 0;
    int32_t shots_fired = 0;     // of the weapon in hand: grows by one per shot (recoil)
    std::string weapon;          // display name of the weapon in hand
    ObjHandle weapon_object;     // its object
    bool aim_on_target = false;  // the look-at ray hits something
    ObjHandle aim_object;        // what it hits
    void reset();
};

enum class WidgetKind : uint8_t { Panel, Label, Button, Toggle, Slider, Image };
const char* widget_kind_name(WidgetKind k);

// What a widget does for the player, from the operation it runs or the figure it shows, so a front end
// finds its controls without their names.
enum class WidgetRole : uint8_t {
    None,
    Fire,      // fires the player's gun
    Pause,     // pauses a mission
    Resume,    // resumes it
    AutoFire,  // the automatic fire toggle
    Use,       // what the use key presses: pick the gun up, do the objective, hack
    Health,    // a slider that shows the player's health
    StoreGun,  // the store's model of a gun; `gun` says which
};
const char* widget_role_name(WidgetRole r);
// The play controls of a mission: they have keys of their own, so the menu focus passes them by.
bool play_control(WidgetRole r);

// An object below the scene's "Canvas" root, in scene order (parents before their children).
struct Widget {
    ObjHandle handle;
    WidgetKind kind = WidgetKind::Panel;
    int32_t parent = -1;  // index in SceneView::widgets, -1 for the canvas's direct children
    int32_t depth = 0;    // 1 for the canvas's direct children
    std::string path;     // "Canvas/PausePanel/btnRetry"
    std::string name;
    std::string text;    // a label's text
    std::string sprite;  // an image's sprite
    float value = 0;     // a slider's value, 1 or 0 for a toggle
    float min = 0, max = 1;
    bool active = false;  // effectively active: on screen
    bool active_self = false;
    bool interactable = false;  // a button or toggle on screen and not locked: press() would take it
    bool locked = false;        // a lock object covers it
    // The first operation a button or toggle runs ("gamecontroler", "pausebutton"), from the classes'
    // own tables, so they outlive any scene; empty for other widgets.
    std::string_view action_class;
    std::string_view action;
    WidgetRole role = WidgetRole::None;
    int32_t gun = -1;  // a store gun model's weapon index
    // From the layout, when one was given to read_view() and it has an entry for the path: the rectangle
    // and anchor, the style's name, the caption drawn instead of the text and the sprite under it; and
    // the entry's place in the layout's list for `layout_screen` (content::Layout::entry()).
    bool has_rect = false;
    Rect rect;
    Anchor anchor = Anchor::Center;
    std::string style;
    bool has_caption = false;
    std::string caption;
    std::string icon;
    int32_t layout_screen = -1;
    int32_t layout_entry = -1;
    void reset();
};

// Figures shown on the mission HUD besides the player's.
struct Hud {
    bool mission = false;  // a mission scene is loaded
    int32_t kills = 0;
    int32_t enemies_needed = 0;
    int32_t targets_hit = 0;
    int32_t targets_needed = 0;
    bool countdown = false;  // a countdown runs in this mission
    float countdown_left = 0;
    bool cleared = false;  // the mission's clear panel is up
    bool lost = false;     // its game-over panel is up
    // The hacking objective: started, and how far it is (0..1, 1 once the goal is reached).
    bool hacking = false;
    float hack_progress = 0;
    void reset() { *this = Hud{}; }
};

// The gun store on screen: the gun shown and its figures, from the game's content, and whether the
// coins cover it.
struct StoreView {
    bool shown = false;
    int32_t gun = -1;  // the weapon index shown
    std::string name;  // the weapon's name, "Pistol"
    float damage = 0;  // a shot's, all its pellets
    float shots_per_second = 0;
    int32_t magazine = 0;
    int32_t price = 0;  // 0: it is the player's already, or free
    int32_t coins = 0;
    bool affordable = true;
    ObjHandle buy;    // the store's Buy button
    ObjHandle label;  // the label that shows the price
    void reset();
};

// What the loaded mission asks, for its panel.
struct MissionBrief {
    int32_t number = 0;          // the mission's number as the list shows it, from 1; 0 in the menu
    std::string_view objective;  // its kind: "sniper", "pickup", "proximity", "explosive", ...
    std::string item;            // an item mission's item, "laptop"
    int32_t required = 0;        // mines to set off
    void reset();
};

// A piece of the mission's scenery: a box of a kind from the looks table ("building", "crate"). A solid
// one is also a box of the world (Box::decor names it); the rest is only drawn.
struct Decor {
    std::string kind;
    Vec3 min, max;
    bool solid = false;
    void reset();
};

// How the loaded mission looks, from its file; the defaults in the menu and in a scene built without
// one. Read again only when a scene loads.
struct SceneTheme {
    bool mission = false;  // read from a mission's file
    Colour sky{0x8f, 0xb8, 0xde, 255};
    Colour ground{0x6b, 0x7a, 0x4a, 255};
    Colour wall{0x8a, 0x83, 0x73, 255};
    content::Material ground_material = content::Material::None;
    content::Material wall_material = content::Material::None;
    // The sun: its colour, its height above the horizon and its bearing (from +z toward +x), degrees.
    Colour sun{0xff, 0xf4, 0xe0, 255};
    float sun_elevation = 50;
    float sun_azimuth = 35;
    bool stars = false;  // a night sky
    float ground_half_extent = 100;
    std::string item;    // the mission's item as the looks table names its pickup ("laptop"), or empty
    bool blast = false;  // the mission's explosive is the tank that flings its metal at the blast target
    bool glass_barrier = false;  // its barrier is bullet-proof glass, not a door
    Items<Decor> decor;          // in the file's order
};

// A marker on the minimap, at its object's position.
struct MapMarker {
    ObjHandle handle;
    Vec3 position;
    std::string icon;
    void reset();
};

// A sound that started during the last step (a re-triggered source counts again).
struct Sound {
    ObjHandle source;
    std::string clip;         // the clip's identity, e.g. "shot/Pistol", "enemy_shot", "blast", "click"
    Vec3 position;            // of the source object
    bool positional = false;  // a world sound (false: an interface sound)
    float seconds = 0;        // the clip's length
    void reset();
};

// A sound reported earlier that the game stopped before its clip's end (the briefing's typing when
// its text is out), during the last step.
struct SoundEnd {
    ObjHandle source;
    void reset() { source = {}; }
};

// An effect from the kit's event ring that happened during the last step.
enum class EffectKind : uint8_t { Impact, Blast, EnemyShot };
// What a shot's ray ended on, for the look of its impact.
enum class Surface : uint8_t {
    Object,  // a prop: a dummy, a barrier, an explosive
    Wall,    // a solid box of the world: walls and solid scenery
    Body,    // an enemy's body
};
struct Effect {
    EffectKind kind = EffectKind::Impact;
    Vec3 point;        // impact point, blast centre, muzzle of the enemy
    Vec3 to;           // an enemy shot's aim point
    float radius = 0;  // a blast's
    bool hit = false;  // an enemy shot that hit the player
    ObjHandle source;  // who shot (an enemy shot), what went off (a blast), what was hit (an impact)
    // An impact: what the ray ended on; the actor it struck (the enemy of a body part), and whether
    // that took its last hit points.
    Surface surface = Surface::Object;
    ObjHandle actor;
    bool killed = false;
    float damage = 0;  // an enemy shot's, were it to hit
    void reset() { *this = Effect{}; }
};

enum class BannerPosition : uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };

struct Banner {
    std::string label;
    int width = 0, height = 0;  // the network's units
    BannerPosition position = BannerPosition::TopLeft;
    bool loaded = false;
    void reset();
};

// The ad stand-ins as the player sees them.
struct AdOverlay {
    Items<Banner> banners;      // the visible banners
    bool interstitial = false;  // a full-screen interstitial waits to be closed
    bool rewarded = false;      // a rewarded video plays
    double rewarded_left = 0;   // its unscaled seconds left
};

struct SceneView {
    // The step this view was read after.
    long long frame = 0;
    int scene_index = -1;
    std::string scene_name;
    // A scene was loaded since the previous read into this view (the same one again too, as on a
    // retry): interpolation snaps.
    bool scene_changed = true;
    double time = 0;  // scaled game time
    double unscaled_time = 0;
    float time_scale = 1;
    bool audio_paused = false;
    // Buttons pressed and toggles flipped since the previous read, however they were pressed.
    int32_t presses = 0;
    // Where the player's feet were at the scene's first read with a player: the way into a mission,
    // which an objective's front faces.
    bool player_started = false;
    Vec3 player_start;

    Camera camera;
    PlayerView player;
    Items<Box> boxes;
    Items<Actor> actors;  // the player first (when present), then the enemies in scene order
    Items<Prop> props;
    Items<Widget> widgets;
    Hud hud;
    SceneTheme theme;
    Items<MapMarker> minimap;
    Items<Sound> sounds;
    Items<SoundEnd> sounds_ended;
    Items<Effect> effects;
    AdOverlay ads;
    StoreView store;
    MissionBrief brief;

    // The view's own bookkeeping between reads: what it has already reported.
    struct Memo {
        long long frame = -1;
        uint64_t scene_loads = 0;
        uint64_t events_seen = 0;
        uint64_t presses = 0;
        std::vector<uint32_t> plays;   // by object slot: play counts seen
        std::vector<uint32_t> gens;    // by object slot: the generation they belong to
        std::vector<uint8_t> playing;  // by object slot: its sound was playing at the last read
        double hack_start = -1;        // the game time the hacking was first seen running
        std::vector<int32_t> widget_of_slot;
        std::vector<int32_t> decor_of_slot;  // by object slot: the scenery piece it is, or -1
        std::vector<uint32_t> decor_gens;
        ObjHandle store,
            targets;       // the objects of the store and of the target phase, when the scene has them
        std::string path;  // scratch
    } memo;

    // The widget with this path, or null.
    const Widget* widget(std::string_view path) const;
    const Widget* widget(ObjHandle h) const;
};

struct ViewOptions {
    // Gives widgets their rectangles; null leaves them without (the renderer lays out itself).
    const content::Layout* layout = nullptr;
    // Which screen of the layout the menu scene is (the classic or alternate front end).
    bool alternate_frontend = false;
};

// Reads the engine after a step into `out`. Sounds and effects are those since the previous read
// into the same view (all of the last step when read after every step).
void read_view(const platform::Engine& engine, const ViewOptions& options, SceneView& out);

}  // namespace commando::view
