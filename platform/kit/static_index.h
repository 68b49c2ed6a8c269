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
    template <class Test>
    bool cell(int ix, int iz, Test& test) const;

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
bool StaticIndex::cell(int ix, int iz, Test& test) const {
    const std::size_t c =
        static_cast<std::size_t>(iz) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(ix);
    for (uint32_t k = first_[c]; k < first_[c + 1]; ++k)
        if (fresh(items_[k]) && !test(entries_[items_[k]])) return false;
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
    constexpr float kNever = 3.0e38f;
    // The distance along the ray at which it leaves the current cell's column or row, worked out afresh
    // from the cell's edge at each step, so that no error builds up along a long ray.
    auto next = [&](int i, float o_i, float d_i, float inv_i, float lo_i, int step) {
        if (d_i == 0) return kNever;
        const float edge = lo_i + cell_ * static_cast<float>(step > 0 ? i + 1 : i);
        return (edge - o_i) * inv_i;
    };
    float tx = next(ix, origin.x, dir.x, ix_d, x0_, step_x),
          tz = next(iz, origin.z, dir.z, iz_d, z0_, step_z);
    float enter = t0;
    for (;;) {
        // A cell that begins beyond the best hit so far holds nothing nearer (the slack is far above
        // the rounding of these distances; the entries' margin covers the cells' edges).
        if (enter > best + 1e-3f + 1e-5f * best) return;
        if (!cell(ix, iz, test)) return;
        if (tx < tz) {
            enter = tx;
            ix += step_x;
            if (ix < 0 || ix >= nx_) return;
            tx = next(ix, origin.x, dir.x, ix_d, x0_, step_x);
        } else {
            enter = tz;
            iz += step_z;
            if (iz < 0 || iz >= nz_) return;
            tz = next(iz, origin.z, dir.z, iz_d, z0_, step_z);
        }
        if (enter > t1 + 1e-3f) return;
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
