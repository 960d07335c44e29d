#include "cli/cli_app.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>

#include "base/text_util.h"
#include "cli/cli_operator.h"
#include "commands/conversions.h"
#include "commands/decode.h"
#include "console/console.h"
#include "events/grid_model.h"
#include "files/event_file.h"
#include "files/print_layout.h"
#include "link/identity.h"
#include "link/link.h"
#include "link/maintenance.h"
#include "link/modes.h"
#include "link/port_discovery.h"
#include "log/log_analysis.h"
#include "model/app_state.h"
#include "model/program_info.h"
#include "sync/acquisition.h"
#include "sync/compare.h"
#include "sync/config_sync.h"
#include "sync/registration.h"
#include "sync/settings_words.h"

namespace lintor::cli {
namespace {

constexpr const char* kProgram = "lintor-cli";

struct Options {
    std::string port = "COM1";
    bool portGiven = false;
    bool yes = false;
    bool no = false;
    bool verify = false;        // register --verify
    bool json = false;          // diff --json
    std::string pdf;            // report --pdf OUT
    bool requireMatch = false;  // report --require-match
    std::string command;
    std::vector<std::string> args;
};

struct Context {
    CliIo& io;
    Options& opt;
    Link& link;
    CliOperator& op;
    AppState state;
    const PdfWriter* writePdf = nullptr;
    std::string portName;  // the port as named on the command line, resolved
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
    return changeDeviceMode(c.link, c.op, mode).outcome.succeeded() ? kExitOk : kExitFailed;
}

// Text of one difference: the comparison's message, then both values.
void PrintDifferences(std::ostream& out, const std::vector<Difference>& found) {
    for (const Difference& d : found) {
        out << d.message << '\n'
            << "  file:   " << PrintableText(d.fileValue) << '\n'
            << "  device: " << PrintableText(d.deviceValue) << '\n';
    }
}

std::string JsonString(const std::string& text) {
    std::string s = "\"";
    for (unsigned char ch : text) {
        switch (ch) {
            case '"':
                s += "\\\"";
                break;
            case '\\':
                s += "\\\\";
                break;
            case '\n':
                s += "\\n";
                break;
            case '\r':
                s += "\\r";
                break;
            case '\t':
                s += "\\t";
                break;
            default:
                if (ch < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    s += "\\u00";
                    s += hex[ch >> 4];
                    s += hex[ch & 15];
                } else {
                    s += static_cast<char>(ch);
                }
        }
    }
    return s + "\"";
}

void PrintDifferencesJson(std::ostream& out, const std::string& file,
                          const std::vector<Difference>& found) {
    out << "{\"file\":" << JsonString(file) << ",\"equal\":" << (found.empty() ? "true" : "false")
        << ",\"differences\":[";
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Difference& d = found[i];
        out << (i ? "," : "") << "\n {\"event\":"
            << (d.eventNo == 0 ? std::string("null") : std::to_string(d.eventNo))
            << ",\"field\":" << JsonString(d.field) << ",\"message\":" << JsonString(d.message)
            << ",\"file\":" << JsonString(d.fileValue)
            << ",\"device\":" << JsonString(d.deviceValue) << "}";
    }
    out << (found.empty() ? "" : "\n") << "]}\n";
}

// Reads the device into memory and lists its differences from the file.
// Gives kExitOk, kExitFailed (different) or kExitUnreadable.
int CompareWithDevice(Context& c, const std::string& file, const DeviceConfig& fileConfig,
                      const EventTable& fileEvents) {
    DeviceConfig deviceConfig;
    EventTable deviceEvents;
    if (AcquireDeviceData(c.link, c.op, deviceConfig, deviceEvents).failed()) {
        c.io.err << kProgram << ": the device could not be read\n";
        return kExitUnreadable;
    }
    const auto found = listDifferences(deviceConfig, deviceEvents, fileConfig, fileEvents);
    if (c.opt.json) {
        PrintDifferencesJson(c.io.out, file, found);
    } else if (found.empty()) {
        c.io.out << kNoDifference << '\n';
    } else {
        PrintDifferences(c.io.out, found);
    }
    return found.empty() ? kExitOk : kExitFailed;
}

int CmdRegister(Context& c) {
    if (!LoadFile(c, c.opt.args[0])) return kExitFailed;
    // Registering adjusts jog events in the table: compare with the file as read.
    const DeviceConfig fileConfig = c.state.gtypConfig;
    const EventTable fileEvents = c.state.gtypEvents;
    if (!onRegistClicked(c.link, c.op, c.state).succeeded()) return kExitFailed;
    if (!c.opt.verify) return kExitOk;
    c.io.out << '\n';
    return CompareWithDevice(c, c.opt.args[0], fileConfig, fileEvents);
}

int CmdDiff(Context& c) {
    EventFileData data;
    data.config = DeviceConfig{};
    if (!ReadEventFile(c.opt.args[0], data).ok) {
        c.op.Show(Info("ファイルロードエラー"));
        return kExitUsage;
    }
    return CompareWithDevice(c, c.opt.args[0], data.config, data.events);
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
    const Outcome outcome = onCompareClicked(
        c.link, c.op, c.state, [] { return false; }, [&file](const std::string&) { return file; });
    return outcome.succeeded() ? kExitOk : kExitFailed;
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
    return onRunClicked(c.link, c.op, ParseEventNo(c.opt.args[0])).succeeded() ? kExitOk
                                                                               : kExitFailed;
}

int CmdLog(Context& c) {
    // The log window's text: one analysed line per entry, then "解析完了",
    // or a single "Error:" line.
    const Outcome log = readLogText(c.link);
    c.io.out << PrintableText(log.message) << '\n';
    return log.succeeded() ? kExitOk : kExitFailed;
}

int CmdLastError(Context& c) {
    return ShowLastError(c.link, c.op).succeeded() ? kExitOk : kExitFailed;
}

int CmdReset(Context& c) {
    if (!c.opt.yes) c.op.queueAnswer(Answer::No);
    const Outcome outcome = MenuReset(c.link, c.op);
    if (outcome.cancelled()) {
        c.io.err << kProgram << ": nothing was sent (confirm the reset with --yes)\n";
        return kExitFailed;
    }
    return outcome.succeeded() ? kExitOk : kExitFailed;
}

int CmdInit(Context& c) {
    if (!c.opt.yes) c.op.queueAnswer(Answer::No);
    const Outcome outcome = FactoryInitialize(c.link, c.op);
    if (outcome.cancelled()) {
        c.io.err << kProgram << ": nothing was sent (confirm the initialisation with --yes)\n";
        return kExitFailed;
    }
    return outcome.succeeded() ? kExitOk : kExitFailed;
}

int CmdSend(Context& c) {
    const Outcome sent = SendDirectCommand(c.link, c.opt.args[0]);
    c.io.out << ReplyText(sent.message) << std::flush;
    return sent.succeeded() ? kExitOk : kExitFailed;
}

int CmdPorts(Context& c) {
    const UserIdentity user = UserIdentity::Current();
    const auto ports = DetectPorts(SystemPaths{}, PortPath, user);
    std::ostream& out = c.io.out;
    if (ports.empty()) out << "No serial devices found.\n";
    for (const DetectedPort& p : ports) {
        std::string com = p.comNumber ? "COM" + std::to_string(p.comNumber) : "-";
        std::string access;
        if (!p.holders.empty()) {
            access = "in use by";
            for (const auto& h : p.holders) {
                access += " " + (h.program.empty() ? std::string("?") : h.program) + " (pid " +
                          std::to_string(h.pid) + ")";
            }
        } else if (p.mayOpen) {
            access = "may be opened";
        } else {
            access = "no permission: sudo usermod -aG " + (p.group.empty() ? "dialout" : p.group) +
                     " " + user.name + ", then log in again";
        }
        out << p.path << std::string(p.path.size() < 14 ? 14 - p.path.size() : 1, ' ') << com
            << std::string(com.size() < 6 ? 6 - com.size() : 1, ' ') << access << '\n';
        for (const auto& name : p.byId) out << "    " << name << '\n';
    }
    out << "\nPort numbers (" << PortsFilePath() << "):\n";
    for (int n = 1; n <= 4; ++n) {
        const std::string path = PortPath(n);
        const bool present = std::any_of(ports.begin(), ports.end(),
                                         [&](const DetectedPort& p) { return p.comNumber == n; });
        out << "COM" << n << " = " << path << (present ? "" : "  (not present)") << '\n';
    }
    return kExitOk;
}

// A commissioning sheet: the printed table, then a page with the date, the
// port, the settings in words and, when the device answers, its firmware
// and the comparison of the device with the file; every page headed as a
// printout is. With --require-match it fails unless the device was read and
// holds the file; the sheet is written either way.
int CmdReport(Context& c) {
    if (!LoadFile(c, c.opt.args[0])) return kExitUsage;
    const DeviceConfig fileConfig = c.state.gtypConfig;
    const EventTable fileEvents = c.state.gtypEvents;

    std::vector<std::string> lines;
    lines.push_back("試運転記録");
    lines.push_back("イベントファイル  " + c.opt.args[0]);
    lines.push_back("通信ポート        " + c.portName);
    lines.push_back("");
    for (auto& l : SettingsInWords(fileConfig)) lines.push_back(std::move(l));
    lines.push_back("");

    bool matches = false;
    std::string mismatch;
    const OpenStatus st = c.link.port().open();
    const bool connected = st.ok() && probeConnection(c.link).connected;
    if (!connected) {
        lines.push_back("ORVO-7000        未接続（ファームウェアと照合結果なし）");
        mismatch = "the device did not answer";
        if (!st.ok()) {
            c.io.err << kProgram << ": " << c.portName << ": "
                     << PrintableText(portSettingFailure(st).text) << "\n";
        }
    } else {
        const VersionInfo v = SetVersion(c.link);
        lines.push_back("ファームウェア    " + v.lblFirmVersion + "  " + v.lblFirmSUM);
        DeviceConfig deviceConfig;
        EventTable deviceEvents;
        if (AcquireDeviceData(c.link, c.op, deviceConfig, deviceEvents).failed()) {
            lines.push_back("照合              機器を読み出せませんでした。");
            mismatch = "the device could not be read";
        } else {
            const auto found = listDifferences(deviceConfig, deviceEvents, fileConfig, fileEvents);
            if (found.empty()) {
                lines.push_back("照合              " + std::string(kNoDifference));
                matches = true;
            } else {
                lines.push_back("照合              違い " + std::to_string(found.size()) + " 件");
                for (const Difference& d : found) {
                    lines.push_back("  " + d.message);
                    lines.push_back("    ファイル: " + d.fileValue);
                    lines.push_back("    機器:     " + d.deviceValue);
                }
                mismatch = "the device differs from the file in " + std::to_string(found.size()) +
                           (found.size() == 1 ? " setting" : " settings");
            }
        }
    }
    c.link.port().close();

    GridModel grid(fileEvents, fileConfig);
    grid.ReadAllEvents(0);
    const PrintHeading heading{c.opt.args[0], NowPrintDateTime()};
    const PageSource pages = [&](PageRoom room) {
        return PrintPages(grid, heading, {lines}, room);
    };
    std::string error;
    if (!c.writePdf || !*c.writePdf || !(*c.writePdf)(c.opt.pdf, pages, error)) {
        c.io.err << kProgram << ": " << c.opt.pdf << ": "
                 << (error.empty() ? "cannot write a PDF" : error) << "\n";
        return kExitFailed;
    }
    if (c.opt.requireMatch && !matches) {
        c.io.err << kProgram << ": " << mismatch << " (the sheet is written)\n";
        return kExitFailed;
    }
    return kExitOk;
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
        {"register", {CmdRegister, 1, 1, true, "[--verify] FILE"}},
        {"acquire", {CmdAcquire, 1, 1, true, "FILE"}},
        {"compare", {CmdCompare, 1, 1, true, "FILE"}},
        {"diff", {CmdDiff, 1, 1, true, "FILE"}},
        {"show", {CmdShow, 1, 1, false, "FILE"}},
        {"run", {CmdRun, 1, 1, true, "N"}},
        {"log", {CmdLog, 0, 0, true, ""}},
        {"last-error", {CmdLastError, 0, 0, true, ""}},
        {"reset", {CmdReset, 0, 0, true, ""}},
        {"init", {CmdInit, 0, 0, true, ""}},
        {"send", {CmdSend, 1, 1, true, "HEX"}},
        {"ports", {CmdPorts, 0, 0, false, ""}},
        {"report", {CmdReport, 1, 1, false, "[--require-match] FILE --pdf OUT.pdf"}},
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
            throw UsageError{"send: only hexadecimal digits 0-9, A-F, a-f (or TEST), not \"" + t +
                             "\""};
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
        } else if (a == "--verify") {
            opt.verify = true;
        } else if (a == "--json") {
            opt.json = true;
        } else if (a == "--require-match") {
            opt.requireMatch = true;
        } else if (a == "--pdf") {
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
    if (opt.yes && opt.no) throw UsageError{"--yes and --no exclude each other"};
    if (words.empty()) throw UsageError{"no command given"};
    opt.command = words.front();
    opt.args.assign(words.begin() + 1, words.end());
    if (opt.verify && opt.command != "register") throw UsageError{"--verify belongs to register"};
    if (opt.json && opt.command != "diff") throw UsageError{"--json belongs to diff"};
    if (!opt.pdf.empty() && opt.command != "report") throw UsageError{"--pdf belongs to report"};
    if (opt.requireMatch && opt.command != "report") {
        throw UsageError{"--require-match belongs to report"};
    }
    if (opt.command == "report" && opt.pdf.empty()) throw UsageError{"report: give --pdf OUT.pdf"};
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
      << "  register --verify FILE\n"
      << "                   register, then read the whole device back and list every\n"
      << "                   difference from the file (exit 0 only when it holds it)\n"
      << "  compare FILE     compare the device with an event file (first difference)\n"
      << "  diff [--json] FILE\n"
      << "                   read the device and list every difference from the file:\n"
      << "                   settings, then events in order, each with the file's and\n"
      << "                   the device's value; --json gives the same as JSON\n"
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
      << "                   sheet is written either way)\n"
      << "  ports            list the serial devices (ttyUSB, ttyACM, ttyS with a UART)\n"
      << "                   with their /dev/serial/by-id names, the COM number bound\n"
      << "                   to each, and whether this user may open them\n"
      << "\n"
      << "Messages and questions go to standard output, one paragraph each, with the\n"
      << "answer taken after every question; progress goes to standard error.\n"
      << "\n"
      << "Exit status: 0 success, 1 failure (the device refused or did not answer, a\n"
      << "file could not be read or written, compare found a difference, a reset or\n"
      << "initialisation was not confirmed), 2 wrong usage. diff and register --verify:\n"
      << "0 the device holds the file, 1 it differs (or registration failed), 2 wrong\n"
      << "usage or an unreadable file, 3 the device could not be read.\n";
    return s.str();
}

int RunCli(const std::vector<std::string>& args, CliIo& io, const TransportFactory& makeTransport,
           const PdfWriter& writePdf) {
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

    const AnswerPolicy policy = opt.yes                         ? AnswerPolicy::Yes
                                : opt.no || !io.stdinIsTerminal ? AnswerPolicy::No
                                                                : AnswerPolicy::Ask;
    // With --json standard output carries the JSON alone.
    CliOperator op(opt.json ? io.err : io.out, io.err, io.in, policy, io.stderrIsTerminal);

    const Command& cmd = Commands().at(opt.command);
    Transport* transport = makeTransport(port, io.err);
    if (!transport) return kExitFailed;
    if (cmd.device) {
        const OpenStatus st = transport->open();
        if (!st.ok()) {
            io.err << kProgram << ": " << (port.path.empty() ? opt.port : port.path) << ": "
                   << PrintableText(portSettingFailure(st).text) << "\n";
            if (!st.detail.empty()) io.err << st.detail << "\n";
            return opt.command == "diff" ? kExitUnreadable : kExitFailed;
        }
    }
    Link link(*transport);
    Context c{
        io,
        opt,
        link,
        op,
        AppState{},
        &writePdf,
        port.number > 0 ? "COM" + std::to_string(port.number) + " (" + port.path + ")" : port.path};
    const int rc = cmd.run(c);
    io.out << std::flush;
    transport->close();
    return rc;
}

}  // namespace lintor::cli
