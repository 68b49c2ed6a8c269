#include "apps/cli.h"

#include <unistd.h>
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "apps/autoplay.h"
#include "apps/content_cmd.h"
#include "apps/save_cmd.h"
#include "apps/script.h"

namespace commando::apps {

namespace {

content::Frontend frontend_of(const std::string& s) {
    return s == "alternate" ? content::Frontend::Alternate : content::Frontend::Classic;
}

const CLI::Validator finite_positive(
    [](const std::string& v) -> std::string {
        try {
            std::size_t used = 0;
            double d = std::stod(v, &used);
            if (used == v.size() && std::isfinite(d) && d > 0 && d <= 3600) return {};
        } catch (...) {
        }
        return "expected seconds above 0 and at most 3600";
    },
    "SECONDS");

// The option library would take "-1" for an unsigned seed and wrap it round.
const CLI::Validator seed_number(
    [](const std::string& v) -> std::string {
        if (!v.empty() && v.size() <= 20 && v.find_first_not_of("0123456789") == std::string::npos &&
            (v.size() < 20 || v <= "18446744073709551615"))
            return {};
        return "expected a whole number from 0 to 18446744073709551615";
    },
    "N");

}  // namespace

int run_cli(int argc, char** argv) {
    CLI::App app{"commando: the game logic of a first-person commando mission game, run headless"};
    app.set_version_flag("--version", COMMANDO_VERSION);
    app.require_subcommand(1);

    ScriptOptions so;
    std::string file, frontend = "classic";
    auto* script = app.add_subcommand(
        "script", "Run a scenario script against a fresh game (FILE '-' reads standard input)");
    script->add_option("FILE", file, "the script")->required();
    script
        ->add_option("--save", so.save_path,
                     "use the durable save store at PATH instead of an empty in-memory one")
        ->type_name("PATH");
    // default_str, not default_val: the latter would round the default through a 6-digit text
    script->add_option("--dt", so.dt, "unscaled duration of one frame in seconds")
        ->default_str("0.0166666667")
        ->check(finite_positive);
    script->add_option("--seed", so.seed, "seed of every random choice")->default_val(1)->check(seed_number);
    script->add_option("--frontend", frontend, "which front end scene 0 holds")
        ->check(CLI::IsMember({"classic", "alternate"}))
        ->default_val("classic");
    script->footer(
        "Commands: load N, frame [N], wait SECONDS, call CLASS.OP [ARG], press NAME, buttons, back,\n"
        "get CLASS.NAME, set CLASS.NAME VALUE, pref get|set|delete KEY [N], scene, clock,\n"
        "expect CLASS.NAME VALUE | pref KEY VALUE | scene N | log \"TEXT\" | no-log \"TEXT\",\n"
        "kit damage HP | kill [N] | kill-model [N] | pickup | hit [N] | fire [N] | goto objective | explode "
        "|\n"
        "    mine [N] | metal | aim enemy|wall|none|free (free: the aim follows the geometry again),\n"
        "ads rewarded finished|skipped|failed|unready | interstitial primary ready|loading|failing |\n"
        "    interstitial secondary ready|unready | load | video SECONDS | close,\n"
        "messaging token TEXT | message SENDER [DATA], analytics status NAME.\n"
        "Additions to the base language: back (the back key goes down in the next frame), kit aim free,\n"
        "messaging, analytics.\n"
        "Exit status: 0 all expects held, 1 an expect failed, 2 a malformed or unresolvable line.");

    SaveCommand sc;
    auto* save = app.add_subcommand("save", "Look into and edit a save store");
    save->require_subcommand(1);
    save->add_option("--save", sc.path, "the save file (default: the game's own save location)")
        ->type_name("PATH");
    auto* show = save->add_subcommand("show", "List every key and value");
    auto* get = save->add_subcommand("get", "Print one key");
    get->add_option("KEY", sc.key)->required();
    auto* set = save->add_subcommand("set", "Write one key");
    set->add_option("KEY", sc.key)->required();
    set->add_option("N", sc.value, "a 32-bit integer")->required();
    auto* del = save->add_subcommand("delete", "Remove one key");
    del->add_option("KEY", sc.key)->required();
    for (auto* sub : {show, get, set, del})
        sub->add_option("--save", sc.path, "the save file")->type_name("PATH");

    AutoplayOptions ao;
    std::string missions, ap_frontend = "classic";
    auto* autoplay = app.add_subcommand(
        "autoplay", "Play the campaign as a player would: press on-screen buttons and drive the shooter kit");
    autoplay->add_option("--save", ao.save_path, "play on this durable save, resuming where it stands")
        ->type_name("PATH");
    autoplay
        ->add_option("--missions", missions,
                     "the missions to play, A-B (default: from the save's progress to 34)")
        ->check([](const std::string& v) -> std::string {
            int a, b;
            char dash;
            std::istringstream in(v);
            if (!(in >> a >> dash >> b) || dash != '-' || a < 0 || b > 34 || a > b || !in.eof())
                return "expected A-B with 0 <= A <= B <= 34";
            return {};
        });
    autoplay->add_option("--seed", ao.seed, "seed of every random choice")
        ->default_val(1)
        ->check(seed_number);
    autoplay->add_option("--dt", ao.dt, "unscaled duration of one frame in seconds")
        ->default_str("1/60")
        ->check(finite_positive);
    autoplay->add_option("--frontend", ap_frontend, "which front end scene 0 holds")
        ->check(CLI::IsMember({"classic", "alternate"}))
        ->default_val("classic");
    autoplay->add_option("--max-tries", ao.max_tries, "tries per mission before the run stops")
        ->default_val(3)
        ->check(CLI::PositiveNumber);
    autoplay
        ->add_option("--try-seconds", ao.try_seconds,
                     "game seconds a try gets before the bot counts it stuck and restarts it")
        ->default_val(ao.try_seconds)
        ->check(finite_positive);
    bool quiet = false;
    autoplay->add_flag("--quiet", quiet, "no progress bar");
    autoplay->add_flag("--heartbeat", ao.heartbeat,
                       "print \"cleared M\" as each clear is saved (for crash tests)");
    autoplay->footer(
        "Prints one row per mission and a totals line; exit status 0 when every asked mission was cleared.");

    auto* content = app.add_subcommand("content", "Check the game's content");
    content->require_subcommand(1);
    auto* check =
        content->add_subcommand("check", "Validate every mission data file; exit 1 on the first bad one");

    CLI11_PARSE(app, argc, argv);

    if (check->parsed()) return run_content_check(std::cout, std::cerr);
    if (autoplay->parsed()) {
        ao.frontend = frontend_of(ap_frontend);
        if (!missions.empty()) {
            std::sscanf(missions.c_str(), "%d-%d", &ao.first, &ao.last);
            ao.missions_given = true;
        }
        ao.progress = !quiet && ::isatty(STDERR_FILENO);
        return run_autoplay(ao, std::cout, std::cerr);
    }

    if (save->parsed()) {
        for (auto* sub : {show, get, set, del})
            if (sub->parsed()) sc.action = sub->get_name();
        return run_save_command(sc, std::cout, std::cerr);
    }

    if (script->parsed()) {
        so.frontend = frontend_of(frontend);
        if (file == "-") return run_script(so, std::cin, "<stdin>", std::cout, std::cerr);
        std::ifstream in(file);
        if (!in) {
            std::cerr << file << ": cannot be read\n";
            return 2;
        }
        return run_script(so, in, file, std::cout, std::cerr);
    }
    return 0;
}

}  // namespace commando::apps
