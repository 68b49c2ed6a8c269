#include "desktop/aim.h"

#include <algorithm>
#include <cmath>

namespace commando::desktop {

void Aim::step(bool held, bool sniper, bool can, float dt) {
    const bool in = held && can;
    // Changing guns while aimed starts the new sights from the plain view.
    if (sniper != sniper_) t_ = 0;
    sniper_ = sniper;
    const float d = kAimSeconds > 0 ? dt / kAimSeconds : 1.0f;
    t_ = std::clamp(t_ + (in ? d : -d), 0.0f, 1.0f);
    if (!can) t_ = 0;
}

float Aim::amount() const {
    return t_ * t_ * (3 - 2 * t_);
}

float Aim::field_of_view(float base) const {
    const float k = amount();
    if (k <= 0) return base;
    const float full = sniper_ ? std::min(kScopeFieldOfView, base) : base * kSightsZoom;
    // Narrowed evenly in the tangent, so the zoom's growth on screen is smooth.
    const float a = std::tan(base * 0.5f * 0.01745329f), b = std::tan(full * 0.5f * 0.01745329f);
    return 2.0f * std::atan(a + (b - a) * k) / 0.01745329f;
}

float Aim::look_scale(float base, float zoom_sensitivity) const {
    if (amount() <= 0 || base <= 0) return 1;
    const float ratio =
        std::tan(field_of_view(base) * 0.5f * 0.01745329f) / std::tan(base * 0.5f * 0.01745329f);
    return std::pow(ratio, std::clamp(zoom_sensitivity, 0.0f, 1.0f));
}

}  // namespace commando::desktop
