// The HUD's figures as a player reads them, in a real window at 1280 x 720: the slash between the
// kills and their total and the colon between the countdown's minutes and seconds stand midway up the
// digits beside them, as one figure reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/window_rig.h"

namespace {

using namespace commando::window_rig;

struct Ink {
    int x0, x1, y0, y1;  // the columns and rows a run of white marks covers
    double middle() const { return (y0 + y1) / 2.0; }
};

// The runs of columns with white marks in a rectangle of the picture, left to right.
std::vector<Ink> marks(const Picture& p, int x0, int x1, int y0, int y1) {
    const auto white = [&](int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w) + x) * 3;
        return p.rgb[i] > 200 && p.rgb[i + 1] > 200 && p.rgb[i + 2] > 200;
    };
    std::vector<Ink> out;
    for (int x = x0; x < x1; ++x) {
        int top = y1, bottom = -1;
        for (int y = y0; y < y1; ++y)
            if (white(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
        if (bottom < 0) continue;
        if (!out.empty() && out.back().x1 == x - 1) {
            Ink& k = out.back();
            k.x1 = x, k.y0 = std::min(k.y0, top), k.y1 = std::max(k.y1, bottom);
        } else {
            out.push_back({x, x, top, bottom});
        }
    }
    return out;
}

TEST(HudWindow, TheSlashAndTheColonStandMidwayUpTheFigures) {
    // Mission 17 is timed: its HUD shows the kills out of their total and the time left.
    const fs::path d = fresh("hud_separators");
    const PlayRun r = play(
        "load 0\nframe\nwindow size 1280 720\npref set Load_Things 17\nload 18\nframe 3\n"
        "wait 0.2\npress btnSkip\nframe 30\nscreenshot hud\n",
        d);
    ASSERT_EQ(r.status, 0) << r.err;
    Picture p;
    ASSERT_TRUE(p.load(d / "shots" / "hud.png"));
    ASSERT_EQ(p.w, 1280);
    struct Box {
        const char* what;
        int x0, x1;
    };
    // The kills' box at the top left (right of its icon), the clock's in the middle (right of its).
    for (const Box& b : {Box{"0 / 10", 70, 280}, Box{"01 : 14", 590, 740}}) {
        const std::vector<Ink> ink = marks(p, b.x0, b.x1, 14, 84);
        double digits = 0;
        int n = 0;
        const Ink* sep = nullptr;
        for (const Ink& k : ink) {
            if (k.x1 - k.x0 >= 8) {
                digits += k.middle(), ++n;
            } else if (!sep) {
                sep = &k;
            }
        }
        ASSERT_GE(n, 2) << b.what << ": no figures";
        ASSERT_NE(sep, nullptr) << b.what << ": no separator";
        digits /= n;
        EXPECT_NEAR(sep->middle(), digits, 1.5)
            << b.what << ": the separator's middle at row " << sep->middle() << ", the digits' at " << digits;
    }
}

}  // namespace
