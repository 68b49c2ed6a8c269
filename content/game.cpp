/*
 * Sets up a game by choosing its preference store, building the engine on it, then running the
 * same setup that a test rig can call on an engine of its own. The class lookups need no game:
 * they read one list, joined on first use from the tables of four modules and kept for the life of
 * the process.
 */
#include "content/game.h"

#include <utility>

#include "content/menu_widgets.h"
#include "content/mission_pane.h"
#include "content/mission_terminal.h"
#include "content/scenes.h"
#include "frontend/classes.h"
#include "mission/classes.h"
#include "mission/kit_rules.h"
#include "monetisation/classes.h"
#include "platform/kit/classes.h"

namespace commando::content {

namespace {
platform::PrefStore* pick_store(const GameOptions& o, std::unique_ptr<platform::MemoryPrefStore>& own) {
    if (o.prefs) return o.prefs;
    own = std::make_unique<platform::MemoryPrefStore>();
    return own.get();
}
}  // namespace

// `own_prefs_` is declared before `prefs_`, so it already exists when pick_store fills it; the
// engine comes last because it needs the chosen store.
Game::Game(GameOptions options)
    : options_(std::move(options)),
      prefs_(pick_store(options_, own_prefs_)),
      engine_(*prefs_, options_.seed) {
    set_up_game(engine_, options_);
}

void set_up_game(platform::Engine& engine, const GameOptions& options) {
    state::of(engine);  // made first: the lookup the frame uses most finds it first
    mission::install_kit_hooks(engine);
    if (options.register_content) register_scenes(engine, options.frontend);
}

const std::vector<const platform::ClassInfo*>& Game::classes() {
    static const std::vector<const platform::ClassInfo*> all = [] {
        std::vector<const platform::ClassInfo*> v;
        for (auto list :
             {platform::kit::classes(), monetisation::classes(), mission::classes(), frontend::classes()})
            for (const auto* c : list)
                if (c) v.push_back(c);
        return v;
    }();
    return all;
}

const platform::ClassInfo* Game::find_class(std::string_view name) {
    // With duplicate names the first in list order wins.
    for (const auto* c : classes())
        if (c->name == name) return c;
    return nullptr;
}

}  // namespace commando::content
