/*
 * Plays the campaign unattended and reports how each mission went. run_autoplay calls autoplay,
 * which builds one Session; its run opens the save, builds the game and the recorder, then takes
 * the missions in order until one is not cleared. For each mission reach_mission presses a way
 * through the menu and a Pilot plays, both advancing the game through frame, which steps the
 * engine, records the step and watches the save. A save that gives up is thrown from frame and
 * caught in run. The report ends as a table, messages and an exit status.
 */
#include "apps/autoplay.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

#include "apps/pilot.h"
#include "apps/save_open.h"
#include "apps/screen.h"
#include "frontend/StoreControler.h"
#include "platform/kit/shooter_weapon.h"
#include "platform/press.h"
#include "replay/recorder.h"
#include "state/game_state.h"

namespace commando::apps {

namespace {

using platform::Engine;

// Counted on the engine's unscaled clock and afresh for each reach_mission call: at 1/60 s a frame
// that is 18000 frames.
constexpr double kMenuTimeout = 300;  // seconds to get through the menu to a mission
constexpr int kMaxVideos = 5;         // coin videos the bot will sit through for a better gun

// The whole text has to be the number: "250" gives 250, while "250 coins", an empty text or a
// value too big for int gives the fallback.
int parse_int(const std::string& s, int fallback) {
    try {
        std::size_t used = 0;
        int v = std::stoi(s, &used);
        return used == s.size() ? v : fallback;
    } catch (...) {
        return fallback;
    }
}

// One run of the bot, holding the save, the game and the recorder. It keeps the options by
// reference, so they must outlive it, and a null stream switches that kind of output off.
class Session {
  public:
    Session(const AutoplayOptions& o, std::ostream* progress, std::ostream* heartbeat, std::ostream* errors)
        : o_(o), progress_(progress), heartbeat_(heartbeat), errors_(errors) {}

    AutoplayReport run() {
        AutoplayReport rep;
        content::GameOptions go;
        go.seed = o_.seed;
        go.frontend = o_.frontend;
        if (!o_.save_path.empty()) {
            store_ = open_save(o_.save_path, rep.error, errors_, rep.error_status);
            // An early return leaves ok false and the mission list empty, which run_autoplay takes
            // as the sign to print the error without a table.
            if (!store_) return rep;
            go.prefs = store_.get();
        }
        game_ = std::make_unique<content::Game>(go);
        if (!o_.record_path.empty()) {
            recorder_ = std::make_unique<replay::Recorder>(engine());
            const auto header = replay::session_header(
                engine(), COMMANDO_VERSION, "autoplay",
                o_.frontend == content::Frontend::Alternate ? "alternate" : "classic", o_.seed, o_.dt);
            if (!recorder_->open(o_.record_path, header, rep.error)) return rep;
        }
        // Both clocks start after the save and the game are set up, so the frames per second cover
        // the play alone.
        const auto wall0 = std::chrono::steady_clock::now();
        const std::clock_t cpu0 = std::clock();
        rep.ok = true;
        try {
            replay::hands::load_scene(engine(), 0);
            frame();
            // Resume where the save stands: missions before its unlocked one are done.
            int first = o_.first;
            if (!o_.missions_given) {
                const char* key = o_.frontend == content::Frontend::Alternate ? state::keys::Level
                                                                              : state::keys::Unlocked_level;
                // A save that stands at mission 5 starts at 5 even when the options say 0.
                // Progress past the catalogue is capped at kMissionCount, so with the default last
                // mission nothing is asked, the loop is skipped and the run still counts as ok.
                first = std::max(first, std::min(engine().prefs().get(key), mission::kMissionCount));
            }
            rep.asked = std::max(0, o_.last - first + 1);
            for (int m = first; m <= o_.last; ++m) {
                // The second argument tells play_mission that no further mission follows in this
                // run.
                MissionResult r = play_mission(m, m == o_.last || m == mission::kMissionCount - 1);
                rep.missions.push_back(r);
                if (!r.cleared) {
                    rep.ok = false;
                    break;
                }
            }
            // Only a clear of the catalogue's final mission gets the extra frames; a range that
            // ends earlier stays on its end screen.
            if (rep.ok && !rep.missions.empty() && rep.missions.back().mission == mission::kMissionCount - 1)
                settle_after_last();
        } catch (const SaveGaveUp&) {
            rep.ok = false;
            // with a stream for them the save's problems were told as they came: not again here
            if (!errors_) rep.error = store_->last_error();
            rep.error_status = 1;
        }
        if (store_) {
            // the last commit is checked too: what the table shows must be in the file
            store_->commit();
            // Clears held back by an earlier failed commit are told now, provided this commit left
            // nothing pending.
            announce_saved();
            rep.unsaved = static_cast<int>(store_->pending());
            // A failure that a later commit made good still fails the run: unsaved is then 0, yet
            // save_failed is true and ok becomes false.
            rep.save_failed = store_->had_failures() || rep.unsaved > 0;
            if (rep.save_failed) rep.ok = false;
        }
        // Wipes the progress bar's line so that the table starts on a clean one.
        if (progress_) *progress_ << "\r\033[K" << std::flush;
        rep.frames = frames_;
        rep.game_seconds = engine().clock().scaled_time();
        rep.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        rep.cpu_seconds = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
        if (recorder_ && !recorder_->finish(rep.error)) rep.ok = false;
        return rep;
    }

