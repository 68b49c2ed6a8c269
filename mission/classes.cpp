/*
 * Joins the play and kit class lists, play first and nulls skipped, into one list built on the
 * first call.
 */
#include "mission/classes.h"

#include <vector>

namespace commando::mission {

std::span<const platform::ClassInfo* const> classes() {
    // Static, because the returned span only points into this vector.
    static const std::vector<const platform::ClassInfo*> all = [] {
        std::vector<const platform::ClassInfo*> v;
        for (auto list : {play_classes(), kit_classes()})
            for (const auto* c : list)
                if (c) v.push_back(c);
        return v;
    }();
    return all;
}

}  // namespace commando::mission
