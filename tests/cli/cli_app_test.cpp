// lintor-cli's options, output and answers, against the scripted transport.
#include "cli/cli_app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "cli/cli_operator.h"
#include "files/event_file.h"
#include "link/link.h"
#include "support/fake_transport.h"
#include "support/temp_dir.h"

namespace lintor::cli {
namespace {

using test::FakeTransport;

// The outcome of one run: exit status, both output streams, and the port choice the tool handed to
// its transport factory, left default-constructed when no transport was asked for.
struct CliRun {
    int rc = -1;
    std::string out;
    std::string err;
    PortChoice port;
};

// Runs the tool with `input` as standard input and a transport factory that records the port
// choice and always returns `fake`, so every command talks to the same scripted transport;
// `stdinTty` says whether standard input counts as a terminal.
CliRun RunWith(FakeTransport& fake, const std::vector<std::string>& args,
               const std::string& input = "", bool stdinTty = false) {
    std::ostringstream out, err;
    std::istringstream in(input);
    CliIo io{out, err, in, stdinTty, false};
    CliRun r;
    r.rc = RunCli(args, io, [&](const PortChoice& p, std::ostream&) -> Transport* {
        r.port = p;
        return &fake;
    });
    r.out = out.str();
    r.err = err.str();
    return r;
}

TEST(CliUsage, WrongCommandLinesExitWithTwoAndSendNothing) {
    // Each line is malformed in one way: no command, an unknown command or option, both --yes and
    // --no, a port option with no value or a value it does not take, an extra or missing argument,
    // an event number out of range or not a number, an unknown mode, or send text that is not
    // plain hex digits or is 33 digits long.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"--bogus", "version"},
        {"--yes", "--no", "reset"},
        {"--port"},
        {"--port", "COM0", "version"},
        {"--port", "12", "version"},
        {"version", "extra"},
        {"register"},
        {"run", "0"},
        {"run", "63"},
        {"run", "x1"},
        {"mode", "TURBO"},
        {"send", "0301FG"},
        {"send", "03 01"},
        {"send", "0301\r\nINIT"},
        {"send", std::string(33, '0')},
    };
    for (const auto& args : bad) {
        // A fresh fake for each line, so an event recorded for one line cannot hide a missing
        // event for another.
        FakeTransport fake;
        CliRun r = RunWith(fake, args);
        std::string line;
        // The joined arguments label any failure with the line that caused it.
        for (const auto& a : args) line += a + " ";
        EXPECT_EQ(r.rc, kExitUsage) << line;
        EXPECT_NE(r.err.find("lintor-cli: "), std::string::npos) << line;
        // Usage errors are found before the transport is touched, so the fake records no event at
        // all.
        EXPECT_TRUE(fake.events.empty()) << line;
    }
}

TEST(CliUsage, HelpDocumentsEveryCommandAndThePortMap) {
    // --help needs no device: it exits 0, names each command and option and where port bindings
    // come from, and the fake records nothing.
    FakeTransport fake;
    CliRun r = RunWith(fake, {"--help"});
    EXPECT_EQ(r.rc, kExitOk);
    for (const char* word : {"--port", "--yes", "--no", "version", "mode", "register", "acquire",
                             "compare", "run N", "log", "last-error", "reset", "init", "send HEX",
                             "show FILE", "LINTOR_COM", "/lintor/ports", "Exit status"}) {
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
    EXPECT_TRUE(fake.events.empty());
}

TEST(CliPort, PortNamesReachTheTransportFactory) {
    FakeTransport fake;
    fake.responder = [](const std::string&) { return std::string(); };
    // A path given to --port reaches the factory with number 0, while COM3, --port=COM3 and a bare
    // number set the number; with no port option the number is 1.
    CliRun r = RunWith(fake, {"--port", "/dev/pts/9", "last-error"});
    EXPECT_EQ(r.port.path, "/dev/pts/9");
    EXPECT_EQ(r.port.number, 0);
    r = RunWith(fake, {"--port=COM3", "last-error"});
    EXPECT_EQ(r.port.number, 3);
    r = RunWith(fake, {"-p", "4", "last-error"});
    EXPECT_EQ(r.port.number, 4);
    r = RunWith(fake, {"last-error"});
    EXPECT_EQ(r.port.number, 1);
    r = RunWith(fake, {"last-error", "--port", "COM2"});  // options may follow the command
    // The responder answers every text with nothing, so last-error fails; the check is only that
    // the port option after the command was still read.
    EXPECT_EQ(r.rc, kExitFailed);
    EXPECT_EQ(r.port.number, 2);
}

TEST(CliPort, PortThatDoesNotOpenFailsBeforeAnythingIsSent) {
    struct Case {
        OpenStatus status;
        const char* text;
    } cases[] = {
        {{OpenError::InUse, 0, ""}, "通信ポートがほかのプログラムによって使用されています。"},
        {{OpenError::NoSuchPort, 0, ""}, "存在しない通信ポートを指定しています。"},
        {{OpenError::Other, 13, "/dev/ttyUSB0: Permission denied. usermod -aG dialout"},
         "不明なエラーが発生しました。Error:13"},
    };
    // Each open failure gives its own message on standard error with the status's detail text, and
    // the tool stops before any call on the transport and writes nothing to standard output.
    for (const Case& c : cases) {
        FakeTransport fake;
        fake.openStatus = c.status;
        CliRun r = RunWith(fake, {"--port", "/dev/ttyUSB0", "version"});
        EXPECT_EQ(r.rc, kExitFailed);
        EXPECT_NE(r.err.find(c.text), std::string::npos) << r.err;
        // An empty detail is found at position 0, so only the third case tells whether the detail
        // is printed.
        EXPECT_NE(r.err.find(c.status.detail), std::string::npos);
        EXPECT_TRUE(fake.calls.empty());
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliSend, SendsWhatTheConsoleSendsAndPrintsTheRawReply) {
    FakeTransport fake;
    fake.opened = false;
    // Only the two sends are scripted; the MODE query gets "junk", which names no mode.
    fake.responder = [](const std::string& text) -> std::string {
        if (text == "0301ff\r\n") return "0301ff\r\nOK\r\n\r\n> ";
        if (text == "0201\r\n") return "0201\r\nERR 17\r\n> ";
        return "junk";
    };
    CliRun r = RunWith(fake, {"send", "0301ff"});
    EXPECT_EQ(r.rc, kExitOk);
    // The mode query first: a device that does not say its mode is left alone.
    const std::vector<FakeTransport::Call> want = {
        {"\r\n", 20}, {"MODE\r\n", 40}, {"\r\n", 20}, {"DIRECT\r\n", 40}, {"0301ff\r\n", 40}};
    // The calls end at the send itself: with no mode read back, no line to restore one follows it.
    EXPECT_EQ(fake.calls, want);
    EXPECT_EQ(r.out, "0301ff\r\nOK\r\n\r\n> ");
    EXPECT_EQ(r.err, "");

    // An error status: the raw reply, then the refusal on standard error.
    r = RunWith(fake, {"send", "0201"});
    EXPECT_EQ(r.rc, kExitFailed);
    EXPECT_EQ(r.out, "0201\r\nERR 17\r\n> ");
    // The device's ERR 17 is read as hexadecimal: 0x17 is 23, so the refusal cites Error:23.
    EXPECT_NE(r.err.find("Error:23 "), std::string::npos) << r.err;
}

TEST(CliSend, EmptyTextSendsALoneLineAndSilenceFails) {
    FakeTransport fake;
    // The fake has no responder, so it stays silent and the run fails, yet the empty send still
    // goes out as a bare line end in the fifth call.
    CliRun r = RunWith(fake, {"send", ""});
    EXPECT_EQ(r.rc, kExitFailed);
    ASSERT_EQ(fake.calls.size(), 5u);
    EXPECT_EQ(fake.calls[4], (FakeTransport::Call{"\r\n", 40}));
    EXPECT_EQ(r.out, "");
}

TEST(CliRegister, ResetOfferIsDeclinedWithoutATerminalAndTakenWithYes) {
    const test::TempDir dir;
    const std::string file = dir.file("register.ovx");
    EventTable events;
    events[1].Commands[0] = "0486400000";
    ASSERT_TRUE(WriteEventFile(file, events, DeviceConfig::StartValues()).ok);
    const std::string offer =
        "登録完了。設定を有効にするためにはORVO-"
        "7000の本体のリセットが必要です。リセットしますか？\n";
    // A bare line end gets the idle prompt; every other text is echoed back followed by OK.
    auto allOk = [](const std::string& text) {
        return text == "\r\n" ? std::string(kIdleReply) : text + "OK\r\n> ";
    };
    // Without a terminal and without -y the offer is declined without reading the waiting "y";
    // --no declines even on a terminal; on a terminal the "y" is read and the prompt shows Yes as
    // the default; -y takes it without a prompt.
    struct Case {
        std::vector<std::string> args;
        bool tty;
        std::string input;
        std::string answer;
    } cases[] = {
        {{"register", file}, false, "y\n", "-> No\n"},
        {{"--no", "register", file}, true, "y\n", "-> No\n"},
        {{"register", file}, true, "y\n", "Yes or No [Y/n]? -> Yes\n"},
        {{"-y", "register", file}, false, "", "-> Yes\n"},
    };
    for (const Case& c : cases) {
        FakeTransport fake;
        fake.responder = allOk;
        CliRun r = RunWith(fake, c.args, c.input, c.tty);
        EXPECT_EQ(r.rc, kExitOk) << r.out;
        // rfind at position 0 checks that standard output begins with the offer followed by the
        // answer line.
        ASSERT_EQ(r.out.rfind(offer + c.answer, 0), 0u) << r.out;
        // A reset is expected exactly when the answer line ends in Yes; otherwise the message
        // asking the operator to reset the device by hand is expected instead.
        const bool reset = c.answer.find("Yes\n") != std::string::npos;
        EXPECT_EQ(r.out.find("ORVO-7000をリセットしました。") != std::string::npos, reset) << r.out;
        EXPECT_EQ(r.out.find("設定を有効にするためにORVO-7000の本体のリセットを行ってください。") !=
                      std::string::npos,
                  !reset);
        // after the mode query (2 lines), the settings (2 + 8) and the preamble (2)
        EXPECT_EQ(fake.texts()[14], "REGIST 01 00 00 00  0486400000\r\n");
    }
    FakeTransport fake;
    // A missing file fails with the load error alone on standard output and no call on the
    // transport.
    CliRun r = RunWith(fake, {"register", file + ".missing"});
    EXPECT_EQ(r.rc, kExitFailed);
    EXPECT_EQ(r.out, "ファイルロードエラー\n");
    EXPECT_TRUE(fake.calls.empty());
}

TEST(CliMaintenance, ResetAndInitSendNothingWithoutYes) {
    // Reset and init never read an answer: even on a terminal with "y" waiting, without --yes they
    // answer No, send nothing, fail, and name --yes on standard error.
    for (const char* cmd : {"reset", "init"}) {
        for (bool tty : {false, true}) {
            FakeTransport fake;
            fake.responder = [](const std::string&) { return std::string("\r\n\r\n> "); };
            CliRun r = RunWith(fake, {cmd}, "y\n", tty);
            EXPECT_EQ(r.rc, kExitFailed) << cmd;
            EXPECT_TRUE(fake.calls.empty()) << cmd;
            EXPECT_NE(r.out.find("よろしいですか？\n-> No\n"), std::string::npos) << r.out;
            EXPECT_NE(r.err.find("--yes"), std::string::npos);
        }
    }
}

TEST(CliMaintenance, ResetWithYesRunsTheSequenceAndReportsTheOutcome) {
    FakeTransport fake;
    // Only a bare line end is answered, with the idle prompt; the reset sequence takes eight calls
    // and ends with its progress at the maximum, 62 of 62.
    fake.responder = [](const std::string& text) {
        return text == "\r\n" ? std::string(kIdleReply) : std::string();
    };
    CliRun r = RunWith(fake, {"--yes", "reset"});
    EXPECT_EQ(r.rc, kExitOk);
    EXPECT_EQ(fake.calls.size(), 8u);
    EXPECT_EQ(r.out,
              "リセットを行います。よろしいですか？\n-> Yes\n\nORVO-7000をリセットしました。\n");
    EXPECT_NE(r.err.find("progress 62/62"), std::string::npos);

    // A fake with no responder gives no answer, and the reset is reported as failed.
    FakeTransport silent;
    r = RunWith(silent, {"-y", "reset"});
    EXPECT_EQ(r.rc, kExitFailed);
    EXPECT_NE(r.out.find("ORVO-7000のリセット失敗\n"), std::string::npos);
}

TEST(CliMaintenance, LastErrorMessageLinesAndExitCode) {
    FakeTransport fake;
    fake.responder = [](const std::string& text) -> std::string {
        // LAST ERROR : 2F is hexadecimal: 0x2F is 47, which is printed with its message text.
        if (text == "GETLASTERROR\r\n") return "GETLASTERROR\r\nOK\r\nLAST ERROR : 2F\r\n\r\n> ";
        return "";
    };
    CliRun r = RunWith(fake, {"last-error"});
    EXPECT_EQ(r.rc, kExitOk);
    EXPECT_EQ(r.out,
              "最新のORVO-7000のエラー：\nError:47 "
              "絶対位置制御を行う前に原点復帰動作を行う必要があります\n");

    FakeTransport silent;
    // Silence gives the failure line and Error:0 with the message that the device did not answer,
    // and the failed status.
    r = RunWith(silent, {"last-error"});
    EXPECT_EQ(r.rc, kExitFailed);
    EXPECT_EQ(r.out, "エラー取得失敗\nError:0 ORVO-7000からの応答がありません\n");
}

TEST(CliOperatorTest, MessagesAreParagraphsAndQuestionsShowTheAnswerTaken) {
    std::ostringstream out, err;
    // Standard input holds, in order, an empty line, "n", "yes", "c", then nothing more.
    std::istringstream in("\nn\nyes\nc\n");
    CliOperator op(out, err, in, AnswerPolicy::Ask);
    // The message's CRLF becomes a plain newline, and an Info is printed with no prompt.
    op.Show(Info("一行目\r\n二行目"));
    Message q{"続けますか？", Buttons::YesNo, Icon::Question, Answer::No, ""};
    EXPECT_EQ(op.Show(q), Answer::No);  // empty line: the default button
    // With Yes as the default the prompt shows [Y/n], yet the "n" line still answers No.
    q.defaultButton = Answer::Yes;
    EXPECT_EQ(op.Show(q), Answer::No);
    // "yes" written in full is read as Yes.
    EXPECT_EQ(op.Show(q), Answer::Yes);
    Message three{"保存しますか？", Buttons::YesNoCancel, Icon::None, Answer::Yes, ""};
    // "c" answers Cancel in a three-button question.
    EXPECT_EQ(op.Show(three), Answer::Cancel);
    EXPECT_EQ(op.Show(three), Answer::Cancel);  // end of input
    // A queued answer is taken without reading input: only the question and "-> Yes" are printed,
    // with no prompt.
    op.queueAnswer(Answer::Yes);
    EXPECT_EQ(op.Show(q), Answer::Yes);
    // At end of input no line end was typed, so a newline is printed before the answer taken.
    EXPECT_EQ(out.str(),
              "一行目\n二行目\n"
              "\n続けますか？\nYes or No [y/N]? -> No\n"
              "\n続けますか？\nYes or No [Y/n]? -> No\n"
              "\n続けますか？\nYes or No [Y/n]? -> Yes\n"
              "\n保存しますか？\nYes, No or Cancel [Y/n/c]? -> Cancel\n"
              "\n保存しますか？\nYes, No or Cancel [Y/n/c]? \n-> Cancel\n"
              "\n続けますか？\n-> Yes\n");
    // Seven messages: the Info and six questions; none of them had the error icon, so errorShown
    // stays false until the next one.
    EXPECT_EQ(op.messageCount(), 7);
    EXPECT_FALSE(op.errorShown());
    Message failed;
    failed.text = "失敗";
    failed.icon = Icon::Error;
    op.Show(failed);
    EXPECT_TRUE(op.errorShown());
}

TEST(CliOperatorTest, ProgressGoesToStandardErrorOnlyWhileShown) {
    std::ostringstream out, err;
    std::istringstream in;
    // The last flag is true, so every step prints; a value set before ProgressShow or after
    // ProgressHide prints nothing, and 1.2 adds no line after 1.
    CliOperator op(out, err, in, AnswerPolicy::No, false, true);
    op.ProgressSetValue(0);
    op.ProgressShow();
    op.ProgressSetValue(1);
    op.ProgressSetValue(1.2f);
    op.ProgressSetValue(62);
    op.ProgressHide();
    op.ProgressSetValue(5);
    EXPECT_EQ(err.str(), "progress 1/62\nprogress 62/62\n");
    EXPECT_EQ(out.str(), "");
}

// Not on a terminal: a line per tenth of the way (0 to 62 gives 10 lines),
// unless every step is asked for.
TEST(CliOperatorTest, ProgressOnAPipeAtMostOncePerTenth) {
    // A tenth of 62 is 6.2: without every step there are ten lines and the first falls at 7, just
    // past it; with every step, 0 through 62 gives 63 lines.
    for (bool every : {false, true}) {
        std::ostringstream out, err;
        std::istringstream in;
        CliOperator op(out, err, in, AnswerPolicy::No, false, every);
        op.ProgressShow();
        for (int v = 0; v <= 62; ++v) op.ProgressSetValue(static_cast<float>(v));
        op.ProgressHide();
        const std::string text = err.str();
        const auto lines = std::count(text.begin(), text.end(), '\n');
        EXPECT_EQ(lines, every ? 63 : 10) << text;
        // 14 is the length of "progress 0/62\n" and of "progress 7/62\n".
        EXPECT_EQ(text.substr(0, 14), every ? "progress 0/62\n" : "progress 7/62\n");
        // 15 is the length of the last line, "progress 62/62\n".
        EXPECT_EQ(text.substr(text.size() - 15), "progress 62/62\n");
    }
}

}  // namespace
}  // namespace lintor::cli
