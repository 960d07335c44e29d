// The device side of the mode change, the connection probe and the port choice.
#include "link/modes.h"

#include <cmath>

#include "base/text_util.h"

namespace lintor {

namespace {

// Sets only the text and the port-settings caption; buttons, icon and default stay at the Message
// defaults.
Message portMessage(std::string text) {
    Message m;
    m.text = std::move(text);
    m.caption = std::string(kPortCaption);
    return m;
}

}  // namespace

// Mode::None leaves the switch and returns an empty word, and putDeviceInMode then fails quietly
// if modeCommand finds no command for it.
std::string modeWord(Mode mode) {
    switch (mode) {
        case Mode::Set:
            return std::string(protocol::kSet.keyword);
        case Mode::Direct:
            return std::string(protocol::kDirect.keyword);
        case Mode::Normal:
            return std::string(protocol::kNormal.keyword);
        case Mode::None:
            break;
    }
    return "";
}

ModeQuery queryModeForChange(Link& link) {
    // The empty line goes first and its reply is dropped; status is the errorText of the MODE
    // reply, so it is empty when that reply is OK.
    link.transact(protocol::kEmptyLine);
    ModeQuery query;
    query.reply = link.transact(protocol::kMode);
    query.status = errorText(query.reply);
    return query;
}

Outcome putDeviceInMode(Link& link, Operator& op, Mode mode, const ModeQuery& query) {
    const std::string word = modeWord(mode);
    const protocol::Command* change = protocol::modeCommand(word);
    // When no command matches the word, the result is Failed with no message shown and nothing
    // sent.
    if (!change) return Outcome::Failed();
    // Shows the text with the Info icon and returns it as the Failed message, so the caller and
    // the operator see the same words.
    auto fail = [&op](std::string text) {
        op.Show(Info(text));
        return Outcome::Failed(std::move(text));
    };
    const std::string* modeLine = query.reply.dataLine(0);
    if (!modeLine) return fail("ORVO-7000からの返信がないか、異常です。");
    // The checks run in order and the first one that applies gives the message. The line must be
    // strictly longer than the word, so a reply that is only the word counts as abnormal.
    if (modeLine->size() <= word.size()) return fail("ORVO-7000からの返信が異常です。");
    if (!query.reply.ok()) return fail("ORVO-7000のモード取得に失敗しました。");
    // Compares the last word.size() characters, upper-cased: for "SET" (3 characters) and a
    // 10-character line, substr(7) is tested, so a line ending in "set" matches. A match succeeds
    // without sending anything.
    if (text::upperAscii(modeLine->substr(modeLine->size() - word.size())) == word) {
        return Outcome::Succeeded();
    }
    // Otherwise the mode command is sent, and an empty errorText for its reply means the change
    // took.
    std::string failure = errorText(link.transact(*change));
    if (!failure.empty()) return fail(word + "モードに設定できませんでした。\r\n" + failure);
    return Outcome::Succeeded();
}

ModeChange changeDeviceMode(Link& link, Operator& op, Mode mode,
                            const std::function<void(const std::string& status)>& rearrange) {
    ModeQuery query = queryModeForChange(link);
    // The status is passed even when it is empty, so the window can clear an old status before
    // putDeviceInMode shows any message.
    if (rearrange) rearrange(query.status);
    ModeChange result;
    result.outcome = putDeviceInMode(link, op, mode, query);
    result.status = query.status;
    return result;
}

ProbeResult probeConnection(Link& link) {
    // The probe timer is off during the exchange and back on afterwards; with no timers, nothing
    // is toggled. The first empty line's reply is discarded.
    if (PortTimers* timers = link.timers()) timers->setProbeEnabled(false);
    link.transact(protocol::kEmptyLine);
    ProbeResult result;
    result.connected = link.transact(protocol::kEmptyLine).raw == kIdleReply;
    if (!result.connected) result.status = std::string(kNotConnectedText);
    if (PortTimers* timers = link.timers()) timers->setProbeEnabled(true);
    return result;
}

Message portSettingFailure(const OpenStatus& status) {
    // InUse and NoSuchPort have fixed texts; None and Other fall through to the unknown-error text
    // with the numeric code. A non-empty reason goes on its own line.
    Message m = portMessage([&status]() -> std::string {
        switch (status.error) {
            case OpenError::InUse:
                return "通信ポートがほかのプログラムによって使用されています。";
            case OpenError::NoSuchPort:
                return "存在しない通信ポートを指定しています。";
            case OpenError::None:
            case OpenError::Other:
                break;
        }
        return "不明なエラーが発生しました。Error:" + std::to_string(status.code);
    }());
    if (!status.reason.empty()) m.text += "\r\n" + status.reason;
    return m;
}

// The port is closed before the number changes, so the new number only takes effect when it opens
// again.
std::optional<Message> applyPortSetting(Link& link, int portNumber) {
    if (PortTimers* timers = link.timers()) {
        timers->setProbeEnabled(false);
        timers->setReceiveEnabled(false);
    }
    Transport& port = link.port();
    if (port.isOpen()) port.close();
    port.setPortNumber(portNumber);
    if (!port.isOpen()) {
        OpenStatus status = port.open();
        // On a failed open SetCommState is skipped and the failure message is returned.
        if (!status.ok()) return portSettingFailure(status);
    }
    link.SetCommState();
    return std::nullopt;
}

int nowPortIndex(int portNumber) {
    // Numbers 1..4 map to items 0..3; any other number, for example 7 or 0, maps to item 0.
    return portNumber >= 1 && portNumber <= 4 ? portNumber - 1 : 0;
}

std::optional<int> portFromCommandLine(const std::string& arguments) {
    // At least three characters are needed: a two-character switch and one for the number. The
    // number must lie strictly between 0 and 10 before rounding, so 0.4 passes that check but
    // rounds to 0 and gives nullopt.
    if (arguments.size() < 3) return std::nullopt;
    std::string prefix = text::upperAscii(arguments.substr(0, 2));
    if (prefix != "/C" && prefix != "-C") return std::nullopt;
    auto number = text::decimalNumber(std::string_view(arguments).substr(2));
    if (!number || !(*number > 0 && *number < 10)) return std::nullopt;
    // A half goes to the even neighbour, so 9.5 gives COM10; what rounds to
    // 0 is no port and leaves the number alone.
    int port = static_cast<int>(std::nearbyint(*number));
    if (port < 1) return std::nullopt;
    return port;
}

bool applyCommandLine(Link& link, const std::string& arguments) {
    auto port = portFromCommandLine(arguments);
    if (!port) return false;
    // Only the number changes; the port is closed if it was open and is not opened here.
    if (link.port().isOpen()) link.port().close();
    link.port().setPortNumber(*port);
    return true;
}

std::optional<Message> startupPortFailure(const OpenStatus& status) {
    // Only InUse and NoSuchPort are reported at start-up; every other failure gives nullopt and
    // passes silently.
    if (status.error == OpenError::InUse || status.error == OpenError::NoSuchPort) {
        return portSettingFailure(status);
    }
    return std::nullopt;
}

}  // namespace lintor