  private:
    Engine& engine() { return game_->engine(); }
    // Menu waits use this clock, while the reported game seconds come from the scaled one.
    double now() { return engine().clock().unscaled_time(); }

    // Carries no data: it only unwinds from whatever depth frame was called at, a menu walk or a
    // Pilot's try, back to run, which reads the reason from store_.
    struct SaveGaveUp {};

    // The session steps the engine nowhere else, so the recorder brackets each step and the frame
    // count stays exact. Calling run_frame directly would leave a hole in the recording and miss a
    // save that gave up.
    void frame() {
        if (recorder_) recorder_->before_step();
        engine().run_frame(o_.dt);
        if (recorder_) recorder_->after_step();
        ++frames_;
        if (!store_) return;
        announce_saved();
        if (store_->gave_up()) throw SaveGaveUp{};
    }

    // "cleared M" only once the clear is in the file: a failed commit holds it back.
    void announce_saved() {
        // With no store there is nothing to wait for, and a clear is told at once.
        if (!heartbeat_ || unannounced_.empty() || (store_ && store_->pending() > 0)) return;
        for (int m : unannounced_)
            *heartbeat_ << "cleared " << m << '\n';
        *heartbeat_ << std::flush;
        unannounced_.clear();
    }

    // Returns false when no such button is found or the press fails, and drops the error text.
    // Callers use that to try one button after another and stop at the first that takes.
    bool press_bound(std::string_view cls, std::string_view op, std::optional<int> arg = std::nullopt) {
        auto name = button_for(engine(), cls, op, arg);
        if (!name) return false;
        std::string error;
        return replay::hands::press(engine(), *name, error);
    }

    void show_progress(int mission, int tries, const std::string& phase) {
        if (!progress_) return;
        // a terminal is slow: redraw when the phase changes, else at most every 50 ms
        const auto t = std::chrono::steady_clock::now();
        // A new try in the same phase does not force a redraw; its number shows with the next one
        // that is due.
        if (phase == last_phase_ && mission == last_mission_ &&
            t - last_draw_ < std::chrono::milliseconds(50))
            return;
        last_draw_ = t;
        last_phase_ = phase;
        last_mission_ = mission;
        // Progress is measured from the option's first mission, not from where a save resumed.
        // With missions 0-9 and the bar at mission 3, fill is 3 * 30 / 10 = 9; resuming at 5
        // starts it at 15. Since done stays below total, width - fill cannot go negative.
        const int total = o_.last - o_.first + 1, done = mission - o_.first;
        const int width = 30, fill = total > 0 ? done * width / total : width;
        const char *on = o_.colour ? "\033[32m" : "", *off = o_.colour ? "\033[0m" : "";
        *progress_ << "\r\033[K[" << on << std::string(fill, '#') << off << std::string(width - fill, '.')
                   << "] mission " << mission << " try " << tries << ": " << phase << std::flush;
    }

    // ------------------------------------------------------------ the menu

