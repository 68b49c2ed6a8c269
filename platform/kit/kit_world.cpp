#include "platform/kit/kit_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/compat.h"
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
    orders_.reserve(256);
    moving_.reserve(256);
    triggers_.reserve(16);
    solid_moving_.reserve(64);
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
    // The handle's answer holds until an object is made, destroyed or released.
    if (player_at_ != engine_.structure_changes()) {
        player_found_ = player_.as<ShooterPlayer>(engine_);
        player_at_ = engine_.structure_changes();
    }
    return player_found_;
}

void KitWorld::set_player(ShooterPlayer* p) {
    if (p)
        player_ = ref_to(*p);
    else
        player_.reset();
    player_at_ = UINT64_MAX;
}

namespace {
bool in_fixed_set(const Collider& c) {
    return c.fixed && c.shape == Collider::Shape::Box && !c.trigger;
}

void insert_in_order(std::vector<Collider*>& list, Collider& c) {
    auto at = std::lower_bound(list.begin(), list.end(), &c,
                               [](const Collider* a, const Collider* b) { return a->order() < b->order(); });
    list.insert(at, &c);
}

void erase_from(std::vector<Collider*>& list, const Collider& c) {
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Beyond this the grid's cell arithmetic is left to the full walk.
constexpr float kIndexReach = 1e6f;
bool near_enough(Vec3 v) {
    return finite(v) && std::fabs(v.x) < kIndexReach && std::fabs(v.z) < kIndexReach;
}
}  // namespace

void KitWorld::add(Collider& c) {
    if (c.order_ != 0) return;
    c.order_ = next_order_++;
    colliders_.push_back(&c);
    orders_.push_back(c.order_);
    c.filed_fixed_ = in_fixed_set(c);
    c.filed_trigger_ = c.trigger;
    c.filed_solid_ = c.solid && !c.filed_fixed_;
    if (c.filed_fixed_)
        index_dirty_ = true;
    else
        moving_.push_back(&c);
    if (c.filed_trigger_) triggers_.push_back(&c);
    if (c.filed_solid_) solid_moving_.push_back(&c);
    layers_dirty_ = true;
}

void KitWorld::remove(Collider& c) {
    if (c.order_ == 0) return;
    auto at = std::lower_bound(orders_.begin(), orders_.end(), c.order_);
    if (at != orders_.end() && *at == c.order_) {
        colliders_[static_cast<std::size_t>(at - orders_.begin())] = nullptr;
        ++holes_;
    }
    if (c.filed_fixed_)
        index_dirty_ = true;
    else
        erase_from(moving_, c);
    if (c.filed_trigger_) erase_from(triggers_, c);
    if (c.filed_solid_) erase_from(solid_moving_, c);
    layers_dirty_ = true;
    c.order_ = 0;
    c.filed_fixed_ = c.filed_trigger_ = c.filed_solid_ = false;
}

void KitWorld::refile(Collider& c) {
    if (c.order_ == 0) return;
    const bool fixed = in_fixed_set(c);
    if (fixed != c.filed_fixed_) {
        index_dirty_ = true;
        if (fixed)
            erase_from(moving_, c);
        else
            insert_in_order(moving_, c);
        c.filed_fixed_ = fixed;
        layers_dirty_ = true;
    }
    if (c.trigger != c.filed_trigger_) {
        if (c.trigger)
            insert_in_order(triggers_, c);
        else
            erase_from(triggers_, c);
        c.filed_trigger_ = c.trigger;
    }
    const bool solid = c.solid && !c.filed_fixed_;
    if (solid != c.filed_solid_) {
        if (solid)
            insert_in_order(solid_moving_, c);
        else
            erase_from(solid_moving_, c);
        c.filed_solid_ = solid;
        layers_dirty_ = true;
    }
}

void KitWorld::compact() const {
    if (holes_ == 0) return;
    std::size_t k = 0;
    for (std::size_t i = 0; i < colliders_.size(); ++i)
        if (colliders_[i]) {
            colliders_[k] = colliders_[i];
            orders_[k] = orders_[i];
            ++k;
        }
    colliders_.resize(k);
    orders_.resize(k);
    holes_ = 0;
}

const std::vector<Collider*>& KitWorld::colliders() const {
    compact();
    return colliders_;
}

void KitWorld::update_index() const {
    if (!index_dirty_) return;
    compact();
    std::vector<Collider*> fixed;
    for (Collider* c : colliders_)
        if (c->filed_fixed_) fixed.push_back(c);
    index_.build(fixed);
    index_dirty_ = false;
    ++index_builds_;
}

bool KitWorld::layers_stale() const {
    return layers_dirty_ || layers_seen_ != engine_.layer_changes() ||
           live_seen_ != engine_.structure_changes();
}

void KitWorld::update_layers() const {
    if (!layers_stale()) return;
    for (uint32_t bits = layers_filled_; bits != 0; bits &= bits - 1)
        by_layer_[static_cast<std::size_t>(std::countr_zero(bits))].clear();
    layers_filled_ = 0;
    live_solid_moving_.clear();
    for (Collider* c : solid_moving_)
        if (c->live()) live_solid_moving_.push_back(c);
    // Only the live ones: whether a collider is live changes only with Engine::structure_changes(), so
    // the lists hold until that count moves (a dead enemy's body stays in the world, disabled).
    for (Collider* c : moving_) {
        const int layer = c->object().layer();
        if (layer < 0 || layer >= 32 || !c->live()) continue;
        by_layer_[static_cast<std::size_t>(layer)].push_back(c);
        layers_filled_ |= layer_bit(layer);
    }
    layers_seen_ = engine_.layer_changes();
    live_seen_ = engine_.structure_changes();
    layers_dirty_ = false;
}

// Each brings its part up to date only when it is stale.
void KitWorld::ready() const {
    update_index();
    update_layers();
}

const StaticIndex& KitWorld::static_index() const {
    update_index();
    return index_;
}

void KitWorld::set_cell_size(float metres) {
    index_.cell_hint = metres;
    index_dirty_ = true;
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
        order_tests();
    }
    // The same for the line origin..origin + delta, `reach` at least its length: the unit ray along it
    // for its length, whose direction has not been worked out yet, ends within a few units in the last
    // place of origin + delta, and the slack here exceeds set's by a millionth of |o| + length, far more
    // than that, so this box holds set's.
    void set_line(Vec3 origin, Vec3 delta, float reach) {
        const float o[3] = {origin.x, origin.y, origin.z};
        const float d[3] = {delta.x, delta.y, delta.z};
        for (int i = 0; i < 3; ++i) {
            const float end = o[i] + d[i];
            slack[i] = 1e-2f + 1.01e-4f * (std::fabs(o[i]) + reach);
            lo[i] = std::min(o[i], end) - slack[i];
            hi[i] = std::max(o[i], end) + slack[i];
        }
        order_tests();
    }
    // The narrower ground axis rejects most colliders, and the walls stand across the height of most
    // rays: test in that order, so that the first test mostly decides.
    void order_tests() { first = hi[2] - lo[2] < hi[0] - lo[0] ? 2 : 0; }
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
    // The same for a box given by its corners, as the exact test takes them: a contact point lies in
    // the box up to the exact test's rounding, far below the slack.
    bool may_meet_box(const float b_lo[3], const float b_hi[3]) const {
        auto apart = [&](int i) { return b_hi[i] < lo[i] || b_lo[i] > hi[i]; };
        return !apart(first) && !apart(2 - first) && !apart(1);
    }
};

