/*
 * Finds buttons, behaviours and field values in the loaded scene by class and member name, walking
 * the engine's objects in order and taking the first match.
 */
#include "apps/screen.h"

namespace commando::apps {

using platform::SceneObject;

std::optional<std::string> button_for(platform::Engine& engine, std::string_view cls, std::string_view op,
                                      std::optional<int> arg, bool include_locked) {
    for (SceneObject* o : engine.objects()) {
        if (!o->active_in_hierarchy() || !(o->button || o->toggle)) continue;
        // The lock test applies to buttons, not toggles; a lock object that is no longer alive or
        // is hidden does not hold its button back.
        if (!include_locked && o->button && o->button->lock && o->button->lock->alive() &&
            o->button->lock->active_in_hierarchy())
            continue;
        const auto& binds = o->button ? o->button->on_click : o->toggle->on_change;
        for (const auto& b : binds) {
            if (!b.target || !b.op || b.target->class_info().name != cls || b.op->name != op) continue;
            // A wanted argument rules out a binding that carries no integer.
            if (arg && (!b.int_arg() || *b.int_arg() != *arg)) continue;
            return o->name();
        }
    }
    return std::nullopt;
}

platform::Behaviour* behaviour_of(platform::Engine& engine, std::string_view cls) {
    for (SceneObject* o : engine.objects())
        for (auto& b : o->behaviours())
            if (b->class_info().name == cls) return b.get();
    return nullptr;
}

std::string field_text(platform::Engine& engine, std::string_view cls, std::string_view field) {
    platform::Behaviour* b = behaviour_of(engine, cls);
    // No behaviour and no such field both give an empty text, which showing() then takes as not
    // showing.
    if (!b) return {};
    const platform::FieldInfo* f = b->class_info().find_field(field);
    if (!f) return {};
    return platform::format_value(f->get(f->is_static ? nullptr : b, engine));
}

bool showing(platform::Engine& engine, std::string_view cls, std::string_view field) {
    return field_text(engine, cls, field) == "self=true effective=true";
}

}  // namespace commando::apps
