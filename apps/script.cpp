/*
 * Reads a console script, checks it, and runs it against a game without a player. Parsing splits
 * each line into words and checks its form, and the first malformed line ends the job before a
 * game exists. The runner then opens the save if one is named, builds the game and executes the
 * lines in order, printing answers and the game's log to one stream and faults with their line
 * number to the other. An unmet expectation is noted and the run goes on, while a line that cannot
 * be carried out ends it. Names of classes, fields and buttons are looked up only as their line
 * runs, since they depend on the loaded scene.
 */
#include "apps/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <istream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <span>

#include "apps/save_open.h"
#include "apps/suggest.h"
#include "platform/analytics.h"
#include "platform/press.h"
#include "platform/services.h"

#if __has_include("mission/kit_actions.h")
#include "mission/kit_actions.h"
#include "platform/compat.h"
// Set only when the kit's header is in the build. Without it `kit` lines still parse and are
// checked, and they fail when they are run.
#define COMMANDO_HAS_KIT_ACTIONS 1
#endif

namespace commando::apps {

using platform::Behaviour;
using platform::ClassInfo;
using platform::FieldInfo;
using platform::SceneObject;
using platform::Value;
using platform::ValueKind;

namespace {

// ------------------------------------------------------------------ words

bool split_words(const std::string& line, std::vector<std::string>& words, std::vector<std::size_t>& ends,
                 std::string& error) {
    // Fills two parallel lists: the words with quotes and escapes resolved, and for each word the
    // index in `line` just past it. `get A.b` gives the ends 3 and 7. The ends let an expect take
    // its value from the raw text.
    std::size_t i = 0;
    while (i < line.size()) {
        // The carriage return counts as a blank, so files with CRLF line ends parse like the
        // others.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last character leaves `closed` false, and the word is
                    // then reported as unterminated.
                    if (i >= line.size()) break;
                    char e = line[i++];
                    if (e == 'n')
                        word.push_back('\n');
                    else if (e == '"')
                        word.push_back('"');
                    else if (e == '\\')
                        word.push_back('\\');
                    else {
                        error = std::string("unknown escape \\") + e + " in a quoted word";
                        return false;
                    }
                } else {
                    word.push_back(c);
                }
            }
            if (!closed) {
                error = "unterminated quoted word";
                return false;
            }
            // `"a"b` is refused rather than read as one word or two.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                error = "a quoted word must be followed by a blank";
                return false;
            }
        } else {
            // Outside quotes nothing is special: a quote mark or a backslash within a bare word is
            // an ordinary character.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word.push_back(line[i++]);
        }
        words.push_back(std::move(word));
        ends.push_back(i);
    }
    return true;
}

bool parse_int(const std::string& s, long long& out) {
    if (s.empty()) return false;
    // The whole text must be the number: "5x" stops early and "+5" does not start one, so both
    // give false, as does a value too large for the type.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && p == s.data() + s.size();
}

