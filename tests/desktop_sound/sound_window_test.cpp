// What the player hears, through SDL's disk audio driver: the file holds what the mixer played (stereo
// float samples at the device's pace). Each run of an event is set against the same run without it;
// every run ends in the menu, with music off where the music would cover what is listened for, long
// enough for the audio thread to play out what the game started.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

#include "support/window_rig.h"

namespace {

using namespace commando::window_rig;
namespace fs = std::filesystem;

struct Heard {
    float peak = 0;
    double energy = 0;  // the sum of the squared samples
    std::size_t samples = 0;
};

Heard hear(const fs::path& raw) {
    const std::string pcm = slurp(raw);
    Heard h;
    for (std::size_t i = 0; i + 4 <= pcm.size(); i += 4) {
        float v;
        std::memcpy(&v, pcm.data() + i, 4);
        h.peak = std::max(h.peak, std::fabs(v));
        h.energy += static_cast<double>(v) * v;
        ++h.samples;
    }
    return h;
}

constexpr const char* kNoMusic = "[audio]\nmusic_volume = 0\n";
// Into mission 0 with its panel closed by its operation, not a press, which would click.
constexpr const char* kMission =
    "load 0\nframe\npref set Load_Things 0\nload 1\nwait 0.3\ncall Mission_control.skip\nframe 3\n";
// Back to the silent menu while what was started plays out.
constexpr const char* kPlayOut = "frame 10\nload 0\nframe 300\n";

TEST(SoundWindow, MusicStepsClicksPickupsHitsAndAVolleyUnderFullScale) {
    struct Case {
        const char* name;
        std::string script;
        const char* settings;
    };
    const std::string menu = "load 0\nframe\nwait 2.1\n";
    // Mission 0 once its enemies are down and their panel closed, the sniper gun to pick up.
    const std::string cleared = std::string(kMission) + "kit kill 4\nframe\nwait 2.1\npress btnCrossDesc1\n";
    const Case cases[] = {
        {"menu", menu + "frame 150\n", ""},
        {"menu_muted", menu + "frame 150\n", kNoMusic},
        {"click", menu + "click btnPlay\nframe 300\n", kNoMusic},
        // A script's press clicks as the mouse's does.
        {"press", menu + "press btnPlay\nframe 300\n", kNoMusic},
        // The front end's own screen: opened by its key, a box ticked on it.
        {"settings",
         menu + "input tap key:F1\ninput frames 3\ninput tap key:Down\ninput tap key:Enter\nframe 300\n",
         kNoMusic},
        {"stand", std::string(kMission) + "frame 60\n" + kPlayOut, kNoMusic},
        {"walk", std::string(kMission) + "input down key:W\ninput frames 60\ninput up key:W\n" + kPlayOut,
         kNoMusic},
        {"hit", std::string(kMission) + "kit damage 10\n" + kPlayOut, kNoMusic},
        {"no_pickup", cleared + kPlayOut, kNoMusic},
        {"pickup", cleared + "kit pickup\n" + kPlayOut, kNoMusic},
        // Mission 34's 28 enemies come for the player, who stands still; the fight's music plays.
        {"volley",
         "load 0\nframe 3\npref set Load_Things 34\nload 35\nframe\nwait 0.2\npress btnSkip\nwait 12\n" +
             std::string(kPlayOut),
         ""},
    };
    std::vector<Started> runs;
    for (const Case& c : cases) {
        const fs::path d = fresh(std::string("sound_") + c.name, c.settings);
        runs.push_back(
            start(c.script, d, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (d / "audio.raw").string()}));
    }
    std::map<std::string, Heard> heard;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const fs::path d = runs[i].dir;
        PlayRun r = finish(std::move(runs[i]));
        ASSERT_EQ(r.status, 0) << cases[i].name << ": " << r.err;
        ASSERT_EQ(r.err.find("playing silent"), std::string::npos) << r.err;
        heard[cases[i].name] = hear(d / "audio.raw");
        ASSERT_GT(heard[cases[i].name].samples, 4096u) << cases[i].name;
    }
    // The menu has music, and the music volume takes it away.
    EXPECT_GT(heard["menu"].peak, 0.05f);
    EXPECT_LT(heard["menu_muted"].peak, 0.005f);
    // A click in the silent menu; steps, a hit taken and a pickup over the mission's ambience.
    EXPECT_GT(heard["click"].peak, 0.05f);
    EXPECT_GT(heard["press"].peak, 0.05f);
    EXPECT_GT(heard["settings"].peak, 0.05f);
    EXPECT_LT(heard["stand"].peak, 0.08f);
    const float bed = std::max(0.1f, 3 * heard["stand"].peak);
    EXPECT_GT(heard["walk"].peak, bed);
    EXPECT_GT(heard["hit"].peak, bed);
    // The kills before the pickup sound in both runs: the pickup is what the one has more of.
    EXPECT_GT(heard["pickup"].energy, heard["no_pickup"].energy + 50);
    // A whole squad firing, with its music, stays under full scale.
    EXPECT_GT(heard["volley"].peak, 0.1f);
    EXPECT_LT(heard["volley"].peak, 0.9f);
}

}  // namespace
