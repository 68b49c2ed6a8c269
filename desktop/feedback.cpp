#include "desktop/feedback.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "desktop/aim.h"
#include "desktop/palette.h"
#include "desktop/settings.h"

namespace commando::desktop {

namespace {

using glm::vec3;
using glm::vec4;

vec3 v3(platform::Vec3 v) {
    return {v.x, v.y, v.z};
}

float ease(float k) {
    k = std::clamp(k, 0.0f, 1.0f);
    return k * k * (3 - 2 * k);
}

// The player's right and up for a forward; the game's coordinates are left-handed.
void frame_of(vec3 fwd, vec3& right, vec3& up) {
    right = vec3(fwd.z, 0, -fwd.x);
    right = glm::length(right) > 1e-5f ? glm::normalize(right) : vec3(1, 0, 0);
    up = glm::cross(fwd, right);
}

const view::Prop* prop_of(const view::SceneView& v, view::ObjHandle h) {
    for (const view::Prop& p : v.props)
        if (p.handle == h) return &p;
    return nullptr;
}

// A shot at these counts as a hit for the marker: they are what the player aims at.
bool target_prop(const view::Prop& p) {
    return p.kind == view::Kind::Dummy || p.kind == view::Kind::Explosive || p.kind == view::Kind::Mine;
}

ImU32 im(float r, float g, float b, float a) {
    return IM_COL32(
        static_cast<int>(std::clamp(r, 0.0f, 1.0f) * 255), static_cast<int>(std::clamp(g, 0.0f, 1.0f) * 255),
        static_cast<int>(std::clamp(b, 0.0f, 1.0f) * 255), static_cast<int>(std::clamp(a, 0.0f, 1.0f) * 255));
}

// Where the ray from `eye` along `dir` meets the ground (drawn out past the fog), within `reach` metres.
// The red edge of a hit taken, `e` deep and at `a` on the outside, each pixel blended once: a software
// renderer pays for every pixel blended, and four strips the screen's length laid over each other in
// the corners blend those twice. The strips run between the corners; each corner square carries what
// the two strips laid over each other give there.
void edge_flash(ImDrawList* dl, float width, float height, float e, float a) {
    const ImU32 red = im(0.85f, 0.0f, 0.0f, a), none = im(0.85f, 0.0f, 0.0f, 0);
    dl->AddRectFilledMultiColor(ImVec2(e, 0), ImVec2(width - e, e), red, red, none, none);
    dl->AddRectFilledMultiColor(ImVec2(e, height - e), ImVec2(width - e, height), none, none, red, red);
    dl->AddRectFilledMultiColor(ImVec2(0, e), ImVec2(e, height - e), red, none, none, red);
    dl->AddRectFilledMultiColor(ImVec2(width - e, e), ImVec2(width, height - e), none, red, red, none);
    // One red over itself at alphas p and q is that red at p + q - pq, which is bilinear across the
    // square: in cells this small the two triangles of each stay within a step of the 8-bit colour.
    constexpr int n = 4;
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    for (int corner = 0; corner < 4; ++corner) {
        const float ox = (corner & 1) ? width : 0, oy = (corner & 2) ? height : 0;
        const float sx = (corner & 1) ? -e : e, sy = (corner & 2) ? -e : e;
        dl->PrimReserve(n * n * 6, (n + 1) * (n + 1));
        const unsigned base = dl->_VtxCurrentIdx;
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const float u = static_cast<float>(i) / n, v = static_cast<float>(j) / n;
                const float p = a * (1 - u), q = a * (1 - v);
                dl->PrimWriteVtx(ImVec2(ox + sx * u, oy + sy * v), white,
                                 im(0.85f, 0.0f, 0.0f, p + q - p * q));
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const unsigned k = base + static_cast<unsigned>(j * (n + 1) + i);
                for (unsigned d : {0u, 1u, n + 2u, 0u, n + 2u, n + 1u})
                    dl->PrimWriteIdx(static_cast<ImDrawIdx>(k + d));
            }
    }
}

bool ground_hit(vec3 eye, vec3 dir, float reach, vec3& at) {
    if (dir.y > -1e-3f || eye.y <= 0) return false;
    const float t = -eye.y / dir.y;
    if (t > reach) return false;
    at = eye + dir * t;
    return true;
}

}  // namespace

