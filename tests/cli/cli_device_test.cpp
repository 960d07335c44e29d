// lintor-cli against the simulator's device engine, in-process: exit
// statuses, the mode left behind, interruptions, file failures, the listing
// of differences and of the port bindings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "cli/cli_app.h"
#include "files/event_file.h"
#include "support/fake_transport.h"
#include "support/sim_device.h"
#include "support/temp_dir.h"

namespace lintor::cli {
namespace {

using test::FakeTransport;
using test::SimDevice;

// True when `part` occurs anywhere in `text`.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct ToolRun {
    int rc = -1;
    std::string out;
    std::string err;
    std::vector<std::string> pdfPaths;  // the paths the PDF writer was given
};

// One run of the tool on the fake port. `pdfOk`: the PDF writer writes a
// small file and succeeds, or fails.
ToolRun RunOn(FakeTransport& port, const std::vector<std::string>& args,
              std::function<int()> signal = {}, bool pdfOk = true) {
    std::ostringstream out, err;
    std::istringstream in;
    // Standard input is empty and never a terminal; `signal` goes into CliIo, and the tool asks it
    // for a pending signal number, 0 meaning none.
    CliIo io{out, err, in, false, false, std::move(signal)};
    ToolRun r;
    // The writer records each path it is given; when failing it sets the error text the tool
    // reports, and when succeeding it writes the nine-byte header line to that path.
    PdfWriter pdf = [&r, pdfOk](const std::string& path, const PageSource&, std::string& error) {
        r.pdfPaths.push_back(path);
        if (!pdfOk) {
            error = "the printer engine failed";
            return false;
        }
        std::ofstream(path, std::ios::binary) << "%PDF-1.4\n";
        return true;
    };
    // The factory ignores the port choice and always returns the bench's port.
    r.rc = RunCli(
        args, io, [&port](const PortChoice&, std::ostream&) -> Transport* { return &port; }, pdf);
    r.out = out.str();
    r.err = err.str();
    return r;
}

struct Bench {
    // A simulated device attached to the fake port: the simulator answers what the tool sends, and
    // the port keeps the texts sent.
    SimDevice sim;
    FakeTransport port;
    Bench() { sim.attach(port); }
    explicit Bench(const std::string& firmware) {
        // The device is replaced before it is attached, so the port talks to a device reporting
        // `firmware`.
        sim.device = orvosim::Device(firmware);
        sim.device.SetInstant(true);
        sim.attach(port);
    }
    ToolRun run(const std::vector<std::string>& args, std::function<int()> signal = {}) {
        return RunOn(port, args, std::move(signal));
    }
};

// A small table: three events with commands, settings that differ from the
// factory state.
EventFileData Table() {
    EventFileData d;
    d.config = DeviceConfig::StartValues();
    // 4096 + 200 = 4296, the device value later seen as deviceRaw when a file says 1.
    d.config.MoveUnit = 4096 + 200;
    for (int n : {1, 2, 5}) d.events[n].Commands[0] = "0486400000";
    d.events[2].Flags = EventFlags::PositionAbsolute;
    return d;
}

std::string Save(const test::TempDir& dir, const std::string& name, const EventFileData& d) {
    const std::string path = dir.file(name);
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value; a
    // failed write is reported and the path is still returned.
    EXPECT_TRUE(WriteEventFile(path, d.events, d.config).ok);
    return path;
}

// The statuses the manual gives each command, from the roff source of its
// "Exit status of each command" section: ".TP", ".B name", then the text,
// whose ";"-separated parts each begin with a status.
std::map<std::string, std::set<int>> ManualStatuses() {
    // A missing manual gives an empty table, which the caller's check for 16 commands catches.
    std::ifstream in(std::string(LINTOR_SOURCE_DIR) + "/man/lintor-cli.1");
    std::string line;
    // The loop body is empty: the condition itself reads each line and tests it against the
    // section heading.
    while (std::getline(in, line) && line != ".SS \"Exit status of each command\"") {
    }
    std::map<std::string, std::set<int>> table;
    std::string name, text;
    // flush turns one entry's text into statuses: for "0 when ...; 1 when ..." the parts "0 when
    // ..." and " 1 when ..." give {0, 1}, and a part that does not start with a number followed by
    // a space gives nothing.
    auto flush = [&] {
        if (name.empty()) return;
        std::stringstream parts(text);
        std::string part;
        while (std::getline(parts, part, ';')) {
            std::smatch m;
            if (std::regex_search(part, m, std::regex("^\\s*([0-9]+) ")))
                table[name].insert(std::stoi(m[1]));
        }
        name.clear();
        text.clear();
    };
    // Reading stops at the next .SH heading, which ends the section.
    while (std::getline(in, line) && line.rfind(".SH", 0) != 0) {
        // .TP opens a new entry, so the entry collected so far is stored first.
        if (line == ".TP") {
            flush();
        } else if (line.rfind(".B ", 0) == 0 && name.empty()) {
            name = std::regex_replace(line.substr(3), std::regex("\\\\"), "");
        } else {
            // Every other line, a later .B included, joins the text after a space.
            text += " " + line;
        }
    }
    // The last entry has no .TP after it, so it is stored here.
    flush();
    return table;
}

// Every command's exit statuses in the cases that give them, each one a
// status the manual gives that command, and every status the manual gives
// met by a case.
TEST(CliStatuses, EveryCommandExitsAsTheManualSays) {
    const auto manual = ManualStatuses();
    // Sixteen commands, each named by the cases below: version, mode, register, register --verify,
    // acquire, compare, diff, show, run, log, last-error, reset, init, send, ports and report.
    ASSERT_EQ(manual.size(), 16u);
    const test::TempDir dir;
    const EventFileData table = Table();
    const std::string file = Save(dir, "table.ovx", table);
    const std::string missing = dir.file("missing.ovx");
    const std::string locked = dir.file("locked.ovx");
    // A read-only file (mode 0444), so writing over it fails: acquire and report exit 1 on it.
    std::ofstream(locked) << "x";
    ::chmod(locked.c_str(), 0444);

    // Sim answers as the simulator does; Silent answers nothing; OldFirmware reports firmware of
    // major version 2; Registered has the file registered before the case runs; ViewRefused fails
    // the VIEW command.
    enum Device { Sim, Silent, OldFirmware, Registered, ViewRefused };
    struct Case {
        const char* command;  // as the manual names it
        std::vector<std::string> args;
        Device device;
        int rc;
    };
    // Statuses that differ between commands: diff gives 2 for a missing file and 3 for a silent
    // device, while compare gives 1 for a missing file; run 7 on the registered table, which has
    // no event 7, gives 1; show needs no device; report without --pdf is a usage error.
    const std::vector<Case> cases = {
        {"version", {"version"}, Sim, 0},
        {"version", {"version"}, Silent, 1},
        {"version", {"version"}, OldFirmware, 1},
        {"version", {"version", "x"}, Sim, 2},
        {"mode", {"mode"}, Sim, 0},
        {"mode", {"mode", "SET"}, Sim, 0},
        {"mode", {"mode"}, Silent, 1},
        {"mode", {"mode", "TURBO"}, Sim, 2},
        {"register", {"register", file}, Sim, 0},
        {"register", {"register", file}, Silent, 1},
        {"register", {"register", missing}, Sim, 1},
        {"register", {"register"}, Sim, 2},
        {"register --verify", {"register", "--verify", file}, Sim, 0},
        {"register --verify", {"register", "--verify", file}, Silent, 1},
        {"register --verify", {"register", "--verify"}, Sim, 2},
        {"register --verify", {"register", "--verify", file}, ViewRefused, 3},
        {"acquire", {"acquire", dir.file("out.ovx")}, Sim, 0},
        {"acquire", {"acquire", dir.file("out2.ovx")}, Silent, 1},
        {"acquire", {"acquire", locked}, Sim, 1},
        {"acquire", {"acquire"}, Sim, 2},
        {"compare", {"compare", file}, Registered, 0},
        {"compare", {"compare", file}, Sim, 1},
        {"compare", {"compare", missing}, Registered, 1},
        {"compare", {"compare"}, Sim, 2},
        {"diff", {"diff", file}, Registered, 0},
        {"diff", {"diff", file}, Sim, 1},
        {"diff", {"diff", missing}, Sim, 2},
        {"diff", {"diff", file}, Silent, 3},
        {"show", {"show", file}, Silent, 0},
        {"show", {"show", missing}, Silent, 1},
        {"show", {"show"}, Silent, 2},
        {"run", {"run", "1"}, Registered, 0},
        {"run", {"run", "7"}, Registered, 1},
        {"run", {"run", "63"}, Sim, 2},
        {"log", {"log"}, Sim, 0},
        {"log", {"log"}, Silent, 1},
        {"log", {"log", "x"}, Sim, 2},
        {"last-error", {"last-error"}, Sim, 0},
        {"last-error", {"last-error"}, Silent, 1},
        {"last-error", {"last-error", "x"}, Sim, 2},
        {"reset", {"--yes", "reset"}, Sim, 0},
        {"reset", {"reset"}, Sim, 1},
        {"reset", {"--yes", "reset"}, Silent, 1},
        {"reset", {"reset", "x"}, Sim, 2},
        {"init", {"--yes", "init"}, Sim, 0},
        {"init", {"init"}, Sim, 1},
        {"init", {"--yes", "init"}, Silent, 1},
        {"init", {"init", "x"}, Sim, 2},
        {"send", {"send", "0301FF"}, Sim, 0},
        {"send", {"send", ""}, Sim, 0},
        {"send", {"send", "0201"}, Sim, 1},  // answered with a device error
        {"send", {"send", "0301FF"}, Silent, 1},
        {"send", {"send", "0301FG"}, Sim, 2},
        {"ports", {"ports"}, Silent, 0},
        {"ports", {"ports", "x"}, Silent, 2},
        {"report", {"report", file, "--pdf", dir.file("sheet.pdf")}, Registered, 0},
        {"report", {"report", file, "--pdf", locked}, Sim, 1},
        {"report", {"report", missing, "--pdf", dir.file("x.pdf")}, Sim, 2},
        {"report", {"report", file}, Sim, 2},
    };
    std::map<std::string, std::set<int>> met;
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        Bench bench(c.device == OldFirmware ? "ORVO-7000_2.03[A]" : orvosim::kFirmware);
        // With no responder the fake answers nothing.
        if (c.device == Silent) bench.port.responder = nullptr;
        if (c.device == Registered) {
            // Registered cases first register the file in a run of their own, which must succeed.
            ASSERT_EQ(bench.run({"register", file}).rc, 0);
        }
        // VIEW is made to fail, so register --verify exits 3.
        if (c.device == ViewRefused) bench.sim.device.ForceError("VIEW", 0x05);
        const ToolRun r = bench.run(c.args);
        EXPECT_EQ(r.rc, c.rc) << r.out << r.err;
        // Each case's status must be one the manual lists for that command.
        ASSERT_TRUE(manual.count(c.command)) << c.command;
        EXPECT_TRUE(manual.at(c.command).count(c.rc)) << "the manual does not give " << c.rc;
        met[c.command].insert(c.rc);
    }
    for (const auto& [command, statuses] : manual) {
        EXPECT_EQ(met[command], statuses) << command;
    }
}

