// The menus' links file: the shipped one is sound, and a bad one is refused with where and why.
#include <gtest/gtest.h>

#include "content/menu_scene.h"
#include "menu_harness.h"

using namespace commando;

namespace {

TEST(MenuLinks, TheShippedFileHoldsFourStoreLinks) {
    std::string error;
    auto links = content::load_menu_links(content::menu_links_file(), error);
    ASSERT_TRUE(links) << error;
    for (const std::string* l :
         {&links->classic.rate, &links->classic.more, &links->alternate.rate, &links->alternate.more})
        EXPECT_TRUE(l->starts_with("https://")) << *l;
    EXPECT_EQ(links->classic.rate, links->alternate.rate) << "one game, one page";
    EXPECT_NE(links->classic.more, links->alternate.more) << "the makers' pages differ";
}

struct BadCase {
    const char* text;
    const char* error;  // how the message begins
};

class BadLinks : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadLinks, AreRefusedWithTheirPlace) {
    std::string error;
    auto links = content::parse_menu_links(GetParam().text, "links.toml", error);
    EXPECT_FALSE(links);
    EXPECT_TRUE(error.starts_with(GetParam().error)) << error;
}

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
            "links.toml:2:8: 'classic.rate' must be an https:// or market:// link without blanks or control "
            "characters"},
        BadCase{
            "[classic]\nrate = \"https://x.example/r; rm -rf ~\"\nmore = \"https://x.example/m\"\n",
            "links.toml:2:8: 'classic.rate' must be an https:// or market:// link without blanks or control "
            "characters"},
        BadCase{"[classic]\nrate = \"https://x.example/r\"\nmore = \"https://x.example/m\"\nshop = \"x\"\n",
                "links.toml:4:8: unknown field 'classic.shop' (rate or more)"},
        BadCase{"[classic]\nrate = \"https://x.example/r\"\n[alternate]\n",
                "links.toml:1:1: missing field 'classic.more'"},
        BadCase{"[extra]\n", "links.toml:1:1: unknown table 'extra' (classic or alternate)"},
        BadCase{"[classic\n", "links.toml:1:"}));

}  // namespace
