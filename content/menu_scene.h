// The menu scene (build index 0) in its two front ends: the classic one (main menu, mission list,
// gun store, briefing) and the alternate one (main manager, mission list, suggested-gun store).
// Both hold the ad facade, the service bootstrap and the analytics object, as the game expects.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "content/game.h"

namespace commando::content {

// The store links behind a front end's rate and more-games buttons.
struct StoreLinks {
    std::string rate;
    std::string more;
};

struct MenuLinks {
    StoreLinks classic;
    StoreLinks alternate;
};

// The links file: settings/links.toml in the content folder (content/content_dir.h).
std::string menu_links_file();

// Reads and checks a links file. On a fault: nullopt, and `error` is "PATH:LINE:COLUMN: what"
// (or "PATH: what" where no place applies).
std::optional<MenuLinks> load_menu_links(const std::string& path, std::string& error);
std::optional<MenuLinks> parse_menu_links(std::string_view text, const std::string& path, std::string& error);

// Which briefing behaviour the classic briefing panel carries.
enum class Briefing { Typing, Typing1 };

struct MenuOptions {
    Briefing briefing = Briefing::Typing;
    // Read from menu_links_file() when the scene is built when unset.
    std::optional<MenuLinks> links;
};

// Builds the scene's objects into the engine; meant to be called from a scene builder.
void build_classic_menu(platform::Engine& engine, const MenuOptions& options = {});
void build_alternate_menu(platform::Engine& engine, const MenuOptions& options = {});

// Gun prices in coins: guns 1 to 4 of the classic store, guns 0 to 4 of the alternate one.
inline constexpr int kClassicGunPrices[4] = {1000, 2000, 3000, 4000};
inline constexpr int kAlternateGunPrices[5] = {1000, 2000, 3000, 4000, 5000};

}  // namespace commando::content
