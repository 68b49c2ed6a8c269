/*
 * Names a scene object by its place in the tree, finds an object again from such a name, and taps
 * it. find_by_path builds the path of living objects in turn and compares, so both directions
 * share one spelling. press_object then makes the tap, by name where the name leads to the same
 * object.
 */
#include "replay/object_path.h"

#include <vector>

#include "platform/press.h"

namespace commando::replay {

namespace {

void segment(std::string& out, const platform::SceneObject& o) {
    for (char c : o.name()) {
        // A name's own separators are escaped, so an object called "a/b" gives "a\/b" and not two
        // segments.
        if (c == '/' || c == '#' || c == '\\') out += '\\';
        out += c;
    }
    int k = 0;
    if (const platform::SceneObject* p = o.parent()) {
        for (const platform::SceneObject* s : p->children()) {
            if (s == &o) break;
            // Dead siblings do not count: the third living "Door" under a parent is "Door#2".
            k += s->alive() && s->name() == o.name();
        }
    } else {
        for (const platform::SceneObject* s : o.engine().objects()) {
            if (s == &o) break;
            k += !s->parent() && s->alive() && s->name() == o.name();
        }
    }
    if (k > 0) out += "#" + std::to_string(k);
}

}  // namespace

std::string object_path(const platform::SceneObject& o) {
    std::vector<const platform::SceneObject*> chain;
    for (const platform::SceneObject* p = &o; p; p = p->parent())
        chain.push_back(p);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        segment(out, **it);
    }
    return out;
}

platform::SceneObject* find_by_path(platform::Engine& engine, std::string_view path) {
    // Inactive objects are found too; it is press_object that refuses them.
    for (platform::SceneObject* o : engine.objects())
        if (o->alive() && object_path(*o) == path) return o;
    return nullptr;
}

bool press_object(platform::Engine& engine, platform::SceneObject& o, std::string& error) {
    // The by-name press resolves to the first on-screen object of that name; go through it when
    // that is this object, so both taps share every check.
    platform::SceneObject* first = platform::pressable(engine, o.name(), error);
    if (first == &o) return platform::press(engine, o.name(), error);
    if (!o.button && !o.toggle) {
        error = "'" + object_path(o) + "' is not a button or toggle";
        return false;
    }
    if (!o.active_in_hierarchy()) {
        error = "'" + object_path(o) + "' is not on screen";
        return false;
    }
    const platform::SceneObject* lock = o.button ? o.button->lock : nullptr;
    if (lock && lock->alive() && lock->active_in_hierarchy()) {
        error = "'" + object_path(o) + "' is locked";
        return false;
    }
    std::vector<platform::Binding> bindings;
    if (o.button) {
        // The bindings run from a copy, so one that changes or destroys this object cannot pull
        // the list away mid-run.
        bindings = o.button->on_click;
    } else {
        // The toggle flips before its bindings run, so they see the new state.
        o.toggle->on = !o.toggle->on;
        bindings = o.toggle->on_change;
    }
    platform::run_bindings(bindings);
    error.clear();
    return true;
}

}  // namespace commando::replay
