// What the view tells of the store's gun, the mission's brief and the hack's progress, read after each
// line of a script the way a front end reads it after each step.
#include <gtest/gtest.h>

#include <sstream>

#include "apps/script.h"
#include "content/layout.h"
#include "view/scene_view.h"

namespace commando::view {
namespace {

// Runs `script` and returns the view read after its last frame; `each` sees every frame's.
template <class Each>
SceneView run(const std::string& script, Each&& each,
              content::Frontend frontend = content::Frontend::Classic) {
    SceneView view;
    ViewOptions options;
    options.alternate_frontend = frontend == content::Frontend::Alternate;
    apps::ScriptOptions o;
    o.frontend = frontend;
    o.after_frame = [&](content::Game& g) {
        read_view(g.engine(), options, view);
        each(view);
    };
    std::istringstream in(script);
    std::ostringstream out, err;
    EXPECT_EQ(apps::run_script(o, in, "view.scn", out, err), 0) << err.str();
    return view;
}
SceneView run(const std::string& script) {
    return run(script, [](const SceneView&) {});
}

TEST(ObjectivesView, TheStoresGunWithItsFiguresPriceAndWhetherTheCoinsCoverIt) {
    const std::string store = "load 0\nframe\nwait 2.1\npress btnPlay\nframe\npress btnLevel0\nframe 2\n";
    SceneView v = run(store);
    ASSERT_TRUE(v.store.shown);
    EXPECT_EQ(v.store.gun, 0);
    EXPECT_EQ(v.store.name, "Pistol");
    EXPECT_EQ(v.store.price, 0);  // the player's own
    EXPECT_EQ(v.store.magazine, 15);
    EXPECT_FLOAT_EQ(v.store.damage, 35);
    EXPECT_FLOAT_EQ(v.store.shots_per_second, 4);
    EXPECT_TRUE(v.store.affordable);
    // The next gun is for sale: 1000 against the 500 coins a new save has, so Buy cannot be had...
    v = run(store + "press btnNext\nframe\n");
    EXPECT_EQ(v.store.name, "Mp4");
    EXPECT_EQ(v.store.price, 1000);
    EXPECT_EQ(v.store.coins, 500);
    EXPECT_FALSE(v.store.affordable);
    const Widget* buy = v.widget(v.store.buy);
    ASSERT_TRUE(buy);
    EXPECT_EQ(buy->name, "btnBuy");
    EXPECT_TRUE(buy->interactable);  // it still answers: the game says the coins are short
    ASSERT_TRUE(v.widget(v.store.label));
    EXPECT_EQ(v.widget(v.store.label)->text, "1000");
    // ...until the coins are there. The shotgun's damage counts its pellets.
    v = run("pref set Cash 5000\n" + store +
            "press btnNext\nframe\npress btnNext\nframe\npress btnNext\nframe\n"
            "press btnNext\nframe\n");
    EXPECT_EQ(v.store.name, "Shotgun");
    EXPECT_TRUE(v.store.affordable);
    EXPECT_FLOAT_EQ(v.store.damage, 14 * 8);
    // The alternate store counts its own balance, shown in its coins label.
    v = run(
        "pref set Level 3\npref set Cash 400\nload 0\nframe\npress btnMissions\nframe\npress "
        "btnLevel0\nframe\n"
        "press btnGun1\nframe\n",
        [](const SceneView&) {}, content::Frontend::Alternate);
    ASSERT_TRUE(v.store.shown);
    EXPECT_EQ(v.store.name, "Mp4");
    EXPECT_EQ(v.store.price, 2000);
    EXPECT_FALSE(v.store.affordable);
    const Widget* cash = nullptr;
    for (const Widget& w : v.widgets)
        if (w.name == "TotalCash") cash = &w;
    ASSERT_TRUE(cash);
    EXPECT_EQ(std::to_string(v.store.coins), cash->text);
    // Out of the store, nothing.
    v = run(store + "press btnStoreBack\nframe\n");
    EXPECT_FALSE(v.store.shown);
}

TEST(ObjectivesView, TheMissionsBriefAndTheHacksProgress) {
    // Mission 29 (scene 30): its enemies down, the terminal starts the hacking; the goal comes 2 s of game
    // time later, a pause holding it up.
    const std::string lead = "load 0\nframe 3\npref set Load_Things 29\nload 30\nframe\nwait 0.2\n";
    SceneView v = run(lead);
    EXPECT_EQ(v.brief.number, 30);
    EXPECT_EQ(v.brief.objective, "hacking");
    EXPECT_GT(v.hud.enemies_needed, 0);
    EXPECT_FALSE(v.hud.hacking);
    std::vector<float> progress;
    v = run(lead +
                "press btnSkip\nkit kill 17\nframe\nwait 2.1\npress btnCrossDesc1\n"
                "call HackingTerminal.StartHacking\nframe\nwait 1\npress btnPause\nwait 2\npress btnResume\n"
                "wait 1.2\n",
            [&](const SceneView& s) {
                if (s.hud.hacking) progress.push_back(s.hud.hack_progress);
            });
    ASSERT_GT(progress.size(), 60u);
    EXPECT_LT(progress.front(), 0.05f);
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GE(progress[i], progress[i - 1]);
    // The pause held it: half way after a second, still half way two paused seconds on.
    EXPECT_NEAR(progress[60], 0.5f, 0.05f);
    EXPECT_NEAR(progress[60 + 120], 0.5f, 0.05f);

    // A sniper mission's brief, in the menu none.
    v = run("load 0\nframe 3\npref set Load_Things 0\nload 1\nframe\n");
    EXPECT_EQ(v.brief.number, 1);
    EXPECT_EQ(v.brief.objective, "sniper");
    v = run("load 0\nframe 3\n");
    EXPECT_EQ(v.brief.number, 0);
}

}  // namespace
}  // namespace commando::view
