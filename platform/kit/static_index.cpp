#include "platform/kit/static_index.h"

#include "platform/kit/collider.h"

namespace commando::platform::kit {

namespace {
// How far past its box an entry is filed: far above the rounding of a ray's or a box query's cell
// arithmetic, so an entry is always found in the cell a contact point falls in.
float margin(float coordinate) {
    return 1e-2f + 1e-5f * std::fabs(coordinate);
}
}  // namespace

void StaticIndex::clear() {
    entries_.clear();
    first_.clear();
    items_.clear();
    seen_.clear();
    nx_ = nz_ = 0;
}

void StaticIndex::build(const std::vector<Collider*>& fixed) {
    clear();
    if (fixed.empty()) return;
    entries_.reserve(fixed.size());
    float ax = 3e38f, az = 3e38f, bx = -3e38f, bz = -3e38f;
    for (Collider* c : fixed) {
        StaticEntry e;
        e.collider = c;
        e.order = c->order();
        c->box_bounds(e.lo, e.hi);
        ax = std::min(ax, e.lo[0] - margin(e.lo[0]));
        az = std::min(az, e.lo[2] - margin(e.lo[2]));
        bx = std::max(bx, e.hi[0] + margin(e.hi[0]));
        bz = std::max(bz, e.hi[2] + margin(e.hi[2]));
        entries_.push_back(e);
    }
    const float w = bx - ax, d = bz - az;
    const float n = static_cast<float>(entries_.size());
    // About four cells per collider by default (half a collider's share of the width): a ray and a
    // body's box then test only the few colliders they really pass, and the grid stays a small
    // multiple of the list of colliders. Wider cells hand out more colliders than the steps they save
    // (a campaign's instructions: 236 million at half the share, 246 at the share, 291 at twice it).
    float cell = cell_hint > 0 ? cell_hint : 0.5f * std::sqrt(std::max(w * d, 1.0f) / n);
    cell = std::max({cell, 0.5f, std::max(w, d) / 2048.0f});
    cell_ = cell;
    inv_ = 1.0f / cell;
    x0_ = ax;
    z0_ = az;
    nx_ = std::max(1, static_cast<int>(std::ceil(w * inv_)));
    nz_ = std::max(1, static_cast<int>(std::ceil(d * inv_)));
    const std::size_t cells = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(nz_);
    auto span = [&](float lo, float hi, float origin, int n_cells, int& a, int& b) {
        a = std::clamp(static_cast<int>(std::floor((lo - margin(lo) - origin) * inv_)), 0, n_cells - 1);
        b = std::clamp(static_cast<int>(std::floor((hi + margin(hi) - origin) * inv_)), 0, n_cells - 1);
    };
    // Two passes: count per cell, then fill, so each cell's entries lie together in list order.
    first_.assign(cells + 1, 0);
    for (const StaticEntry& e : entries_) {
        int x_a, x_b, z_a, z_b;
        span(e.lo[0], e.hi[0], x0_, nx_, x_a, x_b);
        span(e.lo[2], e.hi[2], z0_, nz_, z_a, z_b);
        for (int iz = z_a; iz <= z_b; ++iz)
            for (int ix = x_a; ix <= x_b; ++ix)
                ++first_[static_cast<std::size_t>(iz) * static_cast<std::size_t>(nx_) +
                         static_cast<std::size_t>(ix) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        first_[c + 1] += first_[c];
    items_.assign(first_[cells], 0);
    std::vector<uint32_t> fill(first_.begin(), first_.end() - 1);
    for (uint32_t i = 0; i < entries_.size(); ++i) {
        const StaticEntry& e = entries_[i];
        int x_a, x_b, z_a, z_b;
        span(e.lo[0], e.hi[0], x0_, nx_, x_a, x_b);
        span(e.lo[2], e.hi[2], z0_, nz_, z_a, z_b);
        for (int iz = z_a; iz <= z_b; ++iz)
            for (int ix = x_a; ix <= x_b; ++ix)
                items_[fill[static_cast<std::size_t>(iz) * static_cast<std::size_t>(nx_) +
                            static_cast<std::size_t>(ix)]++] = i;
    }
    seen_.assign(entries_.size(), 0);
    stamp_ = 0;
}

}  // namespace commando::platform::kit
