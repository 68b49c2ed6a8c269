// "Did you mean ...?": the nearest of a set of names to a word someone mistyped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace commando::apps {

// Edits (insert, delete, replace, swap two neighbours) that turn `a` into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The candidate closest to `word` when it is close enough to be a slip of the keyboard (one edit in a
// word of up to four letters, else a third of its letters and at least two, or `word` is a prefix of
// it); ties go to the earlier candidate.
std::optional<std::string> nearest(std::string_view word, const std::vector<std::string>& candidates);

// "; did you mean 'X'?" for the nearest candidate, or nothing.
std::string did_you_mean(std::string_view word, const std::vector<std::string>& candidates);

}  // namespace commando::apps
