// The classic gun store through a whole game: stepping, equipping, buying, coins from a video.
#include <gtest/gtest.h>

#include "content/menu_scene.h"
#include "frontend/StoreControler.h"
#include "menu_harness.h"
#include "platform/services.h"
#include "state/game_state.h"

using namespace commando;
using testing_menu::MenuRun;
using Ch = platform::Channel;

namespace {

// Opens the store for mission 0 from the mission list.
void open_store(MenuRun& run) {
    // Tests set coins and owned guns before calling this, because the store reads them as it
    // opens. Mission 0 needs no unlocking.
    run.prefs().set("next", 1);
    run.open_menu();
    run.frames(1);
    ASSERT_TRUE(run.press("btnLevel0"));
    run.frames(1);
    ASSERT_TRUE(run.shown("Store"));
}

// The index is the gun number and the value of "Weapon". From 1 on, the model's name is also the
// preference that says the gun is owned; gun 0 is free.
const char* const kModels[5] = {"Pistol", "Mp4", "Mp5", "Ak47", "Shootgun"};

// Checks all five models, so that exactly one gun is on show.
void expect_model(MenuRun& run, int gun) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(run.shown(kModels[i]), i == gun) << kModels[i];
}

TEST(GunStore, SteppingEquipsEachOwnedGunAndRemembersTheLast) {
    MenuRun run;
    run.prefs().set("Mp4", 1);
    run.prefs().set("Ak47", 1);
    open_store(run);
    EXPECT_EQ(run.pref("Weapon"), "0");
    expect_model(run, 0);
    EXPECT_FALSE(run.shown("btnPrevious"));
    // What must hold after one press of "btnNext": the stored weapon, and whether the shown gun is
    // for sale.
    struct Step {
        const char* weapon;
        bool buy;
    };
    // Guns 1 and 3 owned: each equips when shown; 2 and 4 are for sale and leave Weapon alone.
    const Step steps[] = {{"1", false}, {"1", true}, {"3", false}, {"3", true}};
    // The price table starts at gun 1, so gun 2 costs entry 1 and gun 4 entry 3.
    const std::string prices[] = {"Already Purchased", std::to_string(content::kClassicGunPrices[1]),
                                  "Already Purchased", std::to_string(content::kClassicGunPrices[3])};
    for (int gun = 1; gun <= 4; ++gun) {
        SCOPED_TRACE(gun);
        ASSERT_TRUE(run.press("btnNext"));
        // The labels, buttons and "Weapon" are checked after a frame, in which the store refreshes
        // them for the gun now on show.
        run.frames(1);
        EXPECT_EQ(run.pref("Weapon"), steps[gun - 1].weapon);
        EXPECT_EQ(run.text("GunPrice"), prices[gun - 1]);
        EXPECT_EQ(run.shown("btnBuy"), steps[gun - 1].buy);
        EXPECT_EQ(run.shown("Equiped"), !steps[gun - 1].buy);
        expect_model(run, gun);
        EXPECT_TRUE(run.shown("btnPrevious"));
    }
    EXPECT_FALSE(run.shown("btnNext")) << "gun 4 is the last";
    auto& store = run.get<frontend::StoreControler>();
    // The button is hidden at the last gun, so the method is called directly: it must neither step
    // past gun 4 nor wrap round to gun 0.
    store.NEXT();
    run.frames(1);
    expect_model(run, 4);
    ASSERT_TRUE(run.press("btnStoreBack"));
    run.frames(3);
    // Gun 4 was on show but not owned, so the last owned gun passed, 3, is what the mission gets.
    EXPECT_EQ(run.pref("Weapon"), "3") << "a closed store stops rewriting Weapon";
    EXPECT_TRUE(run.shown("levelsPanel"));
    EXPECT_FALSE(run.shown("desc"));
}

TEST(GunStore, PreviousAtTheFirstGunChangesNothing) {
    MenuRun run;
    open_store(run);
    // Called directly, as "btnPrevious" is hidden at gun 0 and a press would be refused.
    run.get<frontend::StoreControler>().PREVIOUS();
    run.frames(1);
    expect_model(run, 0);
    EXPECT_EQ(run.text("GunPrice"), "Free");
    EXPECT_TRUE(run.shown("btnNext"));
}

TEST(GunStore, BuyingOneCoinShortShowsOnlyTheNotice) {
    MenuRun run;
    const int price = content::kClassicGunPrices[0];
    // One coin below the price is the nearest balance that must still fail; the next test takes
    // the exact price, where buying must work.
    run.prefs().set("Cash", price - 1);
    open_store(run);
    ASSERT_TRUE(run.press("btnNext"));
    run.frames(1);
    EXPECT_EQ(run.text("GunPrice"), std::to_string(price));
    ASSERT_TRUE(run.press("btnBuy"));
    run.frames(1);
    EXPECT_TRUE(run.shown("Notenoughcash"));
    EXPECT_EQ(run.pref("Cash"), std::to_string(price - 1));
    // The refused purchase leaves coins, ownership and weapon as they were, and the gun stays for
    // sale.
    EXPECT_EQ(run.pref("Mp4"), "0");
    EXPECT_EQ(run.pref("Weapon"), "0");
    EXPECT_TRUE(run.shown("btnBuy"));
    ASSERT_TRUE(run.press("btnCloseCash"));
    EXPECT_FALSE(run.shown("Notenoughcash"));
}

