// The game's icon, as the package's icon theme files and the window's icon get it: at each size the tile
// is opaque olive with a clear margin, the sight's dot red at the middle and its ring amber.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "desktop/icon_art.h"

namespace commando::desktop {
namespace {

TEST(IconArt, EachSizeShowsTheSightOnTheTile) {
    for (int size : {16, 22, 48, 64, 256}) {
        const std::vector<std::uint8_t> px = draw_icon(size);
        ASSERT_EQ(px.size(), static_cast<std::size_t>(size) * size * 4) << size;
        // The pixel under (x, y), in the icon's units from the top left.
        const auto at = [&](float x, float y) {
            const int i = static_cast<int>(y * size) * size + static_cast<int>(x * size);
            return &px[static_cast<std::size_t>(i) * 4];
        };
        EXPECT_EQ(at(0, 0)[3], 0) << size << ": the corner is not clear";
        EXPECT_EQ(at(0.99f, 0.99f)[3], 0) << size << ": the corner is not clear";
        const std::uint8_t* tile = at(0.2f, 0.5f);
        EXPECT_EQ(tile[3], 255) << size;
        EXPECT_GT(tile[1], tile[2]) << size << ": the tile is not olive";
        const std::uint8_t* dot = at(0.5f, 0.5f);
        EXPECT_EQ(dot[3], 255) << size;
        EXPECT_GT(dot[0], 200) << size << ": the dot is not red";
        EXPECT_LT(dot[1], 110) << size << ": the dot is not red";
        const std::uint8_t* ring = at(0.5f, 0.5f + 0.27f);
        EXPECT_GT(ring[0], 180) << size << ": the ring is not amber";
        EXPECT_GT(ring[1], 110) << size << ": the ring is not amber";
    }
    // Drawn the same each time: the package and the window show the one picture.
    EXPECT_EQ(draw_icon(32), draw_icon(32));
}

}  // namespace
}  // namespace commando::desktop