Feedback::Feedback() {
    // Room for every object slot a scene uses, so a fight never grows it.
    seen_.reserve(4096);
}

void Feedback::reset() {
    particles_.clear();
    seen_.clear();
    shots_ = 0;
    weapon_ = {};
    hit_time_ = kill_time_ = hurt_time_ = -1e9;
    hurt_ = 0;
    shooters_ = {};
    last_hp_ = -1;
    death_time_ = -1e9;
    dead_ = false;
}

void Feedback::after_read(const view::SceneView& v, const Settings& settings, const World& world) {
    if (v.scene_changed) reset();
    const double now = v.time;
    const bool dim = settings.reduce_flashes;
    dim_ = dim;
    ui_scale_ = static_cast<float>(settings.interface_scale) / 100.0f;
    particles_.set_amount(settings.particles);
    const auto seen = [this](view::ObjHandle h) -> Seen& {
        if (h.slot >= seen_.size()) seen_.resize(h.slot + 1);
        Seen& s = seen_[h.slot];
        if (s.gen != h.gen) s = Seen{h.gen, false};
        return s;
    };

    const view::PlayerView& pl = v.player;
    const vec3 eye = v3(v.camera.eye);
    vec3 fwd = v3(v.camera.forward);
    fwd = glm::length(fwd) > 1e-5f ? glm::normalize(fwd) : vec3(0, 0, 1);
    vec3 right, up;
    frame_of(fwd, right, up);

    // Hits given: the impacts of the player's shots.
    std::size_t impacts = 0;
    vec3 ends[8];
    for (const view::Effect& e : v.effects) {
        if (e.kind != view::EffectKind::Impact) continue;
        const vec3 at = v3(e.point);
        if (impacts < 8) ends[impacts] = at;
        ++impacts;
        ImpactLook look = ImpactLook::Object;
        if (e.surface == view::Surface::Body) {
            look = ImpactLook::Body;
            hit_time_ = now;
            if (e.killed && !seen(e.actor).down) {
                kill_time_ = now;
                seen(e.actor).down = true;
            }
        } else if (e.surface == view::Surface::Wall) {
            look = ImpactLook::Dust;
        } else if (const view::Prop* p = prop_of(v, e.source); p && target_prop(*p)) {
            hit_time_ = now;
            if (p->broken && !seen(p->handle).down) kill_time_ = now;
        }
        particles_.impact(at, v.camera.present ? eye - at : vec3(0, 1, 0), look, now);
    }

    // The player's own shots: a flash at the muzzle and a tracer to where each pellet ended.
    if (pl.present && pl.weapon_object == weapon_ && pl.shots_fired > shots_ && v.camera.present) {
        const vec3 muzzle = eye + right * 0.17f - up * 0.12f + fwd * 0.95f;
        particles_.muzzle(muzzle, fwd, now, dim);
        vec3 ground;
        if (impacts == 0 && ground_hit(eye, fwd, static_cast<float>(settings.draw_distance), ground)) {
            // The game's shots meet only what stands on the ground: one that hits nothing ends in it.
            particles_.impact(ground, eye - ground, ImpactLook::Dust, now);
            particles_.tracer(muzzle, ground, now);
        } else if (impacts == 0) {
            particles_.tracer(muzzle, eye + fwd * 80.0f, now);
        } else {
            for (std::size_t i = 0; i < std::min<std::size_t>(impacts, 8); ++i)
                particles_.tracer(muzzle, ends[i], now);
        }
    }
    shots_ = pl.shots_fired;
    weapon_ = pl.weapon_object;

    // The enemies' shots: a flash at each gun, and for those that hit, where they came from.
    float shot_damage = 0;
    for (const view::Effect& e : v.effects) {
        if (e.kind == view::EffectKind::EnemyShot) {
            const vec3 from = v3(e.point), to = v3(e.to);
            vec3 d = to - from;
            const float len = glm::length(d);
            d = len > 1e-4f ? d / len : vec3(0, 0, 1);
            // The gun is held ahead of the eye, lower and to the enemy's right.
            const vec3 side =
                glm::length(vec3(d.z, 0, -d.x)) > 1e-4f ? glm::normalize(vec3(d.z, 0, -d.x)) : vec3(0);
            const vec3 gun = from + d * 0.65f + side * 0.2f - vec3(0, 0.2f, 0);
            particles_.muzzle(gun, d, now, dim);
            if (!e.hit) continue;
            shot_damage = std::max(shot_damage, e.damage);
            Shooter& s = shooters_[next_shooter_++ % shooters_.size()];
            s.from = from;
            s.time = now;
        } else if (e.kind == view::EffectKind::Blast) {
            particles_.blast(v3(e.point), e.radius, world.blast_colour(v3(e.point)), now, dim);
        }
    }

    // Hits taken: how hard, by the health lost (or the shot's damage when none was lost).
    if (pl.present && pl.max_hit_points > 0) {
        const float lost = last_hp_ >= 0 ? std::max(0.0f, last_hp_ - pl.hit_points) : 0.0f;
        const float blow = std::max(lost, shot_damage);
        if (blow > 0 && !pl.dead) {
            hurt_ = std::clamp(0.45f + 5.0f * blow / pl.max_hit_points, 0.45f, 1.0f);
            hurt_time_ = now;
            // The kick leans away from the last shooter's side.
            const Shooter& s = shooters_[(next_shooter_ + shooters_.size() - 1) % shooters_.size()];
            kick_side_ = glm::dot(s.from - eye, right) >= 0 ? -1.0f : 1.0f;
        }
        last_hp_ = pl.hit_points;
        if (pl.dead && !dead_) death_time_ = now;
        dead_ = pl.dead;
    }

    // Note what is down now, so a later hit on a fallen body is no kill.
    for (const view::Actor& a : v.actors)
        if (a.kind == view::Kind::Enemy) seen(a.handle).down = !a.alive;
    for (const view::Prop& p : v.props)
        if (target_prop(p)) seen(p.handle).down = p.broken;
}

