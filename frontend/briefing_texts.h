// The briefing texts that `Typing` and `Typing1` type out, by mission index.
#pragma once

#include <string>

namespace commando::frontend {

// The whole text of `Typing` for a mission index; null outside 0..34.
const std::string* typing_text(int index);
// The whole text of `Typing1` for a mission index; null outside 0..34.
const std::string* typing1_text(int index);

}  // namespace commando::frontend
