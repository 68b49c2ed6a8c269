// The recorded sessions under tests/replays play back with every checkpoint equal and print what
// their .out file says. After a change of the game's rules or content they differ: re-record them
// with tests/replays/record.sh and review what the change did to them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/shell.h"

namespace {

namespace fs = std::filesystem;

TEST(RecordedSessions, PlayBackWithEveryCheckpointEqualAndPrintTheirExpectedOutcome) {
    const fs::path dir = fs::path(COMMANDO_TEST_DATA) / "replays";
    int played = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".rpl") continue;
        ++played;
        const fs::path out = fs::path(entry.path()).replace_extension(".out");
        std::ifstream in(out, std::ios::binary);
        ASSERT_TRUE(in) << out << " is missing";
        const std::string want(std::istreambuf_iterator<char>(in), {});
        Shell r = shell(std::string(COMMANDO_BINARY) + " replay '" + entry.path().string() + "'");
        EXPECT_EQ(r.status, 0) << entry.path().filename() << ": " << r.err
                               << "(if the game was meant to change, re-record: tests/replays/record.sh)";
        EXPECT_EQ(r.out, want) << entry.path().filename();
    }
    EXPECT_GT(played, 0) << "no recorded sessions in " << dir;
}

}  // namespace
