#include "platform/kit/kit_world.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/kit/collider.h"
#include "platform/kit/shooter_enemy.h"
#include "platform/kit/shooter_player.h"

namespace commando::platform::kit {

namespace {
bool within(const SceneObject* o, const SceneObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}
}  // namespace

KitWorld::KitWorld(Engine& engine) : engine_(engine) {
    colliders_.reserve(256);
}

KitWorld& world_of(Engine& engine) {
    return engine.ext<KitWorld>();
}

void detach_stuck(SceneObject& o) {
    for (std::size_t i = o.children().size(); i-- > 0;) {
        SceneObject* c = o.children()[i];
        if (c->tag() == "Decal" || c->tag() == "Arrow") c->set_parent(nullptr);
    }
}

ShooterPlayer* KitWorld::player() const {
    return player_.as<ShooterPlayer>(engine_);
}

void KitWorld::set_player(ShooterPlayer* p) {
    if (p)
        player_ = ref_to(*p);
    else
        player_.reset();
}

void KitWorld::add(Collider& c) {
    if (std::find(colliders_.begin(), colliders_.end(), &c) == colliders_.end()) colliders_.push_back(&c);
}

void KitWorld::remove(Collider& c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
}

namespace {
// A box that holds every point a ray can report a hit at, with room for rounding: a collider whose
// own box stays clear of it cannot be hit, so the exact test is skipped. The slack is far wider than
// the float error of the exact test, so this never turns a hit into a miss.
struct SegmentBounds {
    float lo[3], hi[3], slack[3];
    int first = 0;  // the ground axis tested first
    void set(Vec3 origin, Vec3 dir, float length) {
        const float o[3] = {origin.x, origin.y, origin.z};
        const float d[3] = {dir.x, dir.y, dir.z};
        for (int i = 0; i < 3; ++i) {
            const float end = o[i] + d[i] * length;
            slack[i] = 1e-2f + 1e-4f * (std::fabs(o[i]) + length);
            lo[i] = std::min(o[i], end) - slack[i];
            hi[i] = std::max(o[i], end) + slack[i];
        }
        // The narrower ground axis rejects most colliders, and the walls stand across the height of
        // most rays: test in that order, so that the first test mostly decides.
        first = hi[2] - lo[2] < hi[0] - lo[0] ? 2 : 0;
    }
    // False only when the box around centre k with half sizes h is clearly apart. NaNs compare false,
    // so they leave the decision to the exact test.
    bool may_meet(Vec3 k, Vec3 h) const {
        const float c[3] = {k.x, k.y, k.z};
        const float e[3] = {std::fabs(h.x), std::fabs(h.y),
                            std::fabs(h.z)};  // the exact tests take sizes unsigned
        auto apart = [&](int i) {
            const float pad = 1e-4f * (std::fabs(c[i]) + e[i]);
            return c[i] + e[i] + pad < lo[i] || c[i] - e[i] - pad > hi[i];
        };
        return !apart(first) && !apart(2 - first) && !apart(1);
    }
};

Vec3 half_size(const Collider& c) {
    return c.shape == Collider::Shape::Box ? c.halfExtents : Vec3{c.radius, c.radius, c.radius};
}
}  // namespace

bool KitWorld::raycast(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask, RayHit& hit,
                       const SceneObject* ignore) const {
    dir = dir.normalized();
    if (dir.dot(dir) == 0) return false;
    bool found = false;
    float best = max_distance;
    SegmentBounds reach;
    reach.set(origin, dir, best);
    for (Collider* c : colliders_) {
        // cheapest tests first: the layer, the bounds, the shape, and only then whether the collider
        // is live
        if (c->trigger || !(mask & layer_bit(c->object().layer()))) continue;
        if (!reach.may_meet(c->centre(), half_size(*c))) continue;
        float t;
        if (!c->intersect(origin, dir, best, t)) continue;
        if (!c->live() || (ignore && within(&c->object(), ignore))) continue;
        if (found && t >= best) continue;  // the first in list order wins a tie
        found = true;
        best = t;
        reach.set(origin, dir, best);
        hit.object = &c->object();
        hit.collider = c;
        hit.distance = t;
        hit.point = origin + dir * t;
    }
    return found;
}

bool KitWorld::blocked(const SceneObject& body, Vec3 pos, float radius, float height,
                       SceneObject** with) const {
    // A collider farther off along x than the body reaches cannot be within reach on the ground either
    // (the squares and their sum only grow), so most are left at one subtraction; a negative reach
    // leaves the collider to the full test.
    const bool sure = radius >= 0;
    for (Collider* c : colliders_) {
        // the shape before the costlier parent walks
        if (!c->solid || c->trigger) continue;
        const Vec3 k = c->centre();
        float lo_y, hi_y, dist2, reach;
        if (c->shape == Collider::Shape::Box) {
            if (sure && std::fabs(pos.x - k.x) - c->halfExtents.x >= radius) continue;
            lo_y = k.y - c->halfExtents.y;
            hi_y = k.y + c->halfExtents.y;
            const float dx = std::max(std::fabs(pos.x - k.x) - c->halfExtents.x, 0.0f);
            const float dz = std::max(std::fabs(pos.z - k.z) - c->halfExtents.z, 0.0f);
            dist2 = dx * dx + dz * dz;
            reach = radius;
        } else {
            reach = radius + c->radius;
            if (reach >= 0 && std::fabs(pos.x - k.x) >= reach) continue;
            lo_y = k.y - c->radius;
            hi_y = k.y + c->radius;
            const float dx = pos.x - k.x, dz = pos.z - k.z;
            dist2 = dx * dx + dz * dz;
        }
        if (pos.y + height <= lo_y || pos.y >= hi_y) continue;
        if (!(dist2 < reach * reach)) continue;
        if (!c->live() || within(&c->object(), &body)) continue;
        if (with) *with = &c->object();
        return true;
    }
    return false;
}

void KitWorld::report_bump(SceneObject& a, SceneObject& b) {
    for (auto& beh : a.behaviours())
        if (auto* l = dynamic_cast<ContactListener*>(beh.get())) l->on_collision_enter(b);
    for (auto& beh : b.behaviours())
        if (auto* l = dynamic_cast<ContactListener*>(beh.get())) l->on_collision_enter(a);
}

Vec3 KitWorld::move_body(SceneObject& body, float radius, float height, Vec3 delta) {
    const Vec3 from = body.position;
    Vec3 to = from + delta;
    SceneObject* hit = nullptr;
    if (blocked(body, to, radius, height, &hit)) {
        // Slide: keep whichever axis of the move is free.
        const Vec3 along_x{from.x + delta.x, from.y + delta.y, from.z};
        const Vec3 along_z{from.x, from.y + delta.y, from.z + delta.z};
        if (!blocked(body, along_x, radius, height, nullptr))
            to = along_x;
        else if (!blocked(body, along_z, radius, height, nullptr))
            to = along_z;
        else
            to = from;
        if (hit) report_bump(body, *hit);
    }
    place(body, to);
    return body.position;
}

void KitWorld::place(SceneObject& object, Vec3 position) {
    const Vec3 from = object.position;
    object.position = position;
    enter_triggers(object, from, position);
}

void KitWorld::enter_triggers(SceneObject& object, Vec3 from, Vec3 to) {
    // Index walk: a listener may add colliders.
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        if (!c->trigger || &c->object() == &object) continue;
        if (!c->contains(to) || c->contains(from) || !c->live()) continue;
        SceneObject& volume = c->object();
        for (std::size_t k = 0; k < volume.behaviours().size(); ++k)
            if (auto* l = dynamic_cast<ContactListener*>(volume.behaviours()[k].get()))
                l->on_trigger_enter(object);
    }
}

