#include "cli/cli_app.h"

#include <cctype>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include "cli/cli_operator.h"
#include "commands/conversions.h"
#include "console/console.h"
#include "events/grid_model.h"
#include "files/event_file.h"
#include "files/print_layout.h"
#include "link/identity.h"
#include "link/link.h"
#include "link/maintenance.h"
#include "link/modes.h"
#include "base/text_util.h"
#include "log/log_analysis.h"
#include "model/app_state.h"
#include "model/program_info.h"
#include "sync/acquisition.h"
#include "sync/compare.h"
#include "sync/registration.h"

namespace lintor::cli {
namespace {

constexpr const char* kProgram = "lintor-cli";

struct Options {
    std::string port = "COM1";
    bool portGiven = false;
    bool yes = false;
    bool no = false;
    std::string command;
    std::vector<std::string> args;
};

struct Context {
    CliIo& io;
    Options& opt;
    Link& link;
    CliOperator& op;
    AppState state;
};

struct UsageError {
    std::string text;
};

// An event number 1..62 in decimal.
int ParseEventNo(const std::string& s) {
    if (s.empty() || s.size() > 2) return 0;
    int n = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= MaxEventNo ? n : 0;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool AnyTextStartsWith(const CliOperator& op, const std::string& prefix) {
    for (const auto& t : op.texts()) {
        if (StartsWith(t, prefix)) return true;
    }
    return false;
}

// Loads an event file into the program's table and settings as the File
// menu's load does; shows the load error message on failure.
bool LoadFile(Context& c, const std::string& path) {
    EventFileData data;
    data.config = DeviceConfig{};
    if (!ReadEventFile(path, data).ok) {
        c.op.Show(Info("ファイルロードエラー"));
        return false;
    }
    c.state.gtypEvents = data.events;
    c.state.gtypConfig = data.config;
    c.state.gblnIsDataChanged = false;
    c.state.gblnIsConfigChanged = true;
    c.state.fileName = path;
    return true;
}

// ---- commands -------------------------------------------------------------

int CmdVersion(Context& c) {
    CheckDeviceVersion(c.link, c.op);
    const VersionInfo v = SetVersion(c.link);
    if (c.op.messageCount() > 0) c.io.out << '\n';
    c.io.out << v.lblTitle << ' ' << v.lblVersion << '\n'
             << VisibleText(v.lblFirmVersion) << '\n'
             << VisibleText(v.lblFirmSUM) << '\n';
    const bool known = v.lblFirmVersion != "Version Unknown" && v.lblFirmSUM != "SUM Unknown";
    return known ? kExitOk : kExitFailed;
}

int CmdMode(Context& c) {
    if (c.opt.args.empty()) {
        const std::string mode = QueryDeviceMode(c.link);
        if (mode.empty()) {
            c.io.err << kProgram << ": the device did not say its mode\n";
            return kExitFailed;
        }
        c.io.out << mode << '\n';
        return kExitOk;
    }
    const std::string w = text::upperAscii(c.opt.args[0]);
    const Mode mode = w == "SET" ? Mode::Set : w == "DIRECT" ? Mode::Direct : Mode::Normal;
    // Every message of the mode change reports a failure.
    changeDeviceMode(c.link, c.op, mode);
    return c.op.messageCount() == 0 ? kExitOk : kExitFailed;
}

int CmdRegister(Context& c) {
    if (!LoadFile(c, c.opt.args[0])) return kExitFailed;
    onRegistClicked(c.link, c.op, c.state);
    const bool registered = AnyTextStartsWith(c.op, "登録完了");
    return registered && !c.op.errorShown() ? kExitOk : kExitFailed;
}

int CmdAcquire(Context& c) {
    // The table starts unchanged, so the offer to save is never made.
    const AcquireOutcome outcome = onAcquireClicked(c.link, c.op, c.state, [] { return false; });
    if (!outcome.acquired) return kExitFailed;
    if (!WriteEventFile(c.opt.args[0], c.state.gtypEvents, c.state.gtypConfig).ok) {
        c.op.Show(Info("ファイルセーブエラー"));
        return kExitFailed;
    }
    return kExitOk;
}

int CmdCompare(Context& c) {
    c.op.queueAnswer(Answer::Yes);  // "... よろしいですか？": the command itself is the consent
    const std::string file = c.opt.args[0];
    onCompareClicked(c.link, c.op, c.state, [] { return false; },
                     [&file](const std::string&) { return file; });
    const auto& texts = c.op.texts();
    return !texts.empty() && texts.back() == "比較完了。設定の違いは見つかりませんでした。" ? kExitOk
                                                                                           : kExitFailed;
}

int CmdShow(Context& c) {
    if (!LoadFile(c, c.opt.args[0])) return kExitFailed;
    GridModel grid(c.state.gtypEvents, c.state.gtypConfig);
    grid.ReadAllEvents(0);
    const std::vector<std::string> lines = PrintLines(grid, "");
    // The table lines of the printout: the header row and the 62 events.
    // Texts of the file are shown, never obeyed: control characters escaped.
    for (std::size_t i = 6; i < lines.size(); ++i) c.io.out << VisibleText(lines[i]) << '\n';
    return kExitOk;
}

int CmdRun(Context& c) {
    c.state.gintSelectedRow = ParseEventNo(c.opt.args[0]);
    onRunClicked(c.link, c.op, c.state);
    return AnyTextStartsWith(c.op, "イベント実行正常終了。") ? kExitOk : kExitFailed;
}

int CmdLog(Context& c) {
    // The log window's text: one analysed line per entry, then "解析完了",
    // or a single "Error:" line.
    const std::string text = readLogText(c.link);
    c.io.out << PrintableText(text) << '\n';
    return StartsWith(text, "Error:") ? kExitFailed : kExitOk;
}

int CmdLastError(Context& c) {
    ShowLastError(c.link, c.op);
    return AnyTextStartsWith(c.op, "エラー取得失敗") ? kExitFailed : kExitOk;
}

int CmdReset(Context& c) {
    if (!c.opt.yes) c.op.queueAnswer(Answer::No);
    MenuReset(c.link, c.op);
    if (!c.opt.yes) {
        c.io.err << kProgram << ": nothing was sent (confirm the reset with --yes)\n";
        return kExitFailed;
    }
    return c.op.errorShown() ? kExitFailed : kExitOk;
}

int CmdInit(Context& c) {
    if (!c.opt.yes) c.op.queueAnswer(Answer::No);
    FactoryInitialize(c.link, c.op);
    if (!c.opt.yes) {
        c.io.err << kProgram << ": nothing was sent (confirm the initialisation with --yes)\n";
        return kExitFailed;
    }
    return c.op.errorShown() ? kExitFailed : kExitOk;
}

int CmdSend(Context& c) {
    const std::string reply = SendDirectCommand(c.link, c.opt.args[0]);
    c.io.out << ReplyText(reply) << std::flush;
    return reply.empty() ? kExitFailed : kExitOk;
}

// ---- the command table ----------------------------------------------------

struct Command {
    int (*run)(Context&);
    std::size_t minArgs;
    std::size_t maxArgs;
    bool device;  // talks to the device
    const char* args;
};

const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> table = {
        {"version", {CmdVersion, 0, 0, true, ""}},
        {"mode", {CmdMode, 0, 1, true, "[SET|DIRECT|NORMAL]"}},
        {"register", {CmdRegister, 1, 1, true, "FILE"}},
        {"acquire", {CmdAcquire, 1, 1, true, "FILE"}},
        {"compare", {CmdCompare, 1, 1, true, "FILE"}},
        {"show", {CmdShow, 1, 1, false, "FILE"}},
        {"run", {CmdRun, 1, 1, true, "N"}},
        {"log", {CmdLog, 0, 0, true, ""}},
        {"last-error", {CmdLastError, 0, 0, true, ""}},
        {"reset", {CmdReset, 0, 0, true, ""}},
        {"init", {CmdInit, 0, 0, true, ""}},
        {"send", {CmdSend, 1, 1, true, "HEX"}},
    };
    return table;
}

void CheckArguments(const Options& opt) {
    if (opt.command == "run" && ParseEventNo(opt.args[0]) == 0) {
        throw UsageError{"run: the event number must be 1 to 62, not \"" + opt.args[0] + "\""};
    }
    if (opt.command == "mode" && !opt.args.empty()) {
        const std::string w = text::upperAscii(opt.args[0]);
        if (w != "SET" && w != "DIRECT" && w != "NORMAL") {
            throw UsageError{"mode: choose SET, DIRECT or NORMAL, not \"" + opt.args[0] + "\""};
        }
    }
    if (opt.command == "send") {
        const std::string& t = opt.args[0];
        if (t.size() > 32) throw UsageError{"send: a command holds at most 32 characters"};
        if (t != "TEST" && !t.empty() && !IsHexText(t)) {
            throw UsageError{"send: only hexadecimal digits 0-9, A-F, a-f (or TEST), not \"" + t + "\""};
        }
    }
}

Options ParseOptions(const std::vector<std::string>& args, bool& help) {
    // Options may stand before or after the command; "--" ends them.
    Options opt;
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            words.push_back(a);
        } else if (a == "--help" || a == "-h") {
            help = true;
            return opt;
        } else if (a == "--yes" || a == "-y") {
            opt.yes = true;
        } else if (a == "--no" || a == "-n") {
            opt.no = true;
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
    if (opt.yes && opt.no) throw UsageError{"--yes and --no exclude each other"};
    if (words.empty()) throw UsageError{"no command given"};
    opt.command = words.front();
    opt.args.assign(words.begin() + 1, words.end());
    auto it = Commands().find(opt.command);
    if (it == Commands().end()) throw UsageError{"unknown command \"" + opt.command + "\""};
    const Command& cmd = it->second;
    if (opt.args.size() < cmd.minArgs || opt.args.size() > cmd.maxArgs) {
        std::string want = opt.command + (cmd.args[0] ? std::string(" ") + cmd.args : "");
        throw UsageError{"usage: " + std::string(kProgram) + " [options] " + want};
    }
    CheckArguments(opt);
    return opt;
}

}  // namespace

std::string UsageText() {
    std::ostringstream s;
    s << "Usage: " << kProgram << " [--port PORT] [--yes|--no] COMMAND [ARGS]\n"
      << "\n"
      << "Works with an ORVO-7000 on a serial port without the windows of " << kProgramTitle << ".\n"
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
      << "  -h, --help       show this text\n"
      << "\n"
      << "Commands:\n"
      << "  version          check the firmware against this program, then print the\n"
      << "                   program's version, the firmware version and its checksum\n"
      << "  mode             print the device's mode (SET, DIRECT or NORMAL)\n"
      << "  mode WORD        put the device into mode SET, DIRECT or NORMAL\n"
      << "  register FILE    load an event file and register its settings and events;\n"
      << "                   the reset offered afterwards is answered by --yes/--no\n"
      << "  acquire FILE     read the settings and all events from the device and\n"
      << "                   save them as an event file\n"
      << "  compare FILE     compare the device with an event file\n"
      << "  run N            test-run event N (1-62)\n"
      << "  log              fetch and analyse the device's operation log\n"
      << "  last-error       show the device's last error code\n"
      << "  reset            reset the device (only with --yes)\n"
      << "  init             return the device to its factory state (only with --yes)\n"
      << "  send HEX         send a controller command in DIRECT mode and print the raw\n"
      << "                   reply (HEX: up to 32 hexadecimal digits or TEST; \"\" sends\n"
      << "                   an empty line)\n"
      << "  show FILE        print the event table of a file (no device needed)\n"
      << "\n"
      << "Messages and questions go to standard output, one paragraph each, with the\n"
      << "answer taken after every question; progress goes to standard error.\n"
      << "\n"
      << "Exit status: 0 success, 1 failure (the device refused or did not answer, a\n"
      << "file could not be read or written, compare found a difference, a reset or\n"
      << "initialisation was not confirmed), 2 wrong usage.\n";
    return s.str();
}

int RunCli(const std::vector<std::string>& args, CliIo& io, const TransportFactory& makeTransport) {
    Options opt;
    try {
        bool help = false;
        opt = ParseOptions(args, help);
        if (help) {
            io.out << UsageText();
            return kExitOk;
        }
    } catch (const UsageError& e) {
        io.err << kProgram << ": " << e.text << "\n"
               << "Try '" << kProgram << " --help' for more information.\n";
        return kExitUsage;
    }

    const PortChoice port = ParsePortArgument(opt.port);
    if (!port.ok) {
        io.err << kProgram << ": " << port.error << "\n";
        return kExitUsage;
    }

    const AnswerPolicy policy = opt.yes ? AnswerPolicy::Yes
                                : opt.no || !io.stdinIsTerminal ? AnswerPolicy::No
                                                                : AnswerPolicy::Ask;
    CliOperator op(io.out, io.err, io.in, policy, io.stderrIsTerminal);

    const Command& cmd = Commands().at(opt.command);
    Transport* transport = makeTransport(port, io.err);
    if (!transport) return kExitFailed;
    if (cmd.device) {
        const OpenStatus st = transport->open();
        if (!st.ok()) {
            io.err << kProgram << ": " << (port.path.empty() ? opt.port : port.path) << ": "
                   << PrintableText(portSettingFailure(st).text) << "\n";
            if (!st.detail.empty()) io.err << st.detail << "\n";
            return kExitFailed;
        }
    }
    Link link(*transport);
    Context c{io, opt, link, op, AppState{}};
    const int rc = cmd.run(c);
    io.out << std::flush;
    transport->close();
    return rc;
}

}  // namespace lintor::cli