// Every command that switches modes for its work leaves the device in the
// mode it found.
TEST(CliModes, CommandsPutTheDeviceBackInTheModeTheyFound) {
    const test::TempDir dir;
    const std::string file = Save(dir, "table.ovx", Table());
    const std::vector<std::vector<std::string>> commands = {
        {"--no", "register", file},
        {"--no", "register", "--verify", file},
        {"acquire", dir.file("back.ovx")},
        {"compare", file},
        {"diff", file},
        {"run", "1"},
        {"send", "0301FF"},
        {"version"},
        {"log"},
        {"report", file, "--pdf", dir.file("sheet.pdf")},
    };
    // Each start mode is crossed with each command: three modes and ten commands give thirty fresh
    // benches.
    for (const char* start : {"SET", "DIRECT", "NORMAL"}) {
        for (const auto& args : commands) {
            std::string line = start;
            for (const auto& a : args) line += " " + a;
            SCOPED_TRACE(line);
            Bench bench;
            // In SET mode one event is registered, so run 1 has something to run; only then is the
            // start mode entered.
            bench.sim.answer("SET\r\n");
            bench.sim.answer("REGIST 01 00 00 00  0486400000\r\n");
            bench.sim.answer(std::string(start) + "\r\n");
            ASSERT_EQ(orvosim::ModeName(bench.sim.device.mode()), std::string(start));
            const auto before = bench.sim.device.mode();
            const ToolRun r = bench.run(args);
            EXPECT_EQ(bench.sim.device.mode(), before) << r.out << r.err;
        }
    }
    // A reset the operator asked for leaves the device as it starts up.
    Bench bench;
    // The bench starts in DIRECT, yet after --yes register has reset the device it is in NORMAL,
    // and DIRECT was not the last text sent: the reset, not a mode restore, leaves the mode.
    bench.sim.answer("DIRECT\r\n");
    EXPECT_EQ(bench.run({"--yes", "register", file}).rc, 0);
    EXPECT_EQ(bench.sim.device.mode(), orvosim::Mode::Normal);
    EXPECT_NE(bench.port.texts().back(), "DIRECT\r\n");
}

