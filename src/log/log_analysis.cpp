// The device's operation log analysed into text.
#include "log/log_analysis.h"

#include <cstdio>
#include <vector>

#include "base/number_format.h"
#include "base/text_util.h"
#include "commands/decode.h"
#include "model/event_record.h"

namespace lintor {

namespace {

// 16 lines (indexes 3 to 18 of the reply) of 8 entries each give 128 entries per log.
constexpr int kLogLineLength = 32;  // eight entries of four hex characters
constexpr std::size_t kFirstLogLine = 3;
constexpr std::size_t kLastLogLine = 18;
// This is the failure text both for a reply with too few lines and for a log line shorter than 32
// characters.
constexpr std::string_view kIncomplete = "Error:受信ログデータ不完全";

using text::twoDigitHex;

// Values outside 0 to 6 come back as "不明" rather than failing.
std::string categoryName(std::int32_t kind) {
    return EventCategoryName(kind);
}

}  // namespace

// Code 0x00 gives "", so AnalyzeErrorLog writes no line for that entry. An unknown code shows both
// bytes through twoDigitHex, joined by a colon.
std::string LogEntryToStr(std::int32_t code, std::int32_t data) {
    switch (code) {
        case 0x00:
            return "";
        case 0x10:
            return "コマンド発行：" + DecodeCommand(data);
        case 0x11:
            return "エラーレスポンス：" + ResponseCodeToStr(data);
        case 0x20:
            return "カテゴリ種別：" + categoryName(data);
        case 0x40:
            return "イベント終了";
        case 0x80:
            return "イベント" + std::to_string(data) + " 開始";
        case 0xE0:
            return "コマンド発行をパス：" + DecodeCommand(data);
        case 0xF0:
            return "パラメータ異常：" + ParamErrorToStr(data);
        case 0xFF:
            return "エラー発生：" + ErrorCodeToStr(data);
        default:
            return "不明なカテゴリ：" + twoDigitHex(code) + ":" + twoDigitHex(data);
    }
}

// Unknown codes are written in decimal; for example, 0xE1 shows as "225".
std::string ResponseCodeToStr(std::int32_t data) {
    switch (data) {
        case 0xE0:
            return "パルス出力停止レスポンス";
        case 0xE2:
            return "実行保留レスポンス";
        case 0xE8:
            return "登録成功レスポンス";
        case 0xE9:
            return "汎用入力変化レスポンス";
        case 0xF0:
            return "パラメータ異常レスポンス";
        case 0xF1:
            return "状態異常レスポンス";
        case 0xF2:
            return "リミット異常レスポンス";
        case 0xF4:
            return "アラーム発生レスポンス";
        case 0xF5:
            return "コマンド異常レスポンス";
        case 0xF6:
            return "サイズ異常レスポンス";
        case 0xF7:
            return "登録失敗レスポンス";
        case 0xF8:
            return "オーバーライド中断レスポンス";
        case 0xF9:
            return "イベント中断レスポンス";
        default:
            return "不明なレスポンスコード：" + std::to_string(data);
    }
}

// Codes 0x10 and 0x17 share one text. Unknown codes are written in decimal, as in
// ResponseCodeToStr.
std::string ParamErrorToStr(std::int32_t data) {
    switch (data) {
        case 0x00:
            return "(初期設定)データ長が間違っています";
        case 0x01:
            return "(初期設定)パルスレートのデータが範囲外です";
        case 0x02:
            return "(初期設定)パルスレートの大きい方の起動パルスレートもしくは停止パルスレートと、"
                   "高速パルスレートの差が127以下です";
        case 0x03:
            return "(初期設定)起動パルスレートもしくは停止パルスレートが、高速パルスレート以下です";
        case 0x04:
            return "(初期設定)"
                   "起動パルスレートもしくは停止パルスレートが、高速パルスレートと近いために、"
                   "加減速テーブルが作成出来ません";
        case 0x05:
            return "(初期設定)作成された加減速テーブルのなかに、動作パルス数が2以下の段が作成されて"
                   "動作できません";
        case 0x10:
        case 0x17:
            return "(自由曲線)コマンドヘッダが間違っています";
        case 0x11:
            return "(自由曲線)階段数が2～127段以外です";
        case 0x15:
            return "(自由曲線)命令長に31(dec)以上が設定されました";
        case 0x16:
            return "(自由曲線)パルスレート設定のデータが多すぎます";
        case 0x18:
            return "(自由曲線)各加減速階段のパルスレートに1以下のものがあります";
        case 0x19:
            return "(自由曲線)各加減速階段のパルス数に1以下のものがあります";
        case 0x1A:
            return "(自由曲線)各段のパルス数の合計が&HFFFFFFを超えました";
        case 0x20:
            return "パルスレートの設定が範囲外です";
        case 0x21:
            return "オーバライドでパルス位置指定のできない命令を使用しました";
        case 0x23:
            return "動作パルス数が間違っています";
        case 0x24:
            return "イベント読出しでイベント登録されていない番号が指定されました";
        case 0x25:
            return "イベント設定命令の命令長に間違いがあります";
        case 0x26:
            return "インポジション範囲が0です";
        case 0x27:
            return "エンコード範囲が0です";
        default:
            return "不明なエラーコード：" + std::to_string(data);
    }
}

std::string AnalyzeErrorLog(const std::string& line) {
    // A line shorter than 32 characters is padded with 'X', which is not a hex digit, so it
    // reaches the "解析不能" case and is never read past its end.
    std::string entries = line.substr(0, kLogLineLength);
    entries.resize(kLogLineLength, 'X');
    std::string result;
    // Entry i covers characters 4i to 4i+3: the code byte comes first, then the data byte. For
    // example, "1005" is code 0x10 with data 0x05.
    for (int i = 0; i < kLogLineLength / 4; ++i) {
        const std::string_view e = std::string_view(entries).substr(4 * i, 4);
        int code = text::hexByteAt(e, 0);
        int data = text::hexByteAt(e, 2);
        // One bad pair throws away the entries already decoded on this line, and the whole line
        // becomes "解析不能".
        if (code < 0 || data < 0) return "解析不能\r\n";
        std::string entry = LogEntryToStr(code, data);
        if (!entry.empty()) result += entry + "\r\n";
    }
    return result;
}

Outcome logOutcomeFromReply(const std::string& reply) {
    return logOutcomeFromReply(ParseReply(reply));
}

Outcome logOutcomeFromReply(const Reply& reply) {
    std::string failure = errorText(reply);
    // A device error or a missing answer, as errorText reports it, wins over any log content.
    if (!failure.empty()) return Outcome::Failed(failure);
    const std::vector<std::string> lines = reply.lines();
    if (lines.size() <= kLastLogLine) return Outcome::Failed(std::string(kIncomplete));
    std::string result;
    for (std::size_t i = kFirstLogLine; i <= kLastLogLine; ++i) {
        // A short line fails the whole log here, so the 'X' padding in AnalyzeErrorLog only
        // matters to callers that pass a line to it directly.
        if (lines[i].size() < kLogLineLength) return Outcome::Failed(std::string(kIncomplete));
        result += AnalyzeErrorLog(lines[i]);
    }
    return Outcome::Succeeded(result + "解析完了");
}

std::string logTextFromReply(const std::string& reply) {
    return logOutcomeFromReply(reply).message;
}

Outcome readLogText(Link& link) {
    // The empty line's reply is not used; only the reply to "LOG" is analysed.
    link.transact(protocol::kEmptyLine);
    return logOutcomeFromReply(link.transact(protocol::kLog));
}

}  // namespace lintor
