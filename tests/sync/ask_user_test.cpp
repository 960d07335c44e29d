/*
 * Checks AskUser, which asks about saving only when the table has unsaved changes: Yes runs the
 * save callback and returns its result, No goes on without saving, and Cancel stops.
 */
#include "sync/ask_user.h"

#include <gtest/gtest.h>

#include "support/fake_operator.h"

namespace lintor {
namespace {

TEST(AskUser, AsksOnlyForUnsavedDataAndFollowsTheAnswer) {
    struct Case {
        const char* name;
        bool changed;
        Answer answer;
        bool saveResult;
        bool expected;
        int saves;
    };
    const std::vector<Case> cases = {
        {"saved table: no question", false, Answer::Yes, false, true, 0},
        {"Yes and the save succeeds", true, Answer::Yes, true, true, 1},
        {"Yes and the save is cancelled or fails", true, Answer::Yes, false, false, 1},
        {"No discards", true, Answer::No, false, true, 0},
        {"Cancel stops", true, Answer::Cancel, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeOperator op;
        op.answers = {c.answer};
        AppState state;
        state.gblnIsDataChanged = c.changed;
        int saves = 0;
        // The callback counts its calls, so each case also shows whether saving happened.
        EXPECT_EQ(AskUser(op, state,
                          [&] {
                              ++saves;
                              return c.saveResult;
                          }),
                  c.expected);
        EXPECT_EQ(saves, c.saves);
        // A saved table gives true without any message.
        if (!c.changed) {
            EXPECT_TRUE(op.messages.empty());
            continue;
        }
        ASSERT_EQ(op.messages.size(), 1u);
        EXPECT_EQ(op.messages[0].text,
                  "イベント情報はファイルに保存されていません。ファイルに保存しますか？");
        EXPECT_EQ(op.messages[0].buttons, Buttons::YesNoCancel);
        EXPECT_EQ(op.messages[0].icon, Icon::None);
    }
}

}  // namespace
}  // namespace lintor
