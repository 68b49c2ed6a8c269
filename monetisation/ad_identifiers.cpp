/*
 * Fills an identifier set key by key through the lookup it is given, stopping at the first missing
 * key, so a caller gets a complete set or none.
 */
#include "monetisation/ad_identifiers.h"

namespace commando::monetisation {

std::optional<AdIdentifiers> ad_identifiers_from(
    const std::function<std::optional<std::string>(std::string_view key)>& value, std::string& error) {
    AdIdentifiers ids;
    for (const auto& k : kAdIdentifierKeys) {
        std::optional<std::string> v = value(k.key);
        if (!v) {
            error = "missing ad identifier '" + std::string(k.key) + "'";
            return std::nullopt;
        }
        ids.*k.member = std::move(*v);
    }
    return ids;
}

}  // namespace commando::monetisation
