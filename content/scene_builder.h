// The one way a scene is put together: objects, their widgets and the operations their buttons and
// toggles run. The menu and the mission scenes are both built with it.
//
// A binding is checked when the scene is built: an operation the target's class does not declare, or
// an argument of another kind than the operation takes, writes an error line ("Menu scene: 'btnPlay'
// cannot be bound to MainmenuManager.startBatle: no such operation") and binds nothing, so a test that
// loads the scene and expects no error lines fails on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace commando::content {

// A freshly made object. Converts to the object itself (a reference or a pointer); `.hidden()` makes
// it start inactive, for a panel or button that a behaviour shows later.
class Made {
  public:
    explicit Made(platform::SceneObject& o) : o_(&o) {}
    Made hidden() const {
        o_->set_active(false);
        return *this;
    }
    platform::SceneObject& get() const { return *o_; }
    operator platform::SceneObject&() const { return *o_; }
    operator platform::SceneObject*() const { return o_; }
    platform::SceneObject* operator->() const { return o_; }

  private:
    platform::SceneObject* o_;
};

class SceneBuilder {
  public:
    // `scene` names the scene kind in error lines ("Menu scene", "Mission scene").
    SceneBuilder(platform::Engine& e, std::string scene) : e_(e), scene_(std::move(scene)) {}

    platform::Engine& engine() const { return e_; }

    // An object under `parent` (none: a root).
    Made object(std::string name, platform::SceneObject* parent = nullptr);
    // An object with a text label.
    platform::TextLabel* label(std::string name, platform::SceneObject* parent, std::string text = {});
    // An object with a button, bound to nothing yet.
    Made button(std::string name, platform::SceneObject* parent);
    // A button bound to `op` of `target`.
    Made button(std::string name, platform::SceneObject* parent, platform::Behaviour& target,
                std::string_view op);
    // An object with a toggle, bound to nothing yet.
    Made toggle(std::string name, platform::SceneObject* parent);

    // Appends an operation to what a button or toggle runs when pressed, with no argument, an int or
    // a string. False (and an error line) when it cannot be bound.
    bool bind(platform::SceneObject& widget, platform::Behaviour& target, std::string_view op);
    bool bind(platform::SceneObject& widget, platform::Behaviour& target, std::string_view op, int32_t arg);
    bool bind(platform::SceneObject& widget, platform::Behaviour& target, std::string_view op,
              std::string arg);

    // The analytics object the scene's buttons report to; none: they report nothing.
    void set_analytics(platform::Behaviour* analytics) { analytics_ = analytics; }
    platform::Behaviour* analytics() const { return analytics_; }
    // The analytics event a button reports besides its own operation, named as the analytics object
    // knows it ("pausebtn").
    void report(platform::SceneObject& button, std::string event);

    // The error lines written so far by this builder.
    int faults() const { return faults_; }

  private:
    bool add(platform::SceneObject& widget, platform::Behaviour& target, std::string_view op,
             platform::BoundArg arg);

    platform::Engine& e_;
    std::string scene_;
    platform::Behaviour* analytics_ = nullptr;
    int faults_ = 0;
};

}  // namespace commando::content
