#include "frontend/common.h"

#include <charconv>

namespace commando::frontend {

void open_link(platform::Engine& engine, std::string_view url, std::string_view button) {
    if (url.empty()) {
        engine.log().error("No store link is set for the " + std::string(button) + " button.");
        return;
    }
    engine.app().open_url(url);
}

std::string_view decimal(int32_t value, char (&buf)[16]) {
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return {buf, static_cast<std::size_t>(r.ptr - buf)};
}

}  // namespace commando::frontend
