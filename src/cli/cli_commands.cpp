#include "cli/cli_commands.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>

#include "base/text_util.h"
#include "cli/cli_render.h"
#include "console/console.h"
#include "events/grid_model.h"
#include "files/event_file.h"
#include "files/print_layout.h"
#include "link/identity.h"
#include "link/maintenance.h"
#include "link/modes.h"
#include "link/port_discovery.h"
#include "log/log_analysis.h"
#include "sync/acquisition.h"
#include "sync/compare.h"
#include "sync/config_sync.h"
#include "sync/registration.h"

namespace lintor::cli {
namespace {

// A load or save failure: the window's message on standard output, the file
// and the system's reason on standard error.
void FileFailure(Context& c, const char* message, const std::string& path,
                 const std::string& reason) {
    c.op.Show(Info(message));
    c.io.err << kProgram << ": ";
    if (reason.find(path) == std::string::npos) c.io.err << path << ": ";
    c.io.err << (reason.empty() ? "failed" : reason) << "\n";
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

int CmdVersion(Context& c) {
    const VersionCheck check = CheckDeviceVersion(c.link, c.op);
    const bool mismatch = !check.matches;
    const VersionInfo v = SetVersion(c.link);
    const bool known = v.lblFirmVersion != "Version Unknown" && v.lblFirmSUM != "SUM Unknown";
    if (c.opt.json) {
        c.io.out << VersionJson(v, check, known && !mismatch,
                                JsonTrailer(c.portName, FirmwareLine(v)));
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

// Reads the device into memory and lists its differences from the file.
// Gives kExitOk, kExitFailed (different) or kExitUnreadable.
int CompareWithDevice(Context& c, const std::string& file, const DeviceConfig& fileConfig,
                      const EventTable& fileEvents) {
    DeviceConfig deviceConfig;
    EventTable deviceEvents;
    if (AcquireDeviceData(c.link, c.op, deviceConfig, deviceEvents).failed()) {
        c.io.err << kProgram << ": the device could not be read\n";
        if (c.opt.json) {
            c.io.out << UnreadJson(file, c.opt.verify, JsonTrailer(c.portName, ""));
        }
        return kExitUnreadable;
    }
    // Yes/no settings compare by meaning: a file may hold 1 where the device says -1.
    const auto found =
        listDifferences(deviceConfig, deviceEvents, fileConfig, fileEvents, YesNoRule::Meaning);
    if (c.opt.json) {
        PrintDifferencesJson(c.io.out, file, found,
                             Sides{fileConfig, fileEvents, deviceConfig, deviceEvents},
                             (c.opt.verify ? ",\"registered\":true" : "") +
                                 JsonTrailer(c.portName, FirmwareLine(SetVersion(c.link))));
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
            c.io.out << NotRegisteredJson(c.opt.args[0], JsonTrailer(c.portName, ""));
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

// A routine that asks before it changes the device: without --yes the
// question is answered No, and the run says what confirms it.
int ConfirmedOnly(Context& c, Outcome (*routine)(Link&, Operator&), const char* what) {
    if (!c.opt.yes) c.op.queueAnswer(Answer::No);
    const Outcome outcome = routine(c.link, c.op);
    if (outcome.cancelled()) {
        c.io.err << kProgram << ": nothing was sent (confirm the " << what << " with --yes)\n";
        return kExitFailed;
    }
    return outcome.succeeded() ? kExitOk : kExitFailed;
}

int CmdReset(Context& c) {
    return ConfirmedOnly(c, MenuReset, "reset");
}

int CmdInit(Context& c) {
    return ConfirmedOnly(c, FactoryInitialize, "initialisation");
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

int CmdPorts(Context& c) {
    const UserIdentity user = UserIdentity::Current();
    const auto ports = DetectPorts(SystemPaths{}, PortPath, user);
    if (c.opt.json) {
        PrintPortsJson(c.io.out, ports, JsonTrailer(c.portName, ""));
    } else {
        PrintPorts(c.io.out, ports, user);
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

    SheetFacts facts{c.opt.args[0], c.portName, fileConfig};
    std::string mismatch;
    const OpenStatus st = c.link.port().open();
    facts.connected = st.ok() && probeConnection(c.link).connected;
    if (!facts.connected) {
        mismatch = "the device did not answer";
        if (!st.ok()) {
            c.io.err << kProgram << ": " << c.portName << ": "
                     << PrintableText(portSettingFailure(st).text) << "\n";
        }
    } else {
        const VersionInfo v = SetVersion(c.link);
        facts.firmware = v.lblFirmVersion + "  " + v.lblFirmSUM;
        DeviceConfig deviceConfig;
        EventTable deviceEvents;
        c.foundMode = QueryDeviceMode(c.link);
        facts.read = AcquireDeviceData(c.link, c.op, deviceConfig, deviceEvents).succeeded();
        RestoreMode(c);
        if (!facts.read) {
            mismatch = "the device could not be read";
        } else {
            facts.found = listDifferences(deviceConfig, deviceEvents, fileConfig, fileEvents,
                                          YesNoRule::Meaning);
            if (!facts.found.empty()) {
                mismatch = "the device differs from the file in " +
                           std::to_string(facts.found.size()) +
                           (facts.found.size() == 1 ? " setting" : " settings");
            }
        }
    }
    c.link.port().close();

    GridModel grid(fileEvents, fileConfig);
    grid.ReadAllEvents(0);
    const PrintHeading heading{c.opt.args[0], NowPrintDateTime()};
    const std::vector<std::string> lines = SheetLines(facts);
    const PageSource pages = [&](PageRoom room) {
        return PrintPages(grid, heading, {lines}, room);
    };
    std::string error;
    if (!WritePdfFile(c, pages, error)) {
        FileFailure(c, "印刷はキャンセルされたか、または印刷のエラーです。", c.opt.pdf, error);
        return kExitFailed;
    }
    const bool matches = facts.read && facts.found.empty();
    if (c.opt.requireMatch && !matches) {
        c.io.err << kProgram << ": " << mismatch << " (the sheet is written)\n";
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace

Mode WorkMode(const std::string& command) {
    if (command == "send") return Mode::Direct;
    for (const char* c : {"register", "acquire", "compare", "diff", "run"}) {
        if (command == c) return Mode::Set;
    }
    return Mode::None;
}

void RestoreMode(Context& c) {
    if (c.foundMode.empty() || c.foundMode == modeWord(c.workMode)) return;
    if (const protocol::Command* back = protocol::modeCommand(c.foundMode)) c.link.transact(*back);
    c.foundMode.clear();
}

const Command* FindCommand(const std::string& name) {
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
    const auto it = table.find(name);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace lintor::cli
