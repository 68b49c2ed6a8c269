/*
 * Checks the text of preference keys and carries out the writes of the in-memory store. A write
 * that changes the map first moves the revision on and then calls the listener, so the listener
 * already sees the new value and revision. set() and remove() do not run the key check; that is
 * left to the caller.
 */
#include "platform/prefs.h"

namespace commando::platform {

bool writable_pref_key(std::string_view key) {
    if (key.empty()) return false;
    for (std::size_t i = 0; i < key.size();) {
        const auto c = static_cast<unsigned char>(key[i]);
        if (c < 0x20 || c == 0x7f) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // the length of the sequence by its lead byte, and the least value it may encode
        const int n = c >= 0xc2 && c <= 0xdf   ? 2
                      : c >= 0xe0 && c <= 0xef ? 3
                      : c >= 0xf0 && c <= 0xf4 ? 4
                                               : 0;
        // Refusing a sequence that runs past the end here keeps the loop below inside the key.
        if (n == 0 || i + n > key.size()) return false;
        // The mask keeps the lead byte's payload bits. For C3 A9, n is 2 and the mask 0x1f, giving
        // 3, then (3 << 6) | 0x29 = 0xE9.
        uint32_t cp = c & (0x7f >> n);
        for (int k = 1; k < n; ++k) {
            const auto b = static_cast<unsigned char>(key[i + k]);
            if ((b & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3f);
        }
        const uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
        // E0 80 80 decodes to 0, below the 0x800 a three-byte sequence must reach, so this
        // overlong form is refused.
        if (cp < least || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        if (cp >= 0x80 && cp < 0xa0) return false;  // the C1 control characters
        i += n;
    }
    return true;
}

void MemoryPrefStore::set(std::string_view key, int32_t value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (it->second == value) return;
        it->second = value;
    } else {
        // Storing 0 under an absent key still counts as a change, because has() turns true.
        values_.emplace(std::string(key), value);
    }
    changed();
    if (on_change_) on_change_(key, value, false);
}

void MemoryPrefStore::remove(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    changed();
    if (on_change_) on_change_(key, 0, true);
}

std::vector<std::pair<std::string, int32_t>> MemoryPrefStore::entries() const {
    return {values_.begin(), values_.end()};
}

}  // namespace commando::platform
