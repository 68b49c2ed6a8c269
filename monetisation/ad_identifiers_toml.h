// Reads the ad settings file (TOML: one string per identifier, top-level keys named as the
// bootstrap's fields). Header-only on purpose: only a target that links toml++ (content) includes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "monetisation/ad_identifiers.h"
#include "platform/text_file.h"
#include "platform/toml_doc.h"

namespace commando::monetisation {

// On a fault: nullopt, and `error` is "PATH:LINE:COLUMN: what" (or "PATH: what").
inline std::optional<AdIdentifiers> parse_ad_identifiers(std::string_view text, const std::string& path,
                                                         std::string& error) {
    auto parsed = platform::parse_toml(text, path, error);
    if (!parsed) return std::nullopt;
    const toml::table& root = *parsed;
    for (auto&& [k, v] : root) {
        bool known = false;
        for (const auto& key : kAdIdentifierKeys)
            known = known || key.key == k.str();
        if (!known) {
            error = platform::toml_where(path, k.source()) + "unknown ad identifier '" +
                    std::string(k.str()) + "'";
            return std::nullopt;
        }
        if (!v.is_string()) {
            error =
                platform::toml_where(path, v.source()) + "'" + std::string(k.str()) + "' must be a string";
            return std::nullopt;
        }
    }
    std::string missing;
    auto ids = ad_identifiers_from(
        [&root](std::string_view key) -> std::optional<std::string> {
            if (const auto* s = root.get_as<std::string>(key)) return s->get();
            return std::nullopt;
        },
        missing);
    if (!ids) error = path + ": " + missing;
    return ids;
}

inline std::optional<AdIdentifiers> load_ad_identifiers(const std::string& path, std::string& error) {
    auto text = platform::read_text_file(path, "ad settings file", error);
    if (!text) return std::nullopt;
    return parse_ad_identifiers(*text, path, error);
}

}  // namespace commando::monetisation
