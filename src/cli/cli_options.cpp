/*
 * Turns the command-line words into Options and rejects wrong usage before any command runs.
 * ParseOptions splits the arguments into options and words, with options accepted anywhere until
 * "--", then takes the first word as the command and the rest as its arguments. It checks which
 * options belong to which command, checks the argument count against the command table through
 * FindCommand, and finally lets CheckArguments examine the arguments of run, mode and send. Every
 * problem is thrown as UsageError, while --help and --version return at once and skip every check.
 * UsageText gives the help text as one string.
 */
#include "cli/cli_options.h"

#include <cctype>
#include <sstream>

#include "base/text_util.h"
#include "cli/cli_app.h"
#include "cli/cli_commands.h"
#include "cli/cli_render.h"
#include "commands/conversions.h"
#include "model/event_record.h"
#include "model/program_info.h"

namespace lintor::cli {
namespace {

// compare clips the range to s, so a shorter s never matches; e.g. "--pdf" does not start with
// "--pdf=".
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// It must run after the argument-count check in ParseOptions, because run and send read args[0]
// without testing the size.
void CheckArguments(const Options& opt) {
    // ParseEventNo returns 0 for every unusable word, so 0 alone signals rejection.
    if (opt.command == "run" && ParseEventNo(opt.args[0]) == 0) {
        throw UsageError{"run: the event number must be 1 to 62, not \"" + opt.args[0] + "\""};
    }
    // mode without a word is valid and only reads the mode; the word is compared in upper case, so
    // "set" is accepted.
    if (opt.command == "mode" && !opt.args.empty()) {
        const std::string w = text::upperAscii(opt.args[0]);
        if (w != "SET" && w != "DIRECT" && w != "NORMAL") {
            throw UsageError{"mode: choose SET, DIRECT or NORMAL, not \"" + opt.args[0] + "\""};
        }
    }
    if (opt.command == "send") {
        const std::string& t = opt.args[0];
        if (t.size() > 32) throw UsageError{"send: a command holds at most 32 characters"};
        // The length is checked first; the empty text (an empty line) and "TEST" pass, and
        // anything else must be hexadecimal, e.g. "1A2b" passes and "1G" is refused.
        if (t != "TEST" && !t.empty() && !IsHexText(t)) {
            throw UsageError{"send: only hexadecimal digits 0-9, A-F, a-f (or TEST), not \"" + t +
                             "\""};
        }
    }
}

}  // namespace

// Accepts only one or two decimal digits, so "07" gives 7 while "+7", "7a" and "100" give 0; the
// value must then lie between 1 and MaxEventNo.
int ParseEventNo(const std::string& s) {
    if (s.empty() || s.size() > 2) return 0;
    int n = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= MaxEventNo ? n : 0;
}

Options ParseOptions(const std::vector<std::string>& args, bool& help) {
    // Options may stand before or after the command; "--" ends them.
    Options opt;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A word is anything after "--", anything not starting with '-', or a single character, so
        // a lone "-" is kept as a word, e.g. the standard-output file of acquire.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            words.push_back(a);
        } else if (a == "--help" || a == "-h") {
            help = true;
            return opt;
        } else if (a == "--version") {
            opt.showVersion = true;
            return opt;
        } else if (a == "--progress") {
            opt.progress = true;
        } else if (a == "--yes" || a == "-y") {
            opt.yes = true;
        } else if (a == "--no" || a == "-n") {
            opt.no = true;
        } else if (a == "--verify") {
            opt.verify = true;
        } else if (a == "--json") {
            opt.json = true;
        } else if (a == "--require-match") {
            opt.requireMatch = true;
        } else if (a == "--pdf") {
            // The next argument is taken as the file even if it starts with '-', which lets "--pdf
            // -" name standard output.
            if (i + 1 >= args.size()) throw UsageError{"--pdf needs a file"};
            opt.pdf = args[++i];
        } else if (StartsWith(a, "--pdf=")) {
            opt.pdf = a.substr(6);
        } else if (a == "--port" || a == "-p") {
            if (i + 1 >= args.size()) throw UsageError{"--port needs a port"};
            opt.port = args[++i];
            opt.portGiven = true;
        } else if (StartsWith(a, "--port=")) {
            opt.port = a.substr(7);
            opt.portGiven = true;
        } else if (a == "--") {
            optionsEnded = true;
        } else {
            throw UsageError{"unknown option " + a};
        }
    }
    // This check and all checks after it run only once every argument has been read, so options
    // after the command count as well.
    if (opt.yes && opt.no) throw UsageError{"--yes and --no exclude each other"};
    if (words.empty()) throw UsageError{"no command given"};
    opt.command = words.front();
    opt.args.assign(words.begin() + 1, words.end());
    // --verify is checked before --json, so --json is allowed for register only together with
    // --verify.
    if (opt.verify && opt.command != "register") throw UsageError{"--verify belongs to register"};
    if (opt.json && opt.command != "diff" && opt.command != "version" && opt.command != "ports" &&
        !(opt.command == "register" && opt.verify)) {
        throw UsageError{"--json belongs to diff, register --verify, version and ports"};
    }
    if (!opt.pdf.empty() && opt.command != "report") throw UsageError{"--pdf belongs to report"};
    if (opt.requireMatch && opt.command != "report") {
        throw UsageError{"--require-match belongs to report"};
    }
    // report needs --pdf; the check above already rejects --pdf for every other command.
    if (opt.command == "report" && opt.pdf.empty()) throw UsageError{"report: give --pdf OUT.pdf"};
    const Command* found = FindCommand(opt.command);
    // The command name is looked up only after the option checks, so an unknown command given with
    // a misplaced option reports the option first.
    if (!found) throw UsageError{"unknown command \"" + opt.command + "\""};
    const Command& cmd = *found;
    // The message repeats the command and, when the table names any, its arguments, giving the
    // usage line for that one command.
    if (opt.args.size() < cmd.minArgs || opt.args.size() > cmd.maxArgs) {
        std::string want = opt.command + (cmd.args[0] ? std::string(" ") + cmd.args : "");
        throw UsageError{"usage: " + std::string(kProgram) + " [options] " + want};
    }
    // The argument checks come last, so argument counts are already known to be right when they
    // run.
    CheckArguments(opt);
    return opt;
}

