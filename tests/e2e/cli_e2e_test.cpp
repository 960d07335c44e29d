// lintor-cli against the simulated device on a pseudo-terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "e2e_support.h"
#include "files/event_file.h"
#include "model/device_config.h"
#include "model/event_record.h"

namespace lintor::e2e {
namespace {

// The tool's message when the device does not answer. The fault tests expect it on its own line,
// right after the line that names the step that failed.
constexpr const char* kNoResponse = "Error:0 ORVO-7000からの応答がありません";
// Used as the table's default initial setting and as event 1's first command. The acquire test
// expects the device to put it at the front of the return and jog events.
constexpr const char* kInit =
    "0900001F4003200007D0";  // start divisor 1F40, high-speed divisor 0320

// A plain substring test, so an assertion can pass when other text surrounds the part it checks.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A table that uses every kind of event, with settings that differ from the
// factory state in every field.
EventFileData Fixture() {
    // Starts from the default EventFileData. Events that no set() call fills stay empty: 7 to 9
    // and 11 to 62.
    EventFileData d;
    d.config.AutoRun = -1;
    d.config.AutoRunEvent = 7;
    d.config.RunByEventNo = 0;
    d.config.DefaultInit = kInit;
    // Any value other than 1 makes this field differ from the factory state, which the compare
    // tests build with MoveUnit = 1.
    d.config.MoveUnit = 200 + 4096;
    d.config.LimitEnable = 8;
    d.config.LimitLogic = 3;
    d.config.FullStep = -1;
    d.config.CurrentDown = 0;
    // Fills one event. Category, flags and next event are narrowed to uint8_t, so a value above
    // 255 would wrap. Commands missing from the braced list come in as empty strings.
    auto set = [&](int n, EventCategory cat, int flags, int next, int param,
                   std::array<std::string, 4> cmds, std::string comment = "") {
        EventRecord& e = d.events[n];
        e.Category = static_cast<uint8_t>(cat);
        e.Flags = static_cast<uint8_t>(flags);
        e.NextEvent = static_cast<uint8_t>(next);
        e.Parameter = param;
        e.Commands = std::move(cmds);
        e.Comment = std::move(comment);
        // Resets the graph block on every call. Any later change to Graph must therefore come
        // after set() for that event.
        e.Graph = GraphParams::Defaults();
    };
    set(1, EventCategory::Issue, 8, 2, 0, {kInit, "0486400000"}, "送り出し");
    // This comes after set(1, ...) because set() would overwrite it with the defaults.
    d.events[1].Graph.IntParams[0] = 500;  // a graph block: never stored in the device
    set(2, EventCategory::Wait, 0, 3, 300, {"0486400000"});
    set(3, EventCategory::Watch, 2, 0, 0xE9, {"0486400000", "0485400000", "0486000100"});
    set(4, EventCategory::Interrupt, 1, 10, 5, {"0486400000"});
    set(5, EventCategory::OriginReturn, 0, 0, 1, {"0486400000"}, "原点復帰");
    set(6, EventCategory::Jog, 0, 0, 0, {"", "0486000000"});
    set(10, EventCategory::Sequential, 2, 11, 0,
        {"0486400000", "0486400000", "0485400000", "0486400000"});
    // Event 4 continues to event 10 and event 10 continues to event 11. Neither target is a
    // command-free placeholder, but event 11 itself stays empty.
    return d;
}

// The default name means a second call without a name overwrites table.ovx. A failed write is
// reported, but the path is still returned, so the test carries on and fails later.
std::string WriteFixture(const EventFileData& d, const std::string& name = "table.ovx") {
    const std::string path = TempDir() + "/" + name;
    EXPECT_TRUE(WriteEventFile(path, d.events, d.config).ok);
    return path;
}

// The device holding Fixture(), for the tests where registering is only the
// set-up (the registration itself is tested below).
const RegisteredTable& FixtureOnDevice() {
    // A function-local static, built once per process on first use. main's MakeStatesIfAsked and
    // every test that uses it share the same object.
    static const RegisteredTable r{"fixture", Fixture(), {"--no"}};
    return r;
}

// A simulated device that holds Fixture().
QStringList HoldingFixture() {
    // Simulator arguments that start it from the state file RegisteredState gives for the fixture
    // table. The device already holds Fixture() before the test sends anything.
    return {"--state", QString::fromStdString(RegisteredState(FixtureOnDevice()))};
}

// ---- whole-table work -------------------------------------------------------

TEST(CliE2E, RegisterThenAcquireGivesBackTheTable) {
    Sim sim;
    ASSERT_TRUE(sim.started());
    const EventFileData fixture = Fixture();
    const std::string file = WriteFixture(fixture);

    // --yes answers the reset question. That is why "-> Yes" and the reset line appear in the
    // expected output.
    CliResult reg = RunCliOn(sim, {"--yes", "register", QString::fromStdString(file)});
    EXPECT_EQ(reg.rc, 0) << reg.out << reg.err;
    EXPECT_EQ(reg.out,
              "登録完了。設定を有効にするためにはORVO-"
              "7000の本体のリセットが必要です。リセットしますか？\n"
              "-> Yes\n"
              "\n"
              "ORVO-7000をリセットしました。\n");
    // The progress line goes to standard error and counts all 62 events sent.
    EXPECT_TRUE(Contains(reg.err, "progress 62/62"));

    const std::string out = TempDir() + "/acquired.ovx";
    CliResult acq = RunCliOn(sim, {"acquire", QString::fromStdString(out)});
    EXPECT_EQ(acq.rc, 0) << acq.out << acq.err;
    // A successful acquire prints nothing to standard output. Only the written file carries the
    // result.
    EXPECT_EQ(acq.out, "");
    EventFileData got;
    ASSERT_TRUE(ReadEventFile(out, got).ok);

    // What the device keeps: no comments or graph blocks; a return event holds
    // the default initial setting in place of its own first command; a jog
    // event holds it first and its constant-speed command at the start speed.
    EventFileData want = fixture;
    // Events are numbered from 1 to MaxEventNo, so index 0 is never compared.
    for (int n = 1; n <= MaxEventNo; ++n) {
        want.events[n].Comment.clear();
        want.events[n].Graph = GraphParams::Defaults();
    }
    want.events[5].Commands = {kInit, "", "", ""};
    want.events[6].Commands = {kInit, "0486001F40", "", ""};
    // Copying the read-back value makes the comparison ignore event 6's Parameter, whatever the
    // device stores there.
    want.events[6].Parameter = got.events[6].Parameter;  // the device's own use of the field
    EXPECT_EQ(got.config, want.config);
    // Compared one event at a time, so a failure names the event number.
    for (int n = 1; n <= MaxEventNo; ++n) EXPECT_EQ(got.events[n], want.events[n]) << "event " << n;
}

// Without --yes the compare question is still shown as answered Yes, unlike init below, which
// defaults to No.
TEST(CliE2E, CompareReportsNoDifferenceForTheDevicesOwnState) {
    Sim sim;
    ASSERT_TRUE(sim.started());
    EventFileData factory;  // the device's factory state as an event file
    factory.config = DeviceConfig::StartValues();
    factory.config.MoveUnit = 1;
    // Every graph block is set to the defaults the device reports back, so the graph data cannot
    // show up as a difference.
    for (int n = 1; n <= MaxEventNo; ++n) factory.events[n].Graph = GraphParams::Defaults();
    factory.events[9].Category = 3;  // kinds of events without commands are not compared
    const std::string file = WriteFixture(factory);
    CliResult r = RunCliOn(sim, {"compare", QString::fromStdString(file)});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out,
              "この操作を行うと現在の設定は破棄され、接続されたORVO-"
              "7000の設定が読み込まれます。よろしいですか？\n"
              "-> Yes\n"
              "\n"
              "比較完了。設定の違いは見つかりませんでした。\n");
}

// Events 3 and 40 both differ, but compare names only event 3. It stops at the first difference it
// finds and returns 1.
TEST(CliE2E, CompareNamesTheFirstDifference) {
    Sim sim;
    ASSERT_TRUE(sim.started());
    EventFileData file;
    file.config = DeviceConfig::StartValues();
    file.config.MoveUnit = 1;
    file.events[3].Commands[0] = "0486400000";
    file.events[40].Commands[0] = "0486400000";
    CliResult r = RunCliOn(sim, {"compare", QString::fromStdString(WriteFixture(file))});
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(Contains(r.out, "\n\nイベント3 「コマンド」設定が違います。\n")) << r.out;
    EXPECT_FALSE(Contains(r.out, "イベント40"));

    // A missing file still returns 1. The load error follows the question and its blank line,
    // hence the leading "\n\n".
    CliResult missing = RunCliOn(sim, {"compare", "/nonexistent/file.ovx"});
    EXPECT_EQ(missing.rc, 1);
    EXPECT_TRUE(Contains(missing.out, "\n\nファイルロードエラー\n"));
}

// show reads only the file. The port given does not exist and the run still succeeds.
TEST(CliE2E, ShowPrintsTheTableLinesWithoutADevice) {
    const std::string file = WriteFixture(Fixture());
    CliResult r = RunCli({"--port", "/nonexistent/port", "show", QString::fromStdString(file)});
    EXPECT_EQ(r.rc, 0) << r.err;
    int lines = 0;
    // Counts newline characters; the output must hold exactly 63.
    for (char c : r.out) lines += c == '\n';
    EXPECT_EQ(lines, 63);
    // The event number is two digits, padded with spaces after it.
    EXPECT_TRUE(Contains(r.out, "イベント01     "));
    EXPECT_TRUE(Contains(r.out, "送り出し"));
    EXPECT_TRUE(Contains(r.out, "\nイベント62"));

    // Without a device step there is no question, so the load error is the whole output.
    CliResult bad = RunCli({"show", "/nonexistent/file.ovx"});
    EXPECT_EQ(bad.rc, 1);
    EXPECT_EQ(bad.out, "ファイルロードエラー\n");
}

// ---- verified registration and the full difference list ----------------------

TEST(CliE2E, RegisterVerifyProvesTheDeviceHoldsTheFile) {
    Sim sim;
    ASSERT_TRUE(sim.started());
    const std::string file = WriteFixture(Fixture());
    // --no declines the reset. The tool then asks the operator to reset, and the verify step's
    // compare result follows.
    CliResult r = RunCliOn(sim, {"--no", "register", "--verify", QString::fromStdString(file)});
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out,
                         "設定を有効にするためにORVO-7000の本体のリセットを行ってください。\n\n"
                         "比較完了。設定の違いは見つかりませんでした。\n"))
        << r.out;
    EXPECT_TRUE(Contains(r.err, "progress 62/62"));
}

