/*
 * Registers or runs a single event from the event editor and shows the result message. Both refuse
 * numbers outside 1..MaxEventNo with a Failed outcome that carries no message and shows nothing.
 */
#include "sync/editor_sync.h"

#include "sync/registration.h"

namespace lintor {

Outcome RegistFromEditor(const EventRecord& record, AppState& state, int n, Link& link,
                         Operator& op) {
    if (n < 1 || n > MaxEventNo) return Outcome::Failed();
    // The table takes the record and is marked changed before sending, so it keeps the edit even
    // when registration fails.
    state.gtypEvents[n] = record;
    state.gblnIsDataChanged = true;
    EnterSetMode(link);
    const std::string error = RegistEvent(link, state, n);
    const std::string number = std::to_string(n);
    Outcome out = error.empty()
                      ? Outcome::Succeeded("イベント登録完了。EventNo=" + number)
                      : Outcome::Failed("イベント登録中にエラーがありました。EventNo=" + number +
                                        "\r\n" + error);
    op.Show(Info(out.message));
    return out;
}

Outcome RunFromEditor(int n, Link& link, Operator& op) {
    if (n < 1 || n > MaxEventNo) return Outcome::Failed();
    // Unlike registration, no preamble is sent and the table is not touched.
    const std::string error = RunEvent(link, n);
    const std::string number = std::to_string(n);
    Outcome out = error.empty()
                      ? Outcome::Succeeded("イベント実行完了。EventNo=" + number)
                      : Outcome::Failed("イベント実行中にエラーがありました。EventNo=" + number +
                                        "\r\n" + error);
    op.Show(Info(out.message));
    return out;
}

}  // namespace lintor
