/*
 * Turns the player's settings into TOML text and back, and keeps the settings file on disk. A
 * table of rows drives nearly everything: defaults, range checks, the file's comments and the
 * written values come from it, while key bindings go their own way. Loading starts from the
 * defaults and overwrites a value only when its entry reads well, so a bad entry costs a message
 * and not the rest of the file. SettingsStore ties it together: it loads once when built, and
 * changed() must be called after an edit to save. Saving goes through a temporary file and a
 * rename.
 */
#include "desktop/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <utility>

#include "platform/base_folder.h"
#include "platform/compat.h"
#include "platform/replace_file.h"
#include "platform/toml_doc.h"

namespace commando::desktop {

namespace {

// A settings file is a few kilobytes; anything far larger is not one, and is not read into memory.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// The one section not made of rows: parse_settings hands it to Reader::bindings instead of looking
// its keys up in kSettingRows.
constexpr std::string_view kBindings = "bindings";

// The formatter's end pointer marks the length, as the string is built from a pointer pair and not
// from a terminated buffer.
std::string format_number(double v) {
    char buf[32];
    auto r = platform::format_number(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// A float's shortest text that reads back as the same float, always with a point so TOML reads a float.
std::string format_float(float v) {
    char buf[32];
    auto r = platform::format_number(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    // An 'e' marks an exponent and an 'n' is found in both "inf" and "nan", which TOML already
    // reads as floats. So 1 becomes "1.0", while 0.85 and 1e+20 stay as they are.
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

std::string in_quotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// Gives the value as it must stand in the file, so that Reader::field accepts it again. The
// messages use it too, to quote a default. A choice is stored as an index, which must lie within
// the row's names.
std::string value_text(const SettingRow& f, const Settings& s) {
    if (f.is_number()) return format_float(s.*f.number);
    if (f.is_integer()) return std::to_string(s.*f.integer);
    if (f.is_boolean()) return s.*f.boolean ? "true" : "false";
    return in_quotes(f.names[f.choice.get(s)]);
}

std::string choices_text(std::span<const std::string_view> names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name gets " or ", the ones between a comma: three names read "a", "b" or "c",
        // two read "a" or "b".
        if (i) out += i + 1 == names.size() ? " or " : ", ";
        out += in_quotes(names[i]);
    }
    return out;
}

// The file's comment for a row: its range or choices, then its help.
std::string comment_text(const SettingRow& f) {
    std::string out;
    // Whole-number rows keep their bounds as doubles too, so one formatter serves both kinds, and
    // a bound of 2 reads "2" here and not "2.0".
    if (f.is_number() || f.is_integer()) out = format_number(f.lo) + " to " + format_number(f.hi);
    if (f.is_choice()) out = choices_text(f.names);
    if (!f.help.empty()) out += (out.empty() ? "" : "; ") + std::string(f.help);
    return out;
}

// The node's text as the message quotes it: numbers as numbers, strings quoted, else its TOML type.
std::string node_text(const toml::node& n) {
    if (auto v = n.value<double>(); v && (n.is_number())) return format_number(*v);
    if (auto s = n.value<std::string>()) return in_quotes(*s);
    if (n.is_boolean()) return n.as_boolean()->get() ? "true" : "false";
    if (n.is_array()) return "an array";
    if (n.is_table()) return "a table";
    return "a date or time";
}

// Checks parsed nodes against the rows and the action names, and gathers what is wrong. Nothing
// reaches the caller's messages until flush(). It holds the path and the message list by
// reference, so both must outlive it.
class Reader {
  public:
    Reader(const std::string& path, std::vector<std::string>& messages) : path_(path), messages_(messages) {}

    void fault(const toml::source_region& at, const std::string& what) {
        faults_.push_back({at.begin.line, at.begin.column, platform::toml_where(path_, at) + what});
    }
    // A fault with no place in the file takes the largest line number, so flush() sorts it behind
    // those that have one.
    void fault(const std::string& what) { faults_.push_back({~0u, 0, path_ + ": " + what}); }

    // The faults in the file's order (a table's keys come sorted by name).
    void flush() {
        // Stable, so faults at the same line and column keep the order in which they were found.
        std::stable_sort(faults_.begin(), faults_.end(), [](const Fault& a, const Fault& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        });
        for (Fault& f : faults_)
            messages_.push_back(std::move(f.text));
        faults_.clear();
    }

    // Writes to `s` only once the node has passed its checks. On a fault the field keeps what it
    // had, which is the default because parse_settings starts from a fresh Settings; that is what
    // makes the "using the default" message true.
    void field(const SettingRow& f, const toml::node& n, Settings& s) {
        const Settings defaults;
        const std::string name = "'" + std::string(f.section) + "." + std::string(f.key) + "'";
        const std::string instead = "; using the default " + value_text(f, defaults);
        const auto out_of_range = [&](const std::string& is) {
            fault(n.source(), name + " must be from " + format_number(f.lo) + " to " + format_number(f.hi) +
                                  " (is " + is + ")" + instead);
        };
        if (f.is_number()) {
            // A whole number is accepted for a float row, so "1" serves as well as "1.0". The
            // reverse does not hold: an integer row refuses "3.0".
            if (!n.is_number()) return fault(n.source(), name + " must be a number" + instead);
            const double v = *n.value<double>();
            // Written as a negated "inside" test so that nan, which TOML allows and which fails
            // both comparisons, is refused as well.
            if (!(v >= f.lo && v <= f.hi)) return out_of_range(format_number(v));
            s.*f.number = static_cast<float>(v);
        } else if (f.is_integer()) {
            if (!n.is_integer()) return fault(n.source(), name + " must be a whole number" + instead);
            const std::int64_t v = n.as_integer()->get();
            // Compared as 64-bit values before the narrowing below: 4294967297 would otherwise
            // wrap to 1 on the usual 32-bit int and could pass for a valid setting.
            if (v < static_cast<std::int64_t>(f.lo) || v > static_cast<std::int64_t>(f.hi))
                return out_of_range(std::to_string(v));
            s.*f.integer = static_cast<int>(v);
        } else if (f.is_boolean()) {
            if (!n.is_boolean()) return fault(n.source(), name + " must be true or false" + instead);
            s.*f.boolean = n.as_boolean()->get();
        } else {
            const auto* str = n.as_string();
            // Names must match exactly, including case. A match stores its index and returns, so
            // the fault below is reached by both an unknown name and a node that is not a string.
            if (str)
                for (std::size_t i = 0; i < f.names.size(); ++i)
                    if (f.names[i] == str->get()) return f.choice.set(s, static_cast<int>(i));
            fault(n.source(),
                  name + " must be " + choices_text(f.names) + " (is " + node_text(n) + ")" + instead);
        }
    }

    // Replaces an action's inputs as a whole or not at all: one bad name in the array leaves that
    // action on its defaults. Actions the file does not mention keep theirs too, and an empty
    // array leaves an action with no input.
    void bindings(const toml::table& t, Settings& s) {
        // Where the file set each action's inputs. An action left on its defaults has no entry,
        // which the conflict messages below depend on.
        std::array<std::optional<toml::source_region>, kActionCount> where{};
        for (auto&& [k, v] : t) {
            const auto action = action_from_name(k.str());
            if (!action) {
                fault(k.source(), "unknown action 'bindings." + std::string(k.str()) + "'; ignored");
                continue;
            }
            const std::string name = "'bindings." + std::string(k.str()) + "'";
            const std::string instead = "; using its default inputs";
            const toml::array* a = v.as_array();
            if (!a) {
                fault(v.source(), name + " must be an array of input names" + instead);
                continue;
            }
            if (a->size() > static_cast<std::size_t>(kMaxInputsPerAction)) {
                fault(v.source(), name + " has " + std::to_string(a->size()) + " inputs, at most " +
                                      std::to_string(kMaxInputsPerAction) + instead);
                continue;
            }
            // Names are read into a copy first, so that a bad one halfway through the array cannot
            // leave the action with half of its new inputs.
            std::array<Input, kMaxInputsPerAction> inputs{};
            bool ok = true;
            for (std::size_t i = 0; i < a->size() && ok; ++i) {
                const toml::node& e = *a->get(i);
                const auto* str = e.as_string();
                const auto in = str ? input_from_name(str->get()) : std::nullopt;
                if (!in) {
                    fault(e.source(), name + ": " + node_text(e) + " is not an input name" + instead);
                    ok = false;
                    break;
                }
                inputs[i] = *in;
            }
            if (!ok) continue;
            auto& slots = s.bindings.inputs[static_cast<int>(*action)];
            // Emptied before the copy, because the bound() test below looks at this same action
            // while its slots fill. It drops repeats: "key:W" listed twice takes one slot.
            slots = {};
            int slot = 0;
            for (Input in : inputs)
                if (in && !s.bindings.bound(*action, in)) slots[slot++] = in;
            where[static_cast<int>(*action)] = v.source();
        }
        // Looked for only after the whole table is read, so that an input the file sets is also
        // checked against the defaults of actions it leaves out. A conflict is only reported; both
        // actions keep the input.
        for (const Conflict& c : conflicts(s.bindings)) {
            // Points at the second action's line if the file set it, else at the first's. If
            // neither came from the file, the message carries no line.
            const auto& at = where[static_cast<int>(c.second)] ? where[static_cast<int>(c.second)]
                                                               : where[static_cast<int>(c.first)];
            const std::string what = "'" + input_name(c.input) + "' is bound to both " +
                                     std::string(action_name(c.first)) + " and " +
                                     std::string(action_name(c.second));
            if (at)
                fault(*at, what);
            else
                fault(what);
        }
    }

  private:
    // Line and column serve only as the sort key; the text already has its place written in.
    struct Fault {
        toml::source_index line, column;
        std::string text;
    };
    const std::string& path_;
    std::vector<std::string>& messages_;
    std::vector<Fault> faults_;
};

bool known_section(std::string_view s) {
    for (const SettingSection& sec : kSettingSections)
        if (sec.key == s) return true;
    return false;
}

// Call it before anything else that may set errno. The text is copied out of strerror's buffer, so
// later calls cannot change it.
std::string errno_text() {
    return std::strerror(errno);
}

}  // namespace

// Defaults live in the rows' `initial`, so a new row gets its default here without another line.
// Bindings are not rows and are not set by this loop.
Settings::Settings() {
    for (const SettingRow& row : kSettingRows)
        reset(row, *this);
}

// A row holds its initial value as a number whatever its kind: for a boolean anything but 0 is
// true, for a choice it is the index into the row's names.
void reset(const SettingRow& row, Settings& s) {
    if (row.is_number())
        s.*row.number = static_cast<float>(row.initial);
    else if (row.is_integer())
        s.*row.integer = static_cast<int>(row.initial);
    else if (row.is_boolean())
        s.*row.boolean = row.initial != 0;
    else
        row.choice.set(s, static_cast<int>(row.initial));
}

GraphicsDetail preset_detail(GraphicsPreset p) {
    switch (p) {
        case GraphicsPreset::low:
            return {ShadowSize::off, TextureSize::plain, ParticleAmount::few, 120};
        case GraphicsPreset::high:
            return {ShadowSize::s2048, TextureSize::t256, ParticleAmount::many, 220};
        // Any other preset, custom included, gets the middle set. Custom has no detail of its own,
        // and follow_graphics tests for it before asking here.
        default:
            return {ShadowSize::s1024, TextureSize::t128, ParticleAmount::some, 160};
    }
}

float resolution_scale(Resolution r) {
    switch (r) {
        case Resolution::r85:
            return 0.85f;
        case Resolution::r70:
            return 0.7f;
        case Resolution::half:
            return 0.5f;
        // Automatic yields the same 1 as full, so a caller that treats it differently must look at
        // the setting itself.
        case Resolution::automatic:
        case Resolution::full:
            break;
    }
    return 1.0f;
}

GraphicsDetail graphics_detail(const Settings& s) {
    return {s.shadow_size, s.texture_size, s.particles, s.draw_distance};
}

// Keeps the preset and the four details in agreement after an edit; `was` and `had` are their
// values from before it. A new preset overwrites the details, and wins if both changed. A detail
// changed under a named preset turns the preset to custom: high with its draw distance moved from
// 220 to 200 is no longer high. Returns true when it altered `s` itself.
bool follow_graphics(Settings& s, GraphicsPreset was, const GraphicsDetail& had) {
    const GraphicsDetail now = graphics_detail(s);
    if (s.graphics != was) {
        // Choosing custom keeps the present details as a starting point, and a preset whose
        // details already match needs no writing.
        if (s.graphics == GraphicsPreset::custom || now == preset_detail(s.graphics)) return false;
        s.shadow_size = preset_detail(s.graphics).shadow_size;
        s.texture_size = preset_detail(s.graphics).texture_size;
        s.particles = preset_detail(s.graphics).particles;
        s.draw_distance = preset_detail(s.graphics).draw_distance;
        return true;
    }
    // Details that come to match a preset do not turn custom back into its name.
    if (now == had || s.graphics == GraphicsPreset::custom) return false;
    s.graphics = GraphicsPreset::custom;
    return true;
}

// This and the three below index a name table by the enumerator's value, so the tables must keep
// the order of their enums.
std::string_view palette_name(Palette p) {
    return kPaletteNames[static_cast<int>(p)];
}
std::string_view crosshair_name(Crosshair c) {
    return kCrosshairNames[static_cast<int>(c)];
}
std::string_view press_mode_name(PressMode m) {
    return kPressModeNames[static_cast<int>(m)];
}
std::string_view response_curve_name(ResponseCurve c) {
    return kCurveNames[static_cast<int>(c)];
}

SettingsPath settings_path(const char* xdg_config_home, const char* home) {
    const std::filesystem::path base = platform::base_folder(xdg_config_home, home, ".config");
    // The path stays empty in this case, which SettingsStore takes as the sign to neither load nor
    // save.
    if (base.empty())
        return {
            {},
            "settings: neither XDG_CONFIG_HOME nor HOME names a folder; playing with the default settings, "
            "which will not be saved"};
    return {(base / "commando" / "settings.toml").string(), {}};
}

SettingsPath settings_path() {
    return settings_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

namespace {

// The lines of a file that does not parse as a whole which parse on their own under their section
// heading: a broken line (a missing quote, a duplicate key, a number out of range) drops only itself,
// a broken heading its section. Dropped lines stay as empty ones, so every message keeps its line.
std::string salvage(std::string_view text, const std::string& path) {
    // Tries each line as a small document of its own, so an array spread over several lines does
    // not survive: its first line alone is not valid TOML. Blank and comment lines come out empty
    // as well.
    std::string kept, section, error;
    bool in_broken_section = false;
    std::vector<std::string> seen, headings;  // "[section] key" and "[section]", each kept once
    for (std::size_t at = 0; at < text.size();) {
        // A last line without a newline makes find() return npos; the minimum turns that into the
        // end of the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line(text.substr(at, end - at));
        at = end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        bool keep = false;
        if (first != std::string::npos && line[first] == '[') {
            // a heading that does not read, or one met before (a section opened twice), drops its lines
            in_broken_section = !platform::parse_toml(line, path, error) ||
                                std::find(headings.begin(), headings.end(), line) != headings.end();
            // The heading is put before each following line when it is tried, so the line is
            // parsed inside its own table.
            if (!in_broken_section) section = line;
            if (!in_broken_section) headings.push_back(line);
            keep = !in_broken_section;
        } else if (first != std::string::npos && line[first] != '#' && !in_broken_section &&
                   platform::parse_toml(section + "\n" + line, path, error)) {
            // The key runs from the first non-blank to a blank, tab or '='. Under [s], "a = 1"
            // followed by "a = 2" gives "[s] a" twice, and only the first is kept, since a
            // repeated key would make the kept text fail as a whole.
            const std::string key =
                section + " " + line.substr(first, line.find_first_of(" \t=", first) - first);
            keep = std::find(seen.begin(), seen.end(), key) == seen.end();
            if (keep) seen.push_back(key);
        }
        if (keep) kept += line;
        // Added for dropped lines too, which is what keeps the line numbers right.
        kept += '\n';
    }
    return kept;
}

}  // namespace

Settings parse_settings(std::string_view text, const std::string& path, std::vector<std::string>& messages,
                        bool* whole) {
    Settings s;
    std::string error;
    auto root = platform::parse_toml(text, path, error);
    // False only when the text does not parse as TOML. Unknown names and values out of range are
    // reported but leave it true, so SettingsStore still writes over such a file.
    if (whole) *whole = root.has_value();
    if (!root) {
        const std::string kept = salvage(text, path);
        root = platform::parse_toml(kept, path, error);
        messages.push_back(error + "; the lines that read on their own are used");
        if (!root) return s;
    }
    Reader r(path, messages);
    for (auto&& [section, node] : *root) {
        const std::string_view name = section.str();
        const bool is_bindings = name == kBindings;
        if (!is_bindings && !known_section(name)) {
            r.fault(section.source(), "unknown setting '" + std::string(name) + "'; ignored");
            continue;
        }
        const toml::table* t = node.as_table();
        if (!t) {
            r.fault(node.source(), "'" + std::string(name) + "' must be a table ([" + std::string(name) +
                                       "]); using its defaults");
            continue;
        }
        if (is_bindings) {
            r.bindings(*t, s);
            continue;
        }
        for (auto&& [key, value] : *t) {
            // Found by section and key together, so two sections may use the same key.
            const SettingRow* f = nullptr;
            for (const SettingRow& cand : kSettingRows)
                if (cand.section == name && cand.key == key.str()) f = &cand;
            if (!f) {
                r.fault(key.source(), "unknown setting '" + std::string(name) + "." + std::string(key.str()) +
                                          "'; ignored");
                continue;
            }
            r.field(*f, value, s);
        }
    }
    // Without this none of the reader's faults would be reported. They follow the parse error, if
    // any, which was pushed straight into the list.
    r.flush();
    return s;
}

LoadedSettings load_settings(const std::string& path) {
    LoadedSettings out;
    const std::string instead = "; using the default settings";
    // Non-blocking: a pipe at the name must not hold the game at its start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A file that does not exist is the normal first start: defaults, no message, and `whole`
        // is not cleared, so saving may create it.
        if (errno != ENOENT) {
            out.messages.push_back(path + ": cannot be read (" + errno_text() + ")" + instead);
            out.whole = false;
        }
        return out;
    }
    out.whole = false;  // until it has been read
    std::string text;
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the name is replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        out.messages.push_back(path + ": is not a file" + instead);
        ::close(fd);
        return out;
    }
    char buf[8192];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero is the end of the file and leaves `ok` true; a negative count is an error, except
        // for an interrupted call, which was retried above.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
        // Tested after each block, so at most one buffer more than the limit is held. A file of
        // exactly 1048576 bytes still passes.
        if (text.size() > kMaxFileBytes) {
            ::close(fd);
            out.messages.push_back(path + ": is larger than " + std::to_string(kMaxFileBytes >> 20) +
                                   " MiB, not a settings file" + instead);
            return out;
        }
    }
    if (!ok) {
        out.messages.push_back(path + ": cannot be read (" + errno_text() + ")" + instead);
        ::close(fd);
        return out;
    }
    ::close(fd);
    out.found = true;
    out.settings = parse_settings(text, path, out.messages, &out.whole);
    return out;
}

// Writes what parse_settings reads back to the same values. Rows are grouped by section, so a row
// whose section is not in kSettingSections would not be written. Its help ends up in a TOML
// comment and must stay on one line.
std::string settings_text(const Settings& s) {
    std::string out =
        "# The desktop front end's settings. The game rewrites this file when a setting is changed on its\n"
        "# settings screen; a bad entry is reported with its line and its default used instead.\n";
    for (const SettingSection& section : kSettingSections) {
        out += "\n[" + std::string(section.key) + "]\n";
        for (const SettingRow& f : kSettingRows)
            if (f.section == section.key)
                out += std::string(f.key) + " = " + value_text(f, s) + "  # " + comment_text(f) + "\n";
    }
    // The 4 is plain text, so a change of kMaxInputsPerAction has to be made here too.
    out +=
        "\n# Each action's inputs, at most 4: \"key:W\", \"key:Space\", \"key:LeftShift\", \"mouse:left\",\n"
        "# \"mouse:wheeldown\", \"pad:a\", \"pad:dpup\", \"pad:leftx-\", \"pad:righttrigger\", "
        "...\n[bindings]\n";
    // An action without inputs is written as "[]" and not left out: leaving it out would bring its
    // defaults back at the next load.
    for (int a = 0; a < kActionCount; ++a) {
        out += std::string(action_name(static_cast<Action>(a))) + " = [";
        // The slot index cannot tell where a comma belongs, since empty slots are skipped.
        bool first = true;
        for (Input in : s.bindings.inputs[a]) {
            if (!in) continue;
            if (!first) out += ", ";
            out += in_quotes(input_name(in));
            first = false;
        }
        out += "]\n";
    }
    return out;
}

// Writes a temporary file beside the target, flushes it and renames it into place, so a reader
// finds either the old text or the new one, not a part. A failure up to the rename removes the
// temporary file and leaves the target as it was. `hook`, if given, is called at each stage
// passed.
bool save_settings(const std::string& path, const Settings& s, std::string& error, SaveHook hook) {
    const auto fail = [&](const std::string& why) {
        error = path + ": cannot be written (" + why + ")";
        return false;
    };
    if (path.empty()) return fail("no settings folder");
    // Through a link to the file it names, and with that file's mode: the player's link stays a link.
    std::error_code ec;
    std::string target = path;
    if (std::filesystem::is_symlink(path, ec)) {
        const std::filesystem::path real = std::filesystem::weakly_canonical(path, ec);
        if (!ec) target = real.string();
    }
    // For a new file. mkstemp creates its file readable by the owner alone, so the mode has to be
    // set on it explicitly before the rename.
    mode_t mode = 0644;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) mode = old.st_mode & 07777;
    const std::filesystem::path dir = std::filesystem::path(target).parent_path();
    if (!dir.empty()) {
        std::filesystem::create_directories(dir, ec);
        if (ec) return fail(ec.message());
    }
    // In the target's own folder, because rename() cannot cross file systems. mkstemp replaces the
    // six X's in this string, which from then on holds the real name.
    std::string tmp = target + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(errno_text());
    // The reason arrives as a finished string, made from errno before the close and unlink here
    // can change it.
    const auto discard = [&](const std::string& why) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return fail(why);
    };
    ::fchmod(fd, mode);
    const std::string text = settings_text(s);
    // Split in two only so that the hook can run while the file is half written.
    const std::size_t half = text.size() / 2;
    if (!platform::write_all(fd, text.data(), half)) return discard(errno_text());
    if (hook) hook(SaveStage::partly_written);
    if (!platform::write_all(fd, text.data() + half, text.size() - half)) return discard(errno_text());
    // Before the rename: otherwise a crash could leave the settings' name on a file whose contents
    // had not reached the disk.
    if (::fsync(fd) != 0) return discard(errno_text());
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return fail(errno_text());
    }
    if (hook) hook(SaveStage::synced);
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        // Taken before the unlink, which may set errno itself.
        const std::string why = errno_text();
        ::unlink(tmp.c_str());
        return fail(why);
    }
    if (hook) hook(SaveStage::renamed);
    // The rename itself is durable only once the folder is flushed.
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the new file is in place, so a folder that cannot be opened or flushed does not turn
    // the save into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// write_path_ is copied from the member path_, as the parameter has been moved from; path_ must
