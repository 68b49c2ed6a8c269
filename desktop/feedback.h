// How the game answers the player on screen: from each step's view it sets off the particles (muzzle
// flashes, tracers, impacts by what they hit, blasts), and keeps what the 2D layer shows over the
// world (the hit marker, the red edge of a hit taken and a marker toward the shooter, the scope) and
// what it does to the camera (a small kick, the fall at death). Everything comes from the scene view
// and runs on game time, so lockstep runs draw the same pictures.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "desktop/particles.h"
#include "desktop/screens.h"
#include "desktop/world.h"
#include "view/scene_view.h"

struct ImDrawList;

namespace commando::desktop {

class Aim;
struct Settings;

class Feedback {
  public:
    Feedback();

    // After each read of the view (and the world's own bookkeeping of it): what this step did.
    void after_read(const view::SceneView& view, const Settings& settings, const World& world);

    const Particles& particles() const { return particles_; }
    // What the camera takes at game time `time`: the sights' narrowing of the player's field of view,
    // a kick (none when `steady`: reduce shake), the fall.
    CameraNudge nudge(const Aim& aim, float field_of_view, bool steady, double time) const;
    // The layer over the world and under the game's own screens: the scope, the death's fade, the
    // red edge, the shooter's markers and the hit marker. `dl` is drawn before the screens.
    // `view_proj` is the world's camera this frame: the way to what the mission sends the player to (a
    // marked objective, the item, the server) is marked where it stands on screen, or at the screen's
    // edge toward it, clear of the crosshair and of what the HUD holds (`hud`), and not while a panel
    // is up.
    void draw(ImDrawList* dl, const view::SceneView& view, const Aim& aim, const glm::mat4& view_proj,
              float width, float height, double time, std::span<const Area> hud = {}) const;

    // For tests: the marker kinds shown at game time `time`.
    bool hit_marker(double time) const { return time - hit_time_ < kHitSeconds; }
    bool kill_marker(double time) const { return time - kill_time_ < kKillSeconds; }

    static constexpr double kHitSeconds = 0.25, kKillSeconds = 0.5;
    static constexpr double kFlashSeconds = 0.45, kMarkerSeconds = 1.6;
    static constexpr double kDeathFall = 1.1, kDeathFade = 1.8;
    // How high over an objective its on-screen marker stands: above the marker floating over it in the
    // world (its look's top, bobbing).
    static constexpr float kMarkerHeight = 3.5f;

  private:
    void reset();
    void waypoints(ImDrawList* dl, const view::SceneView& v, const glm::mat4& view_proj, float width,
                   float height, float scale, std::span<const Area> hud) const;

    Particles particles_;
    // What the previous view showed of each object slot, to tell a kill from a hit on the fallen.
    struct Seen {
        uint32_t gen = UINT32_MAX;
        bool down = false;  // an enemy dead, a dummy knocked over, a prop gone off
    };
    std::vector<Seen> seen_;
    bool dim_ = false;    // reduce flashes: the red edge is fainter
    float ui_scale_ = 1;  // the interface scale, for the on-screen marker
    int32_t shots_ = 0;
    view::ObjHandle weapon_;
    double hit_time_ = -1e9, kill_time_ = -1e9;
    double hurt_time_ = -1e9;
    float hurt_ = 0;  // how hard the last hit taken was, 0 .. 1
    float kick_side_ = 0;
    struct Shooter {
        glm::vec3 from{0};
        double time = -1e9;
    };
    std::array<Shooter, 8> shooters_{};
    std::size_t next_shooter_ = 0;
    float last_hp_ = -1;
    double death_time_ = -1e9;
    bool dead_ = false;
};

}  // namespace commando::desktop