// SIGINT or SIGTERM during a registration: the line in flight is finished,
// nothing more of the file is sent, the mode is put back, and the tool says
// how far the device got.
TEST(CliInterrupt, RegistrationStopsAfterTheLineInFlight) {
    const test::TempDir dir;
    const std::string file = Save(dir, "table.ovx", Table());
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        Bench bench;  // in NORMAL mode
        // The signal arrives while event 4 is on its way.
        auto pending = [&bench, sig] {
            // The signal stays pending from the moment a DELETE 04 line has been sent.
            for (const auto& t : bench.port.texts())
                if (t.rfind("DELETE 04", 0) == 0) return sig;
            return 0;
        };
        const ToolRun r = bench.run({"--yes", "register", file}, pending);
        // 128 plus the signal number: 130 for SIGINT (2) and 143 for SIGTERM (15).
        EXPECT_EQ(r.rc, 128 + sig);
        EXPECT_TRUE(Contains(r.err,
                             "lintor-cli: interrupted after event 4: the device holds events "
                             "1-4 of the file\n"))
            << r.err;
        const auto texts = bench.port.texts();
        ASSERT_GE(texts.size(), 2u);
        // DELETE 04 is the last line of the file sent, followed only by NORMAL, the mode the bench
        // started in.
        EXPECT_EQ(texts[texts.size() - 2].substr(0, 9), "DELETE 04");
        EXPECT_EQ(texts.back(), "NORMAL\r\n");
        EXPECT_EQ(bench.sim.device.mode(), orvosim::Mode::Normal);
        // Event 5 of the file was never sent, while event 2, sent before the interruption, is on
        // the device.
        EXPECT_FALSE(bench.sim.device.event(5).has_value());
        EXPECT_TRUE(bench.sim.device.event(2).has_value());
    }
    // Before any event: the device holds none of the file's events.
    Bench bench;
    // A signal pending from the start gives exit 130 and nothing sent at all, not even the mode
    // query.
    const ToolRun r = bench.run({"register", file}, [] { return SIGINT; });
    EXPECT_EQ(r.rc, 130);
    EXPECT_TRUE(Contains(r.err, "interrupted before event 1: the device holds none")) << r.err;
    EXPECT_TRUE(bench.port.texts().empty());
}

