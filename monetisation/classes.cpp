#include "monetisation/classes.h"

#include "monetisation/AllAdsFunctions.h"
#include "monetisation/AllAdsInitialize.h"
#include "monetisation/FireBaseAnalytics.h"

namespace commando::monetisation {

std::span<const platform::ClassInfo* const> classes() {
    // Every behaviour class of this layer, for name lookup by the console and editors.
    static const platform::ClassInfo* const list[] = {
        &AllAdsFunctions::info(),
        &AllAdsInitialize::info(),
        &FireBaseAnalytics::info(),
    };
    return list;
}

}  // namespace commando::monetisation
