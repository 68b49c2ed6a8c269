// Parses a TOML document for a loader and reports a fault the loaders' way: "PATH:LINE:COLUMN: what",
// or "PATH: what" when the parser names no place. Header-only on purpose: only a target that links
// toml++ (content) includes it.
#pragma once

#include <toml++/toml.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/toml_limits.h"

namespace commando::platform {

// "PATH:LINE:COLUMN: " for a place in a document.
inline std::string toml_where(const std::string& path, const toml::source_region& r) {
    return path + ":" + std::to_string(r.begin.line) + ":" + std::to_string(r.begin.column) + ": ";
}

// The whole document, or nullopt with `error` set. Every TOML loader enters through here, so a limit
// on what a document may hold belongs here too.
inline std::optional<toml::table> parse_toml(std::string_view text, const std::string& path,
                                             std::string& error) {
    if (!toml_within_limits(text, path, error)) return std::nullopt;
    try {
        return toml::parse(text, path);
    } catch (const toml::parse_error& e) {
        error = e.source().begin.line ? toml_where(path, e.source()) + std::string(e.description())
                                      : path + ": " + std::string(e.description());
        return std::nullopt;
    }
}

}  // namespace commando::platform