// The file with 1 (not -1) for yes in every yes/no setting registers as yes
// and reads back as -1: the same settings.
TEST(CliCompare, YesNoSettingsCompareByMeaning) {
    const test::TempDir dir;
    // The file is written byte for byte rather than by WriteEventFile, so its yes/no settings can
    // hold 1.
    std::vector<uint8_t> bytes(9982, 0);
    for (uint8_t b :
         {0x01, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00})
        bytes.push_back(b);
    const std::string file = dir.file("ones.ovx");
    test::writeBytes(file, bytes);
    Bench bench;
    // --no declines the reset offer, and the verify then compares the device with the file.
    const ToolRun verify = bench.run({"--no", "register", "--verify", file});
    EXPECT_EQ(verify.rc, 0) << verify.out;
    EXPECT_TRUE(Contains(verify.out, "比較完了。設定の違いは見つかりませんでした。"));
    // diff of the same file against the device also finds no difference and exits 0.
    const ToolRun diff = bench.run({"diff", file});
    EXPECT_EQ(diff.rc, 0) << diff.out;
}

// diff names each flag by its check box, as the editor shows it, and the
// JSON gives the stored values beside the shown ones.
TEST(CliCompare, FlagsShownAsTheEditorShowsThemWithRawValuesInJson) {
    const test::TempDir dir;
    EventFileData d = Table();
    const std::string registered = Save(dir, "a.ovx", d);
    d.events[2].Flags = EventFlags::OverrideRelative | EventFlags::NoForcedInit;
    const std::string other = Save(dir, "b.ovx", d);
    Bench bench;
    // The device now holds event 2 with PositionAbsolute.
    ASSERT_EQ(bench.run({"--no", "register", registered}).rc, 0);
    const ToolRun text = bench.run({"diff", other});
    // The other file has OverrideRelative and NoForcedInit on event 2 instead, and diff exits 1
    // when anything differs.
    EXPECT_EQ(text.rc, 1);
    // The relative-position box is on for the file, which lacks PositionAbsolute, and off for the
    // device, which has it: the box shows that flag inverted.
    EXPECT_TRUE(Contains(text.out,
                         "イベント2 「動作位置は相対位置指定」設定が違います。\n"
                         "  file:   on\n  device: off\n"))
        << text.out;
    // The forced-init box is off for the file, which has NoForcedInit, and on for the device,
    // which lacks it: inverted again.
    EXPECT_TRUE(Contains(text.out,
                         "イベント2 「初期設定命令を必ず発行」設定が違います。\n"
                         "  file:   off\n  device: on\n"))
        << text.out;
    const ToolRun json = bench.run({"diff", "--json", other});
    // The field names the flag, while fileRaw and deviceRaw give event 2's whole stored Flags
    // value on each side, 9 for the file and 2 for the device, not the box's on or off.
    EXPECT_TRUE(Contains(json.out,
                         "\"field\":\"Flags.OverrideRelative\",\"message\":\"イベント2 "
                         "「オーバーライド位置は相対位置指定」設定が違います。\",\"file\":\"on\","
                         "\"device\":\"off\",\"fileRaw\":9,\"deviceRaw\":2}"))
        << json.out;
    d.config.MoveUnit = 1;
    d.events[1].Commands[1] = "01FF";
    const ToolRun more = bench.run({"diff", "--json", Save(dir, "c.ovx", d)});
    // MoveUnit 1 in the file against 4296 (4096 + 200) on the device.
    EXPECT_TRUE(Contains(more.out, "\"fileRaw\":1,\"deviceRaw\":4296}")) << more.out;
    // A command difference lists all four commands of the event on each side, empty ones included.
    EXPECT_TRUE(Contains(more.out,
                         "\"fileRaw\":[\"0486400000\",\"01FF\",\"\",\"\"],"
                         "\"deviceRaw\":[\"0486400000\",\"\",\"\",\"\"]}"))
        << more.out;
}

