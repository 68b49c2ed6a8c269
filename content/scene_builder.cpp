/*
 * Makes scene objects in the engine, gives them a label, button or toggle, and attaches the
 * operations that run when a widget is pressed. The widget makers all start from object(), while
 * the bind() overloads and report() end in add(), the one place where a binding is checked and
 * stored. A refused binding is logged and counted, and building goes on.
 */
#include "content/scene_builder.h"

#include <utility>

namespace commando::content {

using platform::SceneObject;

namespace {
const char* kind_name(platform::ArgKind k) {
    switch (k) {
        case platform::ArgKind::None:
            return "no argument";
        case platform::ArgKind::Int:
            return "an int";
        case platform::ArgKind::String:
            return "a string";
    }
    return "?";
}
}  // namespace

Made SceneBuilder::object(std::string name, SceneObject* parent) {
    return Made(e_.create(std::move(name), parent));
}

platform::TextLabel* SceneBuilder::label(std::string name, SceneObject* parent, std::string text) {
    SceneObject& o = object(std::move(name), parent);
    o.label.emplace();
    o.label->text = std::move(text);
    return &*o.label;
}

Made SceneBuilder::button(std::string name, SceneObject* parent) {
    Made m = object(std::move(name), parent);
    m->button.emplace();
    return m;
}

// The button is returned even when its binding is refused; only the error line and faults() tell.
Made SceneBuilder::button(std::string name, SceneObject* parent, platform::Behaviour& target,
                          std::string_view op) {
    Made m = button(std::move(name), parent);
    bind(m, target, op);
    return m;
}

Made SceneBuilder::toggle(std::string name, SceneObject* parent) {
    Made m = object(std::move(name), parent);
    m->toggle.emplace();
    return m;
}

bool SceneBuilder::bind(SceneObject& widget, platform::Behaviour& target, std::string_view op) {
    return add(widget, target, op, {});
}

bool SceneBuilder::bind(SceneObject& widget, platform::Behaviour& target, std::string_view op, int32_t arg) {
    return add(widget, target, op, arg);
}

bool SceneBuilder::bind(SceneObject& widget, platform::Behaviour& target, std::string_view op,
                        std::string arg) {
    return add(widget, target, op, std::move(arg));
}

// The checks run in this order because the last one reads `info`, which is null for an unknown
// operation. The first failure gives the message.
bool SceneBuilder::add(SceneObject& widget, platform::Behaviour& target, std::string_view op,
                       platform::BoundArg arg) {
    const platform::ClassInfo& ci = target.class_info();
    const platform::OpInfo* info = ci.find_op(op);
    std::string why;
    if (!widget.button && !widget.toggle)
        why = "it is neither a button nor a toggle";
    else if (!info)
        why = "no such operation";
    else if (info->arg != platform::arg_kind(arg))
        why = std::string("it takes ") + kind_name(info->arg) + ", not " + kind_name(platform::arg_kind(arg));
    if (!why.empty()) {
        ++faults_;
        e_.log().error(scene_ + ": '" + widget.name() + "' cannot be bound to " + std::string(ci.name) + "." +
                       std::string(op) + ": " + why);
        return false;
    }
    // An object that has both widgets gets the binding on its toggle only.
    auto& list = widget.toggle ? widget.toggle->on_change : widget.button->on_click;
    list.push_back(platform::Binding{&target, info, std::move(arg)});
    return true;
}

// Does nothing until set_analytics() has been given an object, so that call must come before the
// buttons that are to report. The event is a further binding beside the button's own operation.
void SceneBuilder::report(platform::SceneObject& button, std::string event) {
    if (analytics_) bind(button, *analytics_, "Button_Click", std::move(event));
}

}  // namespace commando::content