    struct MenuState {
        // This state lasts for one reach_mission call, so a later walk through the menu shops
        // again with a fresh allowance of videos.
        bool shopped = false;
        // 0 walks forward through the guns, 1 walks back to the target, 2 pays for it.
        int shop_step = 0;
        int target_gun = -1;
        int videos = 0;
        // Until this time reach_mission runs frames without calling menu_step, which gives the
        // last press time to take effect.
        double wait_until = 0;
        // Negative means no briefing has been seen on this walk.
        double briefing_since = -1;
        bool locked = false;  // the mission's button is on screen but locked
    };

    // play_mission plays on There and turns the other two into the endings "locked" and "stuck".
    enum class Reach { There, Locked, TimedOut };

    // From whatever screen is up to the mission scene of `mission`.
    Reach reach_mission(int mission) {
        const int scene = mission + 1;
        const double until = now() + kMenuTimeout;
        MenuState ms;
        while (now() < until) {
            // While a scene is loading nothing is pressed and the scene index is not trusted; the
            // loop just runs frames.
            if (!engine().scene_load_pending()) {
                if (engine().scene_index() == scene) return Reach::There;
                // menu_step only sets the flag, so a locked mission is noticed one frame later,
                // well before the timeout.
                if (ms.locked) return Reach::Locked;
                if (engine().scene_index() == 0 && now() >= ms.wait_until)
                    menu_step(mission, ms);
                else if (engine().scene_index() != 0)
                    press_bound("gamecontroler", "gotmenu");
            }
            // This is what moves the clock the loop tests; a pass without a frame would never
            // reach the timeout.
            frame();
            show_progress(mission, tries_, "menu");
        }
        return Reach::TimedOut;
    }

    // Makes at most one successful press per call. The screens are tried from the briefing back to
    // the main panel, so the button closest to the mission wins when several are found.
    void menu_step(int mission, MenuState& ms) {
        auto pause = [&](double s) { ms.wait_until = now() + s; };
        // the briefing: read a moment, then start
        for (const char* cls : {"Typing", "Typing1", "forads"}) {
            if (button_for(engine(), cls, "battle")) {
                // The first sight of the button starts a one-second wait, about 60 frames at 1/60
                // s. Returning meanwhile keeps the screens below from being pressed.
                if (ms.briefing_since < 0) ms.briefing_since = now();
                if (now() - ms.briefing_since >= 1.0) press_bound(cls, "battle");
                return;
            }
        }
        if (button_for(engine(), "StoreControler", "startBattle")) {
            // shop makes one tap per call, so this branch repeats every 0.1 s until it reports
            // that it is done.
            if (!ms.shopped) {
                shop(ms);
                pause(0.1);
                return;
            }
            press_bound("StoreControler", "startBattle");
            return pause(0.2);
        }
        // the alternate store: the suggested gun for missions 0-4, then the mission button
        if (button_for(engine(), "Store", "Guns")) {
            if (!ms.shopped) {
                // Set before the press, so the suggested gun is tried once even when its button is
                // missing. Mission 3 asks for gun 3; from mission 5 on the gun is left as it is.
                ms.shopped = true;
                if (mission <= 4 && press_bound("Store", "Guns", mission)) return pause(0.1);
            }
            if (press_bound("Store", "Buy")) return pause(0.1);
            if (press_bound("Store", "Battle")) return pause(0.2);
            return;
        }
        for (const char* list : {"levelSelection", "Levelss"}) {
            if (press_bound(list, "LoadLevel", mission)) return pause(0.2);
            // Reached only when the plain press failed. A button that this wider lookup still
            // finds is taken as locked.
            if (button_for(engine(), list, "LoadLevel", mission, true)) {
                ms.locked = true;
                return;
            }
        }
        if (press_bound("MainmenuManager", "startBattle")) return pause(0.3);
        // alternate main panel: the mission list
        if (press_bound("Panel", "show")) return pause(0.3);
    }

