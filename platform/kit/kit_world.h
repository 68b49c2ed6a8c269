// The shooter kit's per-engine world: the colliders that ray casts and movement test, the layers,
// blasts, trigger entries, the player the enemies look for, and the game's hooks.
// Reached through engine.ext<KitWorld>(); nothing here is shared between engines.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/behaviour.h"
#include "platform/kit/static_index.h"
#include "platform/math.h"

namespace commando::platform {
class Engine;
class SceneObject;
}  // namespace commando::platform

namespace commando::platform::kit {

class Collider;
class KitHooks;
class ShooterPlayer;
class ShooterEnemy;

// Layers the kit gives meaning to. Layer 0 holds the world: walls, dummies, explosives, mines.
namespace layers {
inline constexpr int Default = 0;
inline constexpr int IgnoreRaycast = 2;
inline constexpr int Player = 8;
inline constexpr int Enemy = 9;
inline constexpr int Usable = 10;
}  // namespace layers

constexpr uint32_t layer_bit(int layer) {
    return (layer >= 0 && layer < 32) ? (1u << layer) : 0u;
}

// What the player's rays see, and what shots hit.
inline constexpr uint32_t kPlayerRayMask =
    layer_bit(layers::Default) | layer_bit(layers::Enemy) | layer_bit(layers::Usable);
inline constexpr uint32_t kShotMask = layer_bit(layers::Default) | layer_bit(layers::Enemy);
// What blocks an enemy's line of sight.
inline constexpr uint32_t kSightMask = layer_bit(layers::Default);

struct RayHit {
    SceneObject* object = nullptr;
    Collider* collider = nullptr;
    Vec3 point;
    float distance = 0;
};

// Anything a blast (or a console action) can hurt.
class Damageable {
  public:
    virtual ~Damageable() = default;
    virtual void apply_damage(float amount) = 0;
};

// Behaviours that want to hear of trigger entries and bumps on their object.
class ContactListener {
  public:
    virtual ~ContactListener() = default;
    // Another object's position entered a trigger collider on this object.
    virtual void on_trigger_enter(SceneObject& /*other*/) {}
    // This object and another ran into each other.
    virtual void on_collision_enter(SceneObject& /*other*/) {}
};

// Something the kit did that a front end shows as an effect: a pellet's impact, a blast, an enemy's
// shot. Recorded as it happens, in order; nothing in the kit reads them back.
struct KitEffect {
    enum class Kind : uint8_t { Impact, Blast, EnemyShot };
    Kind kind = Kind::Impact;
    Vec3 point;        // the impact point, the blast's centre, the shooting enemy's eye
    Vec3 to;           // an enemy shot: the player's eye it aimed at
    float radius = 0;  // a blast's
    bool hit = false;  // an enemy shot that hit
    ObjHandle source;  // the object that fired, blew up or was hit
    long long frame = 0;
};

// The newest kCapacity effects; older ones are overwritten, so a reader that falls behind loses the
// oldest, never the game. Fixed size: recording allocates nothing.
class EffectRing {
  public:
    static constexpr std::size_t kCapacity = 256;
    void push(const KitEffect& e) { ring_[static_cast<std::size_t>(total_++ % kCapacity)] = e; }
    // Effects recorded since the world was made; the sequence number of the next one.
    uint64_t total() const { return total_; }
    // The effect with sequence number `seq`, or null when it is overwritten or not recorded yet.
    const KitEffect* at(uint64_t seq) const {
        if (seq >= total_ || total_ - seq > kCapacity) return nullptr;
        return &ring_[static_cast<std::size_t>(seq % kCapacity)];
    }

  private:
    std::array<KitEffect, kCapacity> ring_{};
    uint64_t total_ = 0;
};

// What the player's aim ray and shots hit: the geometry, or a forced answer set from a script.
enum class AimMode { Free, Enemy, Wall, Nothing };

class KitWorld {
  public:
    explicit KitWorld(Engine& engine);
    KitWorld(const KitWorld&) = delete;
    KitWorld& operator=(const KitWorld&) = delete;

    Engine& engine() const { return engine_; }

    // The game's changes to the kit; null: the kit's own steps only.
    KitHooks* hooks = nullptr;

    // The player the enemies look for: the one that started last.
    ShooterPlayer* player() const;
    void set_player(ShooterPlayer* p);

    // --- colliders
    // In the order they came; fixed boxes (Collider::fixed) go to the broad phase, the rest (bodies,
    // pickups, triggers) stay in a short list of their own.
    void add(Collider& c);
    void remove(Collider& c);
    // Files a collider anew after its solid, trigger or fixed flag changed.
    void refile(Collider& c);
    const std::vector<Collider*>& colliders() const;

    // The nearest collider on a layer of `mask` that the ray meets within max_distance (triggers and
    // colliders of inactive objects are skipped; so are the colliders of `ignore` and its children);
    // of equally near ones, the first in the list.
    bool raycast(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask, RayHit& hit,
                 const SceneObject* ignore = nullptr) const;
    // Whether the ray meets anything raycast would find (the same answer, without finding the nearest).
    bool ray_blocked(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask,
                     const SceneObject* ignore = nullptr) const;
    // The same for the line from origin to origin + delta, its length given as delta.length() gives it:
    // length > 0 and ray_blocked(origin, delta, length). The direction is only worked out for the
    // colliders the line comes near, so a clear line costs no division.
    bool line_blocked(Vec3 origin, Vec3 delta, float length, uint32_t mask,
                      const SceneObject* ignore = nullptr) const;
    // The same answer found by testing every collider in the list: the broad phase's reference.
    bool raycast_every(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask, RayHit& hit,
                       const SceneObject* ignore = nullptr) const;
    // Whether a body (cylinder of radius and height standing at pos) overlaps a solid collider other
    // than its own; `with` gets the first such in the list. blocked_every tests every collider.
    bool blocked(const SceneObject& body, Vec3 pos, float radius, float height, SceneObject** with) const;
    bool blocked_every(const SceneObject& body, Vec3 pos, float radius, float height,
                       SceneObject** with) const;
    // The broad phase, for benchmarks and tests (made up to date first).
    const StaticIndex& static_index() const;
    void set_cell_size(float metres);

