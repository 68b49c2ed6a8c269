/*
 * Keeps the engine's minimap list in step with its markers: awake() adds a marker, while remove()
 * and on_destroy() take it out through unlist().
 */
#include "platform/minimap.h"

#include <algorithm>

#include "platform/engine.h"

namespace commando::platform {

const ClassInfo& MinimapMarker::info() {
    static const OpInfo ops[] = {op<&MinimapMarker::remove>("remove")};
    static const FieldInfo fields[] = {
        field<&MinimapMarker::icon>("icon"),
        computed_field("removed", ValueKind::Bool, [](Behaviour* b, Engine&) -> Value {
            return static_cast<MinimapMarker*>(b)->removed();
        })};
    static const ClassInfo ci{"MinimapMarker", ops, fields};
    return ci;
}

void MinimapMarker::awake() {
    // Guards against a second entry for the same marker and keeps a removed one from returning.
    if (removed_ || listed_) return;
    engine().ext<Minimap>().markers_.push_back(this);
    listed_ = true;
}

void MinimapMarker::remove() {
    removed_ = true;
    unlist();
}

void MinimapMarker::on_destroy() {
    unlist();
}

void MinimapMarker::unlist() {
    if (!listed_) return;
    auto& m = engine().ext<Minimap>().markers_;
    // Erases only this marker and leaves the others in their order.
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
    listed_ = false;
}

}  // namespace commando::platform
