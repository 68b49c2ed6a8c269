// Typed reading of the fields of one TOML table for the layout and looks loaders: each read names the
// field's place on a fault ("PATH:LINE:COLUMN: what"), and finish() refuses the fields nobody read, so
// a misspelt key is an error rather than a silent default.
#pragma once

#include <toml++/toml.h>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/colour.h"
#include "platform/math.h"

namespace commando::content {

// A fault found while reading a data file; the loaders catch it and hand back its message.
struct DataFault {
    std::string message;
};

// The source line of a node, for entries that remember where they were written.
int line_of(const toml::node& n);

class Fields {
  public:
    Fields(const std::string& path, const toml::table& t, std::string scope);

    const toml::node* node(const char* key, bool required);
    double number(const char* key, bool required, double fallback, double lo, double hi);
    int integer(const char* key, bool required, int fallback, int lo, int hi);
    bool boolean(const char* key, bool required, bool fallback);
    std::string string(const char* key, bool required, std::string fallback = {});
    Colour colour(const char* key, bool required, Colour fallback = {});
    // Exactly N numbers, each within [lo, hi].
    template <std::size_t N>
    std::array<float, N> numbers(const char* key, bool required, std::array<float, N> fallback, double lo,
                                 double hi) {
        const toml::node* n = node(key, required);
        if (!n) return fallback;
        std::array<float, N> out{};
        read_numbers(*n, full(key), out.data(), N, lo, hi);
        return out;
    }
    platform::Vec3 vec3(const char* key, bool required, platform::Vec3 fallback, double lo, double hi);
    const toml::table* table(const char* key, bool required);
    const toml::array* array(const char* key, bool required);

    // Throws for the first field that no read asked for.
    void finish() const;

    std::string where(const toml::node& n) const;
    std::string full(const char* key) const;
    const std::string& path() const { return path_; }
    const toml::table& source_table() const { return t_; }

    // Reads a list of exactly `count` numbers in [lo, hi] from `n`; `what` names it in messages.
    void read_numbers(const toml::node& n, const std::string& what, float* out, std::size_t count, double lo,
                      double hi) const;

  private:
    const std::string& path_;
    const toml::table& t_;
    std::string scope_;
    std::set<std::string, std::less<>> used_;
};

// "a, b or c" for messages that list the accepted words.
std::string one_of(const std::vector<std::string_view>& words);

}  // namespace commando::content
