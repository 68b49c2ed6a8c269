// The menus' links file: the shipped one is sound, and a bad one is refused with where and why.
#include <gtest/gtest.h>

#include "content/menu_scene.h"
#include "menu_harness.h"

using namespace commando;

namespace {

// Reads the real settings file, so a bad edit of it fails here and not first in a running menu.
TEST(MenuLinks, TheShippedFileHoldsFourStoreLinks) {
    std::string error;
    auto links = content::load_menu_links(content::menu_links_file(), error);
    // Must stop the test on failure: the lines below dereference the result.
    ASSERT_TRUE(links) << error;
    for (const std::string* l :
         {&links->classic.rate, &links->classic.more, &links->alternate.rate, &links->alternate.more})
        EXPECT_TRUE(l->starts_with("https://")) << *l;
    EXPECT_EQ(links->classic.rate, links->alternate.rate) << "one game, one page";
    EXPECT_NE(links->classic.more, links->alternate.more) << "the makers' pages differ";
}

// A links text that must be refused, and the start of the message it must give.
struct BadCase {
    const char* text;
    const char* error;  // how the message begins
};

class BadLinks : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadLinks, AreRefusedWithTheirPlace) {
    std::string error;
    auto links = content::parse_menu_links(GetParam().text, "links.toml", error);
    EXPECT_FALSE(links);
    // Comparing the beginning lets a case leave out the parser's own wording, as the broken table
    // header at the end does.
    EXPECT_TRUE(error.starts_with(GetParam().error)) << error;
}

// Places are line and column of the value: in "rate = 3" the value starts at column 8, after seven
// characters. A missing field points to its table's header, and a missing table has no place at
// all. Several texts have more than one mistake, so they also fix which is reported first: a bad
// link in [classic] comes before the missing [alternate], and an unknown table before the missing
// ones.
INSTANTIATE_TEST_SUITE_P(
    MenuLinks, BadLinks,
    ::testing::Values(
        BadCase{"[classic]\nrate = \"https://x.example/r\"\nmore = \"https://x.example/m\"\n",
                "links.toml: missing table [alternate]"},
        BadCase{"[classic]\nrate = \"https://x.example/r\"\nmore = "
                "\"https://x.example/m\"\n[alternate]\nrate = 3\n",
                "links.toml:5:8: 'alternate.rate' must be a string"},
        BadCase{
            "[classic]\nrate = \"http://x.example/r\"\nmore = \"https://x.example/m\"\n",
            "links.toml:2:8: 'classic.rate' must be an https:// or market:// link of URL characters only"},
        BadCase{
            "[classic]\nrate = \"https://x.example/r; rm -rf ~\"\nmore = \"https://x.example/m\"\n",
            "links.toml:2:8: 'classic.rate' must be an https:// or market:// link of URL characters only"},
        BadCase{"[classic]\nrate = \"https://x.example/r\"\nmore = \"https://x.example/m\"\nshop = \"x\"\n",
                "links.toml:4:8: unknown field 'classic.shop' (rate or more)"},
        BadCase{"[classic]\nrate = \"https://x.example/r\"\n[alternate]\n",
                "links.toml:1:1: missing field 'classic.more'"},
        BadCase{"[extra]\n", "links.toml:1:1: unknown table 'extra' (classic or alternate)"},
        BadCase{"[classic\n", "links.toml:1:"}));

}  // namespace

namespace {

// Links are handed to the desktop's opener as they are: only the characters a URL holds pass.
TEST(MenuLinks, OnlyUrlCharactersPass) {
    // Besides quotes, blanks and shell characters, a percent sign must be followed by two hex
    // digits, which "%zz" and "a%2" fail. The last entry ends in the two UTF-8 bytes of a letter
    // outside ASCII.
    const char* bad[] = {"https://x.example/$(id)", "https://x.example/`id`", "https://x.example/a\"b",
                         "https://x.example/a'b",   "https://x.example/a|b",  "https://x.example/a;b",
                         "https://x.example/%zz",   "https://x.example/a%2",  "https://x.example/a<b>",
                         "https://x.example/a\\b",  "https://x.example/a b",  "https://x.example/\xc3\xa9"};
    // What the rule must not refuse: a query with "&", a fragment, "+", a full percent code, a
    // user, a port, a comma and a tilde, and the market scheme.
    const char* good[] = {"https://x.example/details?id=com.a.b&hl=en#top", "market://details?id=com.a.b",
                          "https://x.example/dev?id=Commando+Strike%20Games",
                          "https://user@x.example:443/a,b~c"};
    // Puts `url` in classic.rate and fills the other three fields with good links, so a refusal
    // can only come from the one under test. Backslashes and double quotes reach the link check
    // because the string is literal.
    auto parse = [](const std::string& url, std::string& error) {
        // a TOML literal string keeps every character as written
        std::string text = "[classic]\nrate = '''" + url +
                           "'''\nmore = \"https://x.example/m\"\n[alternate]\n"
                           "rate = \"https://x.example/r\"\nmore = \"https://x.example/m\"\n";
        return content::parse_menu_links(text, "links.toml", error);
    };
    for (const char* url : bad) {
        std::string error;
        EXPECT_FALSE(parse(url, error)) << url;
        // Searches inside the message, since this test cares about the rule and not the place in
        // front of it.
        EXPECT_NE(error.find("'classic.rate' must be an https:// or market:// link of URL characters only"),
                  std::string::npos)
            << url << ": " << error;
    }
    for (const char* url : good) {
        std::string error;
        auto links = parse(url, error);
        ASSERT_TRUE(links) << url << ": " << error;
        // An accepted link comes back unchanged, with nothing escaped or decoded.
        EXPECT_EQ(links->classic.rate, url);
    }
}

}  // namespace
