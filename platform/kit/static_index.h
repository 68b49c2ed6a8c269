// The kit world's broad phase for the colliders that never move (walls, solid scenery): a uniform grid
// over the ground plane, built when that set changes (a scene load), that a ray walks cell by cell,
// nearest first, and that a body's box asks by the cells it covers. It only narrows the search: the
// world applies the same exact tests to what it hands out as to the full list.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace commando::platform::kit {

class Collider;

struct StaticEntry {
    Collider* collider = nullptr;
    uint64_t order = 0;  // the collider's place in the world's list: the first of equals wins
    float lo[3] = {}, hi[3] = {};
};

class StaticIndex {
  public:
    // The fixed colliders, in the world's list order. Allocates: only when the set changes.
    void build(const std::vector<Collider*>& fixed);
    void clear();
    bool empty() const { return entries_.empty(); }
    const std::vector<StaticEntry>& entries() const { return entries_; }
    // The cell size the next build takes, in metres; 0 picks one from the colliders' spread.
    float cell_hint = 0;
    float cell_size() const { return cell_; }

    // Hands each entry whose cells the ray (normalised dir) crosses within `best` to test(entry), once,
    // cells nearest first; test may lower best, and the walk stops at the first cell that begins
    // beyond it (with room for rounding), or when test returns false.
    template <class Test>
    void ray(Vec3 origin, Vec3 dir, float& best, Test&& test) const;

    // The cells a ground rectangle x0..x1, z0..z1 touches: columns ax..bx, rows az..bz.
    struct Cells {
        int ax = 0, az = 0, bx = -1, bz = -1;
    };
    // False when it touches none: then no entry's box (with its filing margin) meets it.
    bool cells(float x0, float z0, float x1, float z1, Cells& c) const;
    // Hands each entry in the cells that the ground rectangle x0..x1, z0..z1 touches to fn(entry), in
    // list order within a cell (an entry may come more than once); fn returns false to stop. Every
    // entry whose box (with its filing margin) meets the rectangle is among them, as filing and asking
    // take a coordinate to its cell by the same rounding.
    template <class Fn>
    void box(float x0, float z0, float x1, float z1, Fn&& fn) const {
        Cells c;
        if (cells(x0, z0, x1, z1, c)) box_within(c, UINT32_MAX, fn);
    }
    // The same over cells found before, row by row, as long as the rows handed out hold at most `budget`
    // entries in all: false when it stopped before a row that would have gone past it (fn saw only the rows
    // before).
    template <class Fn>
    bool box_within(const Cells& c, uint32_t budget, Fn&& fn) const;

  private:
    bool fresh(uint32_t entry) const;

    float x0_ = 0, z0_ = 0, cell_ = 1, inv_ = 1;
    int nx_ = 0, nz_ = 0;
    std::vector<uint32_t> first_;  // per cell, where its entries start in items_ (one more at the end)
    std::vector<uint32_t> items_;
    std::vector<StaticEntry> entries_;
    // Entries already handed out by the current ray: the ray's stamp.
    mutable std::vector<uint32_t> seen_;
    mutable uint32_t stamp_ = 0;
};

inline bool StaticIndex::fresh(uint32_t entry) const {
    if (seen_[entry] == stamp_) return false;
    seen_[entry] = stamp_;
    return true;
}

