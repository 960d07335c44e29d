/*
 * Checks how the device log is decoded. LogEntryToStr turns one code/data byte pair into text
 * through the response and parameter-error tables. AnalyzeErrorLog reads a 32-character line as
 * eight four-hex-digit entries, code first. logTextFromReply and logOutcomeFromReply judge a whole
 * LOG reply before analysing its sixteen log lines, and readLogText fetches that reply through a
 * Link.
 */
#include "log/log_analysis.h"

#include <gtest/gtest.h>

#include "support/fake_transport.h"

namespace lintor {
namespace {

using test::FakeTransport;

// Eight 0000 entries, and code 0x00 yields no text, so such a line adds nothing to the analysis.
const std::string kZeros(32, '0');

// A reply to "LOG": echo, status, a header line and the given log lines.
std::string logReply(const std::vector<std::string>& logLines, const std::string& status = "OK",
                     const std::string& tail = "") {
    // Log lines are joined by CR LF with none after the last, so the reply has 3 + logLines.size()
    // lines before the tail: 16 log lines make 19.
    std::string reply = "LOG\r\n" + status + "\r\nLOG 128\r\n";
    for (std::size_t i = 0; i < logLines.size(); ++i) {
        reply += logLines[i];
        if (i + 1 < logLines.size()) reply += "\r\n";
    }
    return reply + tail;
}

TEST(LogEntryToStr, EntryTexts) {
    struct Case {
        int code;
        int data;
        std::string text;
    };
    // Code 0x00 gives an empty text whatever the data. Unknown categories show both bytes as two
    // upper-case hex digits, as in 33:12, while unknown response and parameter codes are shown in
    // decimal.
    const Case cases[] = {
        {0x00, 0x35, ""},
        {0x10, 0x80, "コマンド発行：即停止"},
        {0x10, 0x06, "コマンド発行：不明なコマンド"},
        {0xE0, 0xFF, "コマンド発行をパス：リセット"},
        {0x11, 0xF7, "エラーレスポンス：登録失敗レスポンス"},
        {0x11, 0xE1, "エラーレスポンス：不明なレスポンスコード：225"},
        {0x20, 0x00, "カテゴリ種別：発行"},
        {0x20, 0x03, "カテゴリ種別：割込"},
        {0x20, 0x05, "カテゴリ種別：JOG"},
        {0x20, 0x06, "カテゴリ種別：順送り"},
        {0x20, 0x09, "カテゴリ種別：不明"},
        {0x40, 0x00, "イベント終了"},
        {0x80, 0x05, "イベント5 開始"},
        {0x80, 0x0C, "イベント12 開始"},
        {0x80, 0x3E, "イベント62 開始"},
        {0xF0, 0x2A, "パラメータ異常：不明なエラーコード：42"},
        {0xF0, 0x17, "パラメータ異常：(自由曲線)コマンドヘッダが間違っています"},
        {0xF0, 0x1A, "パラメータ異常：(自由曲線)各段のパルス数の合計が&HFFFFFFを超えました"},
        {0xFF, 0x2F, "エラー発生：絶対位置制御を行う前に原点復帰動作を行う必要があります"},
        {0xFF, 0x00, "エラー発生：不明なエラーです"},
        {0x33, 0x12, "不明なカテゴリ：33:12"},
        {0x0A, 0x0B, "不明なカテゴリ：0A:0B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogEntryToStr(c.code, c.data), c.text) << c.code << ":" << c.data;
    // Two different detail bytes under 0xF0 map to the same sentence.
    EXPECT_EQ(LogEntryToStr(0xF0, 0x17), LogEntryToStr(0xF0, 0x10));
}

TEST(LogEntryToStr, ResponseAndParameterTables) {
    const std::pair<int, const char*> responses[] = {
        {0xE0, "パルス出力停止レスポンス"}, {0xE2, "実行保留レスポンス"},
        {0xE8, "登録成功レスポンス"},       {0xE9, "汎用入力変化レスポンス"},
        {0xF0, "パラメータ異常レスポンス"}, {0xF1, "状態異常レスポンス"},
        {0xF2, "リミット異常レスポンス"},   {0xF4, "アラーム発生レスポンス"},
        {0xF5, "コマンド異常レスポンス"},   {0xF6, "サイズ異常レスポンス"},
        {0xF7, "登録失敗レスポンス"},       {0xF8, "オーバーライド中断レスポンス"},
        {0xF9, "イベント中断レスポンス"},   {0xF3, "不明なレスポンスコード：243"},
        {0, "不明なレスポンスコード：0"},
    };
    // 0xF3 lies among the known codes but has no entry, so it falls back to the decimal unknown
    // text.
    for (auto [data, text] : responses) EXPECT_EQ(ResponseCodeToStr(data), text) << data;

    const std::pair<int, const char*> details[] = {
        {0x00, "(初期設定)データ長が間違っています"},
        {0x05,
         "(初期設定)"
         "作成された加減速テーブルのなかに、動作パルス数が2以下の段が作成されて動作できません"},
        {0x11, "(自由曲線)階段数が2～127段以外です"},
        {0x19, "(自由曲線)各加減速階段のパルス数に1以下のものがあります"},
        {0x21, "オーバライドでパルス位置指定のできない命令を使用しました"},
        {0x27, "エンコード範囲が0です"},
        {0x06, "不明なエラーコード：6"},
        {0x22, "不明なエラーコード：34"},
        {0x28, "不明なエラーコード：40"},
    };
    for (auto [data, text] : details) EXPECT_EQ(ParamErrorToStr(data), text) << data;
}

TEST(AnalyzeErrorLog, EightEntriesPerLine) {
    // Empty entries add nothing, and each non-empty one ends with CR LF.
    EXPECT_EQ(AnalyzeErrorLog(kZeros), "");
    EXPECT_EQ(AnalyzeErrorLog("8005200510804000" + std::string(16, '0')),
              "イベント5 開始\r\nカテゴリ種別：JOG\r\nコマンド発行：即停止\r\nイベント終了\r\n");
    // Small letters are hex digits too; characters past 32 are ignored.
    EXPECT_EQ(AnalyzeErrorLog("800a" + std::string(28, '0') + "8001zz"), "イベント10 開始\r\n");
}

TEST(AnalyzeErrorLog, ANonHexPairDropsTheWholeLine) {
    // One bad pair anywhere replaces the whole line with a single unparseable line, discarding the
    // entries that did decode.
    EXPECT_EQ(AnalyzeErrorLog("80018002XX00" + std::string(20, '0')), "解析不能\r\n");
    EXPECT_EQ(AnalyzeErrorLog("800180020G00" + std::string(20, '0')), "解析不能\r\n");
    EXPECT_EQ(AnalyzeErrorLog(std::string(28, '0') + "80 1"), "解析不能\r\n");
    // A short line reads as if filled up with "X".
    EXPECT_EQ(AnalyzeErrorLog("8001"), "解析不能\r\n");
}

TEST(LogText, CompleteReplyIsAnalysedLineByLine) {
    std::vector<std::string> lines(16, kZeros);
    lines[0] = "80012000" + std::string(24, '0');
    lines[5] = "80014000XXXX" + std::string(20, '0');
    lines[15] = "11F7FF0B" + std::string(24, '0') + "extra";
    const std::string expected =
        "イベント1 開始\r\nカテゴリ種別：発行\r\n"
        "解析不能\r\n"
        "エラーレスポンス：登録失敗レスポンス\r\nエラー発生：指定のイベント番号が不正です\r\n"
        "解析完了";
    // lines[5] is dropped whole, lines[15] is read despite its extra characters, and the closing
    // line has no CR LF after it.
    EXPECT_EQ(logTextFromReply(logReply(lines)), expected);                  // exactly 19 lines
    // Lower-case status and a prompt line after the log are both accepted.
    EXPECT_EQ(logTextFromReply(logReply(lines, "ok", "\r\n> ")), expected);  // prompt after them
    EXPECT_EQ(logTextFromReply(logReply(std::vector<std::string>(16, kZeros))), "解析完了");
}

TEST(LogText, FailuresReplaceTheWholeText) {
    const std::string incomplete = "Error:受信ログデータ不完全";
    std::vector<std::string> lines(16, "80014000" + std::string(24, '0'));
    // Fifteen log lines give 18 lines in all, one short of a full reply.
    EXPECT_EQ(logTextFromReply(logReply(std::vector<std::string>(15, kZeros))),
              incomplete);  // 18 lines
    auto shortLine = lines;
    shortLine[9] = std::string(31, '0');
    // One log line of 31 characters makes the whole reply incomplete, unlike a short line passed
    // straight to AnalyzeErrorLog.
    EXPECT_EQ(logTextFromReply(logReply(shortLine)), incomplete);
    EXPECT_EQ(logTextFromReply(""), "Error:0 ORVO-7000からの応答がありません");
    EXPECT_TRUE(logOutcomeFromReply("").failed());
    EXPECT_TRUE(logOutcomeFromReply(logReply(shortLine)).failed());
    // An error status replaces the text, even though the log lines themselves are well formed.
    EXPECT_EQ(logTextFromReply(logReply(lines, "ERROR 09")),
              "Error:9 現在のモードでは指定の処理を受け付けられません");
}

TEST(LogText, ReadsTheLogWithItsWaits) {
    FakeTransport port;
    port.responder = [](const std::string& text) {
        // The empty line gets no answer; only LOG is answered, with an all-zero log.
        return text == "LOG\r\n" ? logReply(std::vector<std::string>(16, kZeros)) : std::string();
    };
    Link link(port);
    const Outcome log = readLogText(link);
    EXPECT_TRUE(log.succeeded());
    EXPECT_EQ(log.message, "解析完了");
    EXPECT_EQ(port.calls, (std::vector<FakeTransport::Call>{{"\r\n", 20}, {"LOG\r\n", 240}}));
}

}  // namespace
}  // namespace lintor
