/*
 * Builds the menu scene in either of its two front ends and reads the settings behind it. A
 * builder adds the services first, then creates the panels and buttons, gives the screen
 * behaviours pointers to them, and binds each button to an operation by name, so a press reaches a
 * behaviour through a string and not a direct call. Links and ad identifiers come from settings
 * files and stay with the engine once read; the links are checked field by field on the way in.
 * Registration picks one front end for scene 0, and its builder then runs with default options.
 */
#include "content/menu_scene.h"
#include "platform/text_file.h"
#include "platform/toml_doc.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "content/content_dir.h"
#include "content/menu_widgets.h"
#include "content/scene_builder.h"
#include "content/scenes.h"
#include "frontend/GameManager.h"
#include "frontend/Levelss.h"
#include "frontend/MainManager.h"
#include "frontend/MainmenuManager.h"
#include "frontend/Store.h"
#include "frontend/StoreControler.h"
#include "frontend/Typing.h"
#include "frontend/Typing1.h"
#include "frontend/descriptions.h"
#include "frontend/levelSelection.h"
#include "mission/catalogue.h"
#include "monetisation/AllAdsFunctions.h"
#include "monetisation/AllAdsInitialize.h"
#include "monetisation/FireBaseAnalytics.h"
#include "monetisation/ad_identifiers_toml.h"