// A table that cannot go whole (event 5 holds a control character) is
// refused before the first byte: the device keeps every setting and event
// it held, with and without --verify.
TEST(CliE2E, RegisterSendsNothingOfATableThatCannotGoWhole) {
    // The path of the state file the simulator starts from. The test later checks that file's
    // bytes stay unchanged.
    const std::string state = RegisteredState(FixtureOnDevice());
    Sim sim({"--state", QString::fromStdString(state)});
    ASSERT_TRUE(sim.started());
    // Reads the state file afresh on each call, giving an empty array if it cannot be opened. The
    // next assertion makes sure the first read worked, otherwise two empty reads would compare
    // equal.
    auto bytes = [&state] {
        QFile f(QString::fromStdString(state));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray held = bytes();
    ASSERT_FALSE(held.isEmpty());

    // Settings and events 1-4 differ from what the device holds.
    EventFileData spoilt = Fixture();
    spoilt.config.AutoRunEvent = 9;
    spoilt.config.LimitLogic = 0;
    spoilt.events[2].Parameter = 400;
    spoilt.events[4].NextEvent = 11;
    spoilt.events[5].Category = static_cast<uint8_t>(EventCategory::Issue);
    // The string is split after "\x01" because a hex escape takes every hex digit that follows.
    // "\x01400000" would be read as one over-long escape.
    spoilt.events[5].Commands = {
        "0486\x01"
        "400000",
        "", "", ""};
    const QString file = QString::fromStdString(WriteFixture(spoilt, "spoilt.ovx"));
    // The same spoilt file is refused with and without --verify.
    for (const QStringList& args : {QStringList{"--yes", "register", file},
                                    QStringList{"--yes", "register", "--verify", file}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        CliResult r = RunCliOn(sim, args);
        EXPECT_EQ(r.rc, 1) << r.out << r.err;
        // The refusal names event 5's first command and says nothing was sent.
        EXPECT_TRUE(Contains(r.out, "何も送信していません。EventNo=5 「コマンド１」")) << r.out;
        // No progress line means no event was sent.
        EXPECT_FALSE(Contains(r.err, "progress")) << r.err;
        // The simulator's state file keeps the exact bytes it started with.
        EXPECT_EQ(bytes(), held);
    }
}

TEST(CliE2E, DiffListsEveryDifferenceOfADeviceHoldingAnotherTable) {
    // The device starts out holding Fixture(), so every change below is a difference from it.
    Sim sim(HoldingFixture());
    ASSERT_TRUE(sim.started());
    const EventFileData registered = Fixture();

    EventFileData changed = registered;
    changed.config.LimitLogic = 1;                  // settings: listed first
    changed.events[2].Parameter = 400;              // wait time
    changed.events[2].NextEvent = 4;                // and the next field of the same event
    changed.events[3].Commands[1] = "0486400000";   // a command of another kind
    changed.events[40].Commands[0] = "0485400000";  // an event the device does not hold
    const std::string file = WriteFixture(changed, "changed.ovx");

    // diff returns 1 when differences exist.
    CliResult r = RunCliOn(sim, {"diff", QString::fromStdString(file)});
    EXPECT_EQ(r.rc, 1) << r.err;
    // The settings come first, then the events in ascending order, with each event's fields in a
    // fixed order. LimitLogic shows as two digits. The wait time is decimal. Commands are listed
    // with their names, empty ones left out. An event the device lacks shows "(none)".
    EXPECT_EQ(
        r.out,
        "ORVO-7000詳細設定 「リミット論理」設定が違います。\n"
        "  file:   01\n"
        "  device: 03\n"
        "イベント2 「待機時間」設定が違います。\n"
        "  file:   400\n"
        "  device: 300\n"
        "イベント2 「継続イベント」設定が違います。\n"
        "  file:   4\n"
        "  device: 3\n"
        "イベント3 「コマンド」設定が違います。\n"
        "  file:   連続定速動作 0486400000, 連続定速動作 0486400000, 連続定速動作 0486000100\n"
        "  device: 連続定速動作 0486400000, 連続高速動作 0485400000, 連続定速動作 0486000100\n"
        "イベント40 「コマンド」設定が違います。\n"
        "  file:   連続高速動作 0485400000\n"
        "  device: (none)\n")
        << r.out;

    CliResult json = RunCliOn(sim, {"diff", "--json", QString::fromStdString(file)});
    EXPECT_EQ(json.rc, 1);
    // The JSON document must begin with its "file" key.
    EXPECT_EQ(json.out.rfind("{\"file\":", 0), 0u) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"equal\":false")) << json.out;
    // A settings difference carries a null event number.
    EXPECT_TRUE(Contains(json.out, "{\"event\":null,\"field\":\"LimitLogic\"")) << json.out;
    EXPECT_TRUE(Contains(json.out, "{\"event\":40,\"field\":\"Commands\"")) << json.out;

    // Against the table the device holds, diff returns 0 with an empty list. The key order and the
    // trailing newline after the closing brace are part of the expected text.
    CliResult same =
        RunCliOn(sim, {"diff", "--json", QString::fromStdString(WriteFixture(registered))});
    EXPECT_EQ(same.rc, 0) << same.out;
    EXPECT_TRUE(Contains(same.out, "\"equal\":true,\"differences\":[],\"tool\":\"lintor-cli\""))
        << same.out;
    EXPECT_TRUE(Contains(same.out, "\"firmware\":\"ORVO-7000_3.03[A]\"}\n")) << same.out;
}

