// Writes the manual page commando(6) and the bash and zsh completion from the command line that
// `commando` itself parses, so that neither can say other than its --help: the commands, their options
// and values, the mission numbers and the front ends come from there.
//
// usage: commando_docs OUT_DIR   writes OUT_DIR/commando.6, OUT_DIR/commando.bash and OUT_DIR/_commando
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "apps/commands.h"
#include "mission/catalogue.h"

namespace {

using commando::apps::CommandLine;

// What a value of an option or an argument can be, for the completion.
enum class Values { Words, Missions, Files, Folders, Typed };

// One option or positional, reduced to what the page and both completions print. An empty value is
// how the writers recognise a flag.
struct Arg {
    std::vector<std::string> names;  // "--save"; "-h", "--help"; a positional's own name ("FILE")
    std::string value;               // "PATH", "classic|alternate"; empty for a flag
    std::vector<std::string> words;  // the values it takes, when it names them
    Values kind = Values::Typed;
    std::string fallback;  // the default, as --help shows it
    std::string text;
    bool required = false;
};

// One command of the tree, flattened. Its path is also the key that the generated scripts build up
// in their cmd variable, so the two must be spelled alike.
struct Cmd {
    std::string path;  // "commando save set"
    std::string summary, footer;
    std::vector<Arg> options, positionals;
    std::vector<std::pair<std::string, std::string>> subs;  // name, summary
};

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    // Empty parts in the middle are kept, but a separator at the very end adds none: "a,,b" gives
    // three parts, "a," one, and an empty string none.
    while (std::getline(in, part, sep))
        parts.push_back(part);
    return parts;
}

std::string join(const std::vector<std::string>& v, const std::string& sep) {
    std::string s;
    for (std::size_t i = 0; i < v.size(); ++i)
        s += (i ? sep : "") + v[i];
    return s;
}

Arg arg_of(const CLI::Option& o) {
    Arg a;
    a.text = o.get_description();
    a.fallback = o.get_default_str();
    a.required = o.get_required();
    // Short names go in before long ones, so names.back() is a long name whenever there is one.
    // The tests for "--help" in usage_of() and write_man() rely on this order.
    if (o.get_positional()) {
        a.names = {o.get_name()};
    } else {
        for (const auto& n : o.get_snames())
            a.names.push_back("-" + n);
        for (const auto& n : o.get_lnames())
            a.names.push_back("--" + n);
    }
    // CLI11 gives a flag a type size of 0. Such an option keeps an empty value and no words.
    const bool flag = !o.get_positional() && o.get_type_size_max() == 0;
    if (!flag) {
        // "TEXT:{classic,alternate}", "UINT:N", "PATH": the value's name follows the type when a check
        // names it; a set of words is the option's choices.
        std::string t = o.get_type_name();
        // "TEXT:{classic,alternate}" is cut to "{classic,alternate}", which gives the words
        // classic and alternate and the value "classic|alternate". "PATH" has no colon and stays
        // whole. The size test below keeps an empty "{}" from counting as a set of words.
        if (const auto colon = t.find(':'); colon != std::string::npos) t = t.substr(colon + 1);
        if (t.size() > 2 && t.front() == '{' && t.back() == '}') {
            a.words = split(t.substr(1, t.size() - 2), ',');
            t = join(a.words, "|");
        }
        // A positional is shown by its own name, such as FILE, not by its type.
        a.value = o.get_positional() ? o.get_name() : t;
    }
    const std::string what = o.get_positional() ? o.get_name() : a.value;
    // The first match wins: a fixed set of words beats any hint in the name, and DIR is looked for
    // before PATH and FILE, so a name holding both completes to folders. Mission numbers are
    // recognised only by an option whose sole long name is "missions". Whatever matches nothing
    // stays Typed.
    if (!a.words.empty())
        a.kind = Values::Words;
    else if (!o.get_positional() && o.get_lnames() == std::vector<std::string>{"missions"})
        a.kind = Values::Missions;
    else if (what.find("DIR") != std::string::npos)
        a.kind = Values::Folders;
    else if (what.find("PATH") != std::string::npos || what.find("FILE") != std::string::npos)
        a.kind = Values::Files;
    return a;
}

