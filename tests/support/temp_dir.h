// A fresh, empty folder of the running test's own under the system's temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace commando::testing {

// PREFIX-PID-TESTNAME: runs side by side and tests in one run never share it; whatever an earlier,
// stopped run left there is cleared first.
inline std::filesystem::path fresh_test_dir(const std::string& prefix) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace commando::testing