// Exit code 2 covers usage errors: diff without a file, --json on register, and --verify on
// compare.
TEST(CliE2E, DiffUsageAndUnreadableDevice) {
    const std::string file = WriteFixture(Fixture());
    EXPECT_EQ(RunCli({"diff"}).rc, 2);
    EXPECT_EQ(RunCli({"register", "--json", QString::fromStdString(file)}).rc, 2);
    EXPECT_EQ(RunCli({"compare", "--verify", QString::fromStdString(file)}).rc, 2);
    Sim sim;
    ASSERT_TRUE(sim.started());
    // A missing file gives 2 for diff, while compare above gives 1 for the same case.
    CliResult missingFile = RunCliOn(sim, {"diff", "/nonexistent/file.ovx"});
    EXPECT_EQ(missingFile.rc, 2);
    EXPECT_EQ(missingFile.out, "ファイルロードエラー\n");
    // A port that cannot be opened gives 3, the code diff uses when the device cannot be read.
    CliResult noPort =
        RunCli({"--port", "/dev/lintor-no-such-port", "diff", QString::fromStdString(file)});
    EXPECT_EQ(noPort.rc, 3);
}

TEST(CliE2EFaults, DiffAndVerifyAgainstASilentDevice) {
    Sim sim({"--silent"});
    ASSERT_TRUE(sim.started());
    const std::string file = WriteFixture(Fixture());
    CliResult diff = RunCliOn(sim, {"diff", QString::fromStdString(file)});
    EXPECT_EQ(diff.rc, 3);
    // diff's plain output is the settings read failure, followed by a note on standard error.
    EXPECT_EQ(diff.out, "ORVO-7000詳細設定情報取得失敗Error:0,1,2,3,4,5,6,7\n") << diff.out;
    EXPECT_TRUE(Contains(diff.err, "the device could not be read")) << diff.err;

    // With --json the failure message moves to standard error. Standard output still carries a
    // document, with null in place of the result.
    CliResult json = RunCliOn(sim, {"diff", "--json", QString::fromStdString(file)});
    EXPECT_EQ(json.rc, 3);
    // The message goes to standard error; the document says nothing was compared.
    EXPECT_EQ(json.out.rfind("{\"file\":", 0), 0u) << json.out;
    EXPECT_TRUE(Contains(json.out, "\"equal\":null,\"differences\":null,")) << json.out;
    EXPECT_TRUE(Contains(json.err, "ORVO-7000詳細設定情報取得失敗")) << json.err;

    // Here register comes before any compare, so its own failure gives 1 instead of diff's 3.
    CliResult verify = RunCliOn(sim, {"register", "--verify", QString::fromStdString(file)});
    EXPECT_EQ(verify.rc, 1);  // the registration itself failed
}

