/*
 * Effects are thrown here and drawn later, with no update step between. The look methods (impact,
 * muzzle, tracer, blast) fill in starting values and pass them to add, which writes them into a
 * ring of slots; build then works out place, size and colour without changing the pool. Dead
 * particles stay in their slots, passed over by age, until add reuses them. Looks share one random
 * sequence, so the order of calls and the amount set both decide which numbers a look gets.
 */
#include "desktop/particles.h"

#include <algorithm>
#include <cmath>

namespace commando::desktop {

namespace {

using glm::vec3;
using glm::vec4;

// A unit vector in the hemisphere round `n`, from two numbers in 0 .. 1.
vec3 around(vec3 n, float a, float b, float spread) {
    // lift is the cosine of the angle from n, so spread sets the width of the throw: 1 gives the
    // hemisphere, 0.35 stays within about 49 degrees, and 1.4 lets lift fall to -0.4, behind the
    // plane.
    const float turn = a * 6.2831853f, lift = 1.0f - b * spread;
    const float side = std::sqrt(std::max(0.0f, 1.0f - lift * lift));
    // Near vertical, n and the y axis are almost parallel and their cross product is close to
    // zero, which normalize cannot turn into a direction; the x axis stands in there.
    const vec3 t = std::fabs(n.y) < 0.9f ? glm::normalize(glm::cross(n, vec3(0, 1, 0))) : vec3(1, 0, 0);
    const vec3 u = glm::cross(n, t);
    return n * lift + (t * std::cos(turn) + u * std::sin(turn)) * side;
}

}  // namespace

Particles::Particles() {
    clear();
}

void Particles::clear() {
    for (Particle& p : pool_)
        p.life = 0;
    next_ = used_ = 0;
    // The seed must not be 0: xorshift maps 0 to 0, and random would then return 0 for good. The
    // amount chosen by set_amount is left as it was.
    seed_ = 1;
}

float Particles::random() {
    // xorshift32: cheap and the same on every machine.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The top 24 bits fit a float exactly, so the result runs from 0 to 16777215/16777216 and
    // never rounds up to 1.
    return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

// Rounds up in whole numbers, so a count above 0 never becomes 0: 4 gives 2 on few and 3 on some,
// 7 gives 3 and 6.
int Particles::scaled(int full) const {
    switch (amount_) {
        case ParticleAmount::few:
            return (full + 2) / 3;
        case ParticleAmount::some:
            return (full * 3 + 3) / 4;
        case ParticleAmount::many:
            break;
    }
    return full;
}

void Particles::add(const Particle& p) {
    // Once the ring has wrapped, next_ is the slot filled longest ago, overwritten even if its
    // particle still shows. used_ stops at kCapacity to keep the reading loops inside the pool.
    pool_[next_] = p;
    next_ = (next_ + 1) % kCapacity;
    used_ = std::min(used_ + 1, kCapacity);
}

void Particles::impact(vec3 at, vec3 back, ImpactLook look, double now) {
    back = glm::length(back) > 1e-5f ? glm::normalize(back) : vec3(0, 1, 0);
    const vec3 off = at + back * 0.04f;
    if (look == ImpactLook::Body) {
        // A red puff and a few drops that fall.
        for (int i = 0; i < scaled(6); ++i) {
            Particle p;
            p.from = off;
            p.speed = around(back, random(), random(), 0.9f) * (0.6f + 1.2f * random());
            p.drag = 5;
            p.gravity = 1.5f;
            p.size = 0.06f + 0.04f * random();
            p.size_end = 0.22f + 0.1f * random();
            p.colour = vec4(0.75f, 0.04f, 0.03f, 0.85f);
            p.colour_end = vec4(0.45f, 0.02f, 0.02f, 0);
            p.born = now;
            p.life = 0.35f + 0.2f * random();
            add(p);
        }
        for (int i = 0; i < scaled(5); ++i) {
            Particle p;
            p.from = off;
            p.speed = around(back, random(), random(), 1.2f) * (1.5f + 2.0f * random());
            p.gravity = 9.8f;
            p.size = p.size_end = 0.025f;
            p.colour = vec4(0.6f, 0.02f, 0.02f, 1);
            p.colour_end = vec4(0.4f, 0.01f, 0.01f, 0.6f);
            p.streak = 0.03f;
            p.born = now;
            p.life = 0.5f;
            p.settles = true;
            add(p);
        }
        return;
    }
    // Dust off a wall or the ground, greyer off a prop, with a few sparks.
    const vec4 dust =
        look == ImpactLook::Dust ? vec4(0.62f, 0.55f, 0.44f, 0.8f) : vec4(0.55f, 0.55f, 0.55f, 0.75f);
    for (int i = 0; i < scaled(7); ++i) {
        Particle p;
        p.from = off;
        p.speed = around(back, random(), random(), 0.8f) * (0.8f + 1.6f * random());
        p.drag = 4;
        p.gravity = -0.3f;  // dust hangs and drifts up a little
        p.size = 0.05f + 0.03f * random();
        p.size_end = 0.3f + 0.2f * random();
        p.colour = dust;
        p.colour_end = vec4(vec3(dust) * 1.05f, 0);
        p.born = now;
        p.life = 0.7f + 0.5f * random();
        add(p);
    }
    for (int i = 0; i < scaled(4); ++i) {
        Particle p;
        p.from = off;
        p.speed = around(back, random(), random(), 1.0f) * (4.0f + 4.0f * random());
        p.gravity = 9.8f;
        p.size = p.size_end = 0.012f;
        p.colour = vec4(1.0f, 0.85f, 0.45f, 1);
        p.colour_end = vec4(1.0f, 0.45f, 0.1f, 0.2f);
        p.streak = 0.025f;
        p.born = now;
        p.life = 0.18f + 0.12f * random();
        p.blend = Blend::Glow;
        p.settles = true;
        add(p);
    }
}

void Particles::muzzle(vec3 at, vec3 dir, double now, bool dim) {
    dir = glm::length(dir) > 1e-5f ? glm::normalize(dir) : vec3(0, 0, 1);
    // bright scales alpha as well as colour, and build multiplies the two for glowing particles,
    // so a dimmed core gives 0.35 * 0.35, about 0.12, of the full light.
    const float bright = dim ? 0.35f : 1.0f;
    // The burst: a bright core and a longer flame ahead of it, gone within about three frames.
    Particle core;
    core.from = at;
    core.size = 0.09f;
    core.size_end = 0.16f;
    core.colour = vec4(1.0f, 0.9f, 0.6f, 1) * bright;
    core.colour_end = vec4(1.0f, 0.55f, 0.15f, 0.4f) * bright;
    core.born = now;
    core.life = 0.05f;
    core.blend = Blend::Glow;
    add(core);
    Particle flame = core;
    flame.from = at + dir * 0.05f;
    flame.speed = dir * 6.0f;
    // 0.035 s at 6 m/s is a trail of 0.21 m; build holds it to the way covered so far, so the
    // flame lengthens during its first 0.035 s.
    flame.streak = 0.035f;
    flame.size = 0.05f;
    flame.size_end = 0.035f;
    add(flame);
    for (int i = 0; i < scaled(3); ++i) {
        Particle s;
        s.from = at;
        s.speed = around(dir, random(), random(), 0.35f) * (5.0f + 5.0f * random());
        s.size = s.size_end = 0.008f;
        s.colour = vec4(1.0f, 0.8f, 0.4f, 1) * bright;
        s.colour_end = vec4(1.0f, 0.4f, 0.1f, 0);
        s.streak = 0.02f;
        s.born = now;
        s.life = 0.08f + 0.06f * random();
        s.blend = Blend::Glow;
        add(s);
    }
    Particle smoke;
    smoke.from = at + dir * 0.08f;
    smoke.speed = dir * 0.8f + vec3(0, 0.2f, 0);
    smoke.drag = 2;
    smoke.size = 0.04f;
    smoke.size_end = 0.2f;
    smoke.colour = vec4(0.7f, 0.7f, 0.7f, 0.25f);
    smoke.colour_end = vec4(0.8f, 0.8f, 0.8f, 0);
    smoke.born = now;
    smoke.life = 0.5f;
    add(smoke);
}

void Particles::tracer(vec3 from, vec3 to, double now) {
    const vec3 d = to - from;
    const float len = glm::length(d);
    if (len < 1.0f) return;
    // A short bright streak that runs from the muzzle to where the shot ended.
    constexpr float kSpeed = 400.0f;
    Particle p;
    p.from = from;
    p.speed = d / len * kSpeed;
    p.size = p.size_end = 0.012f;
    p.colour = vec4(1.0f, 0.9f, 0.6f, 0.9f);
    p.colour_end = vec4(1.0f, 0.8f, 0.5f, 0.6f);
    p.streak = std::min(0.012f, len / kSpeed);
    p.born = now;
    // A 100 m shot lives for its 0.25 s of flight. A 2 m one would take 0.005 s and could fall
    // between two frames, hence the floor of 1/60 s.
    p.life = std::max(len / kSpeed, 1.0f / 60.0f);
    p.blend = Blend::Glow;
    add(p);
}

void Particles::blast(vec3 centre, float radius, vec4 tint, double now, bool dim) {
    const float r = std::max(radius, 0.5f);
    const vec3 fire =
        tint.a > 0 ? glm::mix(vec3(tint), vec3(1.0f, 0.55f, 0.15f), 0.4f) : vec3(1.0f, 0.55f, 0.15f);
    const float bright = dim ? 0.35f : 1.0f;
    const vec3 up(0, 1, 0);
    // The flash: one big light, gone in a few frames.
    Particle flash;
    flash.from = centre + vec3(0, r * 0.2f, 0);
    flash.size = r * 1.0f;
    flash.size_end = r * 1.5f;
    flash.colour = vec4(1.0f, 0.95f, 0.8f, 1) * bright;
    flash.colour_end = vec4(1.0f, 0.7f, 0.3f, 0) * bright;
    flash.born = now;
    flash.life = 0.12f;
    flash.blend = Blend::Glow;
    add(flash);
    // The fireball: puffs of fire thrown out to about the radius, cooling as they slow.
    for (int i = 0; i < scaled(16); ++i) {
        Particle p;
        p.from = centre + vec3(0, r * 0.15f, 0);
        // Speed over drag is the furthest a puff is thrown: 4.0 / 6 to 6.5 / 6 of r, so 2 to 3.25
        // m for r = 3. Changing either one alone moves the fireball off the blast's radius.
        p.speed = around(up, random(), random(), 1.4f) * r * (4.0f + 2.5f * random());
        p.drag = 6.0f;
        p.gravity = -r * 0.4f;
        p.size = r * 0.3f;
        p.size_end = r * (0.5f + 0.2f * random());
        p.colour = vec4(glm::mix(fire, vec3(1.0f, 0.9f, 0.5f), 0.5f), 1) * bright;
        p.colour_end = vec4(fire * 0.5f, 0) * bright;
        p.born = now;
        p.life = 0.45f + 0.3f * random();
        p.blend = Blend::Glow;
        add(p);
    }
    // Smoke that rises and spreads after the fire.
    for (int i = 0; i < scaled(12); ++i) {
        Particle p;
        p.from = centre + vec3(0, r * 0.2f, 0);
        p.speed = around(up, random(), random(), 1.1f) * r * (0.8f + 0.8f * random()) + vec3(0, r * 0.3f, 0);
        p.drag = 1.5f;
        p.gravity = -r * 0.1f;
        p.size = r * 0.2f;
        p.size_end = r * (0.6f + 0.3f * random());
        const float g = 0.18f + 0.12f * random();
        p.colour = vec4(g, g * 0.95f, g * 0.9f, 0.75f);
        p.colour_end = vec4(g * 1.4f, g * 1.4f, g * 1.35f, 0);
        // Born 0.08 s ahead, while the flash is fading: the age is negative until then, and build
        // and alive skip it.
        p.born = now + 0.08;
        p.life = 1.8f + 1.0f * random();
        add(p);
    }
    // Debris flung out and falling back, and sparks.
    for (int i = 0; i < scaled(14); ++i) {
        Particle p;
        p.from = centre + vec3(0, 0.2f, 0);
        p.speed = around(up, random(), random(), 1.3f) * r * (2.0f + 2.5f * random());
        p.drag = 0.4f;
        p.gravity = 9.8f;
        p.size = p.size_end = std::min(0.04f + 0.03f * r * random(), 0.25f);
        p.colour = p.colour_end = vec4(0.12f, 0.1f, 0.08f, 1);
        p.streak = 0.02f;
        p.born = now;
        p.life = 1.2f + 0.6f * random();
        p.settles = true;
        add(p);
    }
    for (int i = 0; i < scaled(10); ++i) {
        Particle p;
        p.from = centre + vec3(0, 0.3f, 0);
        p.speed = around(up, random(), random(), 1.4f) * r * (3.0f + 3.0f * random());
        p.drag = 1.0f;
        p.gravity = 9.8f;
        p.size = p.size_end = 0.02f;
        p.colour = vec4(1.0f, 0.8f, 0.4f, 1) * bright;
        p.colour_end = vec4(1.0f, 0.35f, 0.05f, 0);
        p.streak = 0.03f;
        p.born = now;
        p.life = 0.5f + 0.4f * random();
        p.blend = Blend::Glow;
        add(p);
    }
}

std::size_t Particles::alive(double now) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < used_; ++i) {
        const double age = now - pool_[i].born;
        // Counts by age alone, so build may give fewer quads: it also drops particles that have
        // faded out or are lost in fog.
        n += age >= 0 && age < pool_[i].life;
    }
    return n;
}