// The ray's line seen from above: a box whose shadow on the ground lies clearly to one side of it
// cannot be hit, however long the ray. A hit the exact box test reports lies on the line and within
// the box up to a few units in the last place of the coordinates (or 1e-8 of its distance along an
// axis the ray runs along), so a pad of 1e-4 of the coordinates and the length, plus a centimetre,
// never turns a hit into a miss. Only for boxes: a sphere's test rounds more near a grazing ray.
struct GroundLine {
    float ox, oz, nx, nz, reach;
    GroundLine(Vec3 origin, Vec3 dir, float length)
        : ox(origin.x),
          oz(origin.z),
          nx(-dir.z),
          nz(dir.x),
          reach(std::fabs(origin.x) + std::fabs(origin.z) + length) {}
    // NaNs compare false, so they leave the decision to the exact test.
    bool apart(Vec3 k, Vec3 h) const {
        const float ex = std::fabs(h.x), ez = std::fabs(h.z);
        const float across = nx * (k.x - ox) + nz * (k.z - oz);
        const float pad = 1e-2f + 1e-4f * (reach + std::fabs(k.x) + std::fabs(k.z) + ex + ez);
        return std::fabs(across) > std::fabs(nx) * ex + std::fabs(nz) * ez + pad;
    }
};

Vec3 half_size(const Collider& c) {
    return c.shape == Collider::Shape::Box ? c.halfExtents : Vec3{c.radius, c.radius, c.radius};
}

