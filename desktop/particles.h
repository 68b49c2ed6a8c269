// The renderer's small particle system: sparks, dust, smoke, fire, debris, flashes and tracers from a
// fixed pool. Each particle is a function of its age (thrown with a speed, slowed by drag, pulled by
// gravity, growing and fading), so what is drawn depends on the game time alone: a frame drawn twice
// is the same picture, and lockstep runs repeat exactly. Nothing allocates once the pool is made;
// when it is full the oldest particle makes room. Plain logic: the GL pass is particle_pass.*.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "desktop/settings.h"

namespace commando::desktop {

// How a particle adds to the picture: glowing ones add light (fire, sparks, flashes, tracers), soft
// ones cover what is behind them (smoke, dust, blood).
enum class Blend : std::uint8_t { Soft, Glow };

struct Particle {
    glm::vec3 from{0};      // where it starts
    glm::vec3 speed{0};     // metres per second at the start
    float drag = 0;         // per second: the speed falls by e^(-drag t)
    float gravity = 0;      // metres per second squared, downwards
    float size = 0.1f;      // half width at the start and at the end, metres
    float size_end = 0.1f;  //
    glm::vec4 colour{1};    // at the start and at the end (alpha: how much it shows)
    glm::vec4 colour_end{1};
    float streak = 0;  // drawn stretched along its motion by this many seconds of it (0: round)
    double born = 0;   // game time
    float life = 1;    // seconds
    Blend blend = Blend::Soft;
    bool settles = false;  // stops on the ground instead of falling through it
};

// One particle as the GL pass draws it: a camera-facing quad at `at`, stretched back along `trail`
// when that is not zero.
struct ParticleQuad {
    float at[3];
    float size;
    float colour[4];  // premultiplied; alpha 0 adds light
    float trail[3];
    float pad;
};

// What an impact hit, for its look.
enum class ImpactLook : std::uint8_t { Dust, Body, Object };

class Particles {
  public:
    static constexpr std::size_t kCapacity = 2048;

    Particles();

    // Everything goes (a new scene).
    void clear();
    // A particle; the oldest one gives way when the pool is full.
    void add(const Particle& p);
    // How many of each look's scattered particles (dust, drops, sparks, smoke, fire, debris) the looks
    // below make from now on: all of them on many, fewer on some and fewer still on few, but at least
    // one of each kind, so every look keeps its parts. A look's single particles (a flash, a flame, a
    // tracer) are always made.
    void set_amount(ParticleAmount amount) { amount_ = amount; }

    // The looks, at game time `now`. `dim` (reduce flashes): flashes and fire are toned down.
    void impact(glm::vec3 at, glm::vec3 back, ImpactLook look, double now);
    void muzzle(glm::vec3 at, glm::vec3 dir, double now, bool dim);
    void tracer(glm::vec3 from, glm::vec3 to, double now);
    // An explosion sized by its radius: a flash, a fireball, smoke and flung debris. `tint` the look's
    // burst colour of what went off (alpha 0 for plain fire).
    void blast(glm::vec3 centre, float radius, glm::vec4 tint, double now, bool dim);

    // The particles alive at game time `now`, into `out` (cleared first; its capacity is kept).
    // `eye` and `fog` fade the far ones into `sky` as the world's fog does.
    void build(double now, glm::vec3 eye, glm::vec3 sky, float fog_start, float fog_end,
               std::vector<ParticleQuad>& out) const;
    std::size_t alive(double now) const;

  private:
    // A repeatable random number in 0 .. 1: the same effects in the same order give the same pictures.
    float random();
    // Of `full` scattered particles, how many the amount makes.
    int scaled(int full) const;

    std::array<Particle, kCapacity> pool_{};
    std::size_t next_ = 0;
    std::size_t used_ = 0;  // slots ever filled, up to the capacity
    std::uint32_t seed_ = 1;
    ParticleAmount amount_ = ParticleAmount::many;
};

}  // namespace commando::desktop
