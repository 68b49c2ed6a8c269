// What stands over and before the world as a player reads it, in a real window at 1280 x 720: the slash
// between the kills and their total and the colon between the countdown's minutes and seconds stand
// midway up the digits beside them, as one figure reads; the gun in view is held by a hand in a sleeve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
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

// Mission 17 is timed: its HUD shows the kills out of their total and the time left; the pistol is in
// hand. One run serves the tests below.
class InView : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // ctest runs each test of the suite in a process of its own, side by side: a folder each (named
        // by the process's test filter), or one would remove the other's pictures as it starts.
        std::string name = "in_view_" + ::testing::GTEST_FLAG(filter);
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
            '_');
        const fs::path d = fresh(name);
        const PlayRun r = play(
            "load 0\nframe\nwindow size 1280 720\npref set Load_Things 17\nload 18\nframe 3\n"
            "wait 0.2\npress btnSkip\nframe 30\nscreenshot fight\n",
            d);
        status_ = r.status;
        err_ = r.err;
        if (!shot_.load(d / "shots" / "fight.png")) shot_ = {};
    }
    void SetUp() override {
        ASSERT_EQ(status_, 0) << err_;
        ASSERT_EQ(shot_.w, 1280);
    }
    static inline int status_ = -1;
    static inline std::string err_;
    static inline Picture shot_;
};

TEST_F(InView, TheSlashAndTheColonStandMidwayUpTheFigures) {
    const Picture& p = shot_;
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

TEST_F(InView, TheGunInViewIsHeldByAHandInASleeve) {
    // Below and right of the pistol: the hand and its fingers in the soldiers' skin, and the sleeve in
    // the uniform's olive as its faces catch the light, not a near-black block.
    int skin = 0, sleeve = 0;
    for (int y = 430; y < 720; ++y)
        for (int x = 700; x < 1100; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(shot_.w) + x) * 3;
            const int r = shot_.rgb[i], g = shot_.rgb[i + 1], b = shot_.rgb[i + 2];
            if (r > g && g > b && r - b >= 35 && r > 110) ++skin;
            if (g > r && g > b + 25 && g >= 64) ++sleeve;
        }
    EXPECT_GT(skin, 2000) << "no hand round the grip";
    EXPECT_GT(sleeve, 5000) << "the sleeve is a dark block";
}

}  // namespace
