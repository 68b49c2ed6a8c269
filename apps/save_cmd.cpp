#include "apps/save_cmd.h"

#include <ostream>

#include "platform/sqlite_prefs.h"

namespace commando::apps {

int run_save_command(const SaveCommand& cmd, std::ostream& out, std::ostream& err) {
    const std::string path = cmd.path.empty() ? platform::default_save_path() : cmd.path;
    std::string error;
    // Only `set` may make a new save; looking never creates one.
    auto store = platform::SqlitePrefStore::open(path, error, cmd.action == "set");
    if (!store) {
        err << error << '\n';
        return 1;
    }
    if (cmd.action == "show") {
        for (const auto& [k, v] : store->entries())
            out << k << " = " << v << '\n';
    } else if (cmd.action == "get") {
        if (store->has(cmd.key))
            out << cmd.key << " = " << store->get(cmd.key) << '\n';
        else
            out << cmd.key << " absent\n";
    } else if (cmd.action == "set") {
        store->set(cmd.key, cmd.value);
    } else if (cmd.action == "delete") {
        store->remove(cmd.key);
    }
    store->commit();
    if (!store->last_error().empty()) {
        err << store->last_error() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace commando::apps