template <class Test>
void StaticIndex::ray(Vec3 origin, Vec3 dir, float& best, Test&& test) const {
    if (entries_.empty()) return;
    if (++stamp_ == 0) {  // wrapped: forget every old stamp
        std::fill(seen_.begin(), seen_.end(), 0u);
        stamp_ = 1;
    }
    const float gx1 = x0_ + cell_ * static_cast<float>(nx_), gz1 = z0_ + cell_ * static_cast<float>(nz_);
    // Products with the direction's inverse, not quotients: these distances only choose cells, and the
    // slack below and the entries' margin are far wider than the difference.
    const float ix_d = dir.x == 0 ? 0.0f : 1.0f / dir.x, iz_d = dir.z == 0 ? 0.0f : 1.0f / dir.z;
    // The part of the ray over the grid.
    float t0 = 0, t1 = best;
    const float o[2] = {origin.x, origin.z}, d[2] = {dir.x, dir.z}, inv[2] = {ix_d, iz_d};
    const float lo[2] = {x0_, z0_}, hi[2] = {gx1, gz1};
    for (int i = 0; i < 2; ++i) {
        if (d[i] == 0) {
            if (o[i] < lo[i] || o[i] > hi[i]) return;
            continue;
        }
        float a = (lo[i] - o[i]) * inv[i], b = (hi[i] - o[i]) * inv[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    // Rounding can put the entry a hair past the exit; the grid's margin covers that.
    if (t0 > t1 + 1e-3f) return;
    auto index = [&](float p, float lo_p, int n) {  // truncation: the clamp makes it the floor
        return std::clamp(static_cast<int>((p - lo_p) * inv_), 0, n - 1);
    };
    int ix = index(origin.x + dir.x * t0, x0_, nx_), iz = index(origin.z + dir.z * t0, z0_, nz_);
    const int step_x = dir.x > 0 ? 1 : -1, step_z = dir.z > 0 ? 1 : -1;
    // The edge a step crosses: the cell's far one along the ray (its upper for a positive step).
    const int off_x = step_x > 0 ? 1 : 0, off_z = step_z > 0 ? 1 : 0;
    constexpr float kNever = 3.0e38f;
    // The distance along the ray at which it leaves the current cell's column or row, worked out afresh
    // from the cell's edge at each step, so that no error builds up along a long ray. An axis the ray
    // does not move along starts at kNever; a step along it ends the walk (kNever lies past t1).
    auto next = [&](int i, int off, float o_i, float inv_i, float lo_i) {
        return (lo_i + cell_ * static_cast<float>(i + off) - o_i) * inv_i;
    };
    float tx = dir.x == 0 ? kNever : next(ix, off_x, origin.x, ix_d, x0_);
    float tz = dir.z == 0 ? kNever : next(iz, off_z, origin.z, iz_d, z0_);
    const float stop = t1 + 1e-3f;
    // A cell that begins beyond the best hit so far holds nothing nearer (the slack is far above the
    // rounding of these distances; the entries' margin covers the cells' edges). Only a cell's entries
    // can lower best, so the bound is worked out again only after a cell that holds some.
    float limit = best + 1e-3f + 1e-5f * best;
    int c = iz * nx_ + ix;
    float enter = t0;
    for (;;) {
        if (enter > limit) return;
        const uint32_t begin = first_[static_cast<std::size_t>(c)],
                       end = first_[static_cast<std::size_t>(c) + 1];
        if (begin != end) {
            for (uint32_t k = begin; k < end; ++k)
                if (fresh(items_[k]) && !test(entries_[items_[k]])) return;
            limit = best + 1e-3f + 1e-5f * best;
        }
        if (tx < tz) {
            enter = tx;
            ix += step_x;
            if (ix < 0 || ix >= nx_) return;
            c += step_x;
            tx = next(ix, off_x, origin.x, ix_d, x0_);
        } else {
            enter = tz;
            iz += step_z;
            if (iz < 0 || iz >= nz_) return;
            c += step_z * nx_;
            tz = next(iz, off_z, origin.z, iz_d, z0_);
        }
        if (enter > stop) return;
    }
}

inline bool StaticIndex::cells(float x0, float z0, float x1, float z1, Cells& c) const {
    if (entries_.empty()) return false;
    const float gx = (x0 - x0_) * inv_, gz = (z0 - z0_) * inv_;
    const float hx = (x1 - x0_) * inv_, hz = (z1 - z0_) * inv_;
    if (hx < 0 || hz < 0 || gx >= static_cast<float>(nx_) || gz >= static_cast<float>(nz_)) return false;
    // Truncation is the floor for the non-negative, and rounds a negative to 0, which the clamp
    // makes of its floor too; the rectangle's corners are near enough for an int.
    c.ax = std::max(0, static_cast<int>(gx));
    c.az = std::max(0, static_cast<int>(gz));
    c.bx = std::min(nx_ - 1, static_cast<int>(hx));
    c.bz = std::min(nz_ - 1, static_cast<int>(hz));
    return true;
}

template <class Fn>
bool StaticIndex::box_within(const Cells& c, uint32_t budget, Fn&& fn) const {
    // The cells ax..bx of a row lie together in items_: one run per row.
    uint32_t held = 0;
    for (int iz = c.az; iz <= c.bz; ++iz) {
        const std::size_t row = static_cast<std::size_t>(iz) * static_cast<std::size_t>(nx_);
        const uint32_t begin = first_[row + static_cast<std::size_t>(c.ax)];
        const uint32_t end = first_[row + static_cast<std::size_t>(c.bx) + 1];
        if (end - begin > budget - held) return false;
        held += end - begin;
        for (uint32_t k = begin; k < end; ++k)
            if (!fn(entries_[items_[k]])) return true;
    }
    return true;
}

}  // namespace commando::platform::kit
