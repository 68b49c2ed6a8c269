/*
 * Turns a Value into its printed text: a visitor holds one overload for each kind, and floats and
 * strings go through helpers that can also be called alone.
 */
#include "platform/value.h"

#include "platform/compat.h"

namespace commando::platform {

// Only the characters up to res.ptr are copied, so the buffer needs no terminator.
std::string format_float(float f) {
    char buf[64];
    auto res = format_number(buf, buf + sizeof buf, f);
    return std::string(buf, res.ptr);
}

// Escapes just newline, double quote and backslash; other bytes, a tab included, pass unchanged.
// The three characters a"b come out as "a\"b".
std::string quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::string format_value(const Value& v) {
    struct Visitor {
        std::string operator()(None) const { return "none"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(float f) const { return format_float(f); }
        std::string operator()(const std::string& s) const { return quote(s); }
        // An object that is on under a parent that is off prints as self=true effective=false.
        std::string operator()(ObjectState o) const {
            return std::string("self=") + (o.self ? "true" : "false") +
                   " effective=" + (o.effective ? "true" : "false");
        }
        std::string operator()(const NameRef& r) const { return quote(r.name); }
    };
    return std::visit(Visitor{}, v);
}

}  // namespace commando::platform
