#include "cli/cli_app.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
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

// The tool's version: "3.3.0".
std::string ToolVersion() {
    return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + "." +
           std::to_string(kVersionRevision);
}

struct Options {
    std::string port = "COM1";
    bool portGiven = false;
    bool yes = false;
    bool no = false;
    bool verify = false;    // register --verify
    bool json = false;      // diff, register --verify, version, ports: --json
    bool progress = false;  // a progress line at every step, also on a pipe
    bool showVersion = false;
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
    // The mode the device was found in before a command that switches modes
    // for its work, and the mode of that work; restored after it.
    std::string foundMode = {};
    Mode workMode = Mode::None;
};

// Thrown when a line is about to be sent after a signal asked the run to stop.
struct Interrupted {
    int signal;
};

// The device line of one run. Before each line it asks whether a signal came
// (the line in flight is always finished); it notes the last event line
// ("REGIST nn" or "DELETE nn") the device accepted.
class RunTransport : public Transport {
public:
    RunTransport(Transport& inner, std::function<int()> pending)
        : inner_(inner), pending_(std::move(pending)) {}
    OpenStatus open() override { return inner_.open(); }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    int portNumber() const override { return inner_.portNumber(); }
    void setPortNumber(int n) override { inner_.setPortNumber(n); }
    // Called once, before the first line of the command's own work.
    void beforeFirstLine(std::function<void()> first) { first_ = std::move(first); }

    bool write(const std::string& text) override {
        if (first_) {
            auto first = std::move(first_);
            first_ = nullptr;
            first();
        }
        if (!stopping_ && pending_) {
            if (const int sig = pending_(); sig != 0) {
                stopping_ = true;  // the lines that restore the mode may go
                throw Interrupted{sig};
            }
        }
        eventLine_ = 0;
        if (text.rfind("REGIST ", 0) == 0 || text.rfind("DELETE ", 0) == 0) {
            eventLine_ = std::strtol(text.substr(7, 2).c_str(), nullptr, 16);
        }
        return inner_.write(text);
    }
    std::string readAll() override {
        std::string reply = inner_.readAll();
        if (eventLine_ > 0 && CheckResponse(SplitReply(reply)).empty()) lastEvent_ = eventLine_;
        eventLine_ = 0;
        return reply;
    }
    void wait(int ms) override { inner_.wait(ms); }

    // The last event the device accepted from a REGIST or DELETE line, 0 for none.
    int lastEventAccepted() const { return lastEvent_; }
    // The signal that came, checked once more after the work (0: none).
    int pendingSignal() const { return pending_ ? pending_() : 0; }

private:
    Transport& inner_;
    std::function<int()> pending_;
    std::function<void()> first_;
    bool stopping_ = false;
    int eventLine_ = 0;
    int lastEvent_ = 0;
};

// The mode a command puts the device in for its own work; None for commands
// that leave the mode alone (version brackets its own) or set it on purpose.
// report, which opens the port itself, keeps the mode on its own.
Mode WorkMode(const std::string& command) {
    if (command == "send") return Mode::Direct;
    for (const char* c : {"register", "acquire", "compare", "diff", "run"}) {
        if (command == c) return Mode::Set;
    }
    return Mode::None;
}

// Puts the device back into the mode it was found in, as the version check's
// temporary SET bracket does: the found word, reply ignored.
void RestoreMode(Context& c) {
    if (c.foundMode.empty() || c.foundMode == modeWord(c.workMode)) return;
    if (const protocol::Command* back = protocol::modeCommand(c.foundMode)) c.link.transact(*back);
    c.foundMode.clear();
}