TEST(GunStore, BuyingWithTheWholeBalanceOwnsAndEquipsTheGun) {
    MenuRun run;
    const int price = content::kClassicGunPrices[0];
    run.prefs().set("Cash", price);
    open_store(run);
    ASSERT_TRUE(run.press("btnNext"));
    run.frames(1);
    run.clear_log();
    ASSERT_TRUE(run.press("btnBuy"));
    // Coins, the coin label, ownership and the weapon change within the press. The price label and
    // the buttons are checked a frame later.
    EXPECT_EQ(run.pref("Cash"), "0");
    EXPECT_EQ(run.text("TotalCoins"), "0");
    EXPECT_EQ(run.pref("Mp4"), "1");
    EXPECT_EQ(run.pref("Weapon"), "1");
    EXPECT_EQ(run.lines(Ch::Event), std::vector<std::string>{"kelto_buy_btn"});
    run.frames(1);
    EXPECT_EQ(run.text("GunPrice"), "Already Purchased");
    EXPECT_TRUE(run.shown("Equiped"));
    EXPECT_FALSE(run.shown("btnBuy"));
}

TEST(GunStore, GunSelectionPreviewsWithoutMovingTheShownGun) {
    MenuRun run;
    run.prefs().set("Mp5", 1);
    open_store(run);
    ASSERT_TRUE(run.press("btnNext"));  // gun 1, not owned
    run.frames(1);
    auto& store = run.get<frontend::StoreControler>();
    // Shows gun 2 at once and, as it is owned, equips it, but the store's current gun stays 1.
    store.GunSelection(2);
    expect_model(run, 2);
    EXPECT_EQ(run.text("GunPrice"), "Already Purchased");
    EXPECT_EQ(run.pref("Weapon"), "2");
    // The next frame draws the current gun again. Gun 1 is not owned, so this does not write
    // "Weapon", and the 2 from the preview remains.
    run.frames(1);
    expect_model(run, 1);
    EXPECT_EQ(run.text("GunPrice"), std::to_string(content::kClassicGunPrices[0]));
    EXPECT_EQ(run.pref("Weapon"), "2") << "what stays of a preview of an owned gun";
}

TEST(GunStore, AWatchedVideoPaysAHundredCoins) {
    MenuRun run;
    open_store(run);
    run.clear_log();
    ASSERT_TRUE(run.press("btnReward"));
    EXPECT_EQ(run.lines(Ch::Event), std::vector<std::string>{"kelto_rewardedbtncash"});
    EXPECT_EQ(run.count(Ch::Ad, "secondary show rewardedVideo"), 1);
    // The reward arrives in the frames after the press: 500 + 100 = 600, with the flag lowered
    // again once it is paid.
    run.frames(3);
    EXPECT_EQ(run.pref("Cash"), "600");
    EXPECT_EQ(run.text("TotalCoins"), "600");
    EXPECT_FALSE(run.st().StoreControler.coins);
    EXPECT_FALSE(run.shown("LowInternet"));
}

TEST(GunStore, NoVideoShowsTheLowInternetNoticeUntilClosed) {
    MenuRun run;
    open_store(run);
    std::string error;
    // Makes the rewarded video unavailable before the press, so that the press takes the failing
    // path.
    const std::string unready[] = {"rewarded", "unready"};
    ASSERT_TRUE(platform::ads_command(run.engine().services(), unready, error)) << error;
    ASSERT_TRUE(run.press("btnReward"));
    run.frames(1);
    // Both flags are down after one frame, yet the notice stays up: it no longer depends on the
    // flag and goes with its own button.
    EXPECT_FALSE(run.st().StoreControler.poor);
    EXPECT_FALSE(run.st().StoreControler.coins);
    EXPECT_TRUE(run.shown("LowInternet"));
    EXPECT_EQ(run.pref("Cash"), "500");
    ASSERT_TRUE(run.press("btnCancelLow"));
    EXPECT_FALSE(run.shown("LowInternet"));
}

TEST(GunStore, StartClearsTheVideoFlagsLeftFromBefore) {
    MenuRun run;
    // Set before the menu is loaded, as if left over from an earlier visit. The store must lower
    // them at its start, before they can pay coins or raise the notice.
    run.st().StoreControler.coins = true;
    run.st().StoreControler.poor = true;
    open_store(run);
    EXPECT_FALSE(run.st().StoreControler.coins);
    EXPECT_FALSE(run.shown("LowInternet"));
}

TEST(GunStore, BackHidesTheRectangleAndReturnsToTheList) {
    MenuRun run;
    open_store(run);
    run.clear_log();
    ASSERT_TRUE(run.press("btnStoreBack"));
    // Leaving the store removes the rectangle that the mission button brought, and asks for no
    // other ad.
    EXPECT_EQ(run.lines(Ch::Ad), std::vector<std::string>{"hide bannerViewRectangle"});
    EXPECT_EQ(run.lines(Ch::Event), std::vector<std::string>{"kelto_storebackbtn"});
    EXPECT_TRUE(run.shown("levelsPanel"));
    EXPECT_FALSE(run.shown("Store"));
    EXPECT_FALSE(run.shown("Mian"));
}

}  // namespace
