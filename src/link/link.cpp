// The serial transaction, the port state and reply judging.
#include "link/link.h"

#include <algorithm>
#include <array>

#include "base/text_util.h"

namespace lintor {

namespace {

// errorText pairs kNoResponse with code 0 for a reply of fewer than two lines; kUnknownError
// stands for codes that are unreadable or outside both tables of ErrorCodeToStr.
constexpr std::string_view kNoResponse = "ORVO-7000からの応答がありません";
constexpr std::string_view kUnknownError = "不明なエラーです";

}  // namespace

// port is held by reference and must outlive the Link; timers may be null, and then every timer
// step is skipped.
Link::Link(Transport& port, PortTimers* timers) : port_(port), timers_(timers) {}

// The probe is switched off first and SetCommState at the end puts back the timers of the current
// mode; in Mode::None it touches nothing, so the probe stays off.
std::string Link::SendCommand(const std::string& text, int waitMs) {
    // Every step runs even when an earlier one failed; nothing is reported.
    if (timers_) timers_->setProbeEnabled(false);
    if (!port_.isOpen()) port_.open();
    // Without this drain, bytes left over from an earlier exchange would be read as part of this
    // reply.
    port_.readAll();  // drop whatever arrived before this command
    port_.write(text);
    // A negative wait is treated as zero.
    port_.wait(std::max(waitMs, 0));
    std::string reply = port_.readAll();
    SetCommState();
    return reply;
}

// The line comes from the command table and the arguments, and the wait from the same table entry.
Reply Link::transact(const protocol::Command& command, std::string_view arguments) {
    return ParseReply(SendCommand(protocol::commandLine(command, arguments), command.waitMs));
}

// The line is sent as given; only the wait is taken from command.
Reply Link::transactLine(const protocol::Command& command, const std::string& line) {
    return ParseReply(SendCommand(line, command.waitMs));
}

// Neither reply is judged, so a device already in SET mode is not an error here.
void EnterSetMode(Link& link, const protocol::Command& set) {
    link.transact(protocol::kEmptyLine);
    link.transact(set);
}

// Set: port open, probe on, console poll off. Direct: port open, probe off, poll on. Normal: port
// closed, both off.
void Link::SetCommState() {
    switch (mode_) {
        case Mode::None:
            return;
        case Mode::Set:
            if (!port_.isOpen()) port_.open();
            if (timers_) {
                timers_->setProbeEnabled(true);
                timers_->setReceiveEnabled(false);
            }
            return;
        case Mode::Direct:
            if (!port_.isOpen()) port_.open();
            if (timers_) {
                timers_->setProbeEnabled(false);
                timers_->setReceiveEnabled(true);
            }
            return;
        case Mode::Normal:
            if (port_.isOpen()) port_.close();
            if (timers_) {
                timers_->setProbeEnabled(false);
                timers_->setReceiveEnabled(false);
            }
            return;
    }
}

// A trailing CR LF yields a final empty line: "A\r\nOK\r\n" gives "A", "OK", "".
std::vector<std::string> SplitReply(const std::string& reply) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = reply.find(kCrLf, start);
        if (at == std::string::npos) {
            lines.push_back(reply.substr(start));
            return lines;
        }
        lines.push_back(reply.substr(start, at - start));
        start = at + kCrLf.size();
    }
}

// With fewer than two lines the reply stays Status::None and only the echo is filled.
Reply ParseReplyLines(const std::vector<std::string>& lines) {
    Reply r;
    if (!lines.empty()) r.echo = lines[0];
    if (lines.size() < 2) return r;
    r.statusLine = lines[1];
    r.data.assign(lines.begin() + 2, lines.end());
    if (text::isOkStatus(r.statusLine)) {
        r.status = Reply::Status::Ok;
        return r;
    }
    r.status = Reply::Status::Error;
    const std::string& status = r.statusLine;
    // A status shorter than two characters is padded with leading spaces. For example, "ERR 1A"
    // gives the tail "1A" and code 0x1A = 26, which lies outside both tables of ErrorCodeToStr and
    // so reads as the unknown error.
    std::string tail = status.size() >= 2 ? status.substr(status.size() - 2)
                                          : std::string(2 - status.size(), ' ') + status;
    const int code = text::hexByteAt(tail, 0);
    r.codeReadable = code >= 0;
    // Otherwise only the leading hexadecimal digits count; none gives 0.
    r.errorCode = r.codeReadable ? code : static_cast<int>(text::leadingHexValue(tail));
    return r;
}

