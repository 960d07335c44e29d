/*
 * Reads the device's events, and with them its configuration, into the program's tables.
 * AcquireAllEvents switches the link to SET mode, empties every event, then asks for each event
 * number in turn and parses each reply with parseViewReply; the first error reply stops it with a
 * message. AcquireDeviceData reads both into scratch copies and hands them over only if both reads
 * succeed. onAcquireClicked asks about unsaved data first and then reads straight into the
 * application state.
 */
#include "sync/acquisition.h"

#include "base/text_util.h"
#include "sync/ask_user.h"
#include "sync/config_sync.h"
#include "sync/sync_text.h"

namespace lintor {

namespace {

// This many characters are cut from the start of each command line of a view reply, and the rest
// is kept as command data.
constexpr std::size_t kCommandPrefix = 18;  // "EVENTXX : XX/XX : "

}  // namespace

EventRecord emptyEvent() {
    EventRecord e;
    e.Graph = GraphParams::Defaults();
    return e;
}

void WriteEmptyEvent(AppState& state, int eventNo) {
    state.gtypEvents[eventNo] = emptyEvent();
}

bool parseViewReply(const std::vector<std::string>& lines, EventRecord& event) {
    if (lines.size() < 3 || !text::isOkStatus(lines[1])) return false;
    const std::string_view record(lines[2]);
    if (record.size() < 19 || record[3] != ':' || record[8] != ':' || record[13] != ':') {
        return false;
    }
    const std::string_view category = record.substr(0, 2), flags = record.substr(5, 2),
                           next = record.substr(10, 2), parameter = record.substr(15, 4);
    if (!sync::isHexText(category) || !sync::isHexText(flags) || !sync::isHexText(next) ||
        !sync::isHexText(parameter)) {
        return false;
    }
    event.Category = static_cast<uint8_t>(sync::readHex(category));
    event.Flags = static_cast<uint8_t>(sync::readHex(flags));
    event.NextEvent = static_cast<uint8_t>(sync::readHex(next));
    event.Parameter = static_cast<int32_t>(sync::readHex(parameter));  // 0..65535
    for (std::size_t j = 0; j < 4; ++j) {
        event.Commands[j].clear();
        const std::size_t at = j + 3;
        if (at < lines.size() && lines[at].size() > kCommandPrefix) {
            const std::string data = lines[at].substr(kCommandPrefix);
            // The command is stored with its byte count as two hex digits first. Six data
            // characters give 3, so "03"; five give 2.5, which rounds half-even to 2.
            const int64_t count = sync::divRoundHalfEven(static_cast<int64_t>(data.size()), 2);
            event.Commands[j] = sync::twoDigitHex(count) + data;
        }
    }
    return true;
}

Outcome AcquireAllEvents(Link& link, Operator& op, AppState& state) {
    EnterSetMode(link, protocol::kSetBeforeView);
    // Every event is emptied first, so after a failure the events not yet read stay empty, and the
    // data is marked changed even then.
    for (int n = 1; n <= MaxEventNo; ++n) WriteEmptyEvent(state, n);
    state.gblnIsDataChanged = true;

    op.ProgressSetValue(0);
    op.ProgressShow();
    Outcome out = Outcome::Succeeded();
    for (int n = 1; n <= MaxEventNo; ++n) {
        // The event number is sent as two hex digits.
        const Reply reply = link.transact(protocol::kView, sync::twoDigitHex(n));
        std::string error = errorText(reply);
        if (!error.empty()) {
            out = Outcome::Failed("イベント読み込み中にエラーがありました。EventNo=" +
                                  std::to_string(n) + "\r\n" + error);
            op.Show(Info(out.message));
            break;
        }
        // The parse result is ignored: an unparsable reply leaves the emptied event as it is.
        parseViewReply(reply.lines(), state.gtypEvents[n]);  // no record: the event stays empty
        op.ProgressSetValue(static_cast<float>(n));
    }
    op.ProgressHide();
    return out;
}

Outcome AcquireDeviceData(Link& link, Operator& op, DeviceConfig& config, EventTable& events) {
    DeviceConfig acquiredConfig;
    // Both reads go into local copies, so config and events stay untouched unless both succeed.
    if (Outcome read = AcquireConfigData(link, op, acquiredConfig); !read.succeeded()) return read;
    AppState scratch;
    if (Outcome read = AcquireAllEvents(link, op, scratch); !read.succeeded()) return read;
    config = acquiredConfig;
    events = scratch.gtypEvents;
    return Outcome::Succeeded();
}

AcquireOutcome onAcquireClicked(Link& link, Operator& op, AppState& state,
                                const std::function<bool()>& save) {
    AcquireOutcome outcome;
    if (!AskUser(op, state, save)) return outcome;
    // Unlike AcquireDeviceData, this reads straight into state; on any failure, acquired stays
    // false.
    if (!AcquireConfigData(link, op, state.gtypConfig).succeeded()) return outcome;
    state.gblnIsConfigChanged = false;
    if (!AcquireAllEvents(link, op, state).succeeded()) return outcome;
    outcome.acquired = true;
    outcome.caption = "登録イベント一覧  (新規)";
    state.fileName.clear();
    state.gblnIsConfigChanged = false;
    return outcome;
}

}  // namespace lintor