    // Moves a body (a vertical cylinder standing on its position) by delta, sliding along solid
    // colliders; a blocked move reports a collision to both sides. Returns the new position.
    Vec3 move_body(SceneObject& body, float radius, float height, Vec3 delta);
    // Puts an object at a position; trigger colliders that the position enters hear of it.
    void place(SceneObject& object, Vec3 position);

    // Damages every damageable thing within radius (the full damage at the centre, none at the rim),
    // in scene order, except `source`.
    void blast(Vec3 centre, float radius, float damage, const SceneObject* source);

    // --- the forced aim of scripts
    AimMode aim_mode = AimMode::Free;
    // The hit a forced aim gives (false: nothing is hit). Only meaningful when aim_mode != Free.
    bool forced_hit(Vec3 origin, RayHit& hit);
    // The first living, effectively active enemy in scene order, and a wall, for the forced aim.
    ShooterEnemy* first_living_enemy() const;
    Collider* first_wall() const;

    // Bullet impacts so far (the kit's impact effects), for tests and a later renderer.
    int64_t impacts = 0;
    Vec3 last_impact;
    // Impacts, blasts and enemy shots, for a front end's effects.
    EffectRing effects;
    void record(KitEffect::Kind kind, Vec3 point, const SceneObject* source, Vec3 to = {}, float radius = 0,
                bool hit = false);

  private:
    bool raycast_all(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask, RayHit& hit,
                     const SceneObject* ignore) const;
    bool cast(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask, const SceneObject* ignore,
              RayHit& hit) const;
    bool blocked_unit(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask,
                      const SceneObject* ignore) const;
    template <class Bounds, class Dir>
    bool any_hit(Vec3 origin, const Bounds& reach, float max_distance, Dir& unit, uint32_t mask,
                 const SceneObject* ignore) const;
    void ready() const;
    void compact() const;
    void update_index() const;
    bool layers_stale() const;
    void update_layers() const;
    void report_bump(SceneObject& a, SceneObject& b);
    void enter_triggers(SceneObject& object, Vec3 from, Vec3 to);

    Engine& engine_;
    BehaviourRef player_;
    // The player as last found, and Engine::structure_changes() then: every enemy asks each frame.
    mutable ShooterPlayer* player_found_ = nullptr;
    mutable uint64_t player_at_ = UINT64_MAX;
    uint64_t next_order_ = 1;
    // Every collider in list order, and each one's order; a removal leaves a hole that the next reader
    // closes (a scene's unload removes thousands at once).
    mutable std::vector<Collider*> colliders_;
    mutable std::vector<uint64_t> orders_;
    mutable std::size_t holes_ = 0;
    std::vector<Collider*> moving_;  // not in the broad phase, in list order
    // The live moving colliders by their object's layer, sorted again after any change of the list, of
    // a layer or of what is live; a ray walks only the layers of its mask.
    mutable std::array<std::vector<Collider*>, 32> by_layer_;
    mutable uint32_t layers_filled_ = 0;  // the layers whose list is not empty
    mutable uint64_t layers_seen_ = 0;
    mutable uint64_t live_seen_ = 0;
    mutable bool layers_dirty_ = true;
    std::vector<Collider*> triggers_;                   // triggers, in list order
    std::vector<Collider*> solid_moving_;               // the solid ones among moving_, in list order
    mutable std::vector<Collider*> live_solid_moving_;  // the live ones among them, kept as by_layer_
    mutable StaticIndex index_;
    mutable bool index_dirty_ = false;
    mutable uint64_t index_builds_ = 0;
    // The walls' nearest hit for the last ray cast (the moving colliders are asked afresh each time):
    // the same ray, bit for bit, while the walls, the layers and what is live stay the same, meets the
    // same wall at the same distance. A player standing still aims the same ray frame after frame.
    // What the walls' answer depends on, packed without gaps so that a comparison is a few words': the
    // ray's origin, direction and length as bits, the mask, the ignored object and the counts.
    struct WallKey {
        uint32_t ray[8] = {};
        const SceneObject* ignore = nullptr;
        uint64_t builds = 0, layers = 0, structure = 0;
    };
    struct WallMemo {
        WallKey key;
        bool kept = false;
        bool found = false;
        float best = 0;
        uint64_t order = 0;
        const Collider* nearest = nullptr;
    };
    mutable WallMemo wall_memo_;
};

KitWorld& world_of(Engine& engine);

// Decals and arrows stuck in an object (children tagged "Decal" or "Arrow") are let go before it is
// destroyed, so they stay where they are.
void detach_stuck(SceneObject& o);

// The behaviour of type T on the object or, failing that, on its nearest parent that has one.
template <class T>
T* find_up(SceneObject* o);

}  // namespace commando::platform::kit

#include "platform/scene_object.h"

namespace commando::platform::kit {
template <class T>
T* find_up(SceneObject* o) {
    for (; o; o = o->parent())
        if (T* t = o->get<T>()) return t;
    return nullptr;
}
}  // namespace commando::platform::kit