// The help text is built in one stream; kProgram and kProgramTitle are inserted where the
// program's names appear.
std::string UsageText() {
    std::ostringstream s;
    s << "Usage: " << kProgram << " [--port PORT] [--yes|--no] COMMAND [ARGS]\n"
      << "\n"
      << "Works with an ORVO-7000 on a serial port without the windows of " << kProgramTitle
      << ".\n"
      << "\n"
      << "Options:\n"
      << "  -p, --port PORT  the device's port: a device file (/dev/ttyUSB0), COMn or a\n"
      << "                   number 1-9 (default COM1). COMn is /dev/ttyUSB<n-1> unless\n"
      << "                   LINTOR_COM<n>=/path or a line COM<n>=/path in\n"
      << "                   $XDG_CONFIG_HOME/lintor/ports says otherwise.\n"
      << "  -y, --yes        answer Yes to every question\n"
      << "  -n, --no         answer No to every question\n"
      << "                   (without either, questions are asked on a terminal and\n"
      << "                   answered No when standard input is not a terminal)\n"
      << "  --progress       a progress line at every step (on a pipe otherwise at\n"
      << "                   most one per tenth of the way)\n"
      << "  --json           diff, register --verify, version and ports: one JSON\n"
      << "                   document on standard output, stored values beside the\n"
      << "                   shown ones, with the tool's version, the port and the\n"
      << "                   firmware; messages then go to standard error\n"
      << "  -h, --help       show this text\n"
      << "  --version        show the tool's version (no device needed)\n"
      << "\n"
      << "Commands:\n"
      << "  version          check the firmware against this program, then print the\n"
      << "                   program's version, the firmware version and its checksum\n"
      << "  mode             print the device's mode (SET, DIRECT or NORMAL)\n"
      << "  mode WORD        put the device into mode SET, DIRECT or NORMAL\n"
      << "  register FILE    load an event file and register its settings and events;\n"
      << "                   the reset offered afterwards is answered by --yes/--no\n"
      << "  acquire FILE     read the settings and all events from the device and\n"
      << "                   save them as an event file (\"-\": standard output)\n"
      << "  register --verify FILE\n"
      << "                   register, then read the whole device back and list every\n"
      << "                   difference from the file (exit 0 only when it holds it)\n"
      << "  compare FILE     compare the device with an event file (first difference)\n"
      << "  diff [--json] FILE\n"
      << "                   read the device and list every difference from the file:\n"
      << "                   settings, then events in order, each with the file's and\n"
      << "                   the device's value; --json gives the same as JSON,\n"
      << "                   with the stored values beside the shown ones\n"
      << "  run N            test-run event N (1-62)\n"
      << "  log              fetch and analyse the device's operation log\n"
      << "  last-error       show the device's last error code\n"
      << "  reset            reset the device (only with --yes)\n"
      << "  init             return the device to its factory state (only with --yes)\n"
      << "  send HEX         send a controller command in DIRECT mode and print the raw\n"
      << "                   reply (HEX: up to 32 hexadecimal digits or TEST; \"\" sends\n"
      << "                   an empty line)\n"
      << "  show FILE        print the event table of a file (no device needed)\n"
      << "  report [--require-match] FILE --pdf OUT.pdf\n"
      << "                   a commissioning sheet as PDF: the printed event table, the\n"
      << "                   settings in words, the date, the port and, when the device\n"
      << "                   answers, its firmware and the comparison with the file;\n"
      << "                   every page carries the title, the file, the date and\n"
      << "                   time and its page number. --require-match: exit 1\n"
      << "                   unless the device was read and holds the file (the\n"
      << "                   sheet is written either way); \"--pdf -\": standard output\n"
      << "  ports            list the serial devices (ttyUSB, ttyACM, ttyS with a UART)\n"
      << "                   with their /dev/serial/by-id names, the COM number bound\n"
      << "                   to each, and whether this user may open them\n"
      << "\n"
      << "Messages and questions go to standard output, one paragraph each, with the\n"
      << "answer taken after every question; progress and errors go to standard error.\n"
      << "\n"
      << "Exit status: 0 success, 1 failure (the device refused or did not answer, a\n"
      << "file could not be read or written, compare found a difference, a reset or\n"
      << "initialisation was not confirmed), 2 wrong usage. diff and register --verify:\n"
      << "0 the device holds the file, 1 it differs (or registration failed), 2 wrong\n"
      << "usage or an unreadable file, 3 the device could not be read. 130 or 143:\n"
      << "stopped by SIGINT or SIGTERM after the line being sent (the device is put\n"
      << "back into the mode it was found in).\n";
    return s.str();
}

}  // namespace lintor::cli
