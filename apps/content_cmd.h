// `commando content check`: validates every mission data file; stops at the first bad one.
#pragma once

#include <iosfwd>

namespace commando::apps {

int run_content_check(std::ostream& out, std::ostream& err);

}  // namespace commando::apps
