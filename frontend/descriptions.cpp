/*
 * Describes the class to the platform with one field, `text`, and no operations: it carries data
 * only.
 */
#include "frontend/descriptions.h"

namespace commando::frontend {

const platform::ClassInfo& descriptions::info() {
    static const platform::FieldInfo fields[] = {platform::field<&descriptions::text>("text")};
    static const platform::ClassInfo ci{"descriptions", {}, fields};
    return ci;
}

}  // namespace commando::frontend