void Feedback::waypoints(ImDrawList* dl, const view::SceneView& v, const glm::mat4& view_proj, float width,
                         float height, float scale, std::span<const Area> hud) const {
    const vec3 feet = v.actors.empty() ? v3(v.camera.eye) : v3(v.actors[0].position);
    // The marker grows with the interface scale, as the HUD does, and never gets so small on a small
    // window that its distance cannot be read.
    const float s = scale * ui_scale_;
    const float r = std::max(10 * s, 7.0f), size = std::max(18 * s, 14.0f), k = size / ImGui::GetFontSize();
    const float gap = 4 * s, margin = 4;
    // The crosshair, its target ring and the hit marker stay clear, and so does what is under them.
    const float clear = std::max(36 * scale, 24 * s);
    const ImVec2 c(width / 2, height / 2);
    for (const view::Prop& p : v.props) {
        if (!p.active || !(World::objective_here(v, p) || p.kind == view::Kind::Marked)) continue;
        const vec3 at = v3(p.position);
        const float metres = glm::length(vec3(at.x - feet.x, 0, at.z - feet.z));
        // Close by, the thing itself shows.
        if (metres < World::kMarkerNear) continue;
        // Over the object and the marker floating above it in the world, so neither is covered.
        const vec4 clip = view_proj * vec4(at + vec3(0, kMarkerHeight, 0), 1);
        // Behind the eye the division would turn the side round: there the side is the clip
        // coordinates' own, and the further behind, the lower (straight behind: the bottom's middle,
        // where a player reads "turn round").
        float x = clip.w > 1e-4f ? clip.x / clip.w : clip.x, y = clip.w > 1e-4f ? clip.y / clip.w : clip.w;
        // Off the screen or behind: held at the edge, on the side it lies.
        const float edge = 0.9f, far = std::max(std::abs(x), std::abs(y));
        if (clip.w <= 1e-4f || far > edge) {
            const float f = far > 1e-5f ? edge / far : 0;
            x *= f;
            y *= f;
            if (clip.w <= 1e-4f && far <= 1e-5f) y = -edge;
        }
        char label[16];
        std::snprintf(label, sizeof label, "%d m", static_cast<int>(metres + 0.5f));
        const ImVec2 ts = ImGui::CalcTextSize(label);
        const float tw = ts.x * k, th = ts.y * k;
        // The distance over a diamond whose lower tip points down at the object: the whole marker's box.
        const float bw = std::max(tw, 1.5f * r), bh = th + 2 + 2 * r;
        float bx = (x * 0.5f + 0.5f) * width - bw / 2, by = (0.5f - y * 0.5f) * height - gap - bh;
        const auto keep_in = [&] {
            bx = std::clamp(bx, margin, std::max(margin, width - margin - bw));
            by = std::clamp(by, margin, std::max(margin, height - margin - bh));
        };
        keep_in();
        // Off what the HUD holds (held at the edge, it would slip under the minimap or a button): out
        // of each box it meets by the shortest way that stays on screen and clear of the others.
        const auto meets = [&](float x0, float y0, const Area& a) {
            return x0 < a.x + a.w && a.x < x0 + bw && y0 < a.y + a.h && a.y < y0 + bh;
        };
        const auto clear_at = [&](float x0, float y0) {
            if (x0 < margin || y0 < margin || x0 + bw > width - margin || y0 + bh > height - margin)
                return false;
            for (const Area& a : hud)
                if (meets(x0, y0, a)) return false;
            return true;
        };
        for (int pass = 0; pass < 4 && !clear_at(bx, by); ++pass)
            for (const Area& a : hud) {
                if (!meets(bx, by, a)) continue;
                const float ways[4][2] = {{a.x - gap - (bx + bw), 0},
                                          {a.x + a.w + gap - bx, 0},
                                          {0, a.y - gap - (by + bh)},
                                          {0, a.y + a.h + gap - by}};
                float best = 1e9f, mx = 0, my = 0;
                for (const auto& w : ways)
                    if (const float d = std::abs(w[0]) + std::abs(w[1]);
                        d < best && clear_at(bx + w[0], by + w[1]))
                        best = d, mx = w[0], my = w[1];
                // None clear of everything: out of this one all the same, the next pass sees the rest.
                if (best == 1e9f)
                    for (const auto& w : ways) {
                        const float nx = bx + w[0], ny = by + w[1];
                        const float d = std::abs(w[0]) + std::abs(w[1]);
                        if (d < best && nx >= margin && ny >= margin && nx + bw <= width - margin &&
                            ny + bh <= height - margin)
                            best = d, mx = w[0], my = w[1];
                    }
                if (best < 1e9f) bx += mx, by += my;
                break;
            }
        // Straight ahead it would sit on the crosshair: nudged up until it clears the round about it.
        const float dx = std::max({bx - c.x, 0.0f, c.x - (bx + bw)});
        const float dy = std::max({by - c.y, 0.0f, c.y - (by + bh)});
        if (dx * dx + dy * dy < clear * clear) by = c.y - std::sqrt(clear * clear - dx * dx) - bh;
        const ImVec2 d(bx + bw / 2, by + th + 2 + r);
        const ImVec2 pts[] = {{d.x, d.y - r}, {d.x + r * 0.75f, d.y}, {d.x, d.y + r}, {d.x - r * 0.75f, d.y}};
        dl->AddConvexPolyFilled(pts, 4, im(1.0f, 0.85f, 0.1f, 0.95f));
        dl->AddPolyline(pts, 4, im(0, 0, 0, 0.7f), ImDrawFlags_Closed, 1.5f * s);
        const ImVec2 tp(d.x - tw / 2, by);
        dl->AddText(nullptr, size, ImVec2(tp.x + 1, tp.y + 1), im(0, 0, 0, 0.8f), label);
        dl->AddText(nullptr, size, tp, im(1.0f, 0.92f, 0.6f, 1), label);
    }
}

