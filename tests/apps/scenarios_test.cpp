// Runs every scenario script under tests/scenarios and examples/; each must exit 0 (every expect held).
// A script may start with a line "# options: --frontend alternate --seed 3 --dt 0.02".
// Where NAME.out lies beside NAME.scn, the script's standard output must be that file, byte for byte
// (the log, analytics and ad lines in the order they happen).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/script.h"
#include "support/script_run.h"

namespace fs = std::filesystem;
using namespace commando;

namespace {

std::vector<std::string> scenario_files() {
    std::vector<std::string> files;
    // the scenarios, and the examples shown to people, so that those cannot go stale
    for (fs::path root : {fs::path(COMMANDO_TEST_DATA) / "scenarios",
                          fs::path(COMMANDO_TEST_DATA).parent_path() / "examples"})
        if (fs::exists(root))
            for (auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file() && e.path().extension() == ".scn") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

apps::ScriptOptions options_of(const std::string& path) {
    std::ifstream in(path);
    return commando::testing::script_options(in);
}

class Scenario : public ::testing::TestWithParam<std::string> {};

TEST_P(Scenario, RunsToItsEndWithEveryExpectHolding) {
    const std::string& path = GetParam();
    std::ifstream in(path);
    std::ostringstream out, err;
    int status = apps::run_script(options_of(path), in, path, out, err);
    EXPECT_EQ(status, 0) << err.str() << "\n--- output ---\n" << out.str();
    fs::path golden = fs::path(path).replace_extension(".out");
    if (fs::exists(golden)) {
        std::ifstream g(golden, std::ios::binary);
        std::ostringstream want;
        want << g.rdbuf();
        EXPECT_EQ(out.str(), want.str()) << "output differs from " << golden.string();
    }
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    fs::path p(info.param);
    std::string name = p.parent_path().filename().string() + "_" + p.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(All, Scenario, ::testing::ValuesIn(scenario_files()), test_name);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Scenario);

}  // namespace
