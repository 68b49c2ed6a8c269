// Aiming down the sights: while the aim action is held in play the view narrows smoothly (to a
// scope's narrow field on the sniper gun) and the look slows with it. The game's aim ray stays the
// camera's forward, so only the picture and the look's speed change, never the rules.
#pragma once

namespace commando::desktop {

// The scope's vertical field of view, degrees: a target across the sniper missions' ground (about
// 100 m) stands some 70 pixels tall in a 720-pixel window.
inline constexpr float kScopeFieldOfView = 10.0f;
// The other guns' sights narrow the view to this share of its width.
inline constexpr float kSightsZoom = 0.72f;
// How long the view takes to narrow fully, seconds.
inline constexpr float kAimSeconds = 0.16f;

class Aim {
  public:
    // One game step of `dt` seconds: `held` the aim action, `sniper` the gun in hand has a scope,
    // `can` the player is in play (alive, no panel or screen up). Letting go widens the view again.
    void step(bool held, bool sniper, bool can, float dt);
    void reset() { *this = Aim{}; }

    // How far in, 0 (the plain view) .. 1 (fully aimed), eased.
    float amount() const;
    // The vertical field of view now, from the player's own.
    float field_of_view(float base) const;
    // The sniper's scope is up (its overlay shows and the gun in hand is hidden).
    bool scoped() const { return sniper_ && amount() > 0.5f; }
    // What the look's speed is multiplied by: `zoom_sensitivity` 1 slows it as much as the view
    // narrows, 0 keeps it.
    float look_scale(float base, float zoom_sensitivity) const;

  private:
    float t_ = 0;  // linear progress, 0 .. 1
    bool sniper_ = false;
};

}  // namespace commando::desktop