// The nearest hit so far: a nearer one replaces it, and an equally near one only when it comes
// earlier in the list.
struct Nearest {
    bool found = false;
    float best;
    uint64_t order = 0;
    bool beats(float t, uint64_t o) const { return !found || t < best || (t == best && o < order); }
};

// The test of one collider against a walking body (see KitWorld::blocked).
bool blocks(const Collider& c, const SceneObject& body, Vec3 pos, float radius, float height) {
    // A collider farther off along x than the body reaches cannot be within reach on the ground either
    // (the squares and their sum only grow), so most are left at one subtraction; a negative reach
    // leaves the collider to the full test.
    const bool sure = radius >= 0;
    if (!c.solid || c.trigger) return false;  // the shape before the costlier parent walks
    const Vec3 k = c.centre();
    float lo_y, hi_y, dist2, reach;
    if (c.shape == Collider::Shape::Box) {
        if (sure && std::fabs(pos.x - k.x) - c.halfExtents.x >= radius) return false;
        lo_y = k.y - c.halfExtents.y;
        hi_y = k.y + c.halfExtents.y;
        const float dx = std::max(std::fabs(pos.x - k.x) - c.halfExtents.x, 0.0f);
        const float dz = std::max(std::fabs(pos.z - k.z) - c.halfExtents.z, 0.0f);
        dist2 = dx * dx + dz * dz;
        reach = radius;
    } else {
        reach = radius + c.radius;
        if (reach >= 0 && std::fabs(pos.x - k.x) >= reach) return false;
        lo_y = k.y - c.radius;
        hi_y = k.y + c.radius;
        const float dx = pos.x - k.x, dz = pos.z - k.z;
        dist2 = dx * dx + dz * dz;
    }
    if (pos.y + height <= lo_y || pos.y >= hi_y) return false;
    if (!(dist2 < reach * reach)) return false;
    return c.live() && !within(&c.object(), &body);
}
}  // namespace

bool KitWorld::raycast_every(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask, RayHit& hit,
                             const SceneObject* ignore) const {
    dir = dir.normalized();
    if (dir.dot(dir) == 0) return false;
    return raycast_all(origin, dir, max_distance, mask, hit, ignore);
}

