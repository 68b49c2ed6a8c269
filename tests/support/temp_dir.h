// A fresh, empty folder of the running test's own under the system's temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace commando::testing {

namespace detail {
// The folders made for this process's tests, removed when it exits if every test passed (a failed
// one's files stay for a look). ctest runs each test in a process of its own, so this is per test.
struct TestDirs {
    std::vector<std::filesystem::path> made;
    ~TestDirs() {
        if (!::testing::UnitTest::GetInstance()->Passed()) return;
        std::error_code ec;
        for (const auto& dir : made)
            std::filesystem::remove_all(dir, ec);
    }
};
inline TestDirs& test_dirs() {
    static TestDirs dirs;
    return dirs;
}
}  // namespace detail

// PREFIX-PID-TESTNAME: runs side by side and tests in one run never share it; whatever an earlier,
// stopped run left there is cleared first.
inline std::filesystem::path fresh_test_dir(const std::string& prefix) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    detail::test_dirs().made.push_back(dir);
    return dir;
}

// Replaces the first `from` in the file at `path` by `to`; a file without `from` fails the test.
inline void replace_first_in_file(const std::filesystem::path& path, const std::string& from,
                                  const std::string& to) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    std::string text = ss.str();
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::trunc) << text;
}

}  // namespace commando::testing