// Load, save and PDF failures: the window's message on standard output, the
// file and the system's reason on standard error; a write-protected file is
// never replaced; a PDF name is used exactly as given.
TEST(CliFiles, FailuresGiveTheMessageAndTheReason) {
    const test::TempDir dir;
    Bench bench;
    const std::string missing = dir.file("missing.ovx");
    ToolRun r = bench.run({"register", missing});
    EXPECT_EQ(r.out, "ファイルロードエラー\n");
    // The system's reason follows the path on standard error.
    EXPECT_TRUE(Contains(r.err, missing + ": No such file or directory")) << r.err;

    const std::string locked = dir.file("locked.ovx");
    std::ofstream(locked) << "keep";
    ::chmod(locked.c_str(), 0444);
    r = bench.run({"acquire", locked});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(Contains(r.out, "ファイルセーブエラー\n")) << r.out;
    EXPECT_TRUE(Contains(r.err, locked + ": Permission denied")) << r.err;
    // The read-only file still holds its own four bytes.
    EXPECT_EQ(test::readBytes(locked), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));

    const std::string file = Save(dir, "table.ovx", Table());
    // With pdfOk false the writer fails: the message goes to standard output, the writer's error
    // text after the path goes to standard error, and no file is left at the asked-for name.
    r = RunOn(bench.port, {"report", file, "--pdf", dir.file("sheet.pdf")}, {}, false);
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(Contains(r.out, "印刷はキャンセルされたか、または印刷のエラーです。\n")) << r.out;
    EXPECT_TRUE(Contains(r.err, dir.file("sheet.pdf") + ": the printer engine failed")) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("sheet.pdf")));

    // A name that is not UTF-8: written under exactly that name; the drawing
    // itself goes to a temporary file, removed afterwards.
    const std::string odd = dir.file("\xe8\xa9\xa6\x83\x65.pdf");
    r = bench.run({"report", file, "--pdf", odd});
    EXPECT_EQ(r.rc, 0) << r.err;
    // Nine bytes: the header line the writer wrote, %PDF-1.4 and its newline.
    EXPECT_EQ(test::readBytes(odd).size(), 9u);
    ASSERT_EQ(r.pdfPaths.size(), 1u);
    // The writer was given some other path, and that temporary file is gone afterwards.
    EXPECT_FALSE(std::filesystem::exists(r.pdfPaths[0]));
}