bool parse_int32(const std::string& s, int32_t& out) {
    // The number is read in the wider type first, so 2147483648 parses and is then refused by the
    // range test instead of wrapping. `out` is untouched on failure.
    long long v;
    if (!parse_int(s, v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool parse_double(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [p, ec] = platform::parse_number(s.data(), s.data() + s.size(), out);
    // The finite test keeps infinities and NaN out of waits, hit points and float fields.
    return ec == std::errc{} && p == s.data() + s.size() && std::isfinite(out);
}

bool parse_bool(const std::string& s, bool& out) {
    if (s == "true")
        out = true;
    else if (s == "false")
        out = false;
    else
        return false;
    return true;
}

// The rest of a raw line after `n` words and one blank: the VALUE of an expect.
std::string rest_after_words(const ScriptLine& line, std::size_t n) {
    // `n` must be at least 1. For `expect scene 3` and n = 2 the second word ends at 12, the blank
    // is skipped, and the rest from 13 is "3". A second blank would belong to the value, and
    // quotes and escapes stay as typed. A line with fewer than `n` words gives an empty text.
    std::size_t i = n <= line.word_ends.size() ? line.word_ends[n - 1] : line.raw.size();
    if (i < line.raw.size()) ++i;  // the one separating blank
    std::string rest = line.raw.substr(std::min(i, line.raw.size()));
    while (!rest.empty() && rest.back() == '\r')
        rest.pop_back();
    return rest;
}

bool one_of(const std::string& w, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (w == n) return true;
    return false;
}

// The words after `kit`, `ads`, `messaging` and `analytics`, checked before anything runs.
std::string check_action(const std::vector<std::string>& w) {
    // Returns an empty text when the line is well formed, else the message. The caller has made
    // sure that there is at least one word after the command; `n` counts those words and `a` is
    // the first of them.
    const std::string& c = w[0];
    const std::size_t n = w.size() - 1;
    const std::string a = n ? w[1] : "";
    long long count;
    double d;
    // `at` is the number of arguments before the optional count. For `kit kill 3`, n is 2 and word
    // 2 is read as 3; for `kit kill`, n is 1, so there is no count to check.
    auto count_ok = [&](std::size_t at) { return n <= at || (parse_int(w[at + 1], count) && count >= 1); };
    if (c == "kit") {
        if (one_of(a, {"kill", "kill-model", "hit", "fire", "mine"})) {
            if (n > 2 || !count_ok(1)) return "'kit " + a + "' takes an optional count of 1 or more";
        } else if (a == "damage") {
            if (n != 2 || !parse_double(w[2], d)) return "'kit damage' takes hit points";
        } else if (one_of(a, {"pickup", "explode", "metal"})) {
            if (n != 1) return "'kit " + a + "' takes no argument";
        } else if (a == "goto") {
            if (n != 2 || w[2] != "objective") return "'kit goto' takes 'objective'";
        } else if (a == "aim") {
            if (n != 2 || !one_of(w[2], {"enemy", "wall", "none", "free"}))
                return "'kit aim' takes enemy, wall, none or free";
        } else {
            return "unknown kit action '" + a + "'" +
                   did_you_mean(a, {"damage", "kill", "kill-model", "pickup", "hit", "fire", "goto",
                                    "explode", "mine", "metal", "aim"});
        }
    } else if (c == "ads") {
        if (a == "rewarded") {
            if (n != 2 || !one_of(w[2], {"finished", "skipped", "failed", "unready"}))
                return "'ads rewarded' takes finished, skipped, failed or unready";
        } else if (a == "interstitial") {
            // The two networks take different states: `loading` and `failing` belong to the
            // primary one only, `unready` to the secondary one only.
            bool ok = n == 3 && ((w[2] == "primary" && one_of(w[3], {"ready", "loading", "failing"})) ||
                                 (w[2] == "secondary" && one_of(w[3], {"ready", "unready"})));
            if (!ok)
                return "'ads interstitial' takes primary ready|loading|failing or secondary ready|unready";
        } else if (a == "video") {
            if (n != 2 || !parse_double(w[2], d) || d < 0) return "'ads video' takes seconds";
        } else if (one_of(a, {"load", "close"})) {
            if (n != 1) return "'ads " + a + "' takes no argument";
        } else {
            return "unknown ads command '" + a + "'";
        }
    } else if (c == "messaging") {
        if (a == "token") {
            if (n != 2) return "'messaging token' takes one text";
        } else if (a == "message") {
            if (n < 2 || n > 3) return "'messaging message' takes a sender and an optional text";
        } else {
            return "unknown messaging command '" + a + "'";
        }
    } else if (c == "analytics") {
        if (a != "status" || n != 2) return "'analytics' takes status NAME";
        if (!platform::analytics::status_from_name(w[2])) return "unknown dependency status '" + w[2] + "'";
    }
    return {};
}

// CLASS or CLASS#K (K from 0) -> (CLASS, K); false when malformed.
bool split_class_spec(const std::string& spec, std::string& cls, int& k, bool& explicit_k) {
    // `Enemy#2` gives Enemy and 2; `Enemy` gives 0 with `explicit_k` false. The flag matters
    // because a lookup may treat a bare name differently from `#0`. `Enemy#`, `Enemy#-1` and `#1`
    // are refused.
    auto hash = spec.find('#');
    explicit_k = hash != std::string::npos;
    cls = spec.substr(0, hash);
    k = 0;
    if (explicit_k) {
        int32_t v;
        if (!parse_int32(spec.substr(hash + 1), v) || v < 0) return false;
        k = v;
    }
    return !cls.empty();
}

// CLASS.NAME or CLASS#K.NAME, with both parts present.
bool well_formed_name(const std::string& spec) {
    // The last dot divides class from member, here and wherever a name is split later, so both
    // steps see the same two parts.
    auto dot = spec.rfind('.');
    if (dot == std::string::npos || dot + 1 == spec.size()) return false;
    std::string cls;
    int k;
    bool explicit_k;
    return split_class_spec(spec.substr(0, dot), cls, k, explicit_k);
}

// Every command of the language, for the did-you-mean of an unknown one.
const std::vector<std::string> kCommandNames = {
    "load", "frame", "wait",  "call",   "press", "buttons", "back",      "get",       "set",
    "pref", "scene", "clock", "expect", "kit",   "ads",     "messaging", "analytics", "classes"};

// A wait longer than a game day is a mistake, not a scenario; so is a frame count of more than a day
// at 60 frames a second.
constexpr long long kMaxWaitSeconds = 86400;
// This comes to 5184000 frames.
constexpr long long kMaxFrames = kMaxWaitSeconds * 60;
// A script is typed or generated by a test: a few kilobytes, never hundreds of megabytes.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

// The result points into the caller's list and is good only while that list lives. With two
// commands of one name the first is used.
const ExtraCommand* find_extra(std::span<const ExtraCommand> extra, const std::string& name) {
    for (const ExtraCommand& x : extra)
        if (x.name == name) return &x;
    return nullptr;
}

// Checks the form of one line without a game: argument counts, number ranges and the shape of
// names. An empty result means the line may run, and the runner relies on that: it reads words by
// index and ignores the results of parsing numbers a second time. A new command needs its check
// here as well as its branch in the runner.
std::string check_line(const std::vector<std::string>& w, std::span<const ExtraCommand> extra) {
    const std::string& c = w[0];
    auto argc = w.size() - 1;
    // Gives the message for a wrong argument count, or an empty text. With limits 0 and 1 and
    // three arguments for `frame`, it says 'frame' takes at most 1 argument, got 3.
    auto need = [&](std::size_t lo, std::size_t hi) -> std::string {
        if (argc < lo || argc > hi)
            return "'" + c + "' takes " +
                   (lo == hi  ? std::to_string(lo)
                    : lo == 0 ? "at most " + std::to_string(hi)
                              : std::to_string(lo) + " to " + std::to_string(hi)) +
                   " argument" + (hi == 1 ? "" : "s") + ", got " + std::to_string(argc);
        return {};
    };
    long long n;
    double d;
    if (c == "load") {
        if (auto e = need(1, 1); !e.empty()) return e;
        int32_t index;
        if (!parse_int32(w[1], index)) return "'load' takes a build index, got '" + w[1] + "'";
    } else if (c == "frame") {
        if (auto e = need(0, 1); !e.empty()) return e;
        if (argc == 1 && (!parse_int(w[1], n) || n < 0))
            return "'frame' takes a frame count, got '" + w[1] + "'";
        if (argc == 1 && n > kMaxFrames)
            return "'frame' takes at most " + std::to_string(kMaxFrames) + " frames";
    } else if (c == "wait") {
        if (auto e = need(1, 1); !e.empty()) return e;
        if (!parse_double(w[1], d) || d < 0) return "'wait' takes seconds, got '" + w[1] + "'";
        if (d > kMaxWaitSeconds)
            return "'wait' takes at most " + std::to_string(kMaxWaitSeconds) + " seconds";
    } else if (c == "call") {
        if (auto e = need(1, 2); !e.empty()) return e;
        // A missing dot gets its own message showing the expected form; other faults in the name
        // are left to the next test.
        if (w[1].find('.') == std::string::npos) return "'call' takes CLASS.OP, got '" + w[1] + "'";
        if (!well_formed_name(w[1])) return "malformed name '" + w[1] + "'";
    } else if (c == "press") {
        if (auto e = need(1, 1); !e.empty()) return e;
    } else if (c == "buttons" || c == "scene" || c == "clock" || c == "back" || c == "classes" ||
               c == "routines") {
        if (auto e = need(0, 0); !e.empty()) return e;
    } else if (c == "get") {
        if (auto e = need(1, 1); !e.empty()) return e;
        if (w[1].find('.') == std::string::npos) return "'get' takes CLASS.NAME, got '" + w[1] + "'";
        if (!well_formed_name(w[1])) return "malformed name '" + w[1] + "'";
    } else if (c == "set") {
        if (auto e = need(2, 2); !e.empty()) return e;
        if (w[1].find('.') == std::string::npos) return "'set' takes CLASS.NAME, got '" + w[1] + "'";
        if (!well_formed_name(w[1])) return "malformed name '" + w[1] + "'";
    } else if (c == "pref") {
        if (argc < 2) return "'pref' takes get KEY, set KEY N or delete KEY";
        if (w[1] == "get" || w[1] == "delete") {
            if (argc != 2) return "'pref " + w[1] + "' takes one key";
        } else if (w[1] == "set") {
            int32_t v;
            if (argc != 3 || !parse_int32(w[3], v)) return "'pref set' takes a key and a 32-bit integer";
            // the save tool's rule: a key it could not show or delete again is never written
            if (!platform::writable_pref_key(w[2]))
                return "'pref set' takes a key of printable characters in UTF-8";
        } else {
            return "unknown pref command '" + w[1] + "'";
        }
    } else if (c == "expect") {
        // No upper limit is set here, because the value of a field or key may hold blanks and is
        // taken from the raw line. The forms with a fixed count test it themselves below.
        if (argc < 2)
            return "'expect' takes CLASS.NAME VALUE, pref KEY VALUE, scene N, log \"TEXT\" or no-log "
                   "\"TEXT\"";
        // The words scene, pref, log and no-log are tested first, so what remains has to be a
        // CLASS.NAME.
        if (w[1] == "scene") {
            if (argc != 2 || !parse_int(w[2], n)) return "'expect scene' takes a build index";
        } else if (w[1] == "pref") {
            if (argc < 3) return "'expect pref' takes a key and a value";
        } else if (w[1] == "log" || w[1] == "no-log") {
            if (argc != 2) return "'expect " + w[1] + "' takes one quoted text";
        } else if (w[1].find('.') == std::string::npos) {
            return "'expect' takes CLASS.NAME VALUE, got '" + w[1] + "'";
        } else if (!well_formed_name(w[1])) {
            return "malformed name '" + w[1] + "'";
        }
    } else if (c == "kit" || c == "ads" || c == "messaging" || c == "analytics") {
        if (argc < 1) return "'" + c + "' takes an action";
        return check_action(w);
    } else if (const ExtraCommand* x = find_extra(extra, c)) {
        // Extra commands are looked up after the built-in names, so one that shares a built-in
        // name is never reached here.
        if (auto e = need(x->min_args, x->max_args); !e.empty()) return e;
    } else {
        return "unknown command '" + c + "'" + did_you_mean(c, kCommandNames);
    }
    return {};
}

// ------------------------------------------------------------------ running

struct Failure {
    // 1 is an unmet expectation, after which the script goes on; 2 is a line that could not be
    // carried out, which ends the run.
    int exit_code;
    std::string message;
};

// Executes checked lines against one game. It keeps references to the options, the file label and
// both streams, so these must outlive it, and it is built for a single call of `run`, which
// creates the store and the game that the other methods use.
class Runner {
  public:
    Runner(const ScriptOptions& o, const std::string& file, std::ostream& out, std::ostream& err)
        : options_(o), file_(file), out_(out), err_(err) {}

    int run(const std::vector<ScriptLine>& lines) {
        content::GameOptions go;
        go.seed = options_.seed;
        go.frontend = options_.frontend;
        // Without a path no store is opened and the preferences in the game's options keep their
        // default.
        if (!options_.save_path.empty()) {
            std::string error;
            int open_status = 2;
            store_ = open_save(options_.save_path, error, &err_, open_status);
            if (!store_) {
                err_ << error << "\n";
                return open_status;
            }
            go.prefs = store_.get();
        }
        game_ = std::make_unique<content::Game>(go);
        // The sink prints each message as it is written. Only the Info and Error texts are also
        // kept, without their prefix, for `expect log` and `expect no-log`; messages of other
        // channels cannot be matched by them.
        game_->engine().log().set_sink([this](platform::Channel ch, std::string_view text) {
            out_ << platform::channel_prefix(ch) << ' ' << text << '\n';
            if (ch == platform::Channel::Info || ch == platform::Channel::Error)
                log_since_.emplace_back(text);
        });
        // The caller's hook runs after the sink is in place, so what it causes to be logged is
        // printed, and before the first line of the script.
        if (options_.on_start) options_.on_start(*game_);
        int status = 0;
        for (const auto& line : lines) {
            line_ = line.number;
            std::optional<Failure> f = exec(line);
            if (f) {
                err_ << file_ << ':' << line_ << ": " << f->message << '\n';
                if (f->exit_code == 2) {
                    status = 2;
                    break;
                }
                status = 1;
            }
            // Once the store has given up, later lines would report values that will not be kept,
            // so the script ends here as failed.
            if (store_ && store_->gave_up()) {
                status = 1;
                break;
            }
            // Asked after a line rather than before it, so a stop requested during a long wait
            // also drops the lines that follow.
            if (stopped()) break;
        }
        out_.flush();
        // The sink writes into `log_since_`, which is destroyed before the game because it is
        // declared after it. Removing the sink here keeps a message from the game's teardown from
        // reaching a dead list.
        game_->engine().log().set_sink(nullptr);
        // A value the script printed but the file never got is a failed run.
        if (store_ && !close_save(*store_, err_)) status = std::max(status, 1);
        return status;
    }

  private:
    platform::Engine& engine() { return game_->engine(); }

    // The console's own commands come first: a caller cannot redefine them.
    const ExtraCommand* extra_command(const std::string& c) const {
        static const char* const own[] = {"load", "frame", "wait",      "call",      "press", "buttons",
                                          "back", "get",   "set",       "pref",      "scene", "clock",
                                          "kit",  "ads",   "messaging", "analytics", "expect"};
        for (const char* o : own)
            if (c == o) return nullptr;
        return find_extra(options_.extra_commands, c);
    }

    // For lines that cannot be carried out: code 2, which ends the script.
    static Failure fail(std::string m) { return Failure{2, std::move(m)}; }

    void frames(long long n) {
        // The stop request is asked before each frame, so a wait of many frames can be cut short.
        // The caller's hook sees the game after each completed frame.
        for (long long i = 0; i < n && !stopped(); ++i) {
            engine().run_frame(options_.dt);
            if (options_.after_frame) options_.after_frame(*game_);
        }
    }
    // Without a stop callback the script runs to its end.
    bool stopped() const { return options_.stop && options_.stop(); }

    Behaviour* find_behaviour(const std::string& cls, int k) {
        int seen = 0;
        // The counter goes up only when the class name matches, because of the order in the
        // condition. With k = 1 the first match compares 0 and is passed over, and the second
        // compares 1 and is returned. Objects are not filtered by whether they are active.
        for (SceneObject* o : engine().objects())
            for (auto& b : o->behaviours())
                if (b->class_info().name == cls && seen++ == k) return b.get();
        return nullptr;
    }

    // `self` is null for a static field, and the field's get and set are then called without a
    // behaviour.
    struct Resolved {
        const FieldInfo* field = nullptr;
        Behaviour* self = nullptr;
    };

    // Statics resolve without a scene; fields on the K-th behaviour of the class in scene order.
    std::optional<Failure> resolve_field(const std::string& spec, Resolved& r) {
        // Tries a static field of the class first, then the current weapon for a bare
        // `ShooterWeapon`, then the K-th behaviour in scene order. `r` is filled in only on
        // success.
        auto dot = spec.rfind('.');
        std::string cls_spec = spec.substr(0, dot), name = spec.substr(dot + 1);
        std::string cls;
        int k;
        bool explicit_k;
        if (!split_class_spec(cls_spec, cls, k, explicit_k) || name.empty())
            return fail("malformed name '" + spec + "'");
        // Remembers that the class exists even if it has no such static, so that the failure below
        // can tell a misspelled class from one that is merely not in the scene.
        bool known = false;
        for (const ClassInfo* ci : content::Game::classes()) {
            if (ci->name != cls) continue;
            known = true;
            if (const FieldInfo* f = ci->find_field(name); f && f->is_static) {
                r.field = f;
                return std::nullopt;
            }
        }
        Behaviour* b = nullptr;
        // The kit's weapon values are those of the current weapon.
        if (cls == "ShooterWeapon" && !explicit_k) b = game_->state().ShooterWeapon.instance.get(engine());
        if (!b) b = find_behaviour(cls, k);
        if (!b) {
            // The messages go from the widest cause to the narrowest: no such class, no such field
            // in it, and last a valid name with no behaviour in this scene.
            if (!known) return fail("unknown class '" + cls + "'");
            bool has_field = false;
            for (const ClassInfo* ci : content::Game::classes())
                if (ci->name == cls && ci->find_field(name)) has_field = true;
            if (!has_field) return fail("class " + cls + " has no field '" + name + "'");
            return fail("no behaviour " + cls_spec + " in the loaded scene");
        }
        const FieldInfo* f = b->class_info().find_field(name);
        if (!f) return fail("class " + cls + " has no field '" + name + "'");
        r.field = f;
        // The field may still be static at this point, for example when it was found through a
        // behaviour, and then no object goes with it.
        r.self = f->is_static ? nullptr : b;
        return std::nullopt;
    }

    // Both `get` and `expect` print through this method, so the text that `get` shows after the
    // equals sign is the text an expect has to give.
    std::optional<Failure> get_value(const std::string& spec, std::string& printed) {
        Resolved r;
        if (auto f = resolve_field(spec, r)) return f;
        printed = platform::format_value(r.field->get(r.self, engine()));
        return std::nullopt;
    }

    // Turns script text into a value of the field's kind, or nothing when the text does not fit.
    // Kinds without a case here, such as references and images, cannot be given as text.
    static std::optional<Value> parse_value(ValueKind kind, const std::string& text) {
        switch (kind) {
            // Objects and toggles are set by the same two words as a bool, `true` and `false`; 1
            // and 0 are not accepted.
            case ValueKind::Bool:
            case ValueKind::Object:
            case ValueKind::Toggle: {
                bool b;
                if (!parse_bool(text, b)) return std::nullopt;
                return Value{b};
            }
            case ValueKind::Int: {
                int32_t i;
                if (!parse_int32(text, i)) return std::nullopt;
                return Value{i};
            }
            case ValueKind::Float:
            case ValueKind::Slider: {
                double d;
                // The text is read as a double, so 1e39 is a finite number there but does not fit
                // a float; it is refused before the narrowing conversion.
                if (!parse_double(text, d) || std::fabs(d) > std::numeric_limits<float>::max())
                    return std::nullopt;
                return Value{static_cast<float>(d)};
            }
            case ValueKind::String:
            case ValueKind::Label:
                return Value{text};
            default:
                return std::nullopt;
        }
    }

    std::optional<Failure> press(const std::string& name) {
        std::string error;
        if (!platform::press(engine(), name, error)) return fail(error);
        return std::nullopt;
    }

    // Why nothing answers for the scene yet.
    std::string no_scene() {
        // The two cases call for different action from the script's author: add a frame after the
        // load, or add the load itself.
        return engine().scene_load_pending()
                   ? "no scene is loaded yet: a load takes effect at the start of the next frame"
                   : "no scene is loaded: a script's first load picks one";
    }

    static const char* kind_name(ValueKind k) {
        switch (k) {
            case ValueKind::Bool:
                return "bool";
            case ValueKind::Int:
                return "int";
            case ValueKind::Float:
                return "float";
            case ValueKind::String:
                return "string";
            case ValueKind::Object:
                return "object";
            case ValueKind::Ref:
                return "reference";
            case ValueKind::Label:
                return "label";
            case ValueKind::Toggle:
                return "toggle";
            case ValueKind::Slider:
                return "slider";
            case ValueKind::Image:
                return "image";
        }
        return "value";
    }

    // Each class that has a behaviour in the loaded scene, in scene order, with how many, its fields
    // (and their kinds; "static" resolves without a scene; "read-only" cannot be set) and operations.
    void list_classes() {
        // A list rather than a map, because the classes must come out in the order in which they
        // first appear. They are compared by the address of their class info, not by name.
        std::vector<std::pair<const ClassInfo*, int>> seen;
        for (SceneObject* o : engine().objects())
            for (auto& b : o->behaviours()) {
                const ClassInfo* ci = &b->class_info();
                auto it =
                    std::find_if(seen.begin(), seen.end(), [&](const auto& p) { return p.first == ci; });
                if (it == seen.end())
                    seen.emplace_back(ci, 1);
                else
                    it->second++;
            }
        for (const auto& [ci, n] : seen) {
            out_ << "class " << ci->name << " x" << n << '\n';
            for (const FieldInfo& f : ci->fields)
                out_ << "  field " << ci->name << '.' << f.name << ' ' << kind_name(f.kind)
                     << (f.is_static ? " static" : "") << (f.set ? "" : " read-only") << '\n';
            for (const platform::OpInfo& op : ci->ops)
                out_ << "  op " << ci->name << '.' << op.name
                     << (op.arg == platform::ArgKind::Int      ? " INT"
                         : op.arg == platform::ArgKind::String ? " TEXT"
                                                               : "")
                     << '\n';
        }
    }

    // Prints one line for each active object with a button or toggle: its name, then the
    // operations it is bound to. An int argument of 3 shows as CLASS.OP(3), and a text argument is
    // quoted.
    void list_buttons() {
        for (SceneObject* o : engine().objects()) {
            if (!o->active_in_hierarchy() || !(o->button || o->toggle)) continue;
            const auto& binds = o->button ? o->button->on_click : o->toggle->on_change;
            out_ << "button " << o->name() << " ->";
            bool first = true;
            for (const auto& b : binds) {
                // A binding without a target or an operation is passed over. `first` changes only
                // when something is printed, so no stray comma appears, and an object with no
                // usable binding ends at the arrow.
                if (!b.target || !b.op) continue;
                out_ << (first ? " " : ", ") << b.target->class_info().name << '.' << b.op->name << '(';
                if (const int32_t* i = b.int_arg())
                    out_ << *i;
                else if (const std::string* s = b.string_arg())
                    out_ << platform::quote(*s);
                out_ << ')';
                first = false;
            }
            out_ << '\n';
        }
    }

    // What a stuck mission is waiting for: each live routine by its debug name, with its owner.
    void list_routines() {
        engine().each_routine([this](const platform::Engine::RoutineInfo& r) {
            // An empty debug name is shown as a dash and a routine without an owner as none, so
            // each line keeps the same shape.
            out_ << "routine " << (*r.name ? r.name : "-") << " on " << (r.owner ? r.owner->name() : "none")
                 << '\n';
        });
    }

    std::optional<Failure> call(const std::vector<std::string>& w) {
        // How many arguments an operation takes depends on the operation, so the parser lets
        // through one or none and the real check is made here, once the behaviour is found.
        auto dot = w[1].rfind('.');
        std::string cls;
        int k;
        bool explicit_k;
        if (!split_class_spec(w[1].substr(0, dot), cls, k, explicit_k))
            return fail("malformed name '" + w[1] + "'");
        std::string op_name = w[1].substr(dot + 1);
        Behaviour* b = find_behaviour(cls, k);
        if (!b) {
            // Separates a name that no class has from a class that is simply absent in this scene.
            if (!content::Game::find_class(cls)) return fail("unknown class '" + cls + "'");
            return fail("no behaviour " + w[1].substr(0, dot) + " in the loaded scene");
        }
        const platform::OpInfo* op = b->class_info().find_op(op_name);
        if (!op) return fail("class " + cls + " has no operation '" + op_name + "'");
        platform::Arg a;
        int32_t iv = 0;
        if (op->arg == platform::ArgKind::None) {
            if (w.size() > 2) return fail(w[1] + " takes no argument");
        } else if (w.size() < 3) {
            return fail(w[1] + " takes an argument");
        } else if (op->arg == platform::ArgKind::Int) {
            if (!parse_int32(w[2], iv)) return fail(w[1] + " takes an integer, got '" + w[2] + "'");
            a.kind = platform::ArgKind::Int;
            a.i = iv;
        } else {
            a.kind = platform::ArgKind::String;
            a.s = w[2];
        }
        // The operation runs at once, inside this line. Whatever it leaves for later frames needs
        // a `frame` or `wait` line after it.
        op->call(*b, a);
        return std::nullopt;
    }

    std::optional<Failure> expect_text(const std::string& want, const std::string& got) {
        // The comparison is by text alone, so a number must be written exactly as the console
        // prints it: 1 and 1.0 differ.
        if (want == got) return std::nullopt;
        return Failure{1, "expected " + want + ", got " + got};
    }

    // Carries out one line that check_line has accepted; this is why the word indexes are not
    // tested and the results of parse_int and parse_double are ignored. No result means success.
    std::optional<Failure> exec(const ScriptLine& line) {
        const auto& w = line.words;
        const std::string& c = w[0];
        if (c == "load") {
            long long n = 0;
            parse_int(w[1], n);
            // The load takes effect at the start of the next frame, so a script needs at least one
            // `frame` between `load` and any line that looks into the new scene.
            engine().load_scene(static_cast<int>(n));
        } else if (c == "frame") {
            // A bare `frame` runs one; `frame 0` runs none.
            long long n = 1;
            if (w.size() > 1) parse_int(w[1], n);
            frames(n);
        } else if (c == "wait") {
            double s = 0;
            parse_double(w[1], s);
            // the smallest whole number of frames whose unscaled time reaches s
            long long n = static_cast<long long>(std::ceil(s / options_.dt - 1e-6));
            frames(std::max(0LL, n));
        } else if (c == "call") {
            return call(w);
        } else if (c == "press") {
            return press(w[1]);
        } else if (c == "buttons") {
            list_buttons();
        } else if (c == "classes") {
            if (engine().scene_index() < 0) return fail(no_scene());
            list_classes();
        } else if (c == "routines") {
            list_routines();
        } else if (c == "back") {
            engine().app().press_back_key();  // goes down in the next frame
        } else if (const ExtraCommand* x = extra_command(c)) {
            std::string message;
            // An extra command without a function counts as done.
            const int code = x->run ? x->run(*game_, line, message) : 0;
            // Code 1 is passed on as an unmet expectation, so the script continues; any other
            // nonzero code becomes 2 and ends it.
            if (code != 0) return Failure{code == 1 ? 1 : 2, std::move(message)};
        } else if (c == "get") {
            std::string v;
            if (auto f = get_value(w[1], v)) return f;
            out_ << w[1] << " = " << v << '\n';
        } else if (c == "set") {
            Resolved r;
            if (auto f = resolve_field(w[1], r)) return f;
            if (!r.field->set) return fail(w[1] + " cannot be set");
            // An empty reference (object, label, toggle, slider) has nothing to set: say so
            // rather than do nothing.
            if (std::holds_alternative<platform::None>(r.field->get(r.self, engine())))
                return fail(w[1] + " is none");
            // The text is the split word, not the raw line, so a string with blanks has to be
            // quoted here, and "" sets an empty string.
            auto v = parse_value(r.field->kind, w[2]);
            if (!v) return fail("'" + w[2] + "' is not a value for " + w[1]);
            r.field->set(r.self, engine(), *v);
        } else if (c == "pref") {
            if (w[1] == "get")
                out_ << pref_line(w[2]) << '\n';
            else if (w[1] == "delete")
                engine().prefs().remove(w[2]);
            else {
                int32_t v = 0;
                parse_int32(w[3], v);
                engine().prefs().set(w[2], v);
            }
        } else if (c == "scene") {
            out_ << "scene " << engine().scene_index() << ' ' << platform::quote(engine().scene_name())
                 << '\n';
        } else if (c == "clock") {
            const auto& ck = engine().clock();
            out_ << "clock scale=" << platform::format_float(ck.time_scale())
                 << " scaled=" << platform::format_float(static_cast<float>(ck.scaled_time()))
                 << " unscaled=" << platform::format_float(static_cast<float>(ck.unscaled_time())) << '\n';
        } else if (c == "expect") {
            return expect(line);
        } else if (c == "ads" || c == "messaging" || c == "analytics") {
            std::string error;
            // A view of the line's words without the command itself; it copies nothing and is
            // valid while the line is.
            std::span<const std::string> rest(w.data() + 1, w.size() - 1);
            auto& sv = engine().services();
            // The enclosing condition admits three commands only, so the last branch can be
            // nothing but `analytics`.
            bool ok = c == "ads"         ? platform::ads_command(sv, rest, error)
                      : c == "messaging" ? platform::messaging_command(sv, rest, error)
                                         : platform::analytics_command(sv, rest, error);
            if (!ok) return fail(error);
        } else if (c == "kit") {
#ifdef COMMANDO_HAS_KIT_ACTIONS
            // The action gets a way to run single frames itself. It goes through `frames`, so the
            // stop request and the caller's hook after each frame apply there as well.
            std::string error;
            std::span<const std::string> rest(w.data() + 1, w.size() - 1);
            if (!mission::kit_action(
                    engine(), rest, [this] { frames(1); }, error))
                return fail(error);
#else
            return fail("the shooter kit is not available");
#endif
        }
        return std::nullopt;
    }

    std::string pref_line(const std::string& key) {
        // Absence is asked for first, so that a missing key is never printed as if it had a value.
        if (!engine().prefs().has(key)) return "pref " + key + " absent";
        return "pref " + key + " = " + std::to_string(engine().prefs().get(key));
    }

    // Compares one printed value, or the log, with what the line asks for. A difference gives code
    // 1 and the script goes on; a name that cannot be resolved gives code 2 and ends it.
    std::optional<Failure> expect(const ScriptLine& line) {
        const auto& w = line.words;
        if (w[1] == "scene") {
            auto f = expect_text(rest_after_words(line, 2), std::to_string(engine().scene_index()));
            // -1 is no scene: say so, unless -1 was what was meant
            if (f && engine().scene_index() < 0 && w[2] != "-1") f->message += " (" + no_scene() + ")";
            return f;
        }
        if (w[1] == "pref") {
            std::string want = rest_after_words(line, 3);
            // A missing key reads as the word absent, so `expect pref KEY absent` checks that a
            // key is not there.
            std::string got =
                engine().prefs().has(w[2]) ? std::to_string(engine().prefs().get(w[2])) : "absent";
            return expect_text(want, got);
        }
        if (w[1] == "log" || w[1] == "no-log") {
            // The messages already printed are pushed out first, so that they come before a
            // failure told on the other stream.
            out_.flush();
            // The text must equal a whole message; a part of one does not match.
            bool seen = std::find(log_since_.begin(), log_since_.end(), w[2]) != log_since_.end();
            // Cleared whether the check passes or not, so each `log` or `no-log` looks only at
            // messages written since the one before it. Two checks in a row for messages of the
            // same moment would find the list empty the second time.
            log_since_.clear();
            if (w[1] == "log" && !seen)
                return Failure{1, "expected log " + platform::quote(w[2]) + ", not written"};
            if (w[1] == "no-log" && seen)
                return Failure{1, "expected no log " + platform::quote(w[2]) + ", written"};
            return std::nullopt;
        }
        std::string got;
        if (auto f = get_value(w[1], got)) return f;
        return expect_text(rest_after_words(line, 2), got);
    }

    const ScriptOptions& options_;
    const std::string& file_;
    std::ostream& out_;
    std::ostream& err_;
    // Declared before the game on purpose of lifetime: members are destroyed in reverse order, so
    // the game, which holds a plain pointer to the store, goes first.
    std::unique_ptr<platform::SqlitePrefStore> store_;
    std::unique_ptr<content::Game> game_;
    // Info and Error messages since the last log check. It grows for as long as a script makes no
    // such check.
    std::vector<std::string> log_since_;
    int line_ = 0;
};

}  // namespace

namespace {

// `End` means there was nothing more to read; a last line without a newline still comes back as
// `Line`.
enum class LineRead { Line, End, TooLong };

// One line like getline, but never more than `room` bytes of it: endless input stops at the limit.
LineRead read_line(std::istream& in, std::string& line, std::size_t room) {
    line.clear();
    // Characters are taken straight from the stream's buffer, so the stream's own state is not
    // updated on the way and has to be set by hand at the end.
    std::streambuf* buf = in.rdbuf();
    if (!buf || !in.good()) return LineRead::End;
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // Makes `good()` false, so the next call returns `End` at once instead of reading past
            // the end again.
            in.setstate(std::ios::eofbit);
            return line.empty() ? LineRead::End : LineRead::Line;
        }
        if (c == '\n') return LineRead::Line;
        // Tested after the newline and before the character is added: a line of exactly `room`
        // bytes followed by its newline is accepted, and one more byte is not.
        if (line.size() >= room) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

}  // namespace

ParseResult parse_script(std::istream& in) {
    // With no extra commands given, a line that uses one is an unknown command.
    return parse_script(in, {});
}

ParseResult parse_script(std::istream& in, std::span<const ExtraCommand> extra) {
    // Stops at the first fault and gives its line number. The lines read before a malformed one
    // may still be in the result, so a caller has to look at `error_line` before using them.
    ParseResult r;
    std::string raw;
    int number = 0;
    // One budget for the whole input, 16777216 bytes, which shrinks as lines are read; many short
    // lines reach the limit as surely as one long line.
    std::size_t room = kMaxScriptBytes;
    for (;;) {
        const LineRead got = read_line(in, raw, room);
        if (got == LineRead::End) break;
        ++number;
        // The extra byte stands for the newline. Taking the smaller of the two keeps the unsigned
        // budget from wrapping below zero when the last line has used it up.
        room -= std::min(room, raw.size() + 1);
        if (got == LineRead::TooLong) {
            r.lines.clear();
            r.error_line = number;
            r.error = "the script is longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
            return r;
        }
        std::size_t first = raw.find_first_not_of(" \t\r");
        // Blank lines and comments are dropped here but still counted, so reported numbers match
        // the file. A # later in a line is an ordinary character. The test also ensures that each
        // line passed on has at least one word.
        if (first == std::string::npos || raw[first] == '#') continue;
        // The raw text is kept beside the words because the value of an expect is cut from it.
        ScriptLine line{number, {}, {}, raw};
        std::string error;
        if (!split_words(raw, line.words, line.word_ends, error)) {
            r.error_line = number;
            r.error = error;
            return r;
        }
        if (std::string e = check_line(line.words, extra); !e.empty()) {
            r.error_line = number;
            r.error = e;
            return r;
        }
        r.lines.push_back(std::move(line));
    }
    return r;
}

int run_script(const ScriptOptions& options, std::istream& in, const std::string& file_label,
               std::ostream& out, std::ostream& err) {
    // The whole script is read and checked before the runner exists, so a malformed last line
    // means that no save was opened and no line was run.
    ParseResult parsed = parse_script(in, options.extra_commands);
    if (parsed.error_line) {
        err << file_label << ':' << parsed.error_line << ": " << parsed.error << '\n';
        return 2;
    }
    Runner runner(options, file_label, out, err);
    return runner.run(parsed.lines);
}

}  // namespace commando::apps