    // The classic store, one tap per call: look at every gun, pick the best one that the coins
    // (and a few coin videos) pay for, buy it or just show it when owned.
    void shop(MenuState& ms) {
        // Without a store of this type there are no labels to read, so shopping is called done and
        // the battle button comes next.
        auto* store = dynamic_cast<frontend::StoreControler*>(behaviour_of(engine(), "StoreControler"));
        if (!store) {
            ms.shopped = true;
            return;
        }
        // Gun, label and coins are read anew on each call, because the previous tap may have
        // changed them.
        const int shown_gun = parse_int(field_text(engine(), "StoreControler", "gun"), 0);
        const std::string label = store->GunPrice ? store->GunPrice->text : "";
        const int cash = store->TotalCoins ? parse_int(store->TotalCoins->text, 0) : 0;
        switch (ms.shop_step) {
            case 0:  // walk to the last gun, reading each price on the way
                if (shown_gun == 0) ms.target_gun = 0;
                if (label == "Already Purchased")
                    ms.target_gun = shown_gun;
                else if (shown_gun > 0) {
                    // Each video is reckoned at 100 coins: with 300 in hand a price of 800 passes
                    // and 801 does not. A label that is no number becomes 1 << 30, out of reach.
                    // Later guns overwrite earlier ones, so the last one owned or within reach is
                    // the target.
                    int price = parse_int(label, 1 << 30);
                    if (price <= cash + 100 * kMaxVideos) ms.target_gun = shown_gun;
                }
                if (shown_gun < 4 && press_bound("StoreControler", "NEXT")) return;
                ms.shop_step = 1;
                return;
            case 1:  // back to the chosen gun
                if (shown_gun > ms.target_gun && press_bound("StoreControler", "PREVIOUS")) return;
                ms.shop_step = 2;
                return;
            case 2: {  // coins from videos when short, then buy
                if (label == "Free" || label == "Already Purchased") {
                    ms.shopped = true;
                    return;
                }
                int price = parse_int(label, 1 << 30);
                if (cash < price) {
                    // Each video returns to have the coins read again. When none can be had, one
                    // step back lets the next call judge the gun before by the same rules, so one
                    // that the coins cover is bought on the way down.
                    if (ms.videos < kMaxVideos && press_bound("StoreControler", "showreward")) {
                        ms.videos++;
                        return;
                    }
                    // no video: settle for the best owned or free gun
                    if (press_bound("StoreControler", "PREVIOUS")) return;
                    ms.shopped = true;
                    return;
                }
                press_bound("StoreControler", "buy");
                ms.shopped = true;
                return;
            }
        }
    }

    // ------------------------------------------------------------ missions

    MissionResult play_mission(int mission, bool last) {
        MissionResult r;
        r.mission = mission;
        const int32_t cash_before = engine().prefs().get(state::keys::Cash);
        const double t0 = engine().clock().scaled_time();
        while (r.tries < o_.max_tries) {
            r.tries++;
            tries_ = r.tries;
            // The menu is skipped when the mission's scene is already up, as it can be after a
            // retry.
            if (engine().scene_index() != mission + 1 || engine().scene_load_pending()) {
                const Reach reached = reach_mission(mission);
                if (reached == Reach::Locked) {
                    r.ending = "locked";
                    // The mission was never played, so the try counted above is taken back.
                    r.tries = 0;
                } else if (reached == Reach::TimedOut) {
                    r.ending = "stuck";
                    r.last_phase = "menu";
                }
                if (reached != Reach::There) break;
                frame();
            }
            // Each try gets a new Pilot with the same seed.
            Pilot pilot(engine(), game_->state(), o_.seed);
            PilotResult pr = pilot.play(
                o_.try_seconds, [this] { frame(); },
                [&](const std::string& phase) { show_progress(mission, r.tries, phase); });
            // Counts add up over the tries and the gun is the first one named, while ending and
            // phase are those of the last try.
            r.kills += pr.kills;
            r.shots += pr.shots;
            r.hits += pr.hits;
            r.hp_lost += pr.hp_lost;
            if (r.gun.empty()) r.gun = pr.gun;
            r.ending = pr.cleared ? "cleared" : pr.lost ? "lost" : "stuck";
            r.last_phase = pr.phase;
            if (pr.cleared) {
                r.cleared = true;
                // the clear's unlock and coins were committed at the end of the frame that showed it
                unannounced_.push_back(mission);
                announce_saved();
                break;
            }
            if (r.tries >= o_.max_tries) break;
            // stuck: a player would pause and start the mission again
            if (!pr.lost && press_bound("gamecontroler", "pausebutton")) frame();
            if (!pilot.press_retry()) break;
            frame();
        }
        r.game_seconds = engine().clock().scaled_time() - t0;
        r.coins = engine().prefs().get(state::keys::Cash) - cash_before;
        // The next button is pressed only when another mission follows, or after the final one,
        // whose next leads back to the menu.
        if (r.cleared && (!last || mission == mission::kMissionCount - 1)) {
            Pilot(engine(), game_->state(), o_.seed).press_next();
            frame();
        }
        return r;
    }

