// Runs a command line through the shell, as a user would type it, and collects its status and output.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct Shell {
    int status = -1;
    std::string out, err;
};

// `command` runs under sh -c; its standard output and error are caught unless it redirects them.
inline Shell shell(const std::string& command) {
    namespace fs = std::filesystem;
    static int serial = 0;
    const fs::path base = fs::temp_directory_path() /
                          ("commando-shell-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    const std::string out = base.string() + ".out", err = base.string() + ".err";
    const std::string line = "( " + command + " ) >'" + out + "' 2>'" + err + "' </dev/null";
    const int raw = std::system(line.c_str());
    Shell r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto slurp = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    r.out = slurp(out);
    r.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}