TEST(CliE2EFaults, DeviceUnpluggedWhileReadingBack) {
    // The mode query (2 lines), registration without the reset: 2 + 8 + 2 + 62
    // lines; the read-back: 2 + 8 + 2 lines and ten events, then the line goes.
    Sim sim({"--hangup-after", "98"});
    ASSERT_TRUE(sim.started());
    // The 20000 passed here is the run's time limit. An rc of -1 means the tool did not end within
    // it.
    CliResult r = RunCliOn(
        sim, {"--no", "register", "--verify", QString::fromStdString(WriteFixture(Fixture()))},
        20000);
    ASSERT_NE(r.rc, -1) << "lintor-cli did not end";
    EXPECT_EQ(r.rc, 3) << r.out;
    // The read-back fails at event 11, followed by the no-reply message, and the run exits 3.
    EXPECT_TRUE(Contains(
        r.out, std::string("イベント読み込み中にエラーがありました。EventNo=11\n") + kNoResponse))
        << r.out;
}

TEST(CliE2EFaults, ViewRefusedMidwayMakesTheDeviceUnreadable) {
    // One refused VIEW during the reading makes the whole device unreadable.
    Sim sim({"--error", "VIEW 1E=0D"});
    ASSERT_TRUE(sim.started());
    CliResult r = RunCliOn(sim, {"diff", QString::fromStdString(WriteFixture(Fixture()))});
    EXPECT_EQ(r.rc, 3);
    // The refusal is reported as a read error at event 30 with error 13, and diff returns 3.
    EXPECT_EQ(r.out,
              "イベント読み込み中にエラーがありました。EventNo=30\nError:13 "
              "EEPROMからデータを読み込めません\n");
}

// ---- the commissioning sheet --------------------------------------------------

// The text of a PDF as pdftotext gives it, or of its page `page` laid out
// in rows; "" when that tool is missing.
std::string PdfText(const std::string& pdf, int page = 0) {
    // -layout and a single page range are used only for page > 0. Otherwise the whole document
    // comes out as flowing text.
    QStringList args;
    if (page > 0)
        args << "-layout"
             << "-f" << QString::number(page) << "-l" << QString::number(page);
    QProcess p;
    // The final "-" makes pdftotext write to standard output.
    p.start("pdftotext", args << QString::fromStdString(pdf) << "-");
    // A tool that cannot start, a run over 20 s and a non-zero exit all give "". Callers treat ""
    // as the tool being missing.
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput().toStdString();
}