bool KitWorld::raycast_all(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask, RayHit& hit,
                           const SceneObject* ignore) const {
    compact();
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

bool KitWorld::cast(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask, const SceneObject* ignore,
                    RayHit& hit) const {
    ready();
    Nearest n;
    n.best = max_distance;
    const Collider* nearest = nullptr;
    SegmentBounds reach;
    reach.set(origin, dir, n.best);
    auto take = [&](const Collider* c, float t, uint64_t order) {
        n.found = true;
        n.best = t;
        n.order = order;
        nearest = c;
        reach.set(origin, dir, t);
    };
    // The walls first, nearest cell first: the best hit among them bounds the rest. Their answer
    // depends only on the ray and on what the counts below follow (the walls' boxes stay as built;
    // a change of layer, of what is live or of a parent moves the engine's counts).
    WallKey key;
    const float ray[7] = {origin.x, origin.y, origin.z, dir.x, dir.y, dir.z, max_distance};
    for (int i = 0; i < 7; ++i)
        key.ray[i] = platform::bit_cast<uint32_t>(ray[i]);
    key.ray[7] = mask;
    key.ignore = ignore;
    key.builds = index_builds_;
    key.layers = engine_.layer_changes();
    key.structure = engine_.structure_changes();
    static_assert(sizeof(WallKey) == 8 * sizeof(uint32_t) + 4 * sizeof(uint64_t), "no gaps to compare");
    WallMemo& m = wall_memo_;
    if (m.kept && std::memcmp(&m.key, &key, sizeof key) == 0) {
        if (m.found) take(m.nearest, m.best, m.order);
    } else {
        index_.ray(origin, dir, n.best, [&](const StaticEntry& e) {
            const Collider* c = e.collider;
            if (!reach.may_meet_box(e.lo, e.hi)) return true;
            if (c->trigger || !(mask & layer_bit(c->object().layer()))) return true;
            float t;
            if (!Collider::slab(origin, dir, n.best, e.lo, e.hi, t) || !n.beats(t, e.order)) return true;
            if (!c->live() || (ignore && within(&c->object(), ignore))) return true;
            take(c, t, e.order);
            return true;
        });
        m.key = key;
        m.kept = true;
        m.found = n.found;
        m.best = n.best;
        m.order = n.order;
        m.nearest = nearest;
    }
    // Then the moving ones on the mask's layers; the order of the walk does not matter, as a tie goes
    // to the earlier in the list whichever is met first.
    const GroundLine line(origin, dir, max_distance);
    for (uint32_t bits = mask & layers_filled_; bits != 0; bits &= bits - 1) {
        for (const Collider* c : by_layer_[static_cast<std::size_t>(std::countr_zero(bits))]) {
            if (c->trigger || !reach.may_meet(c->centre(), half_size(*c))) continue;
            if (c->shape == Collider::Shape::Box && line.apart(c->centre(), c->halfExtents)) continue;
            float t;
            if (!c->intersect(origin, dir, n.best, t) || !n.beats(t, c->order())) continue;
            if (ignore && within(&c->object(), ignore)) continue;  // the lists hold live ones only
            take(c, t, c->order());
        }
    }
    if (!n.found) return false;
    hit.object = &nearest->object();
    hit.collider = const_cast<Collider*>(nearest);
    hit.distance = n.best;
    hit.point = origin + dir * n.best;
    return true;
}

// Whether any collider raycast would consider meets the ray; `reach` holds every point it can meet
// one at, and unit() gives its direction, worked out only for the colliders that come within reach.
// Any hit will do, so neither the order of the walk nor a collider met twice matters.
template <class Bounds, class Dir>
bool KitWorld::any_hit(Vec3 origin, const Bounds& reach, float max_distance, Dir& unit, uint32_t mask,
                       const SceneObject* ignore) const {
    ready();
    bool found = false;
    auto meets = [&](const StaticEntry& e) {
        if (!reach.may_meet_box(e.lo, e.hi)) return true;
        const Collider* c = e.collider;
        if (c->trigger || !(mask & layer_bit(c->object().layer()))) return true;
        float t;
        if (!Collider::slab(origin, unit(), max_distance, e.lo, e.hi, t)) return true;
        if (!c->live() || (ignore && within(&c->object(), ignore))) return true;
        found = true;
        return false;
    };
    // Every cell the line's box covers, row by row, with no division, while they hold about as many
    // walls as a walk along the line would meet; a long line among many walls walks its cells instead
    // (the walls already asked are asked again: harmless, as none of them met the line).
    StaticIndex::Cells cells;
    if (index_.cells(reach.lo[0], reach.lo[2], reach.hi[0], reach.hi[2], cells)) {
        const int crossed = cells.bx - cells.ax + cells.bz - cells.az + 1;
        if (!index_.box_within(cells, static_cast<uint32_t>(2 * crossed + 8), meets)) {
            float best = max_distance;
            index_.ray(origin, unit(), best, meets);
        }
    }
    if (found) return true;
    for (uint32_t bits = mask & layers_filled_; bits != 0; bits &= bits - 1) {
        for (const Collider* c : by_layer_[static_cast<std::size_t>(std::countr_zero(bits))]) {
            if (c->trigger || !reach.may_meet(c->centre(), half_size(*c))) continue;
            float t;
            if (!c->intersect(origin, unit(), max_distance, t)) continue;
            if (ignore && within(&c->object(), ignore)) continue;  // the lists hold live ones only
            return true;
        }
    }
    return false;
}

namespace {
bool indexable(Vec3 origin, float max_distance) {
    return near_enough(origin) && max_distance >= 0 && max_distance < kIndexReach;
}
}  // namespace

bool KitWorld::raycast(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask, RayHit& hit,
                       const SceneObject* ignore) const {
    dir = dir.normalized();
    if (dir.dot(dir) == 0) return false;
    if (!indexable(origin, max_distance)) return raycast_all(origin, dir, max_distance, mask, hit, ignore);
    return cast(origin, dir, max_distance, mask, ignore, hit);
}

bool KitWorld::ray_blocked(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask,
                           const SceneObject* ignore) const {
    return blocked_unit(origin, dir.normalized(), max_distance, mask, ignore);
}

bool KitWorld::blocked_unit(Vec3 origin, Vec3 dir, float max_distance, uint32_t mask,
                            const SceneObject* ignore) const {
    if (dir.dot(dir) == 0) return false;
    if (!indexable(origin, max_distance)) {
        RayHit hit;
        return raycast_all(origin, dir, max_distance, mask, hit, ignore);
    }
    SegmentBounds reach;
    reach.set(origin, dir, max_distance);
    auto unit = [dir] { return dir; };
    return any_hit(origin, reach, max_distance, unit, mask, ignore);
}

bool KitWorld::line_blocked(Vec3 origin, Vec3 delta, float length, uint32_t mask,
                            const SceneObject* ignore) const {
    if (!(length > 0)) return false;
    // At least the length (and at most twice it) when length is delta's: the box around the line then
    // holds the unit ray's.
    const float reach = std::fabs(delta.x) + std::fabs(delta.y) + std::fabs(delta.z);
    if (!(length <= reach * 1.0001f && reach <= length * 2) || !indexable(origin, length))
        return blocked_unit(origin, delta * (1.0f / length), length, mask, ignore);
    SegmentBounds box;
    box.set_line(origin, delta, reach);
    Vec3 dir;
    bool known = false;
    // delta * (1 / length) is delta.normalized() to the bit when length is delta's.
    auto unit = [&] {
        if (!known) {
            dir = delta * (1.0f / length);
            known = true;
        }
        return dir;
    };
    // A unit ray, so the same tests as blocked_unit's from here; a direction that rounds to nothing
    // meets nothing there.
    return any_hit(origin, box, length, unit, mask, ignore) && unit().dot(unit()) != 0;
}

bool KitWorld::blocked_every(const SceneObject& body, Vec3 pos, float radius, float height,
                             SceneObject** with) const {
    compact();
    for (Collider* c : colliders_)
        if (blocks(*c, body, pos, radius, height)) {
            if (with) *with = &c->object();
            return true;
        }
    return false;
}

bool KitWorld::blocked(const SceneObject& body, Vec3 pos, float radius, float height,
                       SceneObject** with) const {
    if (!(radius >= 0 && radius < kIndexReach) || !near_enough(pos) || !std::isfinite(height))
        return blocked_every(body, pos, radius, height, with);
    ready();
    // The first blocking collider in list order: the earliest wall found, unless a moving collider
    // comes before it.
    const Collider* first = nullptr;
    uint64_t first_order = UINT64_MAX;
    index_.box(pos.x - radius, pos.z - radius, pos.x + radius, pos.z + radius, [&](const StaticEntry& e) {
        if (e.order >= first_order) return true;
        if (!blocks(*e.collider, body, pos, radius, height)) return true;
        first = e.collider;
        first_order = e.order;
        return with != nullptr;  // any will do when nobody asks which
    });
    for (Collider* c : live_solid_moving_) {  // the others cannot block
        if (c->order_ >= first_order) break;
        if (blocks(*c, body, pos, radius, height)) {
            first = c;
            break;
        }
    }
    if (!first) return false;
    if (with) *with = &first->object();
    return true;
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
    for (std::size_t i = 0; i < triggers_.size(); ++i) {
        Collider* c = triggers_[i];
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
    for (Collider* c : colliders()) {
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
