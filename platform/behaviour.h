// Behaviours: the game logic attached to scene objects, with lifecycle calls and a binding table.
//
// Lifecycle guarantee (see Engine for the frame order): awake() once, when the object is first
// effectively active; on_enable() each time it becomes so; start() once, in the start step of the
// first frame after it was enabled; update() every frame while enabled on an active object;
// on_disable() when it stops being so; on_destroy() once, when its object is destroyed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/value.h"

namespace commando::platform {

class Behaviour;
class Engine;
class SceneObject;
class Routine;
struct TextLabel;
struct Slider;
struct Toggle;
struct Image;

// What a bound operation takes: nothing, an int or a string.
enum class ArgKind { None, Int, String };

// The argument an operation is called with.
struct Arg {
    ArgKind kind = ArgKind::None;
    int32_t i = 0;
    std::string_view s;
};

struct OpInfo {
    std::string_view name;
    ArgKind arg = ArgKind::None;
    void (*call)(Behaviour&, const Arg&) = nullptr;
};

enum class ValueKind { Bool, Int, Float, String, Object, Ref, Label, Toggle, Slider, Image };

struct FieldInfo {
    std::string_view name;
    ValueKind kind = ValueKind::Int;
    bool is_static = false;
    // self is null for statics.
    Value (*get)(Behaviour* self, Engine& engine) = nullptr;
    // Null when the field cannot be set.
    void (*set)(Behaviour* self, Engine& engine, const Value& v) = nullptr;
};

// A behaviour class's one table of public operations and inspectable fields.
struct ClassInfo {
    std::string_view name;
    std::span<const OpInfo> ops;
    std::span<const FieldInfo> fields;

    const OpInfo* find_op(std::string_view op) const;
    const FieldInfo* find_field(std::string_view field) const;
};

// A weak reference to a scene object: empty once the object is destroyed.
struct ObjHandle {
    uint32_t slot = UINT32_MAX;
    uint32_t gen = 0;
    bool operator==(const ObjHandle&) const = default;
};

// A weak reference to a behaviour, valid while its object lives; it survives scene loads (it reads as
// empty once the object is gone). Used by the static `instance` slots.
struct BehaviourRef {
    ObjHandle obj;
    Behaviour* ptr = nullptr;
    const std::type_info* type = nullptr;  // the class it was taken as (see ref_to)

    void reset() { *this = {}; }
    Behaviour* get(const Engine& e) const;
    // The behaviour as a T, or null when the reference is empty, its object is gone or the behaviour
    // is of another class: a slot can never hand a behaviour out as the wrong type. The class it was
    // taken as is one pointer test; any other falls back to a dynamic cast.
    template <class T>
    T* as(const Engine& e) const;
};

class Behaviour {
  public:
    Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour() = default;

    virtual const ClassInfo& class_info() const = 0;

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

    SceneObject& object() const { return *object_; }
    Engine& engine() const { return *engine_; }
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool started() const { return started_; }
    // Enabled, started and on an effectively active, living object: the per-frame step runs.
    bool runnable() const { return runnable_; }

    // A delayed call of one of this behaviour's bound operations, after `seconds` of scaled time.
    // An unknown name writes an error line and schedules nothing.
    void invoke(std::string_view op_name, double seconds);
    // Starts a timed routine owned by this behaviour's object; its first step runs at once.
    void start_routine(Routine routine, const char* debug_name = "");

  protected:
    // For a behaviour whose update() does nothing while some state of its own lasts (a dead enemy):
    // leave_walk() takes it out of the per-frame walk from the next frame on, rejoin_walk() puts it
    // back in its place in scene order. Its enabled state and its other calls do not change.
    void leave_walk();
    void rejoin_walk();

  private:
    friend class Engine;
    SceneObject* object_ = nullptr;
    Engine* engine_ = nullptr;
    // Its class's own update(), called without the virtual dispatch; null when it keeps the empty one.
    void (*step_)(Behaviour&) = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool runnable_ = false;
    bool on_ = false;           // between on_enable() and on_disable()
    bool out_of_walk_ = false;  // see leave_walk()
};

// A reference to `b`, remembering the class it is taken as.
template <class T>
BehaviourRef ref_to(T& b) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    return BehaviourRef{b.object().handle(), &b, &typeid(T)};
}

template <class T>
T* BehaviourRef::as(const Engine& e) const {
    Behaviour* b = get(e);
    if (!b) return nullptr;
    if (type == &typeid(T)) return static_cast<T*>(b);
    return dynamic_cast<T*>(b);
}