// ports: each binding with where it comes from; a binding to a symbolic link
// to a terminal is present.
TEST(CliPorts, BindingsWithTheirOriginAndPresence) {
    const test::TempDir dir;
    // A pseudo-terminal pair; the symbolic link points at its terminal side, so a binding to the
    // link finds a terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string link = dir.file("orvo-link");
    std::filesystem::create_symlink(::ptsname(master), link);
    std::filesystem::create_directories(dir.path() / "lintor");
    // The config file binds COM03, with a leading zero, which the listing shows as COM3.
    std::ofstream(dir.file("lintor/ports")) << "COM03=" << link << "\n";
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    ::setenv("LINTOR_COM2", link.c_str(), 1);
    ::setenv("LINTOR_COM4", dir.file("nothing").c_str(), 1);
    ::unsetenv("LINTOR_COM1");
    ::unsetenv("LINTOR_COM3");
    // Nothing is scripted on the transport: ports lists the bindings without needing a device.
    FakeTransport none;
    const ToolRun r = RunOn(none, {"ports"});
    ::unsetenv("LINTOR_COM2");
    ::unsetenv("LINTOR_COM4");
    ::unsetenv("XDG_CONFIG_HOME");
    ::close(master);
    // The environment was restored before these checks, so a failing check leaves no variable set
    // for later tests.
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(Contains(r.out, "\nPort numbers:\n")) << r.out;
    // COM2 comes from the environment and points at the link, so it is present.
    EXPECT_TRUE(Contains(r.out, "COM2 = " + link + "  (from LINTOR_COM2)\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "COM3 = " + link + "  (from " + dir.file("lintor/ports") + ")\n"))
        << r.out;
    // COM4 points at a path that does not exist, so it is marked not present.
    EXPECT_TRUE(
        Contains(r.out, "COM4 = " + dir.file("nothing") + "  (from LINTOR_COM4)  (not present)\n"))
        << r.out;
    // COM1 has neither a variable nor a file entry, so its default path is listed.
    EXPECT_TRUE(Contains(r.out, "COM1 = /dev/ttyUSB0  (default)")) << r.out;
}

}  // namespace
}  // namespace lintor::cli

