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

// An answer kept with the count it was found at; found again when the count has moved.
template <class V>
class KeptAnswer {
  public:
    template <class Find>
    V get(uint64_t count, Find&& find) {
        if (count != at_) {
            at_ = count;
            value_ = find();
        }
        return value_;
    }

  private:
    uint64_t at_ = UINT64_MAX;
    V value_{};
};

// The first behaviour of class T on an object, as SceneObject::get<T>() finds it.
template <class T>
class BehaviourLookup {
  public:
    T* get(const Engine& e, const SceneObject* o) {
        if (o != object_) found_ = {};  // another object: look again
        object_ = o;
        return found_.get(e.structure_changes(), [o] { return o ? o->get<T>() : nullptr; });
    }

  private:
    const SceneObject* object_ = nullptr;
    KeptAnswer<T*> found_;
};

// What a slot's BehaviourRef::as<T>() gives: found again when the count has moved or the slot was set
// to another behaviour.
template <class T>
class SlotLookup {
  public:
    T* get(const Engine& e, const BehaviourRef& slot) {
        if (!(slot.obj == obj_) || slot.ptr != ptr_) found_ = {};
        obj_ = slot.obj;
        ptr_ = slot.ptr;
        return found_.get(e.structure_changes(), [&] { return slot.as<T>(e); });
    }

  private:
    ObjHandle obj_;
    const Behaviour* ptr_ = nullptr;
    KeptAnswer<T*> found_;
};

// The first effectively active object with a tag, as Engine::find_with_tag finds it.
class TagLookup {
  public:
    explicit TagLookup(std::string_view tag) : tag_(tag) {}
    SceneObject* get(const Engine& e) {
        return found_.get(e.structure_changes(), [&] { return e.find_with_tag(tag_); });
    }

  private:
    std::string_view tag_;
    KeptAnswer<SceneObject*> found_;
};

// A preference's value, as PrefStore::get gives it.
class PrefLookup {
  public:
    explicit PrefLookup(std::string_view key) : key_(key) {}
    int32_t get(const PrefStore& p) {
        return value_.get(p.revision(), [&] { return p.get(key_); });
    }

  private:
    std::string_view key_;
    KeptAnswer<int32_t> value_;
};

}  // namespace commando::platform