CameraNudge Feedback::nudge(const Aim& aim, float field_of_view, bool steady, double time) const {
    CameraNudge n;
    n.fov = aim.field_of_view(field_of_view);
    // The fall: down to the ground and over on one side, the view tipping up.
    if (dead_) {
        const float k = ease(static_cast<float>((time - death_time_) / kDeathFall));
        n.drop = 1.3f * k;
        n.roll = 0.95f * k;
        n.pitch = 0.3f * k;
        return n;
    }
    const float age = static_cast<float>(time - hurt_time_);
    if (!steady && age >= 0 && age < 0.3f) {
        const float k = (1 - age / 0.3f) * (1 - age / 0.3f) * hurt_;
        n.pitch = 0.03f * k;
        n.roll = 0.035f * k * kick_side_;
    }
    return n;
}

void Feedback::draw(ImDrawList* dl, const view::SceneView& v, const Aim& aim, const glm::mat4& view_proj,
                    float width, float height, double time, std::span<const Area> hud) const {
    if (!v.camera.present || !v.player.present) return;
    const float scale = std::min(width / 1280.0f, height / 720.0f);
    const ImVec2 c(width / 2, height / 2);
    if (!aim.scoped() && !v.player.dead && !Screens::panel_up(v))
        waypoints(dl, v, view_proj, width, height, scale, hud);

    if (aim.scoped() && !v.player.dead) {
        // The scope: the world through a round glass, black about it, a fine reticle.
        const float r = height * 0.46f;
        const ImU32 black = IM_COL32(0, 0, 0, 255);
        dl->AddRectFilled(ImVec2(0, 0), ImVec2(c.x - r, height), black);
        dl->AddRectFilled(ImVec2(c.x + r, 0), ImVec2(width, height), black);
        dl->AddRectFilled(ImVec2(c.x - r, 0), ImVec2(c.x + r, c.y - r), black);
        dl->AddRectFilled(ImVec2(c.x - r, c.y + r), ImVec2(c.x + r, height), black);
        // The corners between the square and the round: a ring from the glass's edge outwards.
        const float ring = r * 0.45f;
        dl->AddCircle(c, r + ring / 2 - 1, black, 64, ring + 2);
        dl->AddCircle(c, r - 2 * scale, IM_COL32(0, 0, 0, 160), 64, 5 * scale);
        const ImU32 line = IM_COL32(10, 10, 10, 230);
        const float t = std::max(1.0f, 1.5f * scale), gap = 0.04f * r;
        dl->AddLine(ImVec2(c.x - r, c.y), ImVec2(c.x - gap, c.y), line, t);
        dl->AddLine(ImVec2(c.x + gap, c.y), ImVec2(c.x + r, c.y), line, t);
        dl->AddLine(ImVec2(c.x, c.y - r), ImVec2(c.x, c.y - gap), line, t);
        dl->AddLine(ImVec2(c.x, c.y + gap), ImVec2(c.x, c.y + r), line, t);
        // Thicker posts toward the edge, and marks down the drop line.
        const float post = std::max(2.0f, 5 * scale);
        dl->AddLine(ImVec2(c.x - r, c.y), ImVec2(c.x - r * 0.55f, c.y), line, post);
        dl->AddLine(ImVec2(c.x + r * 0.55f, c.y), ImVec2(c.x + r, c.y), line, post);
        dl->AddLine(ImVec2(c.x, c.y + r * 0.55f), ImVec2(c.x, c.y + r), line, post);
        for (int i = 1; i <= 3; ++i) {
            const float y = c.y + gap * 2.5f * static_cast<float>(i);
            dl->AddLine(ImVec2(c.x - gap * 0.6f, y), ImVec2(c.x + gap * 0.6f, y), line, t);
        }
        dl->AddCircleFilled(c, std::max(1.5f, 2 * scale), IM_COL32(200, 30, 20, 230), 8);
    }

    // The death: the picture darkens to a deep red and black before the game's panel comes up.
    if (dead_) {
        const float k = ease(static_cast<float>((time - death_time_) / kDeathFade));
        dl->AddRectFilled(ImVec2(0, 0), ImVec2(width, height), im(0.18f, 0.0f, 0.0f, 0.7f * k));
        return;
    }

    // A hit taken: the screen's edge flashes red by how hard, and a marker points to each shooter.
    const float age = static_cast<float>(time - hurt_time_);
    if (age >= 0 && age < kFlashSeconds) {
        // Each edge fades inwards along its whole length; the corners, where two meet, are the reddest.
        const float a = hurt_ * (1 - age / static_cast<float>(kFlashSeconds)) * (dim_ ? 0.2f : 0.5f);
        edge_flash(dl, width, height, std::min(width, height) * 0.08f * (0.6f + 0.6f * hurt_), a);
    }
    vec3 fwd = v3(v.camera.forward), right, up;
    fwd.y = 0;
    fwd = glm::length(fwd) > 1e-5f ? glm::normalize(fwd) : vec3(0, 0, 1);
    frame_of(fwd, right, up);
    const vec3 eye = v3(v.camera.eye);
    for (const Shooter& s : shooters_) {
        const float since = static_cast<float>(time - s.time);
        if (since < 0 || since >= kMarkerSeconds) continue;
        const vec3 to = s.from - eye;
        // Round the crosshair: ahead is up the screen, the player's right is right.
        const float ang = std::atan2(glm::dot(to, right), glm::dot(to, fwd));
        const float fade = 1 - since / static_cast<float>(kMarkerSeconds);
        const float rad = std::min(width, height) * 0.22f, len = 34 * scale, half = 0.16f;
        const auto at = [&](float r, float da) {
            return ImVec2(c.x + std::sin(ang + da) * r, c.y - std::cos(ang + da) * r);
        };
        // An arrow head pointing out toward the shooter.
        const ImU32 fill = im(0.95f, 0.12f, 0.08f, 0.85f * fade), edge = im(0, 0, 0, 0.5f * fade);
        const ImVec2 tip = at(rad + len, 0), l = at(rad, -half), r = at(rad, half);
        dl->AddTriangleFilled(tip, r, l, fill);
        dl->AddTriangle(tip, r, l, edge, 1.0f);
    }

    // Hits given: a cross round the crosshair, red and larger for a kill.
    const bool kill = kill_marker(time), hit = hit_marker(time);
    if (kill || hit) {
        const float since = static_cast<float>(time - (kill ? kill_time_ : hit_time_));
        const float life = static_cast<float>(kill ? kKillSeconds : kHitSeconds);
        const float fade = 1 - since / life;
        const float in = (kill ? 9.0f : 7.0f) * scale, out = (kill ? 22.0f : 16.0f) * scale;
        const float t = (kill ? 3.5f : 2.5f) * scale;
        const ImU32 col = kill ? im(1.0f, 0.18f, 0.12f, fade) : im(1, 1, 1, fade);
        const ImU32 back = im(0, 0, 0, 0.55f * fade);
        for (int i = 0; i < 4; ++i) {
            const float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f;
            const ImVec2 a(c.x + sx * in, c.y + sy * in), b(c.x + sx * out, c.y + sy * out);
            dl->AddLine(a, b, back, t + 2 * scale);
            dl->AddLine(a, b, col, t);
        }
    }
}

}  // namespace commando::desktop