// Walks the command tree depth first, adding a command before its subcommands. The root is
// therefore cmds[0], which lets the writers skip it by starting at 1.
void collect(const CLI::App& app, const std::string& path, std::vector<Cmd>& out) {
    Cmd c;
    c.path = path;
    c.summary = app.get_description();
    c.footer = app.get_footer();
    for (const CLI::Option* o : app.get_options()) {
        Arg a = arg_of(*o);
        (o->get_positional() ? c.positionals : c.options).push_back(std::move(a));
    }
    // The filter that accepts everything is needed because get_subcommands() without one returns
    // the subcommands met in parsing, not those defined. This filter takes a non-const App, hence
    // the cast; nothing is changed through it here.
    auto subs = const_cast<CLI::App&>(app).get_subcommands([](CLI::App*) { return true; });
    for (const CLI::App* s : subs)
        c.subs.emplace_back(s->get_name(), s->get_description());
    // c is moved from here, so the recursion below builds on the path parameter and not on c.path.
    out.push_back(std::move(c));
    for (const CLI::App* s : subs)
        collect(*s, path + " " + s->get_name(), out);
}

std::vector<std::string> missions() {
    std::vector<std::string> m;
    // Missions count from 0, so the last word offered is kMissionCount - 1.
    for (int i = 0; i < commando::mission::kMissionCount; ++i)
        m.push_back(std::to_string(i));
    return m;
}

// ---- the manual page ----

// Text for roff: backslashes shown as such, a leading dot or quote kept as text, and the dash of an
// option name typed as the minus sign it is (a hyphen inside a word stays one).
std::string roff(const std::string& s) {
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char ch = s[i];
        const bool line_start = i == 0 || s[i - 1] == '\n';
        // roff reads a dot or quote at the start of a line as a request. The zero-width \& goes in
        // front, and the character itself is still added below.
        if (line_start && (ch == '.' || ch == '\'')) r += "\\&";
        // The dash is judged by the character before it: in "--save" the first stands at the start
        // and the second follows a dash, so both become \-, while the one in "left-hand" follows a
        // letter and stays.
        if (ch == '\\')
            r += "\\e";
        else if (ch == '-' && (i == 0 || std::string(" \n(['|=,-").find(s[i - 1]) != std::string::npos))
            r += "\\-";
        else
            r += ch;
    }
    return r;
}

// A --help footer as paragraphs: a new one where a line after a full stop begins a sentence.
std::string paragraphs(const std::string& text) {
    std::string r, para;
    for (const std::string& line : split(text, '\n')) {
        const std::size_t lead = line.find_first_not_of(' ');
        // A blank line is dropped and does not end a paragraph by itself.
        if (lead == std::string::npos) continue;
        // Looks at the first character of the line, not the first after its indent, so an indented
        // line continues the paragraph even if it begins with a capital.
        const bool starts =
            !para.empty() && para.back() == '.' && std::isupper(static_cast<unsigned char>(line[0]));
        if (starts) {
            r += ".PP\n" + roff(para) + "\n";
            para.clear();
        }
        // Lines are joined by one space and their indent is lost, so the page can fill the text to
        // its own width.
        para += (para.empty() ? "" : " ") + line.substr(lead);
    }
    // The loop writes a paragraph only when the next one starts, so the last is written here.
    // Empty text gives no output.
    if (!para.empty()) r += ".PP\n" + roff(para) + "\n";
    return r;
}