// A load or save failure: the window's message on standard output, the file
// and the system's reason on standard error.
void FileFailure(Context& c, const char* message, const std::string& path,
                 const std::string& reason) {
    c.op.Show(Info(message));
    c.io.err << kProgram << ": ";
    if (reason.find(path) == std::string::npos) c.io.err << path << ": ";
    c.io.err << (reason.empty() ? "failed" : reason) << "\n";
}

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
    if (const EventFileResult r = ReadEventFile(path, data); !r.ok) {
        FileFailure(c, "ファイルロードエラー", path, r.error);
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

std::string JsonString(const std::string& text);
std::string JsonTrailer(const Context& c, const std::string& firmware);
std::string FirmwareLine(const VersionInfo& v);

int CmdVersion(Context& c) {
    const VersionCheck check = CheckDeviceVersion(c.link, c.op);
    const bool mismatch = !check.matches;
    const VersionInfo v = SetVersion(c.link);
    const bool known = v.lblFirmVersion != "Version Unknown" && v.lblFirmSUM != "SUM Unknown";
    if (c.opt.json) {
        const int major = check.deviceMajor;
        c.io.out << "{\"program\":" << JsonString(v.lblVersion)
                 << ",\"programMajor\":" << kVersionMajor
                 << ",\"firmwareShown\":" << JsonString(v.lblFirmVersion) << ",\"firmwareMajor\":"
                 << (major < 0 ? std::string("null") : std::to_string(major)) << ",\"sum\":"
                 << (v.lblFirmSUM == "SUM Unknown" ? "null" : JsonString(v.lblFirmSUM))
                 << ",\"sumShown\":" << JsonString(v.lblFirmSUM)
                 << ",\"matches\":" << (known && !mismatch ? "true" : "false")
                 << JsonTrailer(c, FirmwareLine(v)) << "}\n";
        return known && !mismatch ? kExitOk : kExitFailed;
    }
    if (c.op.messageCount() > 0) c.io.out << '\n';
    c.io.out << v.lblTitle << ' ' << v.lblVersion << '\n'
             << VisibleText(v.lblFirmVersion) << '\n'
             << VisibleText(v.lblFirmSUM) << '\n';
    return known && !mismatch ? kExitOk : kExitFailed;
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

// The stored value of the field behind a difference: a number, a text, or
// for "Commands" the four texts; for a flag, the event's whole Flags byte.
std::string RawJson(const Difference& d, const DeviceConfig& config, const EventTable& events) {
    if (d.eventNo == 0) {
        const std::map<std::string, int> numbers = {
            {"AutoRun", config.AutoRun},           {"AutoRunEvent", config.AutoRunEvent},
            {"RunByEventNo", config.RunByEventNo}, {"MoveUnit", config.MoveUnit},
            {"LimitEnable", config.LimitEnable},   {"LimitLogic", config.LimitLogic},
            {"FullStep", config.FullStep},         {"CurrentDown", config.CurrentDown},
        };
        if (auto it = numbers.find(d.field); it != numbers.end()) return std::to_string(it->second);
        return d.field == "DefaultInit" ? JsonString(config.DefaultInit) : "null";
    }
    const EventRecord& e = events[d.eventNo];
    if (d.field == "Category") return std::to_string(e.Category);
    if (StartsWith(d.field, "Flags")) return std::to_string(e.Flags);
    if (d.field == "Parameter") return std::to_string(e.Parameter);
    if (d.field == "NextEvent") return std::to_string(e.NextEvent);
    if (d.field == "JogOption") return JsonString(e.Commands[1]);
    if (d.field == "Commands") {
        std::string list = "[";
        for (std::size_t i = 0; i < e.Commands.size(); ++i)
            list += (i ? "," : "") + JsonString(e.Commands[i]);
        return list + "]";
    }
    return "null";
}

// The fields every JSON document ends with: the tool, its version, the port
// and the firmware's version line (null when the device did not give it).
std::string JsonTrailer(const Context& c, const std::string& firmware) {
    return ",\"tool\":\"lintor-cli\",\"toolVersion\":" + JsonString(ToolVersion()) +
           ",\"port\":" + JsonString(c.portName) +
           ",\"firmware\":" + (firmware.empty() ? "null" : JsonString(firmware));
}

// The firmware's version line, "" when the device does not give it.
std::string FirmwareLine(const VersionInfo& v) {
    return v.lblFirmVersion == "Version Unknown" ? std::string() : v.lblFirmVersion;
}
std::string FirmwareLine(Context& c) {
    return FirmwareLine(SetVersion(c.link));
}

// Both sides of a comparison: what the file holds and what the device holds.
struct Sides {
    const DeviceConfig& fileConfig;
    const EventTable& fileEvents;
    const DeviceConfig& deviceConfig;
    const EventTable& deviceEvents;
};

void PrintDifferencesJson(std::ostream& out, const std::string& file,
                          const std::vector<Difference>& found, const Sides& sides,
                          const std::string& trailer) {
    out << "{\"file\":" << JsonString(file) << ",\"equal\":" << (found.empty() ? "true" : "false")
        << ",\"differences\":[";
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Difference& d = found[i];
        out << (i ? "," : "") << "\n {\"event\":"
            << (d.eventNo == 0 ? std::string("null") : std::to_string(d.eventNo))
            << ",\"field\":" << JsonString(d.field) << ",\"message\":" << JsonString(d.message)
            << ",\"file\":" << JsonString(d.fileValue)
            << ",\"device\":" << JsonString(d.deviceValue)
            << ",\"fileRaw\":" << RawJson(d, sides.fileConfig, sides.fileEvents)
            << ",\"deviceRaw\":" << RawJson(d, sides.deviceConfig, sides.deviceEvents) << "}";
    }
    out << (found.empty() ? "" : "\n") << "]" << trailer << "}\n";
}

// Reads the device into memory and lists its differences from the file.
// Gives kExitOk, kExitFailed (different) or kExitUnreadable.
int CompareWithDevice(Context& c, const std::string& file, const DeviceConfig& fileConfig,
                      const EventTable& fileEvents) {
    DeviceConfig deviceConfig;
    EventTable deviceEvents;
    if (AcquireDeviceData(c.link, c.op, deviceConfig, deviceEvents).failed()) {
        c.io.err << kProgram << ": the device could not be read\n";
        if (c.opt.json) {
            c.io.out << "{\"file\":" << JsonString(file) << ",\"equal\":null,\"differences\":null"
                     << (c.opt.verify ? ",\"registered\":true" : "") << JsonTrailer(c, "") << "}\n";
        }
        return kExitUnreadable;
    }
    // Yes/no settings compare by meaning: a file may hold 1 where the device says -1.
    const auto found =
        listDifferences(deviceConfig, deviceEvents, fileConfig, fileEvents, YesNoRule::Meaning);
    if (c.opt.json) {
        PrintDifferencesJson(
            c.io.out, file, found, Sides{fileConfig, fileEvents, deviceConfig, deviceEvents},
            (c.opt.verify ? ",\"registered\":true" : "") + JsonTrailer(c, FirmwareLine(c)));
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
    const int yes = c.op.yesAnswers();
    const bool registered = onRegistClicked(c.link, c.op, c.state).succeeded();
    if (c.op.yesAnswers() > yes) {
        // The operator had the device reset: it starts in its own mode, which
        // the read-back keeps.
        c.foundMode = c.opt.verify && registered ? QueryDeviceMode(c.link) : std::string();
    }
    if (!registered) {
        if (c.opt.json) {
            c.io.out << "{\"file\":" << JsonString(c.opt.args[0])
                     << ",\"registered\":false,\"equal\":null,\"differences\":null"
                     << JsonTrailer(c, "") << "}\n";
        }
        return kExitFailed;
    }
    if (!c.opt.verify) return kExitOk;
    if (!c.opt.json) c.io.out << '\n';
    return CompareWithDevice(c, c.opt.args[0], fileConfig, fileEvents);
}

int CmdDiff(Context& c) {
    EventFileData data;
    data.config = DeviceConfig{};
    if (const EventFileResult r = ReadEventFile(c.opt.args[0], data); !r.ok) {
        FileFailure(c, "ファイルロードエラー", c.opt.args[0], r.error);
        return kExitUsage;
    }
    return CompareWithDevice(c, c.opt.args[0], data.config, data.events);
}

int CmdAcquire(Context& c) {
    // The table starts unchanged, so the offer to save is never made.
    const AcquireOutcome outcome = onAcquireClicked(c.link, c.op, c.state, [] { return false; });
    if (!outcome.acquired) return kExitFailed;
    if (c.opt.args[0] == "-") {  // the file's bytes on standard output
        const std::vector<uint8_t> bytes = EncodeEventFile(c.state.gtypEvents, c.state.gtypConfig);
        c.io.out.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        c.io.out.flush();
        if (c.io.out) return kExitOk;
        FileFailure(c, "ファイルセーブエラー", "standard output", "cannot write");
        return kExitFailed;
    }
    const EventFileResult saved =
        WriteEventFile(c.opt.args[0], c.state.gtypEvents, c.state.gtypConfig);
    if (!saved.ok) {
        FileFailure(c, "ファイルセーブエラー", c.opt.args[0], saved.error);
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
    if (!sent.succeeded()) return kExitFailed;
    // The status line says whether the device took the command; an empty
    // line is answered by the idle reply.
    const std::string refused = c.opt.args[0].empty()
                                    ? (sent.message == kIdleReply ? "" : "not the idle reply")
                                    : CheckResponse(SplitReply(sent.message));
    if (refused.empty()) return kExitOk;
    c.io.err << kProgram << ": the device refused the command: " << PrintableText(refused) << "\n";
    return kExitFailed;
}

std::string SourceWord(PortSource s) {
    return s == PortSource::Environment ? "environment"
           : s == PortSource::PortsFile ? "ports-file"
                                        : "default";
}

bool LeadsToTerminal(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

void PrintPortsJson(Context& c, const std::vector<DetectedPort>& ports) {
    std::ostream& out = c.io.out;
    out << "{\"devices\":[";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const DetectedPort& p = ports[i];
        out << (i ? "," : "") << "\n {\"path\":" << JsonString(p.path) << ",\"byId\":[";
        for (std::size_t k = 0; k < p.byId.size(); ++k)
            out << (k ? "," : "") << JsonString(p.byId[k]);
        out << "],\"com\":" << (p.comNumber ? std::to_string(p.comNumber) : "null")
            << ",\"mayOpen\":" << (p.mayOpen ? "true" : "false")
            << ",\"group\":" << JsonString(p.group) << ",\"holders\":[";
        for (std::size_t k = 0; k < p.holders.size(); ++k) {
            out << (k ? "," : "") << "{\"pid\":" << p.holders[k].pid
                << ",\"program\":" << JsonString(p.holders[k].program) << "}";
        }
        out << "]}";
    }
    out << (ports.empty() ? "" : "\n") << "],\"bindings\":[";
    for (int n = 1; n <= 4; ++n) {
        const PortBinding b = PortBindingOf(n);
        out << (n > 1 ? "," : "") << "\n {\"com\":" << n << ",\"path\":" << JsonString(b.path)
            << ",\"source\":\"" << SourceWord(b.source) << "\",\"origin\":" << JsonString(b.origin)
            << ",\"present\":" << (LeadsToTerminal(b.path) ? "true" : "false") << "}";
    }
    out << "\n]" << JsonTrailer(c, "") << "}\n";
}

int CmdPorts(Context& c) {
    const UserIdentity user = UserIdentity::Current();
    const auto ports = DetectPorts(SystemPaths{}, PortPath, user);
    if (c.opt.json) {
        PrintPortsJson(c, ports);
        return kExitOk;
    }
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
    // Each binding with where it comes from; present when the path leads to a
    // terminal device (a symbolic link to one included).
    out << "\nPort numbers:\n";
    for (int n = 1; n <= 4; ++n) {
        const PortBinding b = PortBindingOf(n);
        const bool present = LeadsToTerminal(b.path);
        const std::string from = b.source == PortSource::Environment ? "from " + b.origin
                                 : b.source == PortSource::PortsFile ? "from " + b.origin
                                                                     : "default";
        out << "COM" << n << " = " << b.path << "  (" << from << ")"
            << (present ? "" : "  (not present)") << '\n';
    }
    return kExitOk;
}

// Draws the PDF into a fresh file of the temporary folder, then writes its
// bytes to the named file exactly as named (any bytes, UTF-8 or not) through
// the same safe replacement as event files.
bool WritePdfFile(Context& c, const PageSource& pages, std::string& error) {
    if (!c.writePdf || !*c.writePdf) {
        error = "cannot write a PDF";
        return false;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string temp = std::string(tmp && *tmp ? tmp : "/tmp") + "/lintor-report-XXXXXX.pdf";
    const int fd = ::mkstemps(temp.data(), 4);
    if (fd < 0) {
        error = "cannot create a temporary file in " + temp.substr(0, temp.rfind('/'));
        return false;
    }
    ::close(fd);
    bool ok = (*c.writePdf)(temp, pages, error);
    if (ok) {
        std::ifstream in(temp, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        if (c.opt.pdf == "-") {  // the PDF on standard output
            c.io.out.write(reinterpret_cast<const char*>(bytes.data()),
                           static_cast<std::streamsize>(bytes.size()));
            c.io.out.flush();
            ok = static_cast<bool>(c.io.out);
            if (!ok) error = "cannot write to standard output";
        } else {
            const EventFileResult saved = WriteFileBytes(c.opt.pdf, bytes);
            ok = saved.ok;
            if (!ok) error = saved.error;
        }
    }
    ::unlink(temp.c_str());
    return ok;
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
    c.workMode = Mode::Set;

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
        c.foundMode = QueryDeviceMode(c.link);
        const bool read = AcquireDeviceData(c.link, c.op, deviceConfig, deviceEvents).succeeded();
        RestoreMode(c);
        if (!read) {
            lines.push_back("照合              機器を読み出せませんでした。");
            mismatch = "the device could not be read";
        } else {
            const auto found = listDifferences(deviceConfig, deviceEvents, fileConfig, fileEvents,
                                               YesNoRule::Meaning);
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
    if (!WritePdfFile(c, pages, error)) {
        FileFailure(c, "印刷はキャンセルされたか、または印刷のエラーです。", c.opt.pdf, error);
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
    if (opt.json && opt.command != "diff" && opt.command != "version" && opt.command != "ports" &&
        !(opt.command == "register" && opt.verify)) {
        throw UsageError{"--json belongs to diff, register --verify, version and ports"};
    }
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
        if (opt.showVersion) {
            io.out << kProgram << " " << ToolVersion() << " (" << kProgramTitle << " "
                   << programVersionText() << ")\n";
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
    // With --json, or a file written to standard output ("-"), standard output
    // carries that alone and the messages go to standard error.
    const bool dataOnStdout = opt.json || (opt.command == "acquire" && opt.args[0] == "-") ||
                              (opt.command == "report" && opt.pdf == "-");
    CliOperator op(dataOnStdout ? io.err : io.out, io.err, io.in, policy, io.stderrIsTerminal,
                   opt.progress);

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
    RunTransport line(*transport, io.pendingSignal);
    Link link(line);
    Context c{
        io,
        opt,
        link,
        op,
        AppState{},
        &writePdf,
        port.number > 0 ? "COM" + std::to_string(port.number) + " (" + port.path + ")" : port.path};
    int rc = kExitFailed;
    int signal = 0;
    try {
        if (cmd.device && WorkMode(opt.command) != Mode::None) {
            // The mode is asked for only when the command goes to the device
            // (not for a file that cannot be read).
            c.workMode = WorkMode(opt.command);
            line.beforeFirstLine([&c] { c.foundMode = QueryDeviceMode(c.link); });
        }
        rc = cmd.run(c);
        signal = line.pendingSignal();
    } catch (const Interrupted& stop) {
        signal = stop.signal;
    }
    if (signal != 0) {
        op.ProgressHide();
        io.out << std::flush;
        io.err << kProgram << ": interrupted";
        if (opt.command == "register") {
            const int n = line.lastEventAccepted();
            if (n > 0) {
                io.err << " after event " << n << ": the device holds events 1-" << n
                       << " of the file";
            } else {
                io.err << " before event 1: the device holds none of the file's events";
            }
        }
        io.err << "\n";
        rc = 128 + signal;
    }
    try {
        RestoreMode(c);
    } catch (const Interrupted&) {
    }
    io.out << std::flush;
    transport->close();
    return rc;
}

}  // namespace lintor::cli