    // After the last mission's next the menu opens on the mission list; let it settle.
    void settle_after_last() {
        for (int i = 0; i < 10; ++i)
            frame();
    }

    const AutoplayOptions& o_;
    std::ostream* progress_;
    std::ostream* heartbeat_;
    std::ostream* errors_;
    // Declared before game_, which is given a bare pointer to it: members are destroyed in reverse
    // order, so the store outlives the game.
    std::unique_ptr<platform::SqlitePrefStore> store_;
    std::vector<int> unannounced_;
    std::unique_ptr<content::Game> game_;
    std::unique_ptr<replay::Recorder> recorder_;
    long long frames_ = 0;
    std::chrono::steady_clock::time_point last_draw_{};
    std::string last_phase_;
    int last_mission_ = -1;
    int tries_ = 0;
};

}  // namespace

bool progress_wanted(bool quiet, bool is_tty, const char* term) {
    // a terminal that cannot move its cursor would print every redraw on a line of its own
    return !quiet && is_tty && !(term && std::string_view(term) == "dumb");
}

bool colour_wanted(const char* no_color) {
    // An empty NO_COLOR counts as not set.
    return !(no_color && *no_color);
}

AutoplayReport autoplay(const AutoplayOptions& options, std::ostream* progress, std::ostream* heartbeat,
                        std::ostream* errors) {
    return Session(options, progress, heartbeat, errors).run();
}

void print_report(const AutoplayReport& r, std::ostream& out, bool with_wall_time) {
    char line[256];
    std::snprintf(line, sizeof line, "%-7s %-7s %5s %9s %6s %6s %6s %7s %7s  %s\n", "mission", "result",
                  "tries", "game_s", "killed", "shots", "hits", "hp_lost", "coins", "gun");
    out << line;
    int cleared = 0;
    for (const auto& m : r.missions) {
        cleared += m.cleared;
        std::snprintf(line, sizeof line, "%-7d %-7s %5d %9.1f %6d %6d %6d %7.0f %7d  %s\n", m.mission,
                      m.ending, m.tries, m.game_seconds, m.kills, m.shots, m.hits, m.hp_lost, m.coins,
                      m.gun.c_str());
        out << line;
    }
    // Missions the run never got to are counted too: with ten asked and the third one lost, this
    // prints "2 of 10".
    std::snprintf(line, sizeof line, "total: %d of %d missions cleared, %.1f game s, %lld frames", cleared,
                  std::max(r.asked, static_cast<int>(r.missions.size())), r.game_seconds, r.frames);
    out << line;
    if (with_wall_time) {
        std::snprintf(line, sizeof line, ", %.3f wall s, %.0f frames/s", r.wall_seconds,
                      r.wall_seconds > 0 ? static_cast<double>(r.frames) / r.wall_seconds : 0.0);
        out << line;
    }
    out << '\n';
}

int run_autoplay(const AutoplayOptions& options, std::ostream& out, std::ostream& err) {
    AutoplayReport r =
        autoplay(options, options.progress ? &err : nullptr, options.heartbeat ? &out : nullptr, &err);
    // Once a mission is in the list the table is printed first and the error follows it.
    if (!r.error.empty() && r.missions.empty()) {
        err << r.error << '\n';
        return r.error_status;
    }
    print_report(r, out, true);
    for (const auto& m : r.missions)
        if (std::string_view(m.ending) == "locked")
            err << "mission " << m.mission << " is locked on this save: clear mission " << m.mission - 1
                << " first, or run --missions 0-" << m.mission << '\n';
        else if (std::string_view(m.ending) == "stuck")
            err << "mission " << m.mission << ": the last try was stuck in its " << m.last_phase
                << " phase\n";
    if (!r.error.empty()) err << r.error << '\n';
    if (r.unsaved > 0)
        err << options.save_path << ": " << r.unsaved
            << " changed keys of this run could not be saved; the save holds less than the table shows\n";
    else if (r.save_failed)
        err << options.save_path << ": saving failed during the run (everything was saved in the end)\n";
    return r.ok ? 0 : 1;
}

}  // namespace commando::apps
