/*
 * Looks up bound operations and fields by name and converts between field values and the Value
 * variant used by the binding table. The lookups return null for an unknown name. The conversions
 * accept null objects and widgets: reads give None or a default, and widget writes do nothing.
 */
#include "platform/behaviour.h"

#include <charconv>
#include <cstdlib>

#include "platform/engine.h"
#include "platform/scene_object.h"
#include "platform/ui.h"
#include "platform/widgets.h"

namespace commando::platform {

const OpInfo* ClassInfo::find_op(std::string_view op) const {
    for (const auto& o : ops)
        if (o.name == op) return &o;
    return nullptr;
}

const FieldInfo* ClassInfo::find_field(std::string_view field) const {
    for (const auto& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

Behaviour* BehaviourRef::get(const Engine& e) const {
    if (!ptr) return nullptr;
    // The object's handle is checked before ptr is handed out, and ptr itself is not dereferenced,
    // since the behaviour may already be freed.
    return e.resolve(obj) ? ptr : nullptr;
}

namespace detail {

Value object_value(const SceneObject* o) {
    if (!o || !o->alive()) return None{};
    return ObjectState{o->active_self(), o->active_in_hierarchy()};
}

Value ref_value(const Behaviour* b) {
    if (!b || !b->object().alive()) return None{};
    return NameRef{b->object().name()};
}

Value ref_value(const Engine& e, const BehaviourRef& r) {
    return ref_value(r.get(e));
}

void set_object_active(SceneObject* o, const Value& v) {
    platform::set_active(o, as_bool(v));
}

std::string as_string(const Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return format_value(v);
}

int32_t as_int(const Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    // The cast drops the fraction: 2.9 becomes 2 and -2.9 becomes -2. Text is not parsed and falls
    // through to 0.
    if (auto* f = std::get_if<float>(&v)) return static_cast<int32_t>(*f);
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return 0;
}

float as_float(const Value& v) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<int32_t>(&v)) return static_cast<float>(*i);
    return 0;
}

bool as_bool(const Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int32_t>(&v)) return *i != 0;
    return false;
}

const std::string& label_text(const TextLabel* l) {
    // Static because the function returns a reference, which must stay valid when there is no
    // label.
    static const std::string empty;
    return l ? l->text : empty;
}
void set_label_text(TextLabel* l, const Value& v) {
    if (l) l->text = as_string(v);
}
bool toggle_state(const Toggle* t) {
    return t && t->on;
}
void set_toggle_state(Toggle* t, const Value& v) {
    if (t) t->on = as_bool(v);
}
float slider_value(const Slider* s) {
    return s ? s->value : 0.0f;
}
void set_slider_value(Slider* s, const Value& v) {
    if (s) s->value = as_float(v);
}
const std::string& image_sprite(const Image* i) {
    static const std::string empty;
    return i ? i->sprite : empty;
}

}  // namespace detail
}  // namespace commando::platform
