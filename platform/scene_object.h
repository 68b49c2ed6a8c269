// Scene objects: name, tag, layer, own and effective activity, parent, position and components.
//
// Lifetime. The engine owns every object. An object's memory lives until the scene that made it
// unloads (a persistent object's, until the engine ends), even after destroy(): destroy() only marks
// it, and at the end of the frame it stops taking part in play and alive() turns false. So:
//   - a SceneObject* (or a component pointer such as TextLabel*) that a behaviour holds to an object
//     of its own scene may always be dereferenced while that scene is loaded, but test alive() first
//     when the object may have been destroyed (the helpers in platform/ui.h do);
//   - nothing may hold a SceneObject* or Behaviour* across a scene load: a persistent object, the
//     game's state and anything outside the engine hold an ObjHandle (engine.resolve() gives null once
//     the object is gone) or a BehaviourRef (the state's `instance` slots), never the pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/widgets.h"

namespace commando::platform {

class Engine;

class SceneObject {
  public:
    SceneObject(Engine& engine, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    // A rename takes effect at once: lookups by name and by path find the new one.
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    int layer() const { return layer_; }
    // Counted by the engine (Engine::layer_changes), for those that sort objects by layer.
    void set_layer(int layer);

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Runs the enable/disable calls of this object and its children at once (outside scene building).
    void set_active(bool on);

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    void set_parent(SceneObject* parent);

    // Destroyed (or waiting for the end of the frame to be): the object no longer takes part in play.
    bool alive() const { return alive_ && !destroy_pending_; }
    ObjHandle handle() const { return handle_; }
    Engine& engine() const { return *engine_; }

    Vec3 position;
    Vec3 forward{0, 0, 1};

    // Optional components.
    std::optional<TextLabel> label;
    std::optional<Slider> slider;
    std::optional<Toggle> toggle;
    std::optional<Image> image;
    std::optional<Button> button;
    std::optional<Animator> animator;
    // Given when the object is made (in a scene's build, or in a behaviour's awake): the engine lists
    // the objects with a source then, and advances only theirs.
    std::optional<AudioSource> audio;

    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }
    template <class T>
    T* get() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }

  private:
    friend class Engine;
    Engine* engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool alive_ = true;
    bool destroy_pending_ = false;
    bool persistent_ = false;
    // Routine slots this object owns: ending an object's routines need not look at every slot when
    // it owns none, which is most objects.
    uint32_t routines_ = 0;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    ObjHandle handle_;
};

}  // namespace commando::platform
