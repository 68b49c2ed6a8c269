// The command line as a user types it: options, their defaults and their refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/cli.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int status = 0;
    std::string out, err;
};

Ran run(std::vector<std::string> args) {
    args.insert(args.begin(), "commando");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    std::ostringstream out, err;
    auto* old_out = std::cout.rdbuf(out.rdbuf());
    auto* old_err = std::cerr.rdbuf(err.rdbuf());
    Ran r;
    r.status = commando::apps::run_cli(static_cast<int>(argv.size()), argv.data());
    std::cout.rdbuf(old_out);
    std::cerr.rdbuf(old_err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::string script_file(const std::string& text) {
    fs::path p = fs::temp_directory_path() / ("commando-cli-" + std::to_string(::getpid()) + ".scn");
    std::ofstream(p) << text;
    return p.string();
}

// The default frame is 0.0166666667 s as written, not a rounded copy of it: sixty frames make one
// second exactly, as they do in-process.
TEST(Cli, ScriptDefaultFrameIsTheDocumentedOne) {
    const std::string f = script_file("frame 60\nclock\n");
    Ran r = run({"script", f});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("clock scale=1 scaled=1 unscaled=1\n"), std::string::npos) << r.out;
    fs::remove(f);
}

TEST(Cli, RefusesBadOptionsWithTheirName) {
    const std::string f = script_file("frame\n");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"script", f, "--seed", "-1"}, "--seed"},
        {{"autoplay", "--seed", "-1"}, "--seed"},
        {{"autoplay", "--seed", "18446744073709551616"}, "--seed"},
        {{"script", f, "--dt", "0"}, "--dt"},
        {{"autoplay", "--dt", "nan"}, "--dt"},
        {{"autoplay", "--missions", "3-2"}, "--missions"},
        {{"autoplay", "--max-tries", "0"}, "--max-tries"},
        {{"script", f, "--frontend", "other"}, "--frontend"},
    };
    for (const auto& c : cases) {
        Ran r = run(c.args);
        EXPECT_NE(r.status, 0) << c.args[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    fs::remove(f);
}

}  // namespace
