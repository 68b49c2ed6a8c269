// The ad settings reader, built here with the TOML library in its header-only form.
#define TOML_HEADER_ONLY 1
#include "monetisation/ad_identifiers_toml.h"

#include <gtest/gtest.h>

using namespace commando::monetisation;

namespace {

// Reads the real settings file through load_ad_identifiers, so a key missing from ads.toml fails
// here before a build uses it. The path is taken from the test data directory, which is fixed at
// compile time.
TEST(AdSettings, TheBuildsFileHoldsEveryIdentifier) {
    std::string error;
    auto ids = load_ad_identifiers(std::string(COMMANDO_TEST_DATA) + "/../content/settings/ads.toml", error);
    ASSERT_TRUE(ids) << error;
    // Each entry of kAdIdentifierKeys holds a pointer to its member, so a key added to that table
    // is checked here with no edit to the test.
    for (const auto& k : kAdIdentifierKeys)
        EXPECT_FALSE(((*ids).*k.member).empty()) << k.key;
}

TEST(AdSettings, FaultsNameTheFileAndPlace) {
    const std::string full =
        "appId = \"a\"\nBannerId = \"b\"\nRectangleID = \"c\"\nNativeID = \"d\"\nNativeDID = \"e\"\n"
        "cSmartBanner = \"f\"\nInterstitialId = \"g\"\nunityID = \"h\"\n";
    std::string error;
    auto ids = parse_ad_identifiers(full, "ads.toml", error);
    ASSERT_TRUE(ids) << error;
    EXPECT_EQ(ids->appId, "a");
    EXPECT_EQ(ids->unityID, "h");

    struct Case {
        std::string text;
        std::string error;
    };
    // The expected text is compared as a prefix, because the end of the last message is the TOML
    // parser's own wording. full has eight lines, so the extra key lands on 9:1; in "appId = 3"
    // the value starts at column 9.
    const Case cases[] = {
        {"appId = \"a\"\n", "ads.toml: missing ad identifier 'BannerId'"},
        {full + "extra = \"x\"\n", "ads.toml:9:1: unknown ad identifier 'extra'"},
        {"appId = 3\n", "ads.toml:1:9: 'appId' must be a string"},
        {"appId = \n", "ads.toml:1:"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(parse_ad_identifiers(c.text, "ads.toml", error)) << c.text;
        EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
    EXPECT_FALSE(load_ad_identifiers("/nonexistent/ads.toml", error));
    EXPECT_EQ(error, "/nonexistent/ads.toml: no such ad settings file");
}

}  // namespace