std::string lower(std::string s) {
    // tolower() is undefined for negative values other than EOF, so a char goes through unsigned
    // char first.
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

std::string usage_of(const Cmd& c) {
    std::string u = "\\fB" + roff(c.path) + "\\fR";
    // A command whose only option is --help shows no OPTIONS in its usage line.
    if (c.options.size() > 1 || (c.options.size() == 1 && c.options[0].names.back() != "--help"))
        u += " [\\fIOPTIONS\\fR]";
    if (!c.subs.empty()) u += " \\fICOMMAND\\fR";
    // A required positional stands bare, an optional one in brackets: FILE or [FILE].
    for (const Arg& p : c.positionals)
        u += p.required ? " \\fI" + p.value + "\\fR" : " [\\fI" + p.value + "\\fR]";
    return u;
}

// The fixed text here does not pass through roff(), so its dashes and backslashes are escaped by
// hand. Text taken from the command table needs roff() before it is written.
void write_man(std::ostream& m, const std::vector<Cmd>& cmds) {
    m << ".\\\" The manual page of commando, generated from its command table by commando_docs.\n"
      << ".TH COMMANDO 6 \"\" \"commando " COMMANDO_VERSION "\" \"Games\"\n"
      << ".nh\n.ad l\n.SH NAME\ncommando \\- a single\\-player, first\\-person commando mission game\n"
      << ".SH SYNOPSIS\n\\fBcommando play\\fR [\\fIOPTIONS\\fR]\n.br\n"
      << "\\fBcommando\\fR \\fICOMMAND\\fR [\\fIOPTIONS\\fR]\n.br\n"
      << "\\fBcommando\\fR \\fB\\-\\-help\\fR | \\fB\\-\\-version\\fR\n"
      << ".SH DESCRIPTION\n"
      << "\\fBcommando\\fR is a single\\-player, first\\-person commando mission game of "
      << commando::mission::kMissionCount << " missions (numbered 0 to "
      << commando::mission::kMissionCount - 1
      << "), each reached through a menu, a gun store and a briefing.\n"
      << "\\fBcommando play\\fR opens it in a window, played with mouse and keyboard or a game "
         "controller; the other commands run the game headless.\n"
      << ".PP\n"
      << "Every command takes \\fB\\-h\\fR, \\fB\\-\\-help\\fR and prints its options; a word that is "
         "not a command or an option is named, with the nearest valid one.\n"
      << ".SH COMMANDS\n";
    // Starts at 1 because cmds[0] is commando itself, covered by the synopsis above.
    for (std::size_t i = 1; i < cmds.size(); ++i) {
        const Cmd& c = cmds[i];
        // The full stop is added here, so a summary in the command table should end without one.
        // The same goes for the option texts below.
        m << ".SS \"" << c.path << "\"\n" << usage_of(c) << "\n.PP\n" << roff(c.summary) << ".\n";
        // Positionals come first, then the options except --help, which the description already
        // gives for every command. The pointers go into cmds, which is not changed while they are
        // in use.
        std::vector<const Arg*> shown;
        for (const Arg& p : c.positionals)
            shown.push_back(&p);
        for (const Arg& o : c.options)
            if (o.names.back() != "--help") shown.push_back(&o);
        for (const Arg* a : shown) {
            // A sole name equal to the value is a positional's and is set in italics as a
            // placeholder. Names typed as they stand are bold.
            std::vector<std::string> names;
            for (const auto& n : a->names)
                names.push_back(a->names.size() == 1 && n == a->value ? "\\fI" + n + "\\fR"
                                                                      : "\\fB" + roff(n) + "\\fR");
            m << ".TP\n" << join(names, ", ");
            // Left out for a flag, which has no value, and for a positional, whose name has just
            // been printed.
            if (!a->value.empty() && a->value != a->names.front()) m << " \\fI" << roff(a->value) << "\\fR";
            // An argument without a description gets one from its value: FILE becomes "the file".
            m << "\n" << roff(a->text.empty() ? "the " + lower(a->value) : a->text);
            if (!a->fallback.empty()) m << " (default: " << roff(a->fallback) << ")";
            m << ".\n";
        }
        if (!c.subs.empty()) {
            m << ".PP\nIts commands:\n";
            for (const auto& [name, summary] : c.subs)
                m << ".TP\n\\fB" << name << "\\fR\n" << roff(summary) << ".\n";
        }
        m << paragraphs(c.footer);
    }
    m << ".SH FILES\n"
      << "The game writes only in the player's own folders, and nothing under \\fI/usr\\fR.\n"
      << ".TP\n\\fI$XDG_DATA_HOME/commando/save.db\\fR\n"
         "The save: the missions cleared, the coins, the guns bought "
         "(\\fI~/.local/share/commando/save.db\\fR "
         "when \\fBXDG_DATA_HOME\\fR is not set to an absolute folder).\n"
         "\\fBcommando save\\fR looks into it; \\fB\\-\\-save\\fR \\fIPATH\\fR plays on another.\n"
      << ".TP\n\\fI$XDG_STATE_HOME/commando/replays/\\fR\n"
         "The last five sessions \\fBcommando play\\fR recorded, as replays \\fBcommando replay\\fR plays "
         "back (\\fI~/.local/state/commando/replays/\\fR by default).\n"
      << ".TP\n\\fI$XDG_CONFIG_HOME/commando/settings.toml\\fR\n"
         "The settings of \\fBcommando play\\fR: key bindings, mouse sensitivity, palette, captions, window "
         "(\\fI~/.config/commando/settings.toml\\fR by default).\n"
      << ".TP\n\\fI$XDG_CACHE_HOME/commando/missions/\\fR\n"
         "The mission files in a quick binary form, so that a new run need not parse them; an entry is "
         "made again when its file changes (\\fI~/.cache/commando/missions/\\fR by default), and the "
         "folder can be deleted at any time.\n"
      << ".TP\n\\fI/usr/share/commando/\\fR\n"
      << "The game's content, read only: the mission files and the settings of the game's services "
         "(\\fIPREFIX/share/commando/\\fR for a game installed under another prefix).\n"
      << ".SH ENVIRONMENT\n"
      << ".TP\n\\fBCOMMANDO_CONTENT_DIR\\fR\n"
         "The folder to read the content from, instead of \\fI../share/commando\\fR beside the executable.\n"
      << ".TP\n\\fBXDG_DATA_HOME\\fR, \\fBXDG_STATE_HOME\\fR, \\fBXDG_CONFIG_HOME\\fR, "
         "\\fBXDG_CACHE_HOME\\fR, \\fBHOME\\fR\n"
         "Where the save, the replays, the settings and the mission files' quick form are kept (see "
         "\\fBFILES\\fR).\n"
      << ".TP\n\\fBNO_COLOR\\fR, \\fBTERM\\fR\n"
         "\\fBcommando autoplay\\fR's progress bar is plain under \\fBNO_COLOR\\fR, and left out where "
         "\\fBTERM\\fR is \\fIdumb\\fR or standard error is not a terminal.\n"
      << ".SH \"EXIT STATUS\"\n"
      << paragraphs(commando::apps::kExitStatuses)
      << ".PP\nEach command's \\fB\\-\\-help\\fR ends with its own list, given under \\fBCOMMANDS\\fR "
         "above.\n";
}

// ---- the completion ----

std::string quoted_case(const std::vector<std::string>& labels, const char* sep) {
    // The labels hold spaces, as in "commando save", and unquoted they would break the shell's
    // case pattern.
    std::vector<std::string> q;
    for (const auto& l : labels)
        q.push_back("\"" + l + "\"");
    return join(q, sep);
}

// The case arms that complete an option's value: the "command option" labels they answer, and what
// bash and zsh do there (nothing, in bash, for a value to be typed).
struct Arm {
    std::vector<std::string> labels;
    std::string bash, zsh;
};

// Groups the options that take a value by what completes it, so that each group becomes one case
// arm in both scripts. The first four arms have fixed places, which the choice of index below must
// match.
std::vector<Arm> value_arms(const std::vector<Cmd>& cmds) {
    // bash has to filter the words by what is typed so far, hence compgen with $cur; zsh's compadd
    // does its own matching.
    const auto offer = [](const std::vector<std::string>& words) {
        return Arm{{},
                   "COMPREPLY=($(compgen -W \"" + join(words, " ") + "\" -- \"$cur\"))",
                   "compadd -- " + join(words, " ")};
    };
    std::vector<Arm> arms = {offer(missions()),
                             {{}, "_filedir", "_files"},
                             {{}, "_filedir -d", "_files -/"},
                             {{}, "", "_message 'a value'"}};
    // Set k belongs to arms[k + 4], so the two vectors must grow together.
    std::vector<std::vector<std::string>> word_sets;  // the arms after the first four, in order
    for (const Cmd& c : cmds)
        for (const Arg& o : c.options) {
            // A flag takes no value, so the word after it is completed like any other.
            if (o.value.empty()) continue;
            std::size_t at = o.kind == Values::Missions  ? 0
                             : o.kind == Values::Files   ? 1
                             : o.kind == Values::Folders ? 2
                                                         : 3;
            if (o.kind == Values::Words) {
                const auto same = std::find(word_sets.begin(), word_sets.end(), o.words);
                // A set not seen before is searched to the end, which gives the index its new arm
                // is about to get: with one set known, a second gets 5. Both uses of the iterator
                // come before push_back, which may invalidate it.
                at = 4 + static_cast<std::size_t>(same - word_sets.begin());
                if (same == word_sets.end()) {
                    word_sets.push_back(o.words);
                    arms.push_back(offer(o.words));
                }
            }
            // Every spelling gets a label, since the scripts compare the previous word exactly as
            // typed.
            for (const auto& n : o.names)
                arms[at].labels.push_back(c.path + " " + n);
        }
    // An arm without labels would print an empty case pattern, a syntax error in the shell. This
    // has to wait until the labels are all placed, because erasing shifts the indices.
    std::erase_if(arms, [](const Arm& a) { return a.labels.empty(); });
    return arms;
}

std::vector<std::string> command_paths(const std::vector<Cmd>& cmds) {
    std::vector<std::string> p;
    // Leaves out the root: the scripts start with cmd=commando and use these paths only to extend
    // it.
    for (std::size_t i = 1; i < cmds.size(); ++i)
        p.push_back(cmds[i].path);
    return p;
}

std::vector<std::string> option_words(const Cmd& c) {
    std::vector<std::string> w;
    for (const Arg& o : c.options)
        w.insert(w.end(), o.names.begin(), o.names.end());
    return w;
}

bool files_after(const Cmd& c) {
    // Only a positional that takes files counts; one that takes a folder does not turn on file
    // completion.
    for (const Arg& p : c.positionals)
        if (p.kind == Values::Files) return true;
    return false;
}

// The generated function works in three steps: it finds the command from the words before the
// cursor, completes a value if the previous word is an option that takes one, and otherwise offers
// options, subcommands or files. In the first step a word that extends no known path is passed
// over, so in "commando --save x play" the command found is still "commando play".
void write_bash(std::ostream& b, const std::vector<Cmd>& cmds) {
    b << "# bash completion for commando(6), generated from its command table by commando_docs.\n"
      << "_commando() {\n"
      << "    local cur prev words cword split\n"
      << "    _init_completion -s || return\n"
      << "    # the command typed so far: \"commando\", \"commando save\", \"commando save set\"...\n"
      << "    local cmd=commando i\n"
      << "    for ((i = 1; i < cword; i++)); do\n"
      << "        case \"$cmd ${words[i]}\" in\n"
      << "        " << quoted_case(command_paths(cmds), " | ") << ") cmd+=\" ${words[i]}\" ;;\n"
      << "        esac\n"
      << "    done\n"
      << "    case \"$cmd $prev\" in\n";
    // Each arm returns, so that options or commands are not offered where a value is due. An arm
    // with no bash code returns without suggestions.
    for (const Arm& a : value_arms(cmds))
        b << "    " << quoted_case(a.labels, " | ") << ")\n"
          << (a.bash.empty() ? "" : "        " + a.bash + "\n") << "        return ;;\n";
    // _init_completion -s sets split when the word has the form --option=value. If no arm above
    // knew the option, there is nothing to offer after the equals sign.
    b << "    esac\n"
      << "    $split && return\n"
      << "    local commands= options= files=\n"
      << "    case \"$cmd\" in\n";
    // The root is included this time, so a bare "commando" offers its commands and its own
    // options.
    for (const Cmd& c : cmds) {
        std::vector<std::string> subs;
        for (const auto& s : c.subs)
            subs.push_back(s.first);
        b << "    \"" << c.path << "\") ";
        if (!subs.empty()) b << "commands=\"" << join(subs, " ") << "\" ";
        b << "options=\"" << join(option_words(c), " ") << "\"";
        if (files_after(c)) b << " files=1";
        b << " ;;\n";
    }
    // A leading dash asks for options. Otherwise subcommands go before files, so a command that
    // has both offers only its subcommands.
    b << "    esac\n"
      << "    if [[ $cur == -* ]]; then\n"
      << "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
      << "    elif [[ -n $commands ]]; then\n"
      << "        COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
      << "    elif [[ -n $files ]]; then\n"
      << "        _filedir\n"
      << "    fi\n"
      << "} &&\n"
      << "    complete -F _commando commando\n";
}

// A word and what it does, as _describe takes it: colons in either half escaped, quoted for zsh.
std::string described(const std::string& word, const std::string& what) {
    std::string s;
    // Only the first line of the description is used. A single quote becomes '\'', which closes
    // the quoted string, adds the quote and opens it again.
    for (char ch : word + ":" + what.substr(0, what.find('\n')))
        s += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    std::string out;
    // The colon at this index separates the halves and stays bare; others are escaped, so "--save"
    // and "file: path" give '--save:file\: path'. The index holds only while the word has no
    // single quote, which the step above would have widened.
    const std::size_t cut = word.size();
    for (std::size_t i = 0; i < s.size(); ++i)
        out += (s[i] == ':' && i != cut) ? std::string("\\:") : std::string(1, s[i]);
    return "'" + out + "'";
}

// Follows the same steps as write_bash(), with the same arms and paths. zsh counts words from 1,
// the first being the program, so its loop starts at 2 where the bash one starts at 1.
void write_zsh(std::ostream& z, const std::vector<Cmd>& cmds) {
    z << "#compdef commando\n"
      << "# zsh completion for commando(6), generated from its command table by commando_docs.\n"
      << "local cmd=commando cur=${words[CURRENT]} prev=${words[CURRENT-1]} i\n"
      << "for ((i = 2; i < CURRENT; i++)); do\n"
      << "  case \"$cmd ${words[i]}\" in\n"
      << "    (" << quoted_case(command_paths(cmds), "|") << ") cmd+=\" ${words[i]}\" ;;\n"
      << "  esac\n"
      << "done\n"
      << "case \"$cmd $prev\" in\n";
    for (const Arm& a : value_arms(cmds))
        z << "  (" << quoted_case(a.labels, "|") << ") " << a.zsh << "; return ;;\n";
    z << "esac\n"
      << "local -a subs flags  # not commands, options: zsh keeps those names for its own tables\n"
      << "local files=\n"
      << "case \"$cmd\" in\n";
    for (const Cmd& c : cmds) {
        // Unlike in bash, the entries carry their descriptions, which _describe shows beside the
        // words.
        std::vector<std::string> subs, opts;
        for (const auto& [name, summary] : c.subs)
            subs.push_back(described(name, summary));
        for (const Arg& o : c.options)
            for (const auto& n : o.names)
                opts.push_back(described(n, o.text));
        z << "  (\"" << c.path << "\")\n";
        if (!subs.empty()) z << "    subs=(" << join(subs, " ") << ")\n";
        z << "    flags=(" << join(opts, " ") << ")";
        if (files_after(c)) z << "\n    files=1";
        z << " ;;\n";
    }
    // The same order of preference as in the bash script: options after a dash, then subcommands,
    // then files.
    z << "esac\n"
      << "if [[ $cur == -* ]]; then\n"
      << "  _describe -t options option flags\n"
      << "elif (( $#subs )); then\n"
      << "  _describe -t commands command subs\n"
      << "elif [[ -n $files ]]; then\n"
      << "  _files\n"
      << "fi\n";
}

bool write_file(const std::filesystem::path& p, const std::string& text) {
    // Binary mode keeps the line ends as written on any platform.
    std::ofstream f(p, std::ios::binary);
    f << text;
    // Closing flushes the buffer, so the test below also catches a write that fails only then. A
    // file that could not be opened fails the same test.
    f.close();
    if (!f) std::cerr << p.string() << ": cannot be written\n";
    return static_cast<bool>(f);
}

}  // namespace

// Exits with 0 when the three files are written, 1 when one cannot be, and 2 on a wrong number of
// arguments. OUT_DIR must already exist, as nothing here creates it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: commando_docs OUT_DIR\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    // cl has to outlive collect(), which reads the options through cl.app. The Cmd entries hold
    // copies of the strings.
    CommandLine cl = commando::apps::command_line();
    std::vector<Cmd> cmds;
    collect(*cl.app, "commando", cmds);
    // The three texts are built in full before a file is opened, so an exception while building
    // them leaves the output folder untouched.
    std::ostringstream man, bash, zsh;
    write_man(man, cmds);
    write_bash(bash, cmds);
    write_zsh(zsh, cmds);
    // The && stops at the first failure, so later files are not attempted, while those already
    // written stay. zsh finds a completion function by its file name, hence the underscore in
    // _commando.
    const bool ok = write_file(out / "commando.6", man.str()) &&
                    write_file(out / "commando.bash", bash.str()) && write_file(out / "_commando", zsh.str());
    return ok ? 0 : 1;
}
