/*
 * Checks size first, then walks the text once with a small state machine that tells code from
 * comments and the four string forms. Only code characters change the depth, which is the number
 * of open brackets plus the dots on the current line. The scan builds nothing and stops at the
 * first place where the depth reaches the limit.
 */
#include "platform/toml_limits.h"

namespace commando::platform {

bool toml_within_limits(std::string_view text, const std::string& path, std::string& error) {
    if (text.size() > kTomlMaxBytes) {
        error = path + ": " + std::to_string(text.size()) + " bytes, more than the " +
                std::to_string(kTomlMaxBytes / 1024) + " KiB a TOML file may hold; not read";
        return false;
    }
    // A light scan: brackets and braces outside strings and comments nest; the dots outside
    // strings on one line are the levels of a dotted key (a number's point counts too, which only
    // makes the bound a little stricter than it need be).
    enum class In { Code, Comment, Basic, Literal, MultiBasic, MultiLiteral } in = In::Code;
    int nest = 0, dots = 0, line = 1;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            // Dots start over on each line, while `nest` carries on, since an array may span
            // lines.
            dots = 0;
            // Multi-line strings stay open across a newline; the other states end with their line.
            if (in == In::Comment || in == In::Basic || in == In::Literal) in = In::Code;
            continue;
        }
        switch (in) {
            case In::Comment:
                break;
            case In::Basic:
                // Skips the escaped character, so \" does not close the string.
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    in = In::Code;
                break;
            case In::Literal:
                if (c == '\'') in = In::Code;
                break;
            case In::MultiBasic:
                if (c == '\\')
                    ++i;
                else if (text.substr(i, 3) == "\"\"\"") {
                    in = In::Code;
                    i += 2;
                }
                break;
            case In::MultiLiteral:
                if (text.substr(i, 3) == "'''") {
                    in = In::Code;
                    i += 2;
                }
                break;
            case In::Code:
                if (c == '#') {
                    in = In::Comment;
                } else if (c == '"') {
                    // Three quotes are tested before one, or """ would read as an empty string
                    // followed by an opening quote. The step of 2 plus the loop's own passes all
                    // three.
                    if (text.substr(i, 3) == "\"\"\"") {
                        in = In::MultiBasic;
                        i += 2;
                    } else {
                        in = In::Basic;
                    }
                } else if (c == '\'') {
                    if (text.substr(i, 3) == "'''") {
                        in = In::MultiLiteral;
                        i += 2;
                    } else {
                        in = In::Literal;
                    }
                } else if (c == '[' || c == '{') {
                    ++nest;
                } else if (c == ']' || c == '}') {
                    // A stray closer must not take the count below zero, where it would hide later
                    // nesting.
                    if (nest > 0) --nest;
                } else if (c == '.') {
                    ++dots;
                }
                // [a.b.c] peaks at 1 bracket + 2 dots = 3. A sum of 64 is refused, 63 passes.
                if (nest + dots >= kTomlMaxDepth) {
                    error = path + ":" + std::to_string(line) + ": nested more than " +
                            std::to_string(kTomlMaxDepth) +
                            " levels deep (dotted keys, tables and arrays together); not read";
                    return false;
                }
                break;
        }
    }
    return true;
}

}  // namespace commando::platform
