// The minimap stand-in: markers on scene objects that a front end draws, each removable at once.
// The per-engine list is engine.ext<Minimap>().
#pragma once

#include <string>
#include <vector>

#include "platform/behaviour.h"

namespace commando::platform {

class MinimapMarker;

class Minimap {
  public:
    explicit Minimap(Engine&) { markers_.reserve(64); }
    // The markers shown, in the order they appeared.
    const std::vector<MinimapMarker*>& markers() const { return markers_; }

  private:
    friend class MinimapMarker;
    std::vector<MinimapMarker*> markers_;
};

class MinimapMarker : public Behaviour {
  public:
    static const ClassInfo& info();
    const ClassInfo& class_info() const override { return info(); }

    std::string icon;

    // Takes the marker off the map now; it does not come back.
    void remove();
    bool removed() const { return removed_; }

    void awake() override;
    void on_destroy() override;

  private:
    void unlist();
    bool removed_ = false;
    bool listed_ = false;
};

}  // namespace commando::platform
