#include "monetisation/classes.h"

namespace commando::monetisation {

std::span<const platform::ClassInfo* const> classes() {
    // Every behaviour class of this layer, for name lookup by the console and editors.
    static const platform::ClassInfo* const list[] = {nullptr};
    return {list, 0};
}

}  // namespace commando::monetisation