void Particles::build(double now, vec3 eye, vec3 sky, float fog_start, float fog_end,
                      std::vector<ParticleQuad>& out) const {
    out.clear();
    const float fog_depth = std::max(fog_end - fog_start, 0.001f);
    for (std::size_t i = 0; i < used_; ++i) {
        const Particle& p = pool_[i];
        // Subtract in double first: an hour into a game a float steps by about 0.00024 s, and an
        // age taken from rounded times would jitter.
        const float age = static_cast<float>(now - p.born);
        if (age < 0 || age >= p.life) continue;
        const float k = age / p.life;
        // Drag slows it as e^(-drag t); its way is the integral of that speed, plus the fall.
        const float slow = p.drag > 0 ? std::exp(-p.drag * age) : 1.0f;
        // Without drag the formula would be 0 / 0, so its limit, the age, is used. With drag 5 at
        // 0.2 s, slow is 0.37 and went is 0.126 s.
        const float went = p.drag > 0 ? (1.0f - slow) / p.drag : age;
        vec3 at = p.from + p.speed * went - vec3(0, 0.5f * p.gravity * age * age, 0);
        vec3 moving = p.speed * slow - vec3(0, p.gravity * age, 0);
        // The ground is taken as the flat height y = 0, with particles held 2 cm above it. Zero
        // motion also removes the streak, so a settled one is drawn round.
        if (p.settles && at.y < 0.02f) {
            at.y = 0.02f;
            moving = vec3(0);
        }
        vec4 c = glm::mix(p.colour, p.colour_end, k);
        const float fog = std::clamp((glm::distance(at, eye) - fog_start) / fog_depth, 0.0f, 1.0f);
        if (c.a <= 0.004f || fog >= 1.0f) continue;
        ParticleQuad& q = out.emplace_back();
        q.at[0] = at.x;
        q.at[1] = at.y;
        q.at[2] = at.z;
        // The square root makes growth quick at first: a quarter of the way through its life a
        // particle has made half its change of size.
        q.size = p.size + (p.size_end - p.size) * std::sqrt(k);
        if (p.blend == Blend::Glow) {
            // Light added: the fog takes it away.
            const vec3 rgb = vec3(c) * c.a * (1.0f - fog);
            q.colour[0] = rgb.r;
            q.colour[1] = rgb.g;
            q.colour[2] = rgb.b;
            q.colour[3] = 0;
        } else {
            // Covering particles turn towards the sky colour in fog but keep their alpha, since
            // they still hide what is behind them.
            const vec3 rgb = glm::mix(vec3(c), sky, fog) * c.a;
            q.colour[0] = rgb.r;
            q.colour[1] = rgb.g;
            q.colour[2] = rgb.b;
            q.colour[3] = c.a;
        }
        // The streak trails behind it, never back past where it started.
        vec3 trail = moving * p.streak;
        const float trail_len = glm::length(trail), went_len = glm::distance(at, p.from);
        // A long tracer 0.005 s old has gone 2 m, so its 4.8 m trail is cut to 2 m. trail_len is
        // above 0 here, being longer than went_len.
        if (trail_len > went_len) trail *= went_len / trail_len;
        q.trail[0] = trail.x;
        q.trail[1] = trail.y;
        q.trail[2] = trail.z;
        q.pad = 0;
    }
}

}  // namespace commando::desktop
