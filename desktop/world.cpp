#include "desktop/world.h"

#include "desktop/settings.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "content/looks.h"

namespace commando::desktop {

namespace {

using glm::mat4;
using glm::vec3;
using glm::vec4;

vec3 v3(platform::Vec3 v) {
    return {v.x, v.y, v.z};
}

// Right, up and forward as the columns of a rotation; the game's coordinates are left-handed, so right
// is (z, 0, -x) of a level forward.
mat4 basis(vec3 fwd) {
    // A zero direction becomes +z, and one pointing straight up or down takes +x as its right, so
    // normalize never divides by zero. For forward (0, 0, 1) the result is right (1, 0, 0) and up
    // (0, 1, 0), the identity.
    vec3 f = glm::length(fwd) > 1e-6f ? glm::normalize(fwd) : vec3(0, 0, 1);
    vec3 r(f.z, 0, -f.x);
    r = glm::length(r) > 1e-6f ? glm::normalize(r) : vec3(1, 0, 0);
    vec3 u = glm::cross(f, r);
    mat4 m(1.0f);
    m[0] = vec4(r, 0);
    m[1] = vec4(u, 0);
    m[2] = vec4(f, 0);
    return m;
}

// Dropping the height before building the basis keeps figures upright when their forward tilts; a
// purely vertical forward ends up facing +z.
mat4 level(vec3 fwd) {
    fwd.y = 0;
    return basis(fwd);
}

float ease(float k) {
    // The clamp lets callers pass any age: before the start gives 0 and long after the end stays
    // at 1. In between the curve starts and stops gently, for example 0.25 gives about 0.16.
    k = std::clamp(k, 0.0f, 1.0f);
    return k * k * (3 - 2 * k);
}

// Scaling is applied to the cube first, so `size` does not stretch the offset and `at` is the
// cuboid's centre.
void part(Cubes& c, const mat4& base, vec3 at, vec3 size, vec4 colour) {
    c.add(glm::scale(glm::translate(base, at), size), colour);
}

// Draws a looks-table model: rigid parts at their offsets, jointed ones turned about their pivots by
// the angle `angle_of` gives their joint (radians about the body's side axis).
// The colour of part `p` as variant `v` dresses it (null: the part's own).
content::Colour dressed(const content::ModelPart& p, const content::Variant* v) {
    if (v && !p.role.empty())
        for (const auto& [role, colour] : v->colours)
            if (role == p.role) return colour;
    return p.colour;
}

template <class AngleOf>
void draw_model(Cubes& c, const content::Model& m, const mat4& base, vec4 shade, AngleOf angle_of,
                const content::Variant* variant = nullptr) {
    for (const content::ModelPart& p : m.parts) {
        const content::Colour k = dressed(p, variant);
        const vec4 col = vec4(k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, k.a / 255.0f);
        const float a = p.joint == content::Joint::None ? 0.0f : angle_of(p.joint);
        const vec3 off(p.offset.x, p.offset.y, p.offset.z), size(p.size.x, p.size.y, p.size.z);
        if (a == 0.0f) {
            c.add(glm::scale(glm::translate(base, off), size), col * shade, p.material);
            continue;
        }
        const vec3 pivot(p.pivot.x, p.pivot.y, p.pivot.z);
        mat4 t = glm::rotate(glm::translate(base, pivot), a, vec3(1, 0, 0));
        c.add(glm::scale(glm::translate(t, off - pivot), size), col * shade, p.material);
    }
}

// A rigid model: every part at its offset.
void draw_rigid(Cubes& c, const content::Model& m, const mat4& base, vec4 shade = vec4(1)) {
    draw_model(c, m, base, shade, [](content::Joint) { return 0.0f; });
}

// A rigid model at `time`: its blinking part, if any, in its other colour for the second half of each
// period.
void draw_rigid_at(Cubes& c, const content::Model& m, const mat4& base, double time) {
    const bool off = m.blink_part >= 0 && std::fmod(time, static_cast<double>(m.blink_seconds)) >=
                                              static_cast<double>(m.blink_seconds) / 2;
    if (!off) return draw_rigid(c, m, base);
    for (std::size_t i = 0; i < m.parts.size(); ++i) {
        const content::ModelPart& p = m.parts[i];
        const content::Colour k = static_cast<int>(i) == m.blink_part ? m.blink_colour : p.colour;
        c.add(glm::scale(glm::translate(base, vec3(p.offset.x, p.offset.y, p.offset.z)),
                         vec3(p.size.x, p.size.y, p.size.z)),
              vec4(k.r / 255.0f, k.g / 255.0f, k.b / 255.0f, k.a / 255.0f), p.material);
    }
}

// How much the direction arrow should point at a prop: 0 for a target of the target phase, 1 for the
// objective's other marks, -1 for neither.
int goal_rank(const view::Prop& p) {
    if (!p.active || p.broken) return -1;
    switch (p.kind) {
        case view::Kind::Dummy:
            return 0;
        case view::Kind::Spot:
        case view::Kind::Server:
        case view::Kind::BlastTarget:
        case view::Kind::Marked:
            return 1;
        case view::Kind::Pickup:
            // The special gun or the mission's item; not the ammunition.
            return p.sniper || p.weapon_index < 0 ? 1 : -1;
        default:
            return -1;
    }
}

// Where the direction arrow points: the nearest, along the ground from `from`, of what the player must
// shoot or reach now. The targets of the target phase (unbroken dummies, living target enemies) come
// before the objective's other marks; of equals, the first in the view wins. False for nothing left.
bool arrow_goal(const view::SceneView& view, vec3 from, vec3& goal) {
    int best_rank = 2;
    float best = 0;
    auto consider = [&](int rank, platform::Vec3 at) {
        if (rank < 0) return;
        const float d = glm::length(glm::vec2(at.x - from.x, at.z - from.z));
        if (rank < best_rank || (rank == best_rank && d < best)) {
            best_rank = rank;
            best = d;
            goal = v3(at);
        }
    };
    for (const view::Actor& a : view.actors)
        if (a.kind == view::Kind::Enemy && a.active && a.alive && a.look == view::ActorLook::Target)
            consider(0, a.position);
    for (const view::Prop& p : view.props)
        consider(goal_rank(p), p.position);
    return best_rank < 2;
}

// Turns `m` about the model's pivot as its animation does, k of the way through it.
mat4 animated(mat4 m, const content::Animation& a, float k) {
    if (a.kind == content::Motion::None || k <= 0) return m;
    const vec3 pivot(a.pivot.x, a.pivot.y, a.pivot.z);
    // A fall tips about the side axis; other motions turn about the vertical one, as a hinged door
    // does.
    const vec3 axis = a.kind == content::Motion::Fall ? vec3(1, 0, 0) : vec3(0, 1, 0);
    return glm::translate(glm::rotate(glm::translate(m, pivot), glm::radians(a.degrees) * k, axis), -pivot);
}

// The angle a model turning at `degrees_per_second` has reached at `time`, in radians.
float turned(float degrees_per_second, double time) {
    // The wrap to 360 degrees happens in double, before narrowing to float, so rotation stays
    // smooth at large times. At 90 degrees per second and 5 s, 450 wraps to 90.
    return glm::radians(static_cast<float>(std::fmod(time * degrees_per_second, 360.0)));
}

// The looks of the store's guns by their index in the store.
constexpr std::string_view kStoreGunKeys[] = {"gun.Pistol", "gun.Mp4", "gun.Mp5", "gun.Ak47", "gun.Shotgun"};

vec4 colour(content::Colour c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}
vec4 colour(view::Colour c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

bool is_glass(const view::Box& b) {
    return b.kind == view::Kind::Barrier && b.barrier == view::BarrierLook::Glass;
}

vec4 wall_colour(const view::Box& b, vec4 wall, vec4 ground) {
    if (b.kind == view::Kind::Barrier) {
        if (is_glass(b)) return {0.62f, 0.82f, 0.95f, 0.35f};
        return {0.42f, 0.28f, 0.16f, 1};
    }
    // Vary the walls a little by their handle so neighbours can be told apart.
    float v = 0.03f * static_cast<float>(b.handle.slot % 5) - 0.06f;
    // Slots cycle through five tints from -0.06 to 0.06; slot 7 gives 0. A box whose top is below
    // 0.3 counts as floor, and the 0.1 added to alpha restores what the 0.9 factor took from an
    // opaque ground colour.
    if (b.centre.y + b.half.y < 0.3f) return ground * 0.9f + vec4(v, v, v, 0.1f);  // floors
    return wall + vec4(v, v, v * 0.5f, 0);
}

}  // namespace

// The slot is grown on demand and returned without checking its generation, so the caller must
// compare `gen` and reset a stale entry. A later call on the same list may reallocate it, so the
// reference must not be kept.
World::Track& World::track(std::vector<Track>& list, view::ObjHandle h) {
    if (h.slot >= list.size()) list.resize(h.slot + 1);
    return list[h.slot];
}

// Returns null both for a slot never tracked and for one last used by a different object, which
// callers treat as having no history.
const World::Track* World::find(const std::vector<Track>& list, view::ObjHandle h) const {
    if (h.slot >= list.size() || list[h.slot].gen != h.gen) return nullptr;
    return &list[h.slot];
}

// Alpha 0 gives the saved position and 1 the current one. An object without a matching saved track
// is drawn where it is now, so a newcomer to a reused slot does not slide in from its
// predecessor's place.
vec3 World::lerp_pos(const std::vector<Track>& list, view::ObjHandle h, vec3 now, float alpha,
                     bool snap) const {
    const Track* t = snap ? nullptr : find(list, h);
    return t ? glm::mix(t->pos, now, alpha) : now;
}

// Must run while the view still holds the previous step's values. Called after the refresh it
// would save the new positions, and the blend in lerp_pos() would have nothing to smooth.
void World::before_read(const view::SceneView& view) {
    for (const view::Actor& a : view.actors) {
        Track& t = track(prev_actor_, a.handle);
        t.gen = a.handle.gen;
        t.pos = v3(a.position);
        t.fwd = v3(a.forward);
    }
    for (const view::Prop& p : view.props) {
        Track& t = track(prev_prop_, p.handle);
        t.gen = p.handle.gen;
        t.pos = v3(p.position);
    }
    have_prev_camera_ = view.camera.present;
    prev_eye_ = v3(view.camera.eye);
    prev_fwd_ = v3(view.camera.forward);
}

void World::after_read(const view::SceneView& view) {
    // Every load, the same scene's again too, counts in the view's flag.
    snap_ = view.scene_changed;
    if (snap_) {
        for (auto* list : {&actors_, &props_, &boxes_, &prev_actor_, &prev_prop_})
            for (Track& t : *list)
                t.gen = UINT32_MAX;
        for (Burst& b : bursts_)
            b.time = -1e9;
        for (Shards& s : shards_)
            s.time = -1e9;
        have_prev_camera_ = false;
        gun_shots_ = view.player.shots_fired;
        gun_shot_time_ = -1e9;
    }
    const double now = view.time;
    for (const view::Actor& a : view.actors) {
        Track& t = track(actors_, a.handle);
        if (t.gen != a.handle.gen) {
            t = Track{};
            t.gen = a.handle.gen;
            t.pos = v3(a.position);
            t.alive = a.alive;
        }
        vec3 p = v3(a.position);
        t.speed = glm::length(glm::vec2(p.x - t.pos.x, p.z - t.pos.z));
        t.stride += t.speed;
        t.pos = p;
        if (t.alive && !a.alive) t.death_time = now;
        t.alive = a.alive;
    }
    for (const view::Prop& p : view.props) {
        Track& t = track(props_, p.handle);
        if (t.gen != p.handle.gen) {
            t = Track{};
            t.gen = p.handle.gen;
            t.alive = !p.broken && !p.animating;
        }
        bool intact = !p.broken && !p.animating;
        if (t.alive && !intact) t.death_time = now;
        t.alive = intact;
    }
    for (const view::Box& b : view.boxes) {
        Track& t = track(boxes_, b.handle);
        if (t.gen != b.handle.gen) {
            t = Track{};
            t.gen = b.handle.gen;
            t.active = b.active;
        }
        if (b.kind == view::Kind::Barrier && t.active && !b.active) {
            Shards& s = shards_[next_shards_++ % shards_.size()];
            s.centre = v3(b.centre);
            s.half = v3(b.half);
            s.glass = is_glass(b);
            const content::Model* look = barrier_look(b);
            s.colour = look ? colour(look->burst) : vec4(0);
            s.time = now;
        }
        t.active = b.active;
    }
    for (const view::Effect& e : view.effects) {
        if (e.kind == view::EffectKind::Impact && e.actor.slot < actors_.size()) {
            Track& t = actors_[e.actor.slot];
            if (t.gen == e.actor.gen) {
                t.hit_time = now;
                t.hit_dir = v3(e.point) - v3(view.camera.eye);
            }
        }
        Burst& b = bursts_[next_burst_++ % bursts_.size()];
        b.kind = e.kind;
        b.point = v3(e.point);
        b.to = v3(e.to);
        b.radius = e.radius;
        b.time = now;
        b.colour = vec4(0);
        if (e.kind != view::EffectKind::Blast) continue;
        // In the colour of what went off this step nearest the blast.
        float nearest = 1e9f;
        for (const view::Prop& p : view.props) {
            if (!p.broken || (p.kind != view::Kind::Explosive && p.kind != view::Kind::Mine)) continue;
            const Track* t = find(props_, p.handle);
            const float d = glm::distance(v3(p.position), b.point);
            if (!t || t->death_time != now || d >= nearest) continue;
            nearest = d;
            const content::Model* look = prop_look(p);
            b.colour = look ? colour(look->burst) : vec4(0);
        }
    }
    if (view.player.shots_fired != gun_shots_) gun_shot_time_ = now;
    gun_shots_ = view.player.shots_fired;
}

vec4 World::blast_colour(vec3 point) const {
    double latest = -1e9;
    for (const Burst& b : bursts_)
        latest = std::max(latest, b.time);
    for (const Burst& b : bursts_)
        if (b.kind == view::EffectKind::Blast && b.time == latest && b.point == point) return b.colour;
    return vec4(0);
}

void World::camera_at(const view::SceneView& view, float alpha, vec3& eye, vec3& fwd) const {
    vec3 e = v3(view.camera.eye), f = v3(view.camera.forward);
    // After a scene change the saved camera belongs to another place, so blending would sweep the
    // eye through the world.
    if (have_prev_camera_ && !snap_) {
        e = glm::mix(prev_eye_, e, alpha);
        f = glm::mix(prev_fwd_, f, alpha);
    }
    eye = e;
    // Blending two opposite directions can cancel out, for example exactly halfway between +z and
    // -z; the fallback avoids normalising a zero vector.
    fwd = glm::length(f) < 1e-6f ? vec3(0, 0, 1) : glm::normalize(f);
}

mat4 World::view_proj(const view::SceneView& view, float alpha, float aspect, vec3& eye,
                      const CameraNudge& nudge) const {
    vec3 f;
    camera_at(view, alpha, eye, f);
    const float fov = nudge.fov > 0 ? nudge.fov : settings_.field_of_view;
    mat4 proj = glm::perspective(glm::radians(fov), aspect, 0.05f, 400.0f);
    vec3 up(0, 1, 0);
    if (nudge.pitch != 0 || nudge.yaw != 0 || nudge.roll != 0 || nudge.drop != 0) {
        const vec3 right =
            glm::normalize(glm::length(vec3(f.z, 0, -f.x)) > 1e-6f ? vec3(f.z, 0, -f.x) : vec3(1, 0, 0));
        f = vec3(glm::rotate(mat4(1.0f), nudge.pitch, -right) * glm::rotate(mat4(1.0f), nudge.yaw, up) *
                 vec4(f, 0));
        up = vec3(glm::rotate(mat4(1.0f), nudge.roll, f) * vec4(up, 0));
        eye.y = std::max(eye.y - nudge.drop, 0.2f);
    }
    // The game's world is left-handed: mirror x so its right is the screen's right.
    return proj * glm::scale(mat4(1.0f), vec3(-1, 1, 1)) * glm::lookAt(eye, eye + f, up);
}

mat4 World::body_pose(const view::Actor& a, const Track* t, vec3 pos, double time) const {
    const mat4 facing = level(v3(a.forward));
    const mat4 feet = glm::translate(mat4(1.0f), pos);
    // Which way the last shot went, level; without one (a blast), backwards.
    vec3 dir = t ? vec3(t->hit_dir.x, 0, t->hit_dir.z) : vec3(0);
    if (glm::length(dir) < 1e-4f) dir = -vec3(a.forward.x, 0, a.forward.z);
    dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : vec3(0, 0, -1);
    const vec3 across = glm::cross(vec3(0, 1, 0), dir);  // turning about it tips the top along `dir`
    if (a.alive || a.replaced) {
        const float since = t ? static_cast<float>(time - t->hit_time) : 1e9f;
        if (!a.alive || since < 0 || since >= 0.25f) return feet * facing;
        // A flinch: knocked back a little by the shot, and straight again.
        const float k = 1 - since / 0.25f;
        return feet * glm::rotate(mat4(1.0f), 0.22f * k * k, across) * facing;
    }
    const float k = ease(static_cast<float>((time - (t ? t->death_time : -1e9)) / 0.8));
    switch ((a.handle.slot * 2654435761u) >> 30) {
        case 0: {
            // Down on the knees first, then over on one side.
            const float sink = ease(k * 2.2f), over = ease(k * 1.6f - 0.6f);
            mat4 m = glm::translate(feet, vec3(0, -0.45f * sink, 0));
            m = glm::rotate(m, 1.45f * over, dir);
            m = glm::rotate(m, -0.3f * sink, across);
            return glm::translate(m * facing, vec3(0, 0.3f * over, 0));
        }
        case 1: {
            // Spun round by the shot as it falls.
            mat4 m = glm::rotate(feet, 1.45f * k, across);
            m = glm::rotate(m, 1.8f * k, vec3(0, 1, 0));
            return glm::translate(m * facing, vec3(0, 0.12f * k, 0));
        }
        default: {
            // Thrown straight over the way the shot went, twisting a little as a ragdoll does.
            mat4 m = glm::rotate(feet, 1.5f * k, across);
            m = m * facing;
            m = glm::rotate(m, 0.25f * k, vec3(0, 0, 1));
            return glm::translate(m, vec3(0, 0.12f * k, 0));
        }
    }
}

const content::Variant* World::variant_of(const content::Model& m, uint32_t n) const {
    if (m.variants.empty()) return nullptr;
    // The same seed dresses the same squad the same way; each figure by its own number.
    uint64_t h = (seed_ ^ (static_cast<uint64_t>(n) + 1) * 0x9e3779b97f4a7c15ull) * 0xbf58476d1ce4e5b9ull;
    h ^= h >> 31;
    return &m.variants[static_cast<std::size_t>(h % m.variants.size())];
}

void World::build_enemy(const view::Actor& a, const Track* t, vec3 pos, double time, Cubes& c) const {
    mat4 root = body_pose(a, t, pos, time);
    // The sniper targets wear their own look; the enemy groups the soldier's.
    const bool target = a.look == view::ActorLook::Target;
    const content::Model* body = model("enemy", target ? "target" : "soldier");
    if (!body && target) body = model("enemy", "soldier");
    if (!body) return;
    const content::Variant* dress = variant_of(*body, a.handle.slot);
    if (dress) root = glm::scale(root, vec3(dress->build, 1, dress->build));
    if (!a.alive && a.replaced) {
        if (const content::Model* down = looks_->model(body->replacement))
            draw_model(c, *down, root, vec4(1), [](content::Joint) { return 0.0f; });
        return;
    }
    vec4 shade{1, 1, 1, 1};
    float swing = 0;
    bool aiming = false;
    if (!a.alive) {
        shade = vec4(0.75f, 0.75f, 0.75f, 1);
    } else if (t) {
        float run = std::min(1.0f, t->speed * 60.0f / 3.0f);
        swing = std::sin(t->stride * 2.8f) * glm::radians(body->walk_swing) * run;
        aiming = a.sees_player;
    }
    const float aim = -glm::radians(body->aim_raise);
    draw_model(
        c, *body, root, shade,
        [&](content::Joint j) {
            switch (j) {
                case content::Joint::LegLeft:
                    return swing;
                case content::Joint::LegRight:
                    return -swing;
                case content::Joint::ArmLeft:
                    return aiming ? aim * 0.9f : -swing * 0.8f;
                case content::Joint::ArmRight:
                    return aiming ? aim : swing * 0.8f;
                default:
                    return 0.0f;
            }
        },
        dress);
    // The flash at its gun is the particles' (desktop/feedback.*).
}

const content::Model* World::barrier_look(const view::Box& b) const {
    return model("prop", is_glass(b) ? "bulletproof glass" : "bulletproof door");
}

// The result tells build() whether anything was drawn; on false it adds a plain box instead.
bool World::build_barrier(const view::Box& b, Cubes& c) const {
    const content::Model* look = barrier_look(b);
    if (!look) return false;
    // The model's unit box stretched over the barrier's.
    draw_rigid(c, *look, glm::scale(glm::translate(mat4(1.0f), v3(b.centre)), v3(b.half) * 2.0f));
    return true;
}

// Null means the table has no model, and callers then draw their built-in shape. The returned
// pointer belongs to the looks table.
const content::Model* World::prop_look(const view::Prop& p) const {
    switch (p.kind) {
        case view::Kind::Pickup:
            // The special gun is tested before the weapon index, so it keeps its own look even if
            // it also carries an index.
            if (p.sniper) return model("pickup", "sniper gun");
            if (p.weapon_index >= 0) return model("pickup", "ammo");
            return looks_ && !item_look_.empty() ? looks_->model(item_look_) : nullptr;
        case view::Kind::Dummy:
            return model("prop", "dummy");
        case view::Kind::Explosive:
            // The blast missions set off the tank that flings its metal; the others an oil supply.
            return model("prop", blast_mission_ ? "oil tank" : "oil supply");
        case view::Kind::Mine:
            return model("prop", "mine");
        case view::Kind::Marked:
            return model("prop", "marker");
        case view::Kind::Door:
            return model("prop", "door");
        case view::Kind::Arrow:
            return model("prop", "arrow");
        case view::Kind::Spot:
            return model("prop", "spot");
        case view::Kind::Server:
            return model("prop", "server");
        case view::Kind::BlastTarget:
            return model("prop", "spaceship");
        case view::Kind::Debris:
            return model("prop", "tank debris");
        default:
            return nullptr;
    }
}

bool World::objective_here(const view::SceneView& view, const view::Prop& p) {
    if (p.kind == view::Kind::Server) return !view.hud.hacking;
    if (p.kind != view::Kind::Pickup) return false;
    for (const view::MapMarker& m : view.minimap)
        if (m.handle == p.handle) return true;
    return false;
}

void World::build_marker(vec3 pos, double time, Cubes& c) const {
    const content::Model* look = model("prop", "marker");
    if (!look) return;
    mat4 m = glm::translate(mat4(1.0f), pos);
    if (look->bob > 0)
        m = glm::translate(m, vec3(0, look->bob * static_cast<float>(std::sin(time * 2.5)), 0));
    if (look->spin != 0) m = glm::rotate(m, turned(look->spin, time), vec3(0, 1, 0));
    draw_rigid_at(c, *look, m, time);
}

void World::build_civilians(const view::Prop& p, const mat4& placed, double time, Cubes& c) const {
    const content::Model* civilian = model("model", "civilian");
    if (!civilian) return;
    // A few people waiting on the spot, turned this way and that, shifting their weight now and then.
    struct Stand {
        float x, z, turn;
    };
    constexpr Stand kStands[] = {{-0.55f, 0.2f, 0.4f}, {0.5f, -0.25f, -0.7f}, {0.05f, 0.6f, 2.8f}};
    uint32_t n = p.handle.slot * 8;
    for (const Stand& s : kStands) {
        const content::Variant* dress = variant_of(*civilian, n++);
        const float sway = 0.05f * static_cast<float>(std::sin(time * 0.8 + s.turn * 3));
        mat4 m = glm::rotate(glm::translate(placed, vec3(s.x, 0, s.z)), s.turn + sway, vec3(0, 1, 0));
        if (dress) m = glm::scale(m, vec3(dress->build, 1, dress->build));
        draw_model(
            c, *civilian, m, vec4(1), [](content::Joint) { return 0.0f; }, dress);
    }
}

// The server rack's front as the hack goes: its six units light from the bottom up as the hack gets
// through them (a glow along the vent, a row of lights flickering), and a bar along its foot fills. Idle,
// only a slow status blink on each unit; done, every row steady.
static void rack_front(Cubes& c, const mat4& placed, bool hacking, float progress, double time) {
    constexpr int kUnits = 6, kLights = 4;
    const int tick = static_cast<int>(time * 8);
    const float through = hacking ? progress * kUnits : 0.0f;
    for (int row = 0; row < kUnits; ++row) {
        const float y = 0.35f + 0.26f * static_cast<float>(row);
        const bool lit = through > static_cast<float>(row);
        for (int col = 0; col < kLights; ++col) {
            const unsigned h = static_cast<unsigned>(row * 7 + col * 13 + tick * (col + 3)) * 2654435761u;
            const bool on = lit && (progress >= 1 || (h >> 28) > 5);
            const vec4 colour = on    ? vec4(0.3f, 1.0f, 0.5f, 1)
                                : lit ? vec4(0.1f, 0.45f, 0.2f, 1)
                                      : vec4(0.08f, 0.14f, 0.1f, 1);
            part(c, placed, vec3(0.06f + 0.08f * static_cast<float>(col), y, 0.42f), {0.05f, 0.05f, 0.012f},
                 colour);
        }
        // A unit the hack got through glows along its vent.
        if (lit)
            part(c, placed, vec3(-0.18f, y, 0.422f), {0.36f, 0.07f, 0.012f}, vec4(0.25f, 0.95f, 0.45f, 1));
        // Each unit's status light: amber, blinking slowly out of step with the others, until hacked.
        const bool blink = std::fmod(time * 0.9 + row * 0.37, 1.0) < 0.5;
        part(c, placed, vec3(0.38f, y, 0.42f), {0.07f, 0.06f, 0.012f},
             lit     ? vec4(0.3f, 1.0f, 0.5f, 1)
             : blink ? vec4(1.0f, 0.65f, 0.15f, 1)
                     : vec4(0.3f, 0.2f, 0.05f, 1));
    }
    // The bar: a dark slot along the foot, green from the left as one faces it (the rack's right) as far
    // as the hack has got.
    constexpr float kRight = 0.42f, kWidth = 0.84f;
    part(c, placed, vec3(0, 0.16f, 0.415f), {kWidth + 0.04f, 0.1f, 0.012f}, vec4(0.04f, 0.05f, 0.06f, 1));
    if (hacking && progress > 0) {
        const float w = kWidth * std::min(progress, 1.0f);
        part(c, placed, vec3(kRight - w / 2, 0.16f, 0.422f), {w, 0.06f, 0.012f}, vec4(0.3f, 1.0f, 0.5f, 1));
    }
}

void World::build_prop(const view::Prop& p, const Track* t, vec3 pos, vec3 facing, bool hacking,
                       float progress, double time, Cubes& c) const {
    const double since = t ? time - t->death_time : 1e9;
    const content::Model* look = prop_look(p);
    if (!look) return;
    const mat4 placed = glm::translate(mat4(1.0f), pos) * level(facing);
    if (p.kind == view::Kind::Server) rack_front(c, placed, hacking, progress, time);
    if (p.broken && (p.kind == view::Kind::Explosive || p.kind == view::Kind::Mine)) {
        // Gone off: its remains, if it leaves any.
        if (const content::Model* rest =
                look->replacement.empty() ? nullptr : looks_->model(look->replacement))
            draw_rigid(c, *rest, placed);
        return;
    }
    mat4 m = placed;
    if (look->bob > 0)
        m = glm::translate(m, vec3(0, look->bob * static_cast<float>(std::sin(time * 2.5)), 0));
    if (look->spin != 0) m = glm::rotate(m, turned(look->spin, time), vec3(0, 1, 0));
    // Once set going (a dummy hit, the door opening) it plays its animation and stays at the end.
    const bool started = p.broken || p.animating || (t && t->death_time > -1e8);
    if (started && look->animation.kind != content::Motion::None)
        m = animated(m, look->animation, ease(static_cast<float>(since / look->animation.seconds)));
    draw_rigid_at(c, *look, m, time);
    if (p.kind == view::Kind::Spot) build_civilians(p, placed, time, c);
}

void World::build_arrow(const view::SceneView& view, const view::Prop& p, vec3 eye, vec3 fwd, double time,
                        Cubes& c) const {
    if (view.player.dead) return;
    // The arrow's object never moves from where the scene left it: it is drawn in view instead, ahead
    // of and below the eye and a little left of the gun, so it shows whichever way the player looks and
    // keeps clear of the crosshair.
    constexpr float kAhead = 1.0f, kBelow = 0.3f, kLeft = 0.1f, kSize = 0.5f;
    const vec3 at = vec3(glm::translate(mat4(1.0f), eye) * basis(fwd) * vec4(-kLeft, -kBelow, kAhead, 1));
    vec3 goal;
    if (!arrow_goal(view, eye, goal)) return;
    vec3 to = goal - at;
    to.y = 0;
    // Standing on it: there is no way left to show.
    if (glm::length(to) < 0.5f) return;
    // Level, so it reads as a heading on the ground, not a tilt.
    const mat4 m = glm::scale(glm::translate(mat4(1.0f), at) * level(to), vec3(kSize));
    const content::Model* look = prop_look(p);
    if (!look) return;
    // Turned about its middle, so it keeps its place on screen whichever way it points.
    float lo = 0, hi = 0;
    for (const content::ModelPart& q : look->parts) {
        lo = std::min(lo, q.offset.z - q.size.z / 2);
        hi = std::max(hi, q.offset.z + q.size.z / 2);
    }
    const float bob = look->bob > 0 ? look->bob * static_cast<float>(std::sin(time * 2.5)) : 0.0f;
    draw_rigid_at(c, *look, glm::translate(m, vec3(0, bob, -(lo + hi) / 2)), time);
}

void World::build_gun(const view::SceneView& view, vec3 eye, vec3 fwd, double time, Cubes& gun) const {
    const view::PlayerView& pl = view.player;
    if (!pl.present || pl.dead || pl.weapon_index < 0) return;
    float kick = static_cast<float>(std::max(0.0, 1.0 - (time - gun_shot_time_) / 0.12));
    const bool steady = settings_.reduce_shake;
    if (steady) kick *= 0.25f;
    float lower = (pl.reloading ? 0.12f : 0) + (pl.switching ? 0.2f : 0);
    float sway = pl.sprinting && !steady ? 0.02f * static_cast<float>(std::sin(time * 12)) : 0;
    mat4 m = glm::translate(mat4(1.0f), eye) * basis(fwd);
    const content::Model* g = gun_look(pl.weapon);
    if (!g) return;
    const vec3 o(g->view_offset.x, g->view_offset.y, g->view_offset.z);
    m = glm::translate(m, o + vec3(sway, -lower, -g->recoil_distance * kick));
    m = glm::rotate(m, -glm::radians(g->view_yaw), vec3(0, 1, 0));
    m = glm::rotate(m, -glm::radians(g->recoil_degrees) * kick - (pl.reloading ? 0.5f : 0), vec3(1, 0, 0));
    draw_rigid(gun, *g, m);
    if (const content::Model* hand = g->has_hand ? looks_->model("model.hand") : nullptr)
        draw_rigid(gun, *hand, glm::translate(m, v3(g->hand)));
    // The flash at the muzzle is the particles' (desktop/feedback.*).
}

const content::Model* World::gun_look(std::string_view weapon) const {
    return model("gun", weapon);
}

void World::build(const view::SceneView& view, float alpha, double time, Cubes& c, Cubes& gun) const {
    if (!view.camera.present) return;
    vec3 eye, fwd;
    camera_at(view, alpha, eye, fwd);
    // The ground under everything, so a thin world never shows the sky below.
    c.add_floor({0, -0.06f, 0}, {ground_half_, 0.05f, ground_half_}, ground_, ground_material_);
    for (const view::Box& b : view.boxes) {
        if (!b.active || b.kind == view::Kind::Trigger) continue;
        if (b.decor >= 0 && static_cast<std::size_t>(b.decor) < scenery_.size()) continue;  // drawn below
        if (b.kind == view::Kind::Barrier && build_barrier(b, c)) continue;
        c.add_box(v3(b.centre), v3(b.half), wall_colour(b, wall_, ground_),
                  b.kind == view::Kind::Barrier ? content::Material::None : wall_material_);
    }
    for (const Piece& p : scenery_) {
        // The sides in one colour, a thin cap in the top colour.
        c.add_box(p.centre, p.half, p.side, p.material);
        c.add_box(p.centre + vec3(0, p.half.y, 0), vec3(p.half.x + 0.01f, 0.02f, p.half.z + 0.01f), p.top,
                  p.material);
    }
    for (const view::Actor& a : view.actors) {
        if (!a.active || a.kind != view::Kind::Enemy) continue;
        vec3 p = lerp_pos(prev_actor_, a.handle, v3(a.position), alpha, snap_);
        build_enemy(a, find(actors_, a.handle), p, time, c);
    }
    for (const view::Prop& p : view.props) {
        if (!p.active) continue;
        if (p.kind == view::Kind::Arrow) {
            build_arrow(view, p, eye, fwd, time, gun);
            continue;
        }
        vec3 pos = lerp_pos(prev_prop_, p.handle, v3(p.position), alpha, snap_);
        // The server rack turns its front to the way the player came in, where it is seen first.
        vec3 facing = v3(p.forward);
        if (p.kind == view::Kind::Server && view.player_started) {
            const vec3 to = v3(view.player_start) - pos;
            if (to.x * to.x + to.z * to.z > 1) facing = to;
        }
        build_prop(p, find(props_, p.handle), pos, facing, view.hud.hacking, view.hud.hack_progress, time, c);
        // What the mission sends the player to fetch or hack floats the objective's marker over it, so it
        // is seen from afar: a pickup the minimap marks, the server until the hack starts. Standing at it
        // the thing itself shows, and the marker would only loom overhead.
        const float near = glm::length(vec3(pos.x - eye.x, 0, pos.z - eye.z));
        if (objective_here(view, p) && near >= kMarkerNear) build_marker(pos, time, c);
    }
    for (const Shards& s : shards_) {
        float age = static_cast<float>(time - s.time);
        if (age < 0 || age > 1.2f) continue;
        vec4 col = s.glass ? vec4(0.7f, 0.88f, 1.0f, 0.6f * (1 - age / 1.2f)) : vec4(0.42f, 0.28f, 0.16f, 1);
        if (s.colour.a > 0) col = vec4(vec3(s.colour), s.glass ? 0.6f * (1 - age / 1.2f) : 1.0f);
        for (int i = 0; i < 12; ++i) {
            float a = static_cast<float>(i) * 2.39996f;
            vec3 dir(std::cos(a), 0.4f + 0.1f * static_cast<float>(i % 3), std::sin(a));
            vec3 p = s.centre + vec3(dir.x * s.half.x, 0, dir.z * s.half.z) * (0.5f + age * 2) +
                     vec3(0, dir.y * age * 3 - 4.9f * age * age, 0);
            p.y = std::max(p.y, 0.02f);
            c.add(glm::scale(glm::rotate(glm::translate(mat4(1.0f), p), a + age * 5, vec3(1, 1, 0)),
                             vec3(0.15f, 0.02f, 0.12f)),
                  col);
        }
    }
    for (const Burst& b : bursts_) {
        float age = static_cast<float>(time - b.time);
        if (age < 0) continue;
        switch (b.kind) {
            case view::EffectKind::Blast:
            case view::EffectKind::Impact:
                break;  // the particles' (desktop/feedback.*)
            case view::EffectKind::EnemyShot: {
                if (age > 0.07f) break;
                vec3 d = b.to - b.point;
                float len = glm::length(d);
                if (len < 1e-3f) break;
                mat4 m = glm::translate(mat4(1.0f), b.point + d * 0.5f) * basis(d / len);
                c.add(glm::scale(m, vec3(0.02f, 0.02f, len)), {1.0f, 0.9f, 0.4f, 0.8f});
                break;
            }
        }
    }
    build_gun(view, eye, fwd, time, gun);
}

// The key is "section.name", so ("prop", "mine") looks up prop.mine. It is assembled in a member
// to reuse its storage, so this method writes shared state although it is const, and two threads
// must not call it on one World at once.
const content::Model* World::model(std::string_view section, std::string_view name) const {
    if (!looks_) return nullptr;
    key_.assign(section);
    key_ += '.';
    key_ += name;
    return looks_->model(key_);
}

void World::set_theme(const view::SceneTheme& theme, const content::Looks* looks) {
    scenery_.clear();
    looks_ = looks;
    lighting_ = Lighting{};
    ground_ = {0.36f, 0.42f, 0.3f, 1};
    wall_ = {0.6f, 0.57f, 0.5f, 1};
    ground_material_ = wall_material_ = content::Material::None;
    ground_half_ = 400;
    item_look_.clear();
    blast_mission_ = false;
    if (!theme.mission) return;
    if (!theme.item.empty()) item_look_ = "pickup." + theme.item;
    blast_mission_ = theme.blast;
    set_lighting(theme);
    // The ground reaches past the draw distance, so it ends in the fog, never in a line against the sky.
    ground_half_ =
        std::max({theme.ground_half_extent * 2, 100.0f, 1.3f * static_cast<float>(kMaxDrawDistance)});
    const content::SceneryLook* walls = looks ? looks->scenery("wall") : nullptr;
    if (wall_material_ == content::Material::None && walls) wall_material_ = walls->material;
    for (const view::Decor& sc : theme.decor) {
        Piece& p = scenery_.emplace_back();
        p.centre = (v3(sc.min) + v3(sc.max)) * 0.5f;
        p.half = (v3(sc.max) - v3(sc.min)) * 0.5f;
        p.solid = sc.solid;
        const content::SceneryLook* look = looks ? looks->scenery(sc.kind) : nullptr;
        p.side = look ? colour(look->side) : wall_;
        p.top = look ? colour(look->top) : wall_ * 0.9f;
        p.material = look ? look->material : wall_material_;
    }
}

Lighting World::lighting() const {
    Lighting l = lighting_;
    l.fog_end = static_cast<float>(std::clamp(settings_.draw_distance, 40, 1000));
    l.fog_start = l.fog_end / 4;
    return l;
}

Quality World::quality(const Settings& s) {
    Quality q;
    constexpr int kShadow[] = {0, 512, 1024, 2048};
    q.shadow_size = kShadow[std::clamp(static_cast<int>(s.shadow_size), 0, 3)];
    // The largest map softens its edges with four filtered taps; the others take one.
    q.shadow_taps = q.shadow_size >= 2048 ? 4 : 1;
    q.shadow_reach = q.shadow_size >= 2048 ? 60.0f : 45.0f;
    q.textures = s.texture_size != TextureSize::plain;
    // Plain colours go with the plainest sky: the clear colour of the horizon, the fog into it.
    q.sky = q.textures;
    return q;
}

int texture_texels(const Settings& s) {
    constexpr int kTexels[] = {16, 64, 128, 256};
    return kTexels[std::clamp(static_cast<int>(s.texture_size), 0, 3)];
}

void World::set_lighting(const view::SceneTheme& theme) {
    lighting_.sky = vec3(colour(theme.sky));
    ground_ = colour(theme.ground);
    wall_ = colour(theme.wall);
    ground_material_ = theme.ground_material;
    wall_material_ = theme.wall_material;
    const float el = glm::radians(theme.sun_elevation), az = glm::radians(theme.sun_azimuth);
    lighting_.light_dir = vec3(std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az));
    lighting_.sun = vec3(colour(theme.sun));
    lighting_.stars = theme.stars;
    // Overhead the sky deepens from its colour at the horizon: toward blue by day, toward black at night.
    const vec3 deep = theme.stars ? vec3(0.02f, 0.03f, 0.08f) : vec3(0.22f, 0.42f, 0.78f);
    lighting_.zenith = glm::mix(lighting_.sky, deep, theme.stars ? 0.7f : 0.45f);
    // A low sun lights less, and the sky's light counts for more; at night nearly all is the sky's.
    lighting_.ambient = theme.stars ? 0.62f : glm::mix(0.55f, 0.4f, std::sin(el));
}

void World::build_store_gun(const content::Looks* looks, int index, double time, Cubes& cubes,
                            mat4& view_proj, float aspect) {
    mat4 proj = glm::perspective(glm::radians(40.0f), aspect, 0.1f, 20.0f);
    view_proj = proj * glm::scale(mat4(1.0f), vec3(-1, 1, 1)) *
                glm::lookAt(vec3(0, 0.5f, -2.3f), vec3(0, 0.05f, 0), vec3(0, 1, 0));
    if (!looks || index < 0 || static_cast<std::size_t>(index) >= std::size(kStoreGunKeys)) return;
    const content::Model* gun = looks->model(kStoreGunKeys[index]);
    const content::Model* stand = looks->model("prop.gun stand");
    if (!gun) return;
    // The gun's box, and the part that hangs lowest (its grip or magazine): the gun rests on the stand
    // by that part, so the stand and the turn are centred under it.
    vec3 lo(1e9f), hi(-1e9f);
    const content::ModelPart* lowest = nullptr;
    for (const content::ModelPart& p : gun->parts) {
        lo = glm::min(lo, v3(p.offset) - v3(p.size) * 0.5f);
        hi = glm::max(hi, v3(p.offset) + v3(p.size) * 0.5f);
        if (!lowest || p.offset.y - p.size.y / 2 < lowest->offset.y - lowest->size.y / 2) lowest = &p;
    }
    const vec3 rest = lowest ? vec3(lowest->offset.x, 0, lowest->offset.z) : vec3(0);
    // Turning on its stand the gun sweeps a circle as wide as twice its farthest end from the stand: a
    // long gun is shown smaller, so it stays in frame.
    constexpr float kCentre = 0.12f, kWidest = 2.3f;
    float reach = 0;
    for (const float x : {lo.x, hi.x})
        for (const float z : {lo.z, hi.z})
            reach = std::max(reach, std::hypot(x - rest.x, z - rest.z));
    const float kScale = std::min(3.2f, reach > 0 ? kWidest / (2 * reach) : 3.2f);
    // Side-on, its barrel to the right, swinging a little either way so its depth shows: a gun seen end-on
    // cannot be told from another.
    const float swing = glm::radians(35.0f) * std::sin(turned(stand ? stand->spin : 40.0f, time));
    const mat4 turn = glm::rotate(mat4(1.0f), glm::radians(90.0f) + swing, vec3(0, 1, 0));
    mat4 m = glm::translate(turn, vec3(0, kCentre, 0));
    m = glm::translate(glm::scale(m, vec3(kScale)), -vec3(rest.x, (lo.y + hi.y) * 0.5f, rest.z));
    draw_rigid(cubes, *gun, m);
    if (stand) {
        float top = 0;
        for (const content::ModelPart& p : stand->parts)
            top = std::max(top, p.offset.y + p.size.y / 2);
        // just under the gun, as on a display peg
        const float under = kCentre - (hi.y - lo.y) * 0.5f * kScale - 0.005f;
        draw_rigid(cubes, *stand, glm::translate(turn, vec3(0, under - top, 0)));
    }
}

}  // namespace commando::desktop
