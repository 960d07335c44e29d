/*
 * Asks whether unsaved event data should be saved before it is replaced; only No, or Yes followed
 * by a successful save, lets the caller go on.
 */
#include "sync/ask_user.h"

namespace lintor {

bool AskUser(Operator& op, const AppState& state, const std::function<bool()>& save) {
    if (!state.gblnIsDataChanged) return true;
    Message question{"イベント情報はファイルに保存されていません。ファイルに保存しますか？",
                     Buttons::YesNoCancel, Icon::None, Answer::Yes, ""};
    switch (op.Show(question)) {
        case Answer::Yes:
            // A missing save callback counts as a failed save.
            return save ? save() : false;
        case Answer::No:
            return true;
        default:
            return false;
    }
}

}  // namespace lintor
