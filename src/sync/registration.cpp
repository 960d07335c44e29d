/*
 * Builds, checks, sends and test-runs event lines. registCommandText is the one place a line is
 * made: RegistEvent sends its result, and FindUnsendableField builds the same lines on copies so
 * that onRegistClicked can refuse the table before any line is sent. After a successful
 * registration, gblnIsConfigChanged decides between a plain completion message and
 * offerDeviceReset.
 */
#include "sync/registration.h"

#include "commands/controller_command.h"
#include "link/maintenance.h"
#include "sync/config_sync.h"
#include "sync/sync_text.h"

namespace lintor {

using sync::fourDigitHex;
using sync::plainHex;
using sync::twoDigitHex;

int jogStep(const std::string& initCommand) {
    // The rates as far as they are digits; the form is told by the length.
    const CommandText init(initCommand);
    // The length alone picks the span that holds the high rate: 30 characters or more select the
    // separate form.
    const bool separate = initCommand.size() >= 30;
    int64_t start = init.leading(CommandSpans::Rate);
    int64_t high = init.leading(CommandSpans::HighRate(separate));
    // Example: start 1000 and high 360 differ by 640, which is 2.5 steps of 256 and rounds to the
    // even 2, while 896 (3.5) gives 4. A difference under 128, or a high rate above the start,
    // gives 0 or less, which becomes 1.
    int64_t step = sync::divRoundHalfEven(start - high, 256);
    return step <= 0 ? 1 : static_cast<int>(step);
}

std::string registCommandText(int eventNo, EventRecord& event, const DeviceConfig& config) {
    const std::string init = config.initCommand();
    std::string head = std::string(protocol::kRegist.keyword) + " " + twoDigitHex(eventNo);

    // Origin return and jog lines take their category code as fixed text and carry the initial
    // setting. They return before the empty-command test, so they never become DELETE.
    if (event.Category == static_cast<uint8_t>(EventCategory::OriginReturn)) {
        return head + " 04 " + twoDigitHex(event.Flags) + " " + twoDigitHex(event.NextEvent) + " " +
               twoDigitHex(event.Parameter) + " " + init + "\r\n";
    }
    if (event.Category == static_cast<uint8_t>(EventCategory::Jog)) {
        // A constant-speed jog runs at the initial setting's start rate.
        std::string& move = event.Commands[1];
        // The rewrite keeps the characters of move before the rate span, appends the initial
        // setting's rate span and drops whatever followed. It writes into the caller's event.
        if (CommandText(move).code() == 0x86) {
            move = std::string(CommandText(move).chars({0, CommandSpans::Rate.at})) +
                   std::string(CommandText(init).chars(CommandSpans::Rate));
        }
        return head + " 05 " + twoDigitHex(event.Flags) + " " + twoDigitHex(event.NextEvent) + " " +
               plainHex(jogStep(init)) + " " + init + " " + move + "\r\n";
    }

    std::string list;
    for (const std::string& command : event.Commands) {
        if (!command.empty()) list += " " + command;
    }
    // An event with no non-empty command is deleted on the device instead of registered.
    if (list.empty()) return protocol::commandLine(protocol::kDelete, twoDigitHex(eventNo));

    head += " " + twoDigitHex(event.Category) + " " + twoDigitHex(event.Flags) + " " +
            twoDigitHex(event.NextEvent);
    // Wait events add a four-digit parameter, watch and interrupt events add a two-digit one, and
    // other categories add none.
    switch (event.Category) {
        case static_cast<uint8_t>(EventCategory::Wait):
            head += " " + fourDigitHex(event.Parameter);
            break;
        case static_cast<uint8_t>(EventCategory::Watch):
        case static_cast<uint8_t>(EventCategory::Interrupt):
            head += " " + twoDigitHex(event.Parameter);
            break;
        default:
            break;
    }
    return head + " " + list + "\r\n";
}

std::string RegistEvent(Link& link, AppState& state, int eventNo) {
    std::string text = registCommandText(eventNo, state.gtypEvents[eventNo], state.gtypConfig);
    // A text field holding a line break would send a second command.
    if (sync::breaksApart(text)) return sync::controlCharsError();
    // The line chooses the protocol entry for the transaction, so a DELETE line from an empty
    // event is sent as a delete.
    const bool deletes = text.starts_with(protocol::kDelete.keyword);
    return errorText(link.transactLine(deletes ? protocol::kDelete : protocol::kRegist, text));
}

Outcome RegistAllEvents(Link& link, Operator& op, AppState& state) {
    EnterSetMode(link);
    op.ProgressSetValue(0);
    op.ProgressShow();
    Outcome out = Outcome::Succeeded();
    for (int n = 1; n <= MaxEventNo; ++n) {
        std::string error = RegistEvent(link, state, n);
        if (!error.empty()) {
            out =
                Outcome::Failed("イベント登録中にエラーがありました。EventNo=" + std::to_string(n) +
                                "\r\n" + error);
            op.Show(Info(out.message));
            break;
        }
        // Progress counts the accepted events. It reaches MaxEventNo only when every event went
        // through, and it is hidden on both paths.
        op.ProgressSetValue(static_cast<float>(n));
    }
    op.ProgressHide();
    return out;
}

std::string RunEvent(Link& link, int eventNo) {
    EnterSetMode(link);
    return errorText(link.transact(protocol::kRun, twoDigitHex(eventNo)));
}

namespace {

// Shows the outcome's message and gives the outcome back.
Outcome shown(Operator& op, Outcome out) {
    op.Show(Info(out.message));
    return out;
}

}  // namespace

Outcome offerDeviceReset(Link& link, Operator& op, AppState& state) {
    Message question{
        "登録完了。設定を有効にするためにはORVO-7000の本体のリセットが必要です。リセットしますか？",
        Buttons::YesNo, Icon::None, Answer::Yes, ""};
    // Yes clears gblnIsConfigChanged whether or not the reset succeeded, and returns the reset's
    // own outcome. No leaves the flag set and still reports success, with a reminder.
    if (op.Show(question) == Answer::Yes) {
        Outcome reset = ResetDevice(link, op);  // shows its own outcome
        state.gblnIsConfigChanged = false;
        return reset;
    }
    return shown(op, Outcome::Succeeded(
                         "設定を有効にするためにORVO-7000の本体のリセットを行ってください。"));
}

namespace {

const char* const kCommandNames[4] = {"コマンド１", "コマンド２", "コマンド３", "コマンド４"};

bool unsendable(std::string_view text) {
    return sync::hasControlChars(text);
}

}  // namespace

std::optional<UnsendableField> FindUnsendableField(const DeviceConfig& config,
                                                   const EventTable& events) {
    if (unsendableConfigItem(config)) return UnsendableField{0, "デフォルト初期設定"};
    for (int n = 1; n <= MaxEventNo; ++n) {
        // The copy keeps the jog rewrite out of the caller's table.
        EventRecord event = events[n];  // registCommandText may correct a jog event
        const std::string text = registCommandText(n, event, config);
        // Only a line with a control character before its closing CR LF is examined further.
        if (!sync::breaksApart(text)) continue;
        // The fields of the line that come from the table, in the line's order.
        const auto category = static_cast<EventCategory>(event.Category);
        // From the table, these lines take only the initial setting and, for a jog, Commands[1].
        // The initial setting is named first, otherwise コマンド２.
        if (category == EventCategory::OriginReturn || category == EventCategory::Jog) {
            if (unsendable(config.initCommand())) return UnsendableField{n, "デフォルト初期設定"};
            return UnsendableField{n, kCommandNames[1]};
        }
        for (std::size_t i = 0; i < event.Commands.size(); ++i) {
            if (unsendable(event.Commands[i])) return UnsendableField{n, kCommandNames[i]};
        }
        // A break found in none of the commands is reported with an empty field name.
        return UnsendableField{n, ""};
    }
    return std::nullopt;
}

std::string unsendableMessage(const UnsendableField& found) {
    const std::string where =
        found.eventNo == 0 ? std::string("詳細設定") : "EventNo=" + std::to_string(found.eventNo);
    return "登録を中止しました。送信できないデータがあるため、何も送信していません。" + where +
           " 「" + found.field + "」\r\n" + sync::controlCharsError();
}

Outcome onRegistClicked(Link& link, Operator& op, AppState& state) {
    if (const auto found = FindUnsendableField(state.gtypConfig, state.gtypEvents)) {
        return shown(op, Outcome::Failed(unsendableMessage(*found)));
    }
    // Failures are returned as they come. RegistAllEvents has already shown its own message.
    if (Outcome config = RegistConfigData(link, op, state.gtypConfig); !config.succeeded())
        return config;
    if (Outcome events = RegistAllEvents(link, op, state); !events.succeeded()) return events;
    // With gblnIsConfigChanged false, no reset is offered and only 登録完了 is shown.
    if (!state.gblnIsConfigChanged) return shown(op, Outcome::Succeeded("登録完了"));
    return offerDeviceReset(link, op, state);
}

Outcome onRunClicked(Link& link, Operator& op, int n) {
    std::string error = RunEvent(link, n);
    if (error.empty()) {
        // The message numbers the event with twoDigitDecimal, while the RUN line used twoDigitHex.
        Message done = Info("イベント実行正常終了。EventNo=" + sync::twoDigitDecimal(n));
        op.Show(done);
        return Outcome::Succeeded(done.text);
    }
    Message failed = Info(
        "イベント実行でエラーが発生しました。EventNo=" + sync::twoDigitDecimal(n) + "\r\n" + error);
    op.Show(failed);
    return Outcome::Failed(failed.text);
}

}  // namespace lintor
