// What every command that plays does before its first frame: find the content and check it whole, so
// that a faulty file is named with its line and column rather than found in the middle of a run.
#pragma once

#include <ostream>
#include <string>

#include "content/content_check.h"

namespace commando::apps {

// False, with the fault on `err`, when the run must not start (exit status 1).
inline bool content_ready(std::ostream& err) {
    std::string error;
    if (content::content_ready(error)) return true;
    err << error << '\n';
    return false;
}

}  // namespace commando::apps
