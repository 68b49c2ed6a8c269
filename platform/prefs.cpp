/*
 * Changes the in-memory values and reports each effective change once the map is up to date.
 */
#include "platform/prefs.h"

namespace commando::platform {

void MemoryPrefStore::set(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value) return;
        it->second = value;
    } else {
        // A new key is reported even with value 0, although get() reads 0 before and after: has()
        // now differs.
        values_.emplace(std::string(key), value);
    }
    if (on_change_) on_change_(key, value, false);
}

void MemoryPrefStore::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    if (on_change_) on_change_(key, 0, true);
}

std::vector<std::pair<std::string, int32_t>> MemoryPrefStore::entries() const {
    return {values_.begin(), values_.end()};
}

}  // namespace commando::platform
