/*
 * Turns a request to press something into calls on the operations bound to it. The press()
 * functions find their target through pressable(), which refuses an inactive or locked object and
 * puts the reason in `error`, and then hand it to tap(). tap() makes no such check: it flips a
 * toggle's state, counts the press and runs the bindings.
 */
#include "platform/press.h"

#include "platform/engine.h"

namespace commando::platform {

namespace {
bool locked(const SceneObject& o) {
    const SceneObject* lock = o.button ? o.button->lock : nullptr;
    // A lock that is destroyed or hidden no longer holds the button. The lock belongs to the
    // button part, so an object with just a toggle is never locked.
    return lock && lock->alive() && lock->active_in_hierarchy();
}

bool on_screen(const SceneObject& target, std::string& error) {
    if (!target.active_in_hierarchy()) {
        error = "'" + target.name() + "' is not on screen";
        return false;
    }
    if (locked(target)) {
        error = "'" + target.name() + "' is locked";
        return false;
    }
    return true;
}
}  // namespace

bool is_locked(const SceneObject& o) {
    return locked(o);
}

SceneObject* pressable(Engine& engine, std::string_view name, std::string& error) {
    SceneObject* target = nullptr;
    for (SceneObject* o : engine.objects())
        if (o->name() == name && (o->button || o->toggle)) {
            target = o;
            // The first active match wins. With none active the last match stays in `target`, so
            // the error says it is not on screen rather than that the name is unknown.
            if (o->active_in_hierarchy()) break;
        }
    if (!target) {
        error = "no button or toggle named '" + std::string(name) + "' in the loaded scene";
        return nullptr;
    }
    return on_screen(*target, error) ? target : nullptr;
}

SceneObject* pressable(Engine& engine, ObjHandle handle, std::string& error) {
    SceneObject* target = engine.resolve(handle);
    if (!target || !target->alive()) {
        error = "the object to press is gone";
        return nullptr;
    }
    if (!target->button && !target->toggle) {
        error = "'" + target->name() + "' is not a button or toggle";
        return nullptr;
    }
    return on_screen(*target, error) ? target : nullptr;
}

bool press(Engine& engine, std::string_view name, std::string& error) {
    SceneObject* target = pressable(engine, name, error);
    return target && tap(*target);
}

bool press(Engine& engine, ObjHandle handle, std::string& error) {
    SceneObject* target = pressable(engine, handle, error);
    return target && tap(*target);
}

bool tap(SceneObject& target) {
    if (!target.button && !target.toggle) return false;
    // Copy: an operation may rebuild the scene's widgets while we walk them.
    std::vector<Binding> bindings;
    // An object with both parts acts as a button; its toggle is not flipped.
    if (target.button) {
        bindings = target.button->on_click;
    } else {
        // Flipped before the bindings run, so an operation that reads the toggle finds the new
        // state.
        target.toggle->on = !target.toggle->on;
        bindings = target.toggle->on_change;
    }
    target.engine().count_press();
    run_bindings(bindings);
    return true;
}

bool press(Engine& engine, std::string_view name) {
    std::string error;
    return press(engine, name, error);
}

void run_bindings(const std::vector<Binding>& bindings) {
    for (const auto& b : bindings) {
        // Tested at each step, not once up front, because an earlier operation may have destroyed
        // a later one's target.
        if (!b.target || !b.op || !b.target->object().alive()) continue;
        b.op->call(*b.target, b.call_arg());
    }
}

std::vector<std::string> buttons_on_screen(Engine& engine, bool include_locked) {
    std::vector<std::string> out;
    for (SceneObject* o : engine.objects())
        if (o->active_in_hierarchy() && (o->button || o->toggle) && (include_locked || !locked(*o)))
            out.push_back(o->name());
    return out;
}

}  // namespace commando::platform
