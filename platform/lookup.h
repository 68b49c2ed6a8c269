// Lookups that a behaviour makes every frame, kept between frames: each is made again only when
// something changed that could change its answer (the engine's structure_changes, the preference
// store's revision), so asking every frame costs a comparison and gives what the plain lookup would.
// What they hand out follows the rule in platform/scene_object.h: an object of the scene being played,
// kept by a behaviour of that scene; test alive() where the object may have been destroyed.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/engine.h"
#include "platform/prefs.h"
#include "platform/scene_object.h"

namespace commando::platform {

// The first behaviour of class T on an object, as SceneObject::get<T>() finds it.
template <class T>
class BehaviourLookup {
  public:
    T* get(const Engine& e, const SceneObject* o) {
        if (o != object_ || e.structure_changes() != at_) {
            object_ = o;
            at_ = e.structure_changes();
            found_ = o ? o->get<T>() : nullptr;
        }
        return found_;
    }

  private:
    const SceneObject* object_ = nullptr;
    uint64_t at_ = UINT64_MAX;
    T* found_ = nullptr;
};

// The first effectively active object with a tag, as Engine::find_with_tag finds it.
class TagLookup {
  public:
    explicit TagLookup(std::string_view tag) : tag_(tag) {}
    SceneObject* get(const Engine& e) {
        if (e.structure_changes() != at_) {
            at_ = e.structure_changes();
            found_ = e.find_with_tag(tag_);
        }
        return found_;
    }

  private:
    std::string_view tag_;
    uint64_t at_ = UINT64_MAX;
    SceneObject* found_ = nullptr;
};

// A preference's value, as PrefStore::get gives it.
class PrefLookup {
  public:
    explicit PrefLookup(std::string_view key) : key_(key) {}
    int32_t get(const PrefStore& p) {
        if (p.revision() != at_) {
            at_ = p.revision();
            value_ = p.get(key_);
        }
        return value_;
    }

  private:
    std::string_view key_;
    uint64_t at_ = UINT64_MAX;
    int32_t value_ = 0;
};

}  // namespace commando::platform