int PdfPages(const std::string& pdf) {
    QProcess p;
    // The result of waitForFinished is ignored. A missing pdfinfo simply gives no output, and so
    // -1.
    p.start("pdfinfo", {QString::fromStdString(pdf)});
    p.waitForFinished(20000);
    const std::string info = p.readAllStandardOutput().toStdString();
    const auto at = info.find("Pages:");
    // The number is read just after "Pages:". atoi skips the blanks before it and stops at the
    // line end.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Every page of a sheet carries the title with the file and "n/m", the date
// and time, and (table pages) the column header.
void ExpectPageHeads(const std::string& pdf, const std::string& file, int pages) {
    // Fatal failures in this helper end only the helper. The calling test keeps running.
    ASSERT_EQ(PdfPages(pdf), pages);
    for (int n = 1; n <= pages; ++n) {
        const std::string text = PdfText(pdf, n);
        EXPECT_TRUE(Contains(text, "ORVO-7000 Lintor")) << n << "\n" << text;
        EXPECT_TRUE(Contains(text, file)) << n;
        // The date and time as yyyy/mm/dd hh:mm:ss.
        EXPECT_TRUE(
            std::regex_search(text, std::regex("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d")))
            << n;
        EXPECT_TRUE(Contains(text, std::to_string(n) + "/" + std::to_string(pages))) << n;
        // The row of 120 dashes that every page carries.
        EXPECT_TRUE(Contains(text, std::string(120, '-'))) << n;
        // Only the last page may lack the comment column header.
        EXPECT_TRUE(n == pages || Contains(text, "コメント")) << n;
    }
}

// Renders every page to LINTOR_TEST_OUTPUT_DIR/<stem>-<n>.png to look at.
void RenderPages(const std::string& pdf, const QString& stem) {
    // The PNGs from pdftoppm are named <stem>-<n>.png at 70 dpi. Nothing checks the outcome; they
    // are only for looking at.
    QDir().mkpath(LINTOR_TEST_OUTPUT_DIR);
    QProcess p;
    p.start("pdftoppm", {"-r", "70", "-png", QString::fromStdString(pdf),
                         QStringLiteral(LINTOR_TEST_OUTPUT_DIR "/") + stem});
    p.waitForFinished(60000);
}

TEST(CliE2E, ReportWritesTheCommissioningSheet) {
    Sim sim(HoldingFixture());
    ASSERT_TRUE(sim.started());
    const EventFileData fixture = Fixture();
    const std::string file = WriteFixture(fixture);
    EventFileData changed = fixture;
    // One changed wait time gives exactly one difference, which the sheet must report as "違い 1 件".
    changed.events[2].Parameter = 400;
    const std::string changedFile = WriteFixture(changed, "changed.ovx");

    const std::string pdf = TempDir() + "/sheet.pdf";
    CliResult r = RunCliOn(
        sim, {"report", QString::fromStdString(changedFile), "--pdf", QString::fromStdString(pdf)});
    EXPECT_EQ(r.rc, 0) << r.out << r.err;
    const std::string text = PdfText(pdf);
    // The skip comes after the exit-code check, so the run itself is tested even without
    // pdftotext.
    if (text.empty()) GTEST_SKIP() << "pdftotext is not installed";
    for (const char* part : {"ORVO-7000 Lintor", "イベント01", "送り出し", "イベント62",
                             "試運転記録", "自動実行を行う", "イベント7", "ORVO-7000_3.03[A]",
                             "違い 1 件", "イベント2 「待機時間」設定が違います。"}) {
        EXPECT_TRUE(Contains(text, part)) << part << "\n" << text;
    }
    ExpectPageHeads(pdf, changedFile, 3);
    // The third and last page holds the commissioning record.
    EXPECT_TRUE(Contains(PdfText(pdf, 3), "試運転記録"));
    RenderPages(pdf, "report");

    // --require-match: the device differs, so 1; the sheet is written all the same.
    const std::string strict = TempDir() + "/strict.pdf";
    // With --require-match a difference turns the exit code to 1, but the sheet is still written.
    r = RunCliOn(sim, {"report", "--require-match", QString::fromStdString(changedFile), "--pdf",
                       QString::fromStdString(strict)});
    EXPECT_EQ(r.rc, 1) << r.err;
    EXPECT_TRUE(Contains(PdfText(strict, 3), "違い 1 件"));
    // The file the device holds: 0.
    r = RunCliOn(sim, {"report", "--require-match", QString::fromStdString(file), "--pdf",
                       QString::fromStdString(strict)});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(Contains(PdfText(strict, 3), "照合"));
}

TEST(CliE2E, ReportWithoutADeviceAndItsUsage) {
    const std::string file = WriteFixture(Fixture());
    const std::string pdf = TempDir() + "/offline.pdf";
    CliResult r = RunCli({"--port", "/dev/lintor-no-such-port", "report",
                          QString::fromStdString(file), "--pdf", QString::fromStdString(pdf)});
    // With no device the report still succeeds. The missing port is only warned about on standard
    // error.
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "存在しない通信ポートを指定しています。")) << r.err;
    const std::string text = PdfText(pdf);
    // The sheet's content is checked only when pdftotext is installed.
    if (!text.empty()) {
        EXPECT_TRUE(Contains(text, "未接続")) << text;
        ExpectPageHeads(pdf, file, 3);
    }
    // --require-match without a device: 1, and still the sheet.
    const std::string strict = TempDir() + "/strict-offline.pdf";
    r = RunCli({"--port", "/dev/lintor-no-such-port", "report", "--require-match",
                QString::fromStdString(file), "--pdf", QString::fromStdString(strict)});
    // --require-match cannot be met without a device, so 1. The file is written anyway.
    EXPECT_EQ(r.rc, 1) << r.err;
    EXPECT_TRUE(QFile::exists(QString::fromStdString(strict)));

    // Exit code 2 for these: report without --pdf, show with --pdf, and show with --require-match.
    EXPECT_EQ(RunCli({"report", QString::fromStdString(file)}).rc, 2);
    EXPECT_EQ(RunCli({"show", QString::fromStdString(file), "--pdf", "x.pdf"}).rc, 2);
    EXPECT_EQ(RunCli({"show", "--require-match", QString::fromStdString(file)}).rc, 2);
    CliResult unwritable =
        RunCli({"--port", "/dev/lintor-no-such-port", "report", QString::fromStdString(file),
                "--pdf", "/nonexistent/dir/x.pdf"});
    // An output directory that does not exist makes the report fail with 1.
    EXPECT_EQ(unwritable.rc, 1);
}

// A file name that is not UTF-8 is the name written.
TEST(CliE2E, ReportWritesExactlyTheNameGiven) {
    const std::string file = WriteFixture(Fixture());
    const std::string dir = TempDir();
    const std::string name = dir + "/\x83\x65\x83\x58\x83\x67.pdf";  // テスト in code page 932
    // Through the shell: the arguments reach the tool as these very bytes.
    const std::string cmd = std::string(LINTOR_CLI_PATH) +
                            " --port /dev/lintor-no-such-port report '" + file + "' --pdf '" +
                            name + "' >/dev/null 2>&1";
    // std::system gives 0 only when the shell, and so the tool, exits 0.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(::access(name.c_str(), F_OK), 0);
    // The listing must hold only the PDF, so dir cannot be the directory the table file was
    // written to.
    std::vector<std::string> names;  // no other file beside it
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"\x83\x65\x83\x58\x83\x67.pdf"});
}

// Every --json document parses as JSON and names the tool, its version, the
// port and the firmware.
TEST(CliE2E, JsonDocumentsParse) {
    Sim sim;
    ASSERT_TRUE(sim.started());
    const QString file = QString::fromStdString(WriteFixture(Fixture()));
    // The runs include register, diff, version and ports. All four must succeed, so register uses
    // --no to skip the reset.
    const std::vector<QStringList> runs = {
        {"--no", "register", "--verify", "--json", file},
        {"diff", "--json", file},
        {"version", "--json"},
        {"ports", "--json"},
    };
    for (const QStringList& args : runs) {
        SCOPED_TRACE(args.join(' ').toStdString());
        CliResult r = RunCliOn(sim, args);
        EXPECT_EQ(r.rc, 0) << r.err;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error);
        ASSERT_TRUE(doc.isObject()) << error.errorString().toStdString() << "\n" << r.out;
        const QJsonObject o = doc.object();
        EXPECT_EQ(o["tool"].toString(), "lintor-cli");
        // The expected tool version is written out here and must change with the tool.
        EXPECT_EQ(o["toolVersion"].toString(), "3.3.0");
        // The port field only has to contain the simulator's path.
        EXPECT_TRUE(o["port"].toString().contains(QString::fromStdString(sim.path())));
        // ports talks to no device, so its firmware is null and it lists exactly four bindings.
        if (args[0] == "ports") {
            EXPECT_TRUE(o["firmware"].isNull());
            EXPECT_EQ(o["bindings"].toArray().size(), 4);
        } else {
            EXPECT_EQ(o["firmware"].toString(), "ORVO-7000_3.03[A]");
        }
    }
}

