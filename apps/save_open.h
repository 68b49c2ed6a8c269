// Opens a durable save for the console and tools.
#pragma once

#include <memory>
#include <string>

#include "platform/sqlite_prefs.h"

namespace commando::apps {

inline std::unique_ptr<platform::PrefStore> open_save(const std::string& path, std::string& error) {
    return platform::SqlitePrefStore::open(path, error);
}

}  // namespace commando::apps
