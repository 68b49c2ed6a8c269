#include "apps/cli.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>

#include "apps/content_cmd.h"
#include "apps/save_cmd.h"
#include "apps/script.h"

namespace commando::apps {

namespace {

content::Frontend frontend_of(const std::string& s) {
    return s == "alternate" ? content::Frontend::Alternate : content::Frontend::Classic;
}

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
    script->add_option("--save", so.save_path,
                       "use the durable save store at PATH instead of an empty in-memory one");
    script->add_option("--dt", so.dt, "unscaled duration of one frame in seconds")
        ->default_val(so.dt)
        ->check(CLI::PositiveNumber);
    script->add_option("--seed", so.seed, "seed of every random choice")->default_val(1);
    script->add_option("--frontend", frontend, "which front end scene 0 holds")
        ->check(CLI::IsMember({"classic", "alternate"}))
        ->default_val("classic");
    script->footer(
        "Commands: load N, frame [N], wait SECONDS, call CLASS.OP [ARG], press NAME, buttons, get "
        "CLASS.NAME,\n"
        "set CLASS.NAME VALUE, pref get|set|delete KEY [N], scene, clock, kit ACTION..., ads ..., messaging "
        "...,\n"
        "expect CLASS.NAME VALUE | pref KEY VALUE | scene N | log \"TEXT\" | no-log \"TEXT\".\n"
        "Exit status: 0 all expects held, 1 an expect failed, 2 a malformed or unresolvable line.");

    SaveCommand sc;
    auto* save = app.add_subcommand("save", "Look into and edit a save store");
    save->require_subcommand(1);
    save->add_option("--save", sc.path, "the save file (default: the game's own save location)");
    auto* show = save->add_subcommand("show", "List every key and value");
    auto* get = save->add_subcommand("get", "Print one key");
    get->add_option("KEY", sc.key)->required();
    auto* set = save->add_subcommand("set", "Write one key");
    set->add_option("KEY", sc.key)->required();
    set->add_option("N", sc.value, "a 32-bit integer")->required();
    auto* del = save->add_subcommand("delete", "Remove one key");
    del->add_option("KEY", sc.key)->required();
    for (auto* sub : {show, get, set, del})
        sub->add_option("--save", sc.path, "the save file");

    auto* content = app.add_subcommand("content", "Check the game's content");
    content->require_subcommand(1);
    auto* check =
        content->add_subcommand("check", "Validate every mission data file; exit 1 on the first bad one");

    CLI11_PARSE(app, argc, argv);

    if (check->parsed()) return run_content_check(std::cout, std::cerr);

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