// Parsing reads raw before it is moved into the reply, so raw keeps everything received.
Reply ParseReply(std::string raw) {
    Reply r = ParseReplyLines(SplitReply(raw));
    r.raw = std::move(raw);
    return r;
}

// A reply without a status line gives back only its echo.
std::vector<std::string> Reply::lines() const {
    std::vector<std::string> out{echo};
    if (status == Status::None) return out;
    out.push_back(statusLine);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Status::None always reads "Error:0" plus the no-response text; an Error uses the table text only
// when its code was readable.
std::string errorText(const Reply& reply) {
    switch (reply.status) {
        case Reply::Status::Ok:
            return "";
        case Reply::Status::None:
            return "Error:0 " + std::string(kNoResponse);
        case Reply::Status::Error:
            break;
    }
    return "Error:" + std::to_string(reply.errorCode) + " " +
           (reply.codeReadable ? ErrorCodeToStr(reply.errorCode) : std::string(kUnknownError));
}

// The same text as errorText gives for a reply parsed from these lines.
std::string CheckResponse(const std::vector<std::string>& lines) {
    return errorText(ParseReplyLines(lines));
}

std::string ErrorCodeToStr(int code) {
    // kLow is indexed by the code itself; entry 0 is never reached through the range check below.
    static constexpr std::array<std::string_view, 24> kLow = {
        "",  // 0: not a device error
        "コマンド解析・文節が多すぎます",
        "コマンド解析・コマンド区切りの異常",
        "パラメータを必要としない命令にパラメータが付加されました",
        "パラメータ数が違います",
        "パラメータに異常があります",
        "１６進数の文字列ではありません",
        "指定のコマンドはサポートされていません",
        "VELT-840にコマンド発行中はモードの変更ができません",
        "現在のモードでは指定の処理を受け付けられません",
        "既に指定のモード状態で待機しています",
        "指定のイベント番号が不正です",
        "動作指示実行中には実行できません",
        "EEPROMからデータを読み込めません",
        "VELT-840へコマンド発行中にコマンドを発行できません",
        "コマンド文字列の長さが奇数です",
        "指定されたイベント番号が不正です",
        "カテゴリ種別が不正です",
        "コマンドの長さが不正です",
        "内部状態の異常か、不正なコマンドです",
        "コマンドのサイズが異常です",
        "VELT-840のコマンドではありません",
        "ORVO-7000ではサポートされないコマンドです",
        "Directモードのコマンドのヘッダが0x03ではありません",
    };
    static constexpr std::array<std::string_view, 16> kHigh = {
        "動作指示コマンドのサイズが異常です",
        "原点検出の動作モードが不正です",
        "コマンド発行で異常が起こりました",
        "アラームが発生しました",
        "オーバーライド処理に失敗しました",
        "返答されないはずの返答がありました",
        "待機・割込でエラー返答を待つことはできません",
        "発行できないコマンドコードです",
        "コマンド発行でタイムオーバーが発生しました",
        "サポートされないコマンドコードです",
        "復帰のコマンド１は初期設定命令でなくてはなりません",
        "JOG動作のコマンド１が初期設定命令ではありません",
        "JOG動作のコマンド２が連続動作命令ではありません",
        "JOG動作中にパルス出力が停止しました",
        "JOG動作のパルスステップサイズが0です",
        "絶対位置制御を行う前に原点復帰動作を行う必要があります",
    };
    // Codes 24..31, 0 and anything above 47 fall through to the unknown text; for example, 33
    // (0x21) gives kHigh[1].
    if (code >= 1 && code <= 23) return std::string(kLow[static_cast<std::size_t>(code)]);
    if (code >= 32 && code <= 47) return std::string(kHigh[static_cast<std::size_t>(code - 32)]);
    return std::string(kUnknownError);
}

}  // namespace lintor
