// The check of a comment against what an event file can hold.
#include <gtest/gtest.h>

#include "files/cp932.h"
#include "files/event_file.h"

namespace lintor {
namespace {

TEST(CommentCheck, FindsTheFirstCharacterAFileCannotHold) {
    struct Case {
        std::string text;
        std::optional<std::size_t> offset;
        std::string character;
    } cases[] = {
        {"", std::nullopt, ""},
        {"ASCII \\ ~ ? text\r\n\t", std::nullopt, ""},
        {"テスト ｶﾅ ①～ 髙 ∑ ￢", std::nullopt, ""},  // full-width, half-width, vendor extensions
        {"ab😀cd", 2, "😀"},                            // outside the code page
        {"テ한글", 3, "한"},
        {"café", 3, "é"},
        {"x\u00A5y", 1, "\u00A5"},  // would come back as another character
        {"ok\xff", 2, "\xff"},      // not UTF-8
        {"ok\xe3\x81", 2, "\xe3"},  // a cut UTF-8 character
    };
    for (const auto& c : cases) {
        const auto misfit = FindNonCp932Char(c.text);
        ASSERT_EQ(misfit.has_value(), c.offset.has_value()) << c.text;
        if (!misfit) {
            // What passes is saved and read back unchanged.
            EventTable events;
            events[1].Comment = c.text;
            EventFileData back;
            ASSERT_TRUE(DecodeEventFile(EncodeEventFile(events, {}), back).ok);
            EXPECT_EQ(back.events[1].Comment, c.text);
            continue;
        }
        EXPECT_EQ(misfit->offset, *c.offset) << c.text;
        EXPECT_EQ(misfit->character, c.character) << c.text;
    }
}

TEST(CommentCheck, TheRefusalNamesTheCharacter) {
    EXPECT_EQ(CommentCharRefusalText("😀"),
              "コメントに使用できない文字です。「😀」\r\nこの文字はイベント設定ファイルに保存できま"
              "せん。");
    EXPECT_EQ(
        CommentCharRefusalText("\xff"),
        "コメントに使用できない文字です。0xFF\r\nこの文字はイベント設定ファイルに保存できません。");
}

}  // namespace
}  // namespace lintor
