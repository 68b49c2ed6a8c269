/*
 * Describes a scene behaviour by its name alone, with no operations or fields.
 */
#include "frontend/GameManager.h"

namespace commando::frontend {

const platform::ClassInfo& GameManager::info() {
    static const platform::ClassInfo ci{"GameManager", {}, {}};
    return ci;
}

}  // namespace commando::frontend