namespace commando::content {

using platform::Engine;
using platform::SceneObject;

namespace {

// Sizes the gun tables of both stores. The price arrays in the header have their own written-out
// sizes, so a sixth gun means changing those as well; a table left with five names would end in a
// null pointer.
constexpr int kGuns = 5;
// The typing sound loops for as long as the briefing types; the briefing stops it.
constexpr double kTypingSoundSeconds = 3600;

// ------------------------------------------------------------------ settings files

// The menu's settings live in settings/ of the content folder.
std::string settings_file(const char* name) {
    return (std::filesystem::path(content_dir()) / "settings" / name).string();
}

using platform::toml_where;

// A link goes to the system's link handler unchanged: only store and web links, made of the
// characters a URL holds (letters, digits, -._~:/?#@&+,=% with %XX escapes), so nothing in it is a
// blank, a quote or anything else a handler or a shell could read as more than the one link.
bool acceptable_link(std::string_view url) {
    // Exactly 2048 characters still pass. The length is tested before the scan, which bounds the
    // work on a long string.
    if (url.size() > 2048) return false;
    if (!url.starts_with("https://") && !url.starts_with("market://")) return false;
    // The cast matters: a plain char may be negative, and isxdigit() is undefined for negative
    // values other than EOF.
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t i = 0; i < url.size(); ++i) {
        const char c = url[i];
        if (std::isalnum(static_cast<unsigned char>(c)) ||
            std::string_view("-._~:/?#@&+,=").find(c) != std::string_view::npos)
            continue;
        // An escape needs both digits inside the string. "%2F" passes and the index skips the two
        // digits, while "%2" at the end or "%zz" falls through to the refusal below.
        if (c == '%' && i + 2 < url.size() && hex(url[i + 1]) && hex(url[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

// Fills `out` from the table `name` of the links file. It stops at the first fault with `error`
// set, and by then `rate` may already be written, so a caller must drop `out` when this returns
// false.
bool read_links(const toml::table& root, const char* name, const std::string& path, StoreLinks& out,
                std::string& error) {
    const toml::node* n = root.get(name);
    if (!n) {
        // With no node there is no line or column to give, so the message carries the path alone.
        error = path + ": missing table [" + std::string(name) + "]";
        return false;
    }
    const toml::table* t = n->as_table();
    if (!t) {
        error = toml_where(path, n->source()) + "'" + name + "' must be a table";
        return false;
    }
    // Unknown fields are looked for before missing ones, so a misspelt "rte" is reported at its
    // own place and not as a missing "rate".
    for (auto&& [k, v] : *t)
        if (k.str() != "rate" && k.str() != "more") {
            error = toml_where(path, v.source()) + "unknown field '" + std::string(name) + "." +
                    std::string(k.str()) + "' (rate or more)";
            return false;
        }
    for (const char* key : {"rate", "more"}) {
        const toml::node* v = t->get(key);
        const std::string full = std::string(name) + "." + key;
        if (!v) {
            // An absent field has no place of its own; the table's place is the nearest one to
            // point at.
            error = toml_where(path, t->source()) + "missing field '" + full + "'";
            return false;
        }
        const auto* s = v->as_string();
        if (!s) {
            error = toml_where(path, v->source()) + "'" + full + "' must be a string";
            return false;
        }
        if (!acceptable_link(s->get())) {
            error =
                toml_where(path, v->source()) + "'" + full +
                "' must be an https:// or market:// link of URL characters only (letters, digits, "
                "-._~:/?#@&+,=% and %XX escapes; no blanks, quotes, $, backquotes or other shell characters)";
            return false;
        }
        (std::string_view(key) == "rate" ? out.rate : out.more) = s->get();
    }
    return true;
}

// ------------------------------------------------------------------ scene building

// A bad settings file leaves the identifiers empty: the bootstrap passes them on unchecked and the
// networks then show nothing, which is what a build without identifiers should do.
// Settings files are read on the first menu build of a game and kept; a bad one is read again next time.
struct MenuSettings {
    explicit MenuSettings(Engine&) {}
    // Empty means either not read yet or that the last read failed; both lead to a read at the
    // next build.
    std::optional<monetisation::AdIdentifiers> ids;
    std::optional<MenuLinks> links;
};

monetisation::AdIdentifiers ad_identifiers(Engine& e) {
    // A reference, so the assignment below fills the engine's own copy and the next menu build
    // returns early.
    auto& cache = e.ext<MenuSettings>().ids;
    if (cache) return *cache;
    std::string error;
    cache = monetisation::load_ad_identifiers(settings_file("ads.toml"), error);
    if (cache) return *cache;
    e.log().error(error);
    // The failure is logged and the cache stays empty, so the menu is still built and the file
    // gets another try later.
    return {};
}

// The menu's own shorthands over the toolkit: the services every menu holds and the analytics event
// of a level button.
class MenuBuilder : public SceneBuilder {
  public:
    explicit MenuBuilder(Engine& e) : SceneBuilder(e, "Menu scene") {}

    void report_level(SceneObject& button, int32_t number) {
        // Without analytics the button simply gets no report. services() sets the analytics, so it
        // has to run before any level button is made.
        if (analytics()) bind(button, *analytics(), "levelsbuttons", number);
    }

    // The objects that every menu scene holds: the ad facade, the bootstrap and the analytics.
    void services() {
        Engine& e = engine();
        // The facade first: the bootstrap reaches it when it is created.
        e.add<monetisation::AllAdsFunctions>(object("AdsManager"));
        e.add<monetisation::AllAdsInitialize>(object("AdsInitialize"), ad_identifiers(e));
        // From here on analytics() answers with this object, and buttons made later can report to
        // it.
        set_analytics(&e.add<monetisation::FireBaseAnalytics>(object("FireBaseAnalytics")));
    }
};

MenuLinks links_of(Engine& e, const MenuOptions& o) {
    // Links given by the caller win over both the file and the cache, and are not put into the
    // cache, so they last for this build only.
    if (o.links) return *o.links;
    auto& cache = e.ext<MenuSettings>().links;
    if (cache) return *cache;
    std::string error;
    cache = load_menu_links(menu_links_file(), error);
    if (cache) return *cache;
    e.log().error(error);
    // Both front ends then get empty strings for their rate and more links; the scene is built all
    // the same.
    return {};
}

// The lock objects sit over the mission buttons; a button cannot be pressed while its lock shows.
std::vector<SceneObject*> mission_buttons(MenuBuilder& b, SceneObject& panel,
                                          platform::Behaviour& selection) {
    // Indexed by mission: locks[i] belongs to mission i, and the selection behaviour receives the
    // list in that order.
    std::vector<SceneObject*> locks;
    locks.reserve(mission::kMissionCount);
    for (int i = 0; i < mission::kMissionCount; ++i) {
        SceneObject& btn = b.button("btnLevel" + std::to_string(i), &panel);
        SceneObject& lock = b.object("Lock" + std::to_string(i), &panel);
        btn.button->lock = &lock;
        // The event counts missions from 1 and the load below from 0: btnLevel4 reports 5 and
        // loads mission 4.
        b.report_level(btn, i + 1);
        // Both mission lists come through here as a plain Behaviour, so each selection class has
        // to offer an operation called "LoadLevel" that takes a number.
        b.bind(btn, selection, "LoadLevel", i);
        locks.push_back(&lock);
    }
    return locks;
}

}  // namespace

// ------------------------------------------------------------------ links

std::string menu_links_file() {
    return settings_file("links.toml");
}

std::optional<MenuLinks> load_menu_links(const std::string& path, std::string& error) {
    // On failure the reader's own message in `error` is passed up as it is.
    auto text = platform::read_text_file(path, "links file", error);
    if (!text) return std::nullopt;
    return parse_menu_links(*text, path, error);
}

std::optional<MenuLinks> parse_menu_links(std::string_view text, const std::string& path,
                                          std::string& error) {
    // `path` serves only the messages; the text can come from anywhere.
    auto parsed = platform::parse_toml(text, path, error);
    if (!parsed) return std::nullopt;
    const toml::table& root = *parsed;
    // Unknown tables are refused before the known ones are read, so a misspelt heading is named at
    // its own place.
    for (auto&& [k, v] : root)
        if (k.str() != "classic" && k.str() != "alternate") {
            error = toml_where(path, v.source()) + "unknown table '" + std::string(k.str()) +
                    "' (classic or alternate)";
            return std::nullopt;
        }
    // Filled locally and returned only when both tables pass, so a caller never sees a half-read
    // set.
    MenuLinks links;
    if (!read_links(root, "classic", path, links.classic, error)) return std::nullopt;
    if (!read_links(root, "alternate", path, links.alternate, error)) return std::nullopt;
    return links;
}

// ------------------------------------------------------------------ classic front end

void build_classic_menu(Engine& e, const MenuOptions& options) {
    MenuBuilder b(e);
    // Comes before any button, since the level buttons look for the analytics when they are made.
    b.services();
    const MenuLinks links = links_of(e, options);

    // Every panel starts hidden: the main menu's start picks the first screen.
    SceneObject& canvas = b.object("Canvas");
    SceneObject& splash = b.object("splash", &canvas).hidden();
    SceneObject& mian = b.object("Mian", &canvas).hidden();
    SceneObject& exit = b.object("Exit", &canvas).hidden();
    SceneObject& levels = b.object("levelsPanel", &canvas).hidden();
    SceneObject& store = b.object("Store", &canvas).hidden();
    SceneObject& desc = b.object("desc", &canvas).hidden();

    // The manager sits on an object outside the canvas panels, so hiding a panel does not hide the
    // manager's own object.
    auto& menu = e.add<frontend::MainmenuManager>(b.object("MenuManager"));
    menu.Exit = &exit;
    menu.Mian = &mian;
    menu.levelsPanel = &levels;
    menu.Store = &store;
    menu.splash = &splash;
    menu.rate_url = links.classic.rate;
    menu.more_url = links.classic.more;

    // Main panel and exit confirmation.
    b.label("title", &splash, "COMMANDO");
    // One row for each plain button: its object name, the operation it calls on the menu manager,
    // the event it reports and the panel that holds it.
    struct MainButton {
        const char* object;
        const char* op;
        const char* event;
        SceneObject* panel;
    };
    // Operation and event names differ and must not be merged: btnYes calls "yesbtn" but reports
    // "yes".
    const MainButton mains[] = {
        {"btnPlay", "startBattle", "play", &mian}, {"btnExit", "Exitbtn", "exit", &mian},
        {"btnRate", "rate", "rate", &mian},        {"btnMore", "more", "more", &mian},
        {"btnYes", "yesbtn", "yes", &exit},        {"btnNo", "NoBtn", "no", &exit}};
    for (const auto& m : mains) {
        SceneObject& btn = b.button(m.object, m.panel);
        b.report(btn, m.event);
        b.bind(btn, menu, m.op);
    }

    // Mission list.
    auto& selection = e.add<frontend::levelSelection>(levels);
    selection.store = &store;
    selection.levelsp = &levels;
    selection.main = &mian;
    selection.levelsLocks = mission_buttons(b, levels, selection);
    SceneObject& level_back = b.button("btnLevelBack", &levels);
    b.report(level_back, "levelback");
    b.bind(level_back, selection, "levelback");

    // Gun store. The store starts at gun 0, so the previous arrow starts hidden.
    auto& shop = e.add<frontend::StoreControler>(store);
    static const char* const gun_names[kGuns] = {"Pistol", "Mp4", "Mp5", "Ak47", "Shootgun"};
    SceneObject& models = b.object("GunsModel", &store);
    // The order is the gun's number: GunsModel[3] is Ak47. All models start hidden.
    for (const char* name : gun_names)
        shop.GunsModel.push_back(b.object(name, &models).hidden());
    // Four prices for five guns, because gun 0 has none. The list is therefore shifted by one:
    // gunprice[0], 1000, is for gun 1, Mp4, and gunprice[3], 4000, is for gun 4.
    shop.gunprice.assign(std::begin(kClassicGunPrices), std::end(kClassicGunPrices));
    shop.TotalCoins = b.label("TotalCoins", &store);
    shop.GunPrice = b.label("GunPrice", &store);
    shop.levelsp = &levels;
    shop.desc = &desc;
    shop.store = &store;
    shop.main = &mian;
    shop.buybtn = b.button("btnBuy", &store).hidden();
    shop.Equiped = b.object("Equiped", &store);
    shop.next = b.button("btnNext", &store);
    shop.previous = b.button("btnPrevious", &store).hidden();
    SceneObject& reward = b.button("btnReward", &store);
    SceneObject& back = b.button("btnStoreBack", &store);
    SceneObject& start = b.button("btnStart", &store);
    // The store keeps a pointer to the start button besides the binding below, so it can reach the
    // button itself.
    shop.Battle = &start;
    shop.Notenoughcash = b.object("Notenoughcash", &store).hidden();
    b.label("txtNotEnough", shop.Notenoughcash, "Not enough coins");
    SceneObject& close_cash = b.button("btnCloseCash", shop.Notenoughcash);
    // Closing this notice needs nothing from the store, so a Panel on the notice does it. The
    // LowInternet notice goes through the store's own "cancellow" instead.
    b.bind(close_cash, e.add<Panel>(*shop.Notenoughcash), "hide");
    shop.LowInternet = b.object("LowInternet", &store).hidden();
    b.label("txtLowInternet", shop.LowInternet, "No video available. Check your internet connection.");
    SceneObject& cancel_low = b.button("btnCancelLow", shop.LowInternet);
    b.bind(cancel_low, shop, "cancellow");
    b.report(*shop.buybtn, "buy");
    b.bind(*shop.buybtn, shop, "buy");
    b.bind(*shop.next, shop, "NEXT");
    b.bind(*shop.previous, shop, "PREVIOUS");
    b.report(reward, "cashreward");
    b.bind(reward, shop, "showreward");
    b.report(back, "storeback");
    b.bind(back, shop, "StoreBack");
    b.report(start, "storeolay");
    b.bind(start, shop, "startBattle");

    // Briefing: the sound starts with the panel, before the briefing chooses its text.
    desc.audio.emplace();
    desc.audio->clip = "typing";
    desc.audio->clip_seconds = kTypingSoundSeconds;
    e.add<PlayOnEnable>(desc);
    // The two briefing classes are held through their common base. Binding goes by name, so either
    // one works for the button below as long as it offers "battle".
    platform::Behaviour* briefing = nullptr;
    if (options.briefing == Briefing::Typing1) {
        auto& t = e.add<frontend::Typing1>(desc);
        // Set in each branch because `txtStory` belongs to the concrete class and cannot be
        // reached through the base pointer.
        t.txtStory = b.label("txtStory", &desc);
        briefing = &t;
    } else {
        auto& t = e.add<frontend::Typing>(desc);
        t.txtStory = b.label("txtStory", &desc);
        briefing = &t;
    }
    // Both branches above set `briefing`, so it is not null here; a new kind of briefing must set
    // it too.
    b.bind(b.button("btnBattle", &desc), *briefing, "battle");
    // Back from the briefing to the mission list, as the store's back button goes.
    b.bind(b.button("btnBriefingBack", &desc), shop, "StoreBack");
}

// ------------------------------------------------------------------ alternate front end

void build_alternate_menu(Engine& e, const MenuOptions& options) {
    MenuBuilder b(e);
    // As in the classic menu, this has to precede the level buttons for their reports to be bound.
    b.services();
    const MenuLinks links = links_of(e, options);

    SceneObject& canvas = b.object("Canvas");
    SceneObject& bg = b.object("bgSprite", &canvas);
    bg.image.emplace();
    bg.image->sprite = "menu_background";
    SceneObject& upper = b.object("UpperMenu", &canvas).hidden();
    // Left visible, unlike the other panels here and unlike the classic menu, where every panel
    // starts hidden: this is the first screen.
    SceneObject& main_panel = b.object("MainPanel", &canvas);
    SceneObject& missions = b.object("MissionPanel", &canvas).hidden();
    SceneObject& store_panel = b.object("StorePanel", &canvas).hidden();
    SceneObject& exit_panel = b.object("ExitPanel", &canvas).hidden();
    SceneObject& loading = b.object("Loading", &canvas).hidden();
    // Has no parent, so it is not under the canvas: the gun models in it are for the 3D display.
    // It has to be shown and hidden apart from the store panel, which is why the manager gets
    // both.
    SceneObject& store_model = b.object("StoreModel", nullptr).hidden();

    auto& mm = e.add<frontend::MainManager>(b.object("MainManager"));
    mm.UpperMenu = &upper;
    mm.MainPanel = &main_panel;
    mm.MissionPanel = &missions;
    mm.StorePanel = &store_panel;
    mm.ExitPanel = &exit_panel;
    mm.StoreModel = &store_model;
    mm.bgSprite = &bg;
    mm.rate_url = links.alternate.rate;
    mm.more_url = links.alternate.more;
    e.add<frontend::GameManager>(b.object("GameManager"));

    // Main panel, upper menu and exit confirmation.
    auto& main_switch = e.add<Panel>(main_panel);
    auto& missions_switch = e.add<Panel>(missions);
    SceneObject& play = b.button("btnPlay", &main_panel);
    b.report(play, "play");
    b.bind(play, mm, "Battle");
    SceneObject& open_missions = b.button("btnMissions", &main_panel);
    // One press runs both bindings. Dropping either would leave both panels showing or neither.
    b.bind(open_missions, missions_switch, "show");
    b.bind(open_missions, main_switch, "hide");
    b.bind(b.button("btnStore", &main_panel), mm, "btnStore");
    b.bind(b.button("btnMenu", &main_panel), mm, "btnMenu");
    SceneObject& exit_btn = b.button("btnExit", &main_panel);
    b.report(exit_btn, "exit");
    // The exit, no, mission-back and store-back buttons all call this one operation, and no
    // argument tells them apart. A change to "Back" in the manager therefore affects all four.
    b.bind(exit_btn, mm, "Back");
    SceneObject& rate = b.button("btnRate", &upper);
    b.report(rate, "rate");
    b.bind(rate, mm, "rate");
    SceneObject& more = b.button("btnMore", &upper);
    b.report(more, "more");
    b.bind(more, mm, "more");
    SceneObject& yes = b.button("btnYes", &exit_panel);
    b.report(yes, "yes");
    b.bind(yes, mm, "yes");
    SceneObject& no = b.button("btnNo", &exit_panel);
    b.report(no, "no");
    b.bind(no, mm, "Back");

    // Mission list.
    auto& levelss = e.add<frontend::Levelss>(missions);
    // The same buttons and locks as the classic list, here bound to this front end's own selection
    // behaviour.
    levelss.lockss = mission_buttons(b, missions, levelss);
    SceneObject& level_back = b.button("btnLevelBack", &missions);
    b.report(level_back, "levelback");
    b.bind(level_back, mm, "Back");

    // Store: five gun buttons with their arrows, the models on the 3D display.
    auto& shop = e.add<frontend::Store>(store_panel);
    // These names and the texts below are matched by position, so the two lists must be reordered
    // together.
    static const char* const gun_names[kGuns] = {"Pistol", "Mp4", "Mp5", "Ak47", "Shootgun"};
    static const char* const gun_texts[kGuns] = {
        "Pistol: the sidearm every commando starts with.", "Mp4: a light submachine gun, quick to fire.",
        "Mp5: a submachine gun with a steady aim.", "Ak47: a rifle that hits hard at range.",
        "Shootgun: devastating up close."};
    // Each pass adds one entry to every list of the store, so one index means the same gun in all
    // of them. For i = 2 that is the Mp5 model, btnGun2, Arrow2 and the sprites gunbtn_green_2 and
    // gunbtn_yellow_2.
    for (int i = 0; i < kGuns; ++i) {
        const std::string n = std::to_string(i);
        SceneObject& model = b.object(gun_names[i], &store_model).hidden();
        e.add<frontend::descriptions>(model).text = gun_texts[i];
        shop.GunModels.push_back(&model);
        SceneObject& gun_btn = b.button("btnGun" + n, &store_panel);
        gun_btn.image.emplace();
        // The starting sprite is the same name as this gun's entry in Gunsbtn_Yellow; a renamed
        // sprite must change in both places.
        gun_btn.image->sprite = "gunbtn_yellow_" + n;
        // The gun's number travels with the binding, so a single "Guns" operation serves all five
        // buttons.
        b.bind(gun_btn, shop, "Guns", i);
        shop.GunsButtons.push_back(&gun_btn);
        shop.Arrow.push_back(b.object("Arrow" + n, &store_panel).hidden());
        shop.Gunsbtn_Green.push_back("gunbtn_green_" + n);
        shop.Gunsbtn_Yellow.push_back("gunbtn_yellow_" + n);
    }
    // Every gun has a price here, so there is no shift as in the classic store: price[1], 2000, is
    // for Mp4, which costs 1000 there.
    shop.price.assign(std::begin(kAlternateGunPrices), std::end(kAlternateGunPrices));
    shop.txtPrice = b.label("txtPrice", &store_panel);
    shop.TotalCash = b.label("TotalCash", &store_panel);
    shop.btnBuy = b.button("btnBuy", &store_panel).hidden();
    shop.Equipped = b.object("Equipped", &store_panel).hidden();
    // Shown from the start: only missions 0-4 have a gun to buy here, and without this button a
    // later mission chosen from the list could never be started.
    shop.btnMisson = b.button("btnMission", &store_panel);
    // Unlike the button it goes with, the arrow starts hidden.
    shop.ArrowMission = b.object("ArrowMission", &store_panel).hidden();
    // A child of the canvas and not of the store panel, so it can show while the store is hidden.
    shop.Loading = &loading;
    b.label("txtLoading", &loading, "Loading...");
    b.report(*shop.btnBuy, "buy");
    b.bind(*shop.btnBuy, shop, "Buy");
    b.bind(*shop.btnMisson, shop, "Battle");
    SceneObject& store_back = b.button("btnStoreBack", &store_panel);
    b.report(store_back, "storeback");
    // Goes to the main manager and not to the store behaviour, as the classic store's back button
    // does.
    b.bind(store_back, mm, "Back");
}

// ------------------------------------------------------------------ registration

void register_menu_scene(Engine& engine, Frontend frontend) {
    // Both choices take index 0 and the name "Menu", so the rest of the game need not know which
    // is in use. The lambdas pass no options: the classic menu gets the Typing briefing, and the
    // links come from the file.
    if (frontend == Frontend::Alternate)
        engine.register_scene(0, "Menu", [](Engine& e) { build_alternate_menu(e); });
    else
        engine.register_scene(0, "Menu", [](Engine& e) { build_classic_menu(e); });
}

}  // namespace commando::content