// Ctrl-C during a registration: the line in flight is finished, the tool
// says how far the device got, puts the mode back and exits 130.
TEST(CliE2E, InterruptedRegistrationSaysWhereItStopped) {
    Sim sim;
    ASSERT_TRUE(sim.started());
    // The mode is set to DIRECT first, so the final check shows that the tool restored it instead
    // of leaving it where the registration put it.
    ASSERT_EQ(RunCliOn(sim, {"mode", "DIRECT"}).rc, 0);
    const std::string file = WriteFixture(Fixture());
    QProcess p;
    // Standard input is the null device, so the tool reads end of file and never waits on the
    // test's terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(LINTOR_CLI_PATH, {"--port", QString::fromStdString(sim.path()), "--progress",
                              "register", QString::fromStdString(file)});
    ASSERT_TRUE(p.waitForStarted(5000));
    QByteArray err;
    // Up to 200 waits of 50 ms, about 10 s, to see the third event reported.
    for (int i = 0; i < 200 && !err.contains("progress 3/62"); ++i) {
        p.waitForReadyRead(50);
        err += p.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("progress 3/62")) << err.toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(10000));
    err += p.readAllStandardError();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 130);
    // The back-reference \1 makes both event numbers in the message the same.
    const std::regex said(
        "interrupted after event ([0-9]+): the device holds events 1-\\1 of the file\n");
    std::smatch m;
    const std::string text = err.toStdString();
    ASSERT_TRUE(std::regex_search(text, m, said)) << text;
    // The interrupt came after event 3 was reported, so at least 3 and fewer than all 62 are held.
    EXPECT_GE(std::stoi(m[1]), 3);
    EXPECT_LT(std::stoi(m[1]), 62);
    CliResult mode = RunCliOn(sim, {"mode"});
    EXPECT_EQ(mode.out, "DIRECT\n");
}

// ---- single commands --------------------------------------------------------

TEST(CliE2E, VersionModeAndModeChanges) {
    Sim sim;
    ASSERT_TRUE(sim.started());
    CliResult v = RunCliOn(sim, {"version"});
    EXPECT_EQ(v.rc, 0);
    EXPECT_TRUE(Contains(v.out, "ORVO-7000 Lintor Version3.03[A]\nORVO-7000_3.03[A]\n")) << v.out;
    // After version the mode reads NORMAL.
    EXPECT_EQ(RunCliOn(sim, {"mode"}).out, "NORMAL\n");  // the version check put it back

    // The mode word is accepted in lower case, and a successful change prints nothing.
    CliResult set = RunCliOn(sim, {"mode", "direct"});
    EXPECT_EQ(set.rc, 0);
    EXPECT_EQ(set.out, "");
    EXPECT_EQ(RunCliOn(sim, {"mode"}).out, "DIRECT\n");
    EXPECT_EQ(RunCliOn(sim, {"mode", "DIRECT"}).rc, 0);  // already there: nothing to say
}

TEST(CliE2E, ModeLineHoldingTheBareWordIsABadReply) {
    Sim sim({"--mode-prefix", ""});
    ASSERT_TRUE(sim.started());
    EXPECT_EQ(RunCliOn(sim, {"mode", "SET"}).rc, 0);  // from NORMAL: "NORMAL" is longer than "SET"
    // Now the device answers MODE with exactly "SET": not longer than any word it is tested
    // against.
    for (const char* word : {"SET", "DIRECT", "NORMAL"}) {
        CliResult r = RunCliOn(sim, {"mode", word});
        EXPECT_EQ(r.rc, 1) << word;
        EXPECT_EQ(r.out, "ORVO-7000からの返信が異常です。\n") << word;
    }
    EXPECT_EQ(RunCliOn(sim, {"mode"}).rc, 1);  // no mode can be read from it either
}

TEST(CliE2E, FirmwareOfAnotherMajorVersionIsReported) {
    Sim sim({"--firmware", "ORVO-7000_2.10[B]"});
    ASSERT_TRUE(sim.started());
    CliResult v = RunCliOn(sim, {"version"});
    // A firmware of another major version is reported with both major numbers, and the version
    // lines are printed after the report.
    EXPECT_TRUE(Contains(v.out,
                         "LintorとORVO-7000本体のバージョンが不正です。\n"
                         "   Lintorバージョン:3\n"
                         "   ORVO-7000バージョン:2\n"
                         "\n"
                         "ORVO-7000 Lintor Version3.03[A]\nORVO-7000_2.10[B]\n"))
        << v.out;
}

TEST(CliE2E, SendRunLastErrorAndLog) {
    Sim sim;
    ASSERT_TRUE(sim.started());
    // The command header is not 03, so the device answers with an error line. The output holds the
    // echo, the error and the prompt as received.
    CliResult bad = RunCliOn(sim, {"send", "0201"});
    EXPECT_EQ(bad.rc, 1);  // the device answered with an error
    EXPECT_EQ(bad.out, "0201\r\nERR 17\r\n> ");

    // The default simulator refuses event 7. The run reports it with error 11.
    CliResult run = RunCliOn(sim, {"run", "7"});
    EXPECT_EQ(run.rc, 1);
    EXPECT_EQ(
        run.out,
        "イベント実行でエラーが発生しました。EventNo=07\nError:11 指定のイベント番号が不正です\n");

    // last-error shows that error 11 from the run above, so this step depends on the order.
    CliResult last = RunCliOn(sim, {"last-error"});
    EXPECT_EQ(last.rc, 0);
    EXPECT_EQ(last.out, "最新のORVO-7000のエラー：\nError:11 指定のイベント番号が不正です\n");

    CliResult log = RunCliOn(sim, {"log"});
    EXPECT_EQ(log.rc, 0);
    // The log holds the header error caused by the first send.
    EXPECT_TRUE(
        Contains(log.out, "エラー発生：Directモードのコマンドのヘッダが0x03ではありません\n"))
        << log.out;
    EXPECT_TRUE(Contains(log.out, "\n解析完了\n"));

    CliResult ok = RunCliOn(sim, {"send", "0301ff"});
    EXPECT_EQ(ok.rc, 0);
    // Lower-case hex is accepted. Only the first 12 characters, the echo and OK, are compared.
    EXPECT_EQ(ok.out.substr(0, 12), "0301ff\r\nOK\r\n");
}

