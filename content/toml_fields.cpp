/*
 * Reads typed values out of one TOML table and throws `DataFault` with the source position when a
 * value is missing, of the wrong type or out of range. Every typed read goes through `node`, which
 * notes the key in `used_`; `finish` then compares the table with those notes, so it must come
 * after all the reads. Fallbacks are returned as given, without a range check.
 */
#include "content/toml_fields.h"

#include <cstdio>

#include "platform/toml_doc.h"

namespace commando::content {

namespace {

// Formats a limit for messages with up to six significant digits and no trailing zeros: 0.5 gives
// "0.5" and 100 gives "100".
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Accepts whole numbers too, so a data file may write 3 where 3.0 is meant. Anything else, a
// numeric string included, gives no value.
std::optional<double> number_of(const toml::node& n) {
    if (n.is_integer()) return static_cast<double>(*n.value<int64_t>());
    if (n.is_floating_point()) return *n.value<double>();
    return std::nullopt;
}

}  // namespace

int line_of(const toml::node& n) {
    return static_cast<int>(n.source().begin.line);
}

// Joins with commas and puts "or" before the last word: three words give "a, b or c", two give "a
// or b", one stands alone and an empty list gives an empty string.
std::string one_of(const std::vector<std::string_view>& words) {
    std::string s;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) s += i + 1 == words.size() ? " or " : ", ";
        s += words[i];
    }
    return s;
}

// The path and the table are held by reference and must outlive this object; the scope is its own
// copy.
Fields::Fields(const std::string& path, const toml::table& t, std::string scope)
    : path_(path), t_(t), scope_(std::move(scope)) {}

std::string Fields::where(const toml::node& n) const {
    return platform::toml_where(path_, n.source());
}

// Prefixes the scope for messages: key "size" in scope "door" becomes "door.size", and with an
// empty scope it stays "size".
std::string Fields::full(const char* key) const {
    return scope_.empty() ? std::string(key) : scope_ + "." + key;
}

const toml::node* Fields::node(const char* key, bool required) {
    // Noted before the lookup and even when the key is absent. An optional field therefore counts
    // as known once it has been asked for.
    used_.insert(key);
    const toml::node* n = t_.get(key);
    // An absent field has no position of its own, so the message points at the table.
    if (!n && required) throw DataFault{where(t_) + "missing field '" + full(key) + "'"};
    return n;
}

double Fields::number(const char* key, bool required, double fallback, double lo, double hi) {
    const toml::node* n = node(key, required);
    if (!n) return fallback;
    const auto v = number_of(*n);
    if (!v) throw DataFault{where(*n) + "'" + full(key) + "' must be a number"};
    // Written as a negated "inside" test because TOML allows nan, for which every comparison is
    // false; testing `*v < lo || *v > hi` would let it through.
    if (!(*v >= lo && *v <= hi))
        throw DataFault{where(*n) + "'" + full(key) + "' must be between " + num(lo) + " and " + num(hi)};
    return *v;
}

int Fields::integer(const char* key, bool required, int fallback, int lo, int hi) {
    const toml::node* n = node(key, required);
    if (!n) return fallback;
    // Strict, unlike `number`: 3.0 is refused here.
    if (!n->is_integer()) throw DataFault{where(*n) + "'" + full(key) + "' must be an integer"};
    const int64_t v = *n->value<int64_t>();
    // Compared in 64 bits before the cast, so a value too large for int is reported rather than
    // cut down.
    if (v < lo || v > hi)
        throw DataFault{where(*n) + "'" + full(key) + "' must be between " + std::to_string(lo) + " and " +
                        std::to_string(hi)};
    return static_cast<int>(v);
}

bool Fields::boolean(const char* key, bool required, bool fallback) {
    const toml::node* n = node(key, required);
    if (!n) return fallback;
    if (!n->is_boolean()) throw DataFault{where(*n) + "'" + full(key) + "' must be true or false"};
    return *n->value<bool>();
}

std::string Fields::string(const char* key, bool required, std::string fallback) {
    const toml::node* n = node(key, required);
    if (!n) return fallback;
    if (!n->is_string()) throw DataFault{where(*n) + "'" + full(key) + "' must be a string"};
    return std::string(*n->value<std::string_view>());
}

Colour Fields::colour(const char* key, bool required, Colour fallback) {
    const toml::node* n = node(key, required);
    if (!n) return fallback;
    const auto s = n->value<std::string_view>();
    // A node that is not a string leaves `s` empty, so it fails with the same message as a badly
    // written colour.
    const auto c = s ? parse_colour(*s) : std::nullopt;
    if (!c || !n->is_string())
        throw DataFault{where(*n) + "'" + full(key) + "' must be a colour \"#rrggbb\" or \"#rrggbbaa\""};
    return *c;
}

// Checks the length first, so `out` needs room for exactly `count` floats. Faults in an element
// point at that element rather than the list. A throw midway leaves the earlier elements already
// written to `out`.
void Fields::read_numbers(const toml::node& n, const std::string& what, float* out, std::size_t count,
                          double lo, double hi) const {
    const toml::array* a = n.as_array();
    if (!a || a->size() != count)
        throw DataFault{where(n) + "'" + what + "' must be a list of " + std::to_string(count) + " numbers"};
    for (std::size_t i = 0; i < count; ++i) {
        const toml::node& e = *a->get(i);
        const auto v = number_of(e);
        if (!v) throw DataFault{where(e) + "'" + what + "' must hold numbers"};
        if (!(*v >= lo && *v <= hi))
            throw DataFault{where(e) + "'" + what + "' values must be between " + num(lo) + " and " +
                            num(hi)};
        out[i] = static_cast<float>(*v);
    }
}

platform::Vec3 Fields::vec3(const char* key, bool required, platform::Vec3 fallback, double lo, double hi) {
    const toml::node* n = node(key, required);
    if (!n) return fallback;
    // Filled completely before use, since `read_numbers` either writes all three or throws.
    float c[3];
    read_numbers(*n, full(key), c, 3, lo, hi);
    return {c[0], c[1], c[2]};
}

const toml::table* Fields::table(const char* key, bool required) {
    const toml::node* n = node(key, required);
    if (!n) return nullptr;
    if (!n->is_table()) throw DataFault{where(*n) + "'" + full(key) + "' must be a table"};
    return n->as_table();
}

const toml::array* Fields::array(const char* key, bool required) {
    const toml::node* n = node(key, required);
    if (!n) return nullptr;
    if (!n->is_array()) throw DataFault{where(*n) + "'" + full(key) + "' must be a list"};
    return n->as_array();
}

// Stops at the first unknown key in the table's iteration order. It looks at this table alone; a
// nested table needs its own `Fields` and its own call.
void Fields::finish() const {
    for (const auto& [k, v] : t_)
        if (!used_.count(k.str()))
            throw DataFault{where(v) + "unknown field '" + full(std::string(k.str()).c_str()) + "'"};
}

}  // namespace commando::content
