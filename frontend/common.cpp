/*
 * Turns a press of a store button into the opening of its link, or into an error line naming the
 * button.
 */
#include "frontend/common.h"

namespace commando::frontend {

void open_link(platform::Engine& engine, std::string_view url, std::string_view button) {
    if (url.empty()) {
        engine.log().error("No store link is set for the " + std::string(button) + " button.");
        return;
    }
    engine.app().open_url(url);
}

}  // namespace commando::frontend