TEST(CliE2E, ResetAndFactoryInitialisation) {
    // --instant is passed to the simulator for the reset and init that follow.
    Sim sim({"--instant"});
    ASSERT_TRUE(sim.started());
    CliResult reset = RunCliOn(sim, {"--yes", "reset"});
    EXPECT_EQ(reset.rc, 0);
    EXPECT_EQ(reset.out,
              "リセットを行います。よろしいですか？\n-> Yes\n\nORVO-7000をリセットしました。\n");

    CliResult init = RunCliOn(sim, {"--yes", "init"});
    EXPECT_EQ(init.rc, 0);
    EXPECT_TRUE(Contains(init.out, "-> Yes\n\nORVO-7000の初期化に成功しました。\n")) << init.out;

    // Without --yes the init question is answered No. The run exits 1 and no initialisation result
    // appears.
    CliResult declined = RunCliOn(sim, {"init"});
    EXPECT_EQ(declined.rc, 1);
    EXPECT_TRUE(Contains(declined.out, "-> No\n"));
    EXPECT_FALSE(Contains(declined.out, "初期化"));
}

TEST(CliE2E, PortThatDoesNotExist) {
    // A port that does not exist gives 1 with nothing on standard output; the message goes to
    // standard error.
    CliResult r = RunCli({"--port", "/dev/lintor-no-such-port", "version"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, "存在しない通信ポートを指定しています。")) << r.err;
}

TEST(CliE2E, PortHeldByAnotherRunIsInUse) {
    Sim sim;
    ASSERT_TRUE(sim.started());
    QProcess first;  // a reset holds the port for 1.5 s
    first.start(LINTOR_CLI_PATH, {"--port", QString::fromStdString(sim.path()), "--yes", "reset"});
    ASSERT_TRUE(first.waitForStarted(5000));
    // Its question is printed once the port is open and the reset runs.
    QByteArray out;
    // Up to 100 waits of 50 ms for the first run's question, which shows it already holds the
    // port.
    for (int i = 0; i < 100 && !out.contains("リセット"); ++i) {
        first.waitForReadyRead(50);
        out += first.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains("リセット")) << out.toStdString();
    CliResult second = RunCliOn(sim, {"version"});
    EXPECT_EQ(second.rc, 1);
    EXPECT_TRUE(Contains(second.err, "通信ポートがほかのプログラムによって使用されています。\n"))
        << second.err;
    // The second line names the holder as /proc shows it.
    EXPECT_TRUE(
        Contains(second.err, "lintor-cli（プロセスID " + std::to_string(first.processId()) + "）"))
        << second.err;
    // Being refused to the second run does not disturb the first, which still ends with 0.
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
}

TEST(CliE2E, PortWithoutPermissionExplainsTheFix) {
    // The run needs root to drop to another user with setpriv, so without either the test is
    // skipped.
    if (::geteuid() != 0 || !QFile::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "needs root and setpriv";
    Sim sim;
    ASSERT_TRUE(sim.started());
    QProcess p;
    // Runs the tool as user and group 65534 with no extra groups, against sim.terminal() instead
    // of sim.path().
    p.start("/usr/bin/setpriv",
            {"--reuid=65534", "--regid=65534", "--clear-groups", LINTOR_CLI_PATH, "--port",
             QString::fromStdString(sim.terminal()), "version"});
    ASSERT_TRUE(p.waitForFinished(10000));
    // The simulator's terminal belongs to root alone.
    const std::string err = p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 1);
    // The permission failure carries Error:13 and a usermod hint. The terminal's path is named on
    // the line that follows.
    EXPECT_TRUE(Contains(err, "不明なエラーが発生しました。Error:13")) << err;
    EXPECT_TRUE(Contains(err, "sudo usermod -aG dialout $USER")) << err;
    EXPECT_TRUE(Contains(err, "不明なエラーが発生しました。Error:13\n" + sim.terminal() +
                                  " を開く権限がありません。グループ "))
        << err;
}

TEST(CliE2E, PortsListsTheDevicesAndThePortNumbers) {
    const std::string dir = TempDir();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fresh config directory keeps the user's own settings out of the listing. LINTOR_COM2 maps
    // COM2 to a path that does not exist.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir));
    env.insert("LINTOR_COM2", "/dev/lintor-no-such-port");
    p.setProcessEnvironment(env);
    p.start(LINTOR_CLI_PATH, {"ports"});
    ASSERT_TRUE(p.waitForFinished(10000));
    const std::string out = p.readAllStandardOutput().toStdString();
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(Contains(out, "Port numbers:\n")) << out;
    // Each binding names its source, and a path that does not exist is marked as such.
    EXPECT_TRUE(
        Contains(out, "COM2 = /dev/lintor-no-such-port  (from LINTOR_COM2)  (not present)\n"))
        << out;
    EXPECT_TRUE(Contains(out, "COM4 = ")) << out;
}

// ---- a device that misbehaves -----------------------------------------------

TEST(CliE2EFaults, SilentDevice) {
    Sim sim({"--silent"});
    ASSERT_TRUE(sim.started());
    CliResult v = RunCliOn(sim, {"version"});
    EXPECT_EQ(v.rc, 1);
    // With no answer, version still prints the tool's own line, then "Unknown" for the device
    // fields, and exits 1.
    EXPECT_EQ(v.out, "ORVO-7000 Lintor Version3.03[A]\nVersion Unknown\nSUM Unknown\n");

    CliResult reg = RunCliOn(sim, {"register", QString::fromStdString(WriteFixture(Fixture()))});
    EXPECT_EQ(reg.rc, 1);
    // Registration fails at its first step, the auto-run setting, with the no-reply message.
    EXPECT_EQ(reg.out, std::string("自動起動モード設定失敗。\n") + kNoResponse + "\n");

    CliResult mode = RunCliOn(sim, {"mode", "SET"});
    EXPECT_EQ(mode.rc, 1);
    EXPECT_EQ(mode.out, "ORVO-7000からの返信がないか、異常です。\n");

    CliResult log = RunCliOn(sim, {"log"});
    EXPECT_EQ(log.rc, 1);
    EXPECT_EQ(log.out, std::string(kNoResponse) + "\n");
}

