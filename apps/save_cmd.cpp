/*
 * Carries out one `commando save` command on a save store: list the entries, read one, write one
 * or remove one. A command passes through four stages: find the path, check the input of a `set`,
 * open the store with only the rights the action needs, then act and commit. Bad input is refused
 * before the store is opened, so it can neither create a save nor change one. Text goes to `out`,
 * faults go to `err`, and the result is an exit status.
 */
#include "apps/save_cmd.h"

#include <charconv>
#include <cstdio>
#include <ostream>

#include "apps/save_open.h"
#include "platform/sqlite_prefs.h"
#include "state/game_state.h"

namespace commando::apps {

namespace {

namespace keys = state::keys;
// Every key the game reads or writes, in the order `save show` lists keys (byte order).
constexpr const char* kKnownKeys[] = {keys::Ak47,     keys::Auto,           keys::Cash,   keys::GameType,
                                      keys::Level,    keys::Load_Things,    keys::Mp4,    keys::Mp5,
                                      keys::Shootgun, keys::Unlocked_level, keys::Weapon, keys::home,
                                      keys::next};

bool known_key(const std::string& key) {
    for (const char* k : kKnownKeys)
        if (key == k) return true;
    return false;
}

std::string known_list() {
    std::string s;
    for (const char* k : kKnownKeys)
        s += (s.empty() ? "" : ", ") + std::string(k);
    return s;
}

// A key as it can be shown on a terminal: control characters and backslashes escaped.
std::string printable(const std::string& key) {
    std::string s;
    for (unsigned char c : key) {
        // The byte is unsigned, so those of a multi-byte UTF-8 character are 0x80 or more and pass
        // unchanged. A tab becomes \x09; the backslash is escaped too, so that a shown escape
        // cannot be mistaken for typed text.
        if (c < 0x20 || c == 0x7f || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            s += buf;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s;
}

}  // namespace

int run_save_command(const SaveCommand& cmd, std::ostream& out, std::ostream& err) {
    std::string error;
    const std::string path = save_path_or_default(cmd.path, error);
    if (path.empty()) {
        err << error << '\n';
        return 2;
    }
    int32_t value = cmd.value;
    if (cmd.action == "set") {
        // This test comes before the known-key test, and --force does not lift it. Past this point
        // the key holds printable text, which is why the next message can show it unescaped.
        if (!platform::writable_pref_key(cmd.key)) {
            err << "'" << printable(cmd.key)
                << "' is not a key: a key is a name of printable characters in UTF-8\n";
            return 2;
        }
        if (!cmd.force && !known_key(cmd.key)) {
            err << "unknown key '" << cmd.key << "'; the game uses " << known_list()
                << " (--force writes it anyway)\n";
            return 2;
        }
        // With no text the number already in the command is used.
        if (!cmd.value_text.empty()) {
            const char* b = cmd.value_text.data();
            const char* e = b + cmd.value_text.size();
            auto [end, ec] = std::from_chars(b, e, value);
            // from_chars stops at the first character it cannot use, so the end is compared too:
            // "12x" leaves `end` at the x and is refused. "2147483648" fails as out of range, and
            // a leading plus sign is not accepted.
            if (ec != std::errc() || end != e) {
                err << "VALUE must be a whole number from -2147483648 to 2147483647, not '"
                    << printable(cmd.value_text) << "'\n";
                return 2;
            }
        }
    }
    platform::SaveOpenOptions o;
    // Only `set` may make a new save; looking never creates one and never writes into it.
    o.create = cmd.action == "set";
    // `delete` gets neither flag: it must write, but it has no reason to make a save that is not
    // there.
    o.read_only = cmd.action == "show" || cmd.action == "get";
    o.wait_seconds = 1;  // a game letting go of the save, or another tool, is waited for briefly
    o.notice = [&err](const std::string& line) { err << line << '\n'; };
    platform::SaveFault fault = platform::SaveFault::None;
    auto store = platform::SqlitePrefStore::open(path, o, error, &fault);
    if (!store) {
        err << error << '\n';
        return save_fault_status(fault);
    }
    if (cmd.action == "show") {
        for (const auto& [k, v] : store->entries())
            out << printable(k) << " = " << v << '\n';
    } else if (cmd.action == "get") {
        // Absence is tested first, so that a missing key is told apart from a stored value; it is
        // an answer on `out`, with status 1.
        if (!store->has(cmd.key)) {
            out << printable(cmd.key) << " absent\n";
            return 1;
        }
        out << printable(cmd.key) << " = " << store->get(cmd.key) << '\n';
    } else if (cmd.action == "set") {
        store->set(cmd.key, value);
    } else if (cmd.action == "delete") {
        store->remove(cmd.key);
    }
    store->commit();
    // A key still pending after the commit is a change that is not in the file, so the command
    // must not report success.
    if (store->pending() > 0) {
        err << store->last_error() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace commando::apps