// therefore be declared first in the class. With an empty path the defaults stand and no file is
// touched.
SettingsStore::SettingsStore(std::string path) : path_(std::move(path)), write_path_(path_) {
    if (path_.empty()) return;
    LoadedSettings loaded = load_settings(path_);
    settings_ = loaded.settings;
    messages_ = std::move(loaded.messages);
    // A file that could not be read or parsed in full may hold lines that the loaded settings
    // lack, so saves go beside it. Only path_ is loaded at the next start, not the ".new" file.
    if (!loaded.whole) write_path_ = path_ + ".new";
}

SettingsStore SettingsStore::from_environment() {
    const SettingsPath where = settings_path();
    SettingsStore store(where.path);
    // Put first in the list. An empty path made the constructor return early, so the store itself
    // has added nothing.
    if (!where.message.empty()) store.messages_.insert(store.messages_.begin(), where.message);
    return store;
}

// Saves the settings as they now stand; true when they reached the disk. With no path it returns
// false without a message, since from_environment has already given the reason.
bool SettingsStore::changed() {
    if (path_.empty()) return false;
    std::string error;
    if (save_settings(write_path_, settings_, error)) {
        const std::string aside = path_ +
                                  ": could not be read whole, so it is left as it was; the settings are "
                                  "saved in " +
                                  write_path_ + " (mend the file, or put that one in its place)";
        // Said once per store, however often the settings are saved.
        if (write_path_ != path_ && std::find(messages_.begin(), messages_.end(), aside) == messages_.end())
            messages_.push_back(aside);
        return true;
    }
    // A save that keeps failing for the same reason adds one message, not one for each change, as
    // long as no other message came between.
    if (messages_.empty() || messages_.back() != error) messages_.push_back(error);
    return false;
}

}  // namespace commando::desktop
