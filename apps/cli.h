// The `commando` command line: script, autoplay, save, content.
#pragma once

namespace commando::apps {

int run_cli(int argc, char** argv);

}  // namespace commando::apps