TEST(CliE2EFaults, LateRepliesAreNoReplies) {
    // Replies 150 ms late count as no reply at all.
    Sim sim({"--late", "150"});
    ASSERT_TRUE(sim.started());
    CliResult last = RunCliOn(sim, {"last-error"});
    EXPECT_EQ(last.rc, 1);
    EXPECT_EQ(last.out, std::string("エラー取得失敗\n") + kNoResponse + "\n");
    CliResult mode = RunCliOn(sim, {"mode"});
    EXPECT_EQ(mode.rc, 1);
    // Reading the mode fails with 1 and prints nothing on standard output.
    EXPECT_EQ(mode.out, "");
}

TEST(CliE2EFaults, GarbageIsNoReplyAndSendShowsItEscaped) {
    Sim sim({"--garbage"});
    ASSERT_TRUE(sim.started());
    CliResult log = RunCliOn(sim, {"log"});
    EXPECT_EQ(log.rc, 1);
    EXPECT_EQ(log.out, std::string(kNoResponse) + "\n");
    CliResult last = RunCliOn(sim, {"last-error"});
    EXPECT_EQ(last.rc, 1);
    EXPECT_EQ(last.out, std::string("エラー取得失敗\n") + kNoResponse + "\n");
    CliResult send = RunCliOn(sim, {"send", "0301FF"});
    EXPECT_FALSE(send.out.empty());
    // The garbage is printed on one line, with no newline in it.
    EXPECT_EQ(send.out.find('\n'), std::string::npos);
    // No control character of the device reaches the terminal but CR LF.
    for (std::size_t i = 0; i < send.out.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(send.out[i]);
        // A CR LF pair is the only control sequence let through. A lone CR or any other byte below
        // 0x20, or 0x7F, fails.
        if (c == '\r' && i + 1 < send.out.size() && send.out[i + 1] == '\n') {
            ++i;
            continue;
        }
        EXPECT_FALSE(c < 0x20 || c == 0x7F) << "byte " << i << " of " << send.out;
    }
}

TEST(CliE2EFaults, PartialLogIsIncomplete) {
    Sim sim({"--partial"});
    ASSERT_TRUE(sim.started());
    CliResult log = RunCliOn(sim, {"log"});
    EXPECT_EQ(log.rc, 1);
    // A log that arrives cut short is reported as incomplete with 1.
    EXPECT_EQ(log.out, "Error:受信ログデータ不完全\n");
}

TEST(CliE2EFaults, ErrorCodesReachTheMessages) {
    // Errors are injected for three requests, each given with its own --error.
    Sim sim({"--error", "VIEW=0D", "--error", "INIT=22", "--error", "CONFIG=05"});
    ASSERT_TRUE(sim.started());
    const std::string out = TempDir() + "/never.ovx";
    CliResult acq = RunCliOn(sim, {"acquire", QString::fromStdString(out)});
    EXPECT_EQ(acq.rc, 1);
    EXPECT_EQ(acq.out, "ORVO-7000詳細設定情報取得失敗Error:0,1,2,3,4,5,6,7\n");
    // A failed acquire leaves no output file behind.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));

    CliResult init = RunCliOn(sim, {"--yes", "init"});
    EXPECT_EQ(init.rc, 1);
    // The device's own status line, untranslated.
    EXPECT_TRUE(Contains(init.out, "\n\nORVO-7000の初期化失敗\nINIT ERROR : 22\n")) << init.out;

    CliResult reg = RunCliOn(sim, {"register", QString::fromStdString(WriteFixture(Fixture()))});
    EXPECT_EQ(reg.rc, 1);
    // Registration fails at the auto-run setting with the CONFIG error's message.
    EXPECT_EQ(reg.out, "自動起動モード設定失敗。\nError:5 パラメータに異常があります\n");
}

TEST(CliE2EFaults, ViewRefusedStopsTheAcquisition) {
    Sim sim({"--error", "VIEW=0D"});
    ASSERT_TRUE(sim.started());
    const std::string out = TempDir() + "/never.ovx";
    CliResult acq = RunCliOn(sim, {"acquire", QString::fromStdString(out)});
    EXPECT_EQ(acq.rc, 1);
    // With every VIEW refused, acquire stops at event 1 and exits 1.
    EXPECT_EQ(acq.out,
              "イベント読み込み中にエラーがありました。EventNo=1\nError:13 "
              "EEPROMからデータを読み込めません\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

TEST(CliE2EFaults, DeviceUnpluggedMidRegistration) {
    // The mode query and two preambles (2 lines each), eight CONFIG lines and
    // eight events are answered; then the line goes.
    Sim sim({"--hangup-after", "22"});
    ASSERT_TRUE(sim.started());
    // A 20 s limit, so a tool stuck after the hang-up shows as rc -1 and is not waited on forever.
    CliResult reg =
        RunCliOn(sim, {"register", QString::fromStdString(WriteFixture(Fixture()))}, 20000);
    ASSERT_NE(reg.rc, -1) << "lintor-cli did not end";
    EXPECT_EQ(reg.rc, 1);
    // The eight events were answered, so the failure names event 9.
    EXPECT_EQ(reg.out,
              std::string("イベント登録中にエラーがありました。EventNo=9\n") + kNoResponse + "\n");
}

TEST(CliE2EFaults, ThrottledLineStillFitsTheWaits) {
    // Under --throttle, version and log both still succeed within the tool's waits.
    Sim sim({"--throttle"});
    ASSERT_TRUE(sim.started());
    CliResult v = RunCliOn(sim, {"version"});
    EXPECT_EQ(v.rc, 0) << v.out;
    CliResult log = RunCliOn(sim, {"log"});
    EXPECT_EQ(log.rc, 0) << log.out;
    EXPECT_EQ(log.out, "解析完了\n");
}

}  // namespace
}  // namespace lintor::e2e

int main(int argc, char** argv) {
    // The QCoreApplication is created before anything else, so QProcess and the Qt file classes
    // have an application to run under.
    QCoreApplication app(argc, argv);
    // --make-states DIR: ctest's set-up, the device states the tests start from.
    if (const int rc = lintor::e2e::MakeStatesIfAsked(argc, argv, {lintor::e2e::FixtureOnDevice()});
        rc >= 0)
        return rc;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