namespace detail {
template <class T>
struct member_traits;
template <class C>
struct member_traits<void (C::*)()> {
    using cls = C;
    static constexpr ArgKind arg = ArgKind::None;
};
template <class C>
struct member_traits<void (C::*)(int)> {
    using cls = C;
    static constexpr ArgKind arg = ArgKind::Int;
};
template <class C>
struct member_traits<void (C::*)(std::string_view)> {
    using cls = C;
    static constexpr ArgKind arg = ArgKind::String;
};
template <class M>
struct data_member;
template <class C, class T>
struct data_member<T C::*> {
    using cls = C;
    using type = T;
};

Value object_value(const SceneObject* o);
Value ref_value(const Behaviour* b);
Value ref_value(const Engine& e, const BehaviourRef& r);
void set_object_active(SceneObject* o, const Value& v);
std::string as_string(const Value& v);
int32_t as_int(const Value& v);
float as_float(const Value& v);
bool as_bool(const Value& v);
const std::string& label_text(const TextLabel* l);
void set_label_text(TextLabel* l, const Value& v);
bool toggle_state(const Toggle* t);
void set_toggle_state(Toggle* t, const Value& v);
float slider_value(const Slider* s);
void set_slider_value(Slider* s, const Value& v);
const std::string& image_sprite(const Image* i);

template <class T>
constexpr ValueKind kind_of() {
    if constexpr (std::is_same_v<T, bool>)
        return ValueKind::Bool;
    else if constexpr (std::is_same_v<T, int32_t>)
        return ValueKind::Int;
    else if constexpr (std::is_same_v<T, float>)
        return ValueKind::Float;
    else if constexpr (std::is_same_v<T, std::string>)
        return ValueKind::String;
    else if constexpr (std::is_same_v<T, SceneObject*>)
        return ValueKind::Object;
    else if constexpr (std::is_same_v<T, TextLabel*>)
        return ValueKind::Label;
    else if constexpr (std::is_same_v<T, Toggle*>)
        return ValueKind::Toggle;
    else if constexpr (std::is_same_v<T, Slider*>)
        return ValueKind::Slider;
    else if constexpr (std::is_same_v<T, Image*>)
        return ValueKind::Image;
    else
        return ValueKind::Ref;
}

template <class T>
Value to_value(const Engine& e, const T& v) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                  std::is_same_v<T, std::string>)
        return Value{v};
    else if constexpr (std::is_same_v<T, SceneObject*>)
        return object_value(v);
    else if constexpr (std::is_same_v<T, TextLabel*> || std::is_same_v<T, Toggle*> ||
                       std::is_same_v<T, Slider*> || std::is_same_v<T, Image*>) {
        if (!v) return Value{None{}};  // an empty widget reference, not an empty widget
        if constexpr (std::is_same_v<T, TextLabel*>)
            return Value{label_text(v)};
        else if constexpr (std::is_same_v<T, Toggle*>)
            return Value{toggle_state(v)};
        else if constexpr (std::is_same_v<T, Slider*>)
            return Value{slider_value(v)};
        else
            return Value{image_sprite(v)};
    } else if constexpr (std::is_same_v<T, BehaviourRef>)
        return ref_value(e, v);
    else {
        static_assert(std::is_pointer_v<T>, "unsupported field type");
        return ref_value(static_cast<const Behaviour*>(v));
    }
}

template <class T>
void from_value(T& slot, const Value& v) {
    if constexpr (std::is_same_v<T, bool>)
        slot = as_bool(v);
    else if constexpr (std::is_same_v<T, int32_t>)
        slot = as_int(v);
    else if constexpr (std::is_same_v<T, float>)
        slot = as_float(v);
    else if constexpr (std::is_same_v<T, std::string>)
        slot = as_string(v);
    else if constexpr (std::is_same_v<T, SceneObject*>)
        set_object_active(slot, v);
    else if constexpr (std::is_same_v<T, TextLabel*>)
        set_label_text(slot, v);
    else if constexpr (std::is_same_v<T, Toggle*>)
        set_toggle_state(slot, v);
    else if constexpr (std::is_same_v<T, Slider*>)
        set_slider_value(slot, v);
}

template <class T>
constexpr bool settable() {
    return kind_of<T>() != ValueKind::Ref && kind_of<T>() != ValueKind::Image;
}
}  // namespace detail

// op<&Cls::name>("name"): a bound operation with no, an int or a string argument.
template <auto M>
constexpr OpInfo op(std::string_view name) {
    using Tr = detail::member_traits<decltype(M)>;
    using C = typename Tr::cls;
    return OpInfo{name, Tr::arg, [](Behaviour& b, const Arg& a) {
                      auto& self = static_cast<C&>(b);
                      if constexpr (Tr::arg == ArgKind::None) {
                          (void)a;
                          (self.*M)();
                      } else if constexpr (Tr::arg == ArgKind::Int) {
                          (self.*M)(a.i);
                      } else {
                          (self.*M)(a.s);
                      }
                  }};
}

// field<&Cls::member>("name"): an inspectable instance field.
template <auto M>
constexpr FieldInfo field(std::string_view name) {
    using D = detail::data_member<decltype(M)>;
    using C = typename D::cls;
    using T = typename D::type;
    FieldInfo f{name, detail::kind_of<T>(), false,
                [](Behaviour* b, Engine& e) -> Value { return detail::to_value(e, static_cast<C*>(b)->*M); },
                nullptr};
    if constexpr (detail::settable<T>())
        f.set = [](Behaviour* b, Engine&, const Value& v) { detail::from_value(static_cast<C*>(b)->*M, v); };
    return f;
}

// static_field<Accessor>("name"): a static of the class, kept per engine; Accessor is a captureless
// lambda [](Engine&) -> T& (passed as the closure itself: g++ refuses a pointer to a local lambda).
template <auto Acc>
constexpr FieldInfo static_field(std::string_view name) {
    using T = std::remove_reference_t<decltype(Acc(std::declval<Engine&>()))>;
    FieldInfo f{name, detail::kind_of<T>(), true,
                [](Behaviour*, Engine& e) -> Value { return detail::to_value(e, Acc(e)); }, nullptr};
    if constexpr (detail::settable<T>())
        f.set = [](Behaviour*, Engine& e, const Value& v) { detail::from_value(Acc(e), v); };
    return f;
}

// A computed field: `get` works it out on each read; with `set` it can also be written (a null
// `set` makes it read-only).
constexpr FieldInfo computed_field(std::string_view name, ValueKind kind, Value (*get)(Behaviour*, Engine&),
                                   void (*set)(Behaviour*, Engine&, const Value&) = nullptr) {
    return FieldInfo{name, kind, false, get, set};
}

}  // namespace commando::platform