void KitWorld::record(KitEffect::Kind kind, Vec3 point, const SceneObject* source, Vec3 to, float radius,
                      bool hit) {
    KitEffect e;
    e.kind = kind;
    e.point = point;
    e.to = to;
    e.radius = radius;
    e.hit = hit;
    if (source) e.source = source->handle();
    e.frame = engine_.clock().frame_count();
    effects.push(e);
}

void KitWorld::blast(Vec3 centre, float radius, float damage, const SceneObject* source) {
    if (radius <= 0) return;
    record(KitEffect::Kind::Blast, centre, source, {}, radius);
    const auto& objs = engine_.objects();
    const std::size_t n = objs.size();
    for (std::size_t i = 0; i < n && i < objs.size(); ++i) {
        SceneObject* o = objs[i];
        if (o == source || !o->alive() || !o->active_in_hierarchy()) continue;
        const float d = distance(o->position, centre);
        if (d >= radius) continue;
        const float amount = damage * (1.0f - d / radius);
        for (std::size_t k = 0; k < o->behaviours().size(); ++k) {
            Behaviour* b = o->behaviours()[k].get();
            if (!b->enabled()) continue;
            if (auto* dmg = dynamic_cast<Damageable*>(b)) dmg->apply_damage(amount);
        }
    }
}

ShooterEnemy* KitWorld::first_living_enemy() const {
    for (SceneObject* o : engine_.objects()) {
        if (!o->alive() || !o->active_in_hierarchy()) continue;
        if (auto* e = o->get<ShooterEnemy>(); e && !e->dead()) return e;
    }
    return nullptr;
}

Collider* KitWorld::first_wall() const {
    for (Collider* c : colliders_) {
        if (!c->live() || !c->solid || c->trigger || c->object().layer() != layers::Default) continue;
        bool plain = true;
        for (auto& b : c->object().behaviours())
            if (dynamic_cast<Damageable*>(b.get())) plain = false;
        if (plain) return c;
    }
    return nullptr;
}

bool KitWorld::forced_hit(Vec3 origin, RayHit& hit) {
    Collider* c = nullptr;
    if (aim_mode == AimMode::Enemy) {
        ShooterEnemy* e = first_living_enemy();
        if (!e) return false;
        c = e->body_collider();
    } else if (aim_mode == AimMode::Wall) {
        c = first_wall();
    }
    if (!c) return false;
    hit.object = &c->object();
    hit.collider = c;
    hit.point = c->centre();
    hit.distance = distance(origin, hit.point);
    return true;
}

}  // namespace commando::platform::kit