namespace lintor::cli {
namespace {

// The conventions of a command-line tool: --version without a device, JSON
// documents that carry the tool's version, the port and the firmware, and
// "-" for standard output.
TEST(CliConventions, VersionWithoutADevice) {
    FakeTransport none;
    // Opening the port is set to fail and the fake records nothing: --version answers from the
    // tool alone.
    none.openStatus = {OpenError::NoSuchPort, 0, ""};
    const ToolRun r = RunOn(none, {"--version"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "lintor-cli 3.3.0 (ORVO-7000 Lintor Version3.03[A])\n");
    EXPECT_TRUE(none.events.empty());
}

TEST(CliConventions, JsonDocumentsCarryToolPortAndFirmware) {
    // Each JSON document ends with the tool's name and version and the port, here the default
    // COM1, then the firmware.
    const std::string trailer =
        ",\"tool\":\"lintor-cli\",\"toolVersion\":\"3.3.0\",\"port\":\"COM1 (";
    Bench bench;
    ToolRun r = bench.run({"version", "--json"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"program\":\"Version3.03[A]\",\"programMajor\":3,", 0), 0u) << r.out;
    EXPECT_TRUE(Contains(r.out, "\"firmwareShown\":\"ORVO-7000_3.03[A]\",\"firmwareMajor\":3,"))
        << r.out;
    EXPECT_TRUE(Contains(r.out, "\"matches\":true" + trailer)) << r.out;
    EXPECT_TRUE(Contains(r.out, "\"firmware\":\"ORVO-7000_3.03[A]\"}\n")) << r.out;

    // With firmware of major version 2 the version check fails with status 1, yet the JSON still
    // goes to standard output and the mismatch message to standard error.
    Bench old("ORVO-7000_2.03[A]");
    r = old.run({"version", "--json"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out.front(), '{') << r.out;
    EXPECT_TRUE(Contains(r.out, "\"firmwareMajor\":2,")) << r.out;
    EXPECT_TRUE(Contains(r.out, "\"matches\":false")) << r.out;
    EXPECT_TRUE(Contains(r.err, "LintorとORVO-7000本体のバージョンが不正です。")) << r.err;

    const test::TempDir dir;
    const std::string file = Save(dir, "table.ovx", Table());
    // --no leaves the device unreset, so the advice to reset it goes to standard error and
    // standard output stays a single JSON line.
    r = bench.run({"--no", "register", "--verify", "--json", file});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"file\":", 0), 0u) << r.out;
    EXPECT_TRUE(Contains(r.out, "\"equal\":true,\"differences\":[],\"registered\":true" + trailer))
        << r.out;
    EXPECT_TRUE(Contains(r.out, "\"firmware\":\"ORVO-7000_3.03[A]\"}\n")) << r.out;
    EXPECT_TRUE(
        Contains(r.err, "設定を有効にするためにORVO-7000の本体のリセットを行ってください。"));
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;

    FakeTransport silent;
    // With a silent device the verify fails, and the document says the registration did not
    // happen.
    r = RunOn(silent, {"register", "--verify", "--json", file});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(Contains(r.out, "\"registered\":false")) << r.out;

    // ports --json needs no device; it lists an entry for COM4, and the firmware is null because
    // the fake answers nothing.
    r = RunOn(silent, {"ports", "--json"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out.rfind("{\"devices\":[", 0), 0u) << r.out;
    EXPECT_TRUE(Contains(r.out, "\n {\"com\":4,\"path\":")) << r.out;
    EXPECT_TRUE(Contains(r.out, "\"firmware\":null}\n")) << r.out;

    // --json on a command that produces no document is a usage error.
    EXPECT_EQ(RunOn(silent, {"register", "--json", file}).rc, kExitUsage);
    EXPECT_EQ(RunOn(silent, {"run", "1", "--json"}).rc, kExitUsage);
}

TEST(CliConventions, DashIsStandardOutput) {
    const test::TempDir dir;
    const EventFileData table = Table();
    const std::string file = Save(dir, "table.ovx", table);
    Bench bench;
    ASSERT_EQ(bench.run({"--no", "register", file}).rc, 0);
    // acquire with "-" writes the event file's bytes to standard output, and decoding them gives
    // back what was registered.
    ToolRun r = bench.run({"acquire", "-"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EventFileData back;
    const std::vector<uint8_t> bytes(r.out.begin(), r.out.end());
    ASSERT_TRUE(DecodeEventFile(bytes, back).ok);
    EXPECT_EQ(back.events[5].Commands[0], "0486400000");
    EXPECT_EQ(back.config.MoveUnit, table.config.MoveUnit);
    EXPECT_FALSE(r.err.empty());  // the messages

    // The PDF goes to standard output as the writer's nine bytes, and no file named "-" is made.
    r = bench.run({"report", file, "--pdf", "-"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "%PDF-1.4\n");
    EXPECT_FALSE(std::filesystem::exists("-"));
}

}  // namespace
}  // namespace lintor::cli
