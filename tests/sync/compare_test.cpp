/*
 * Checks how the device's settings and events are compared with an event file.
 * compareDeviceWithFile returns only the first difference as a message, or the no-difference text.
 * listDifferences walks the same fields in the same order and returns every difference with its
 * file and device values, so its first message matches the short result. onCompareClicked wraps
 * both in the full flow: the confirmation, the unsaved-data question, choosing and loading the
 * file, reading the device, then showing the result.
 */
#include "sync/compare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "files/event_file.h"
#include "support/temp_dir.h"
#include "sync/acquisition.h"
#include "sync/sync_fixture.h"

namespace lintor {
namespace {

using test::errorReply;
using test::okReply;

const char* kSame = "比較完了。設定の違いは見つかりませんでした。";

// Both sides start from the same start values and an empty table, so a test sets only what
// differs.
struct Data {
    DeviceConfig config = DeviceConfig::StartValues();
    EventTable events;
};

std::string compare(const Data& device, const Data& file) {
    return compareDeviceWithFile(device.config, device.events, file.config, file.events);
}

// Each case changes the file side and expects the message of the first differing setting in a
// fixed order.
TEST(CompareDeviceWithFile, SettingsInOrder) {
    struct Case {
        const char* expected;
        std::function<void(DeviceConfig&)> change;
    };
    const std::vector<Case> cases = {
        {"ORVO-7000詳細設定 「自動実行を行う」設定が違います。", [](auto& c) { c.AutoRun = -1; }},
        {"ORVO-7000詳細設定 「イベント番号指定による動作」設定が違います。",
         [](auto& c) { c.RunByEventNo = 0; }},
        {"ORVO-7000詳細設定 「デフォルト初期設定命令」が違います。",
         [](auto& c) { c.DefaultInit = "0900001f4006400007d0"; }},
        {"ORVO-7000詳細設定 「移動量」または「移動量単位」設定が違います。",
         [](auto& c) { c.MoveUnit = 4296; }},
        {"ORVO-7000詳細設定 「リミットイネーブル」設定が違います。",
         [](auto& c) { c.LimitEnable = 8; }},
        {"ORVO-7000詳細設定 「リミット論理」設定が違います。", [](auto& c) { c.LimitLogic = 1; }},
        {"ORVO-7000詳細設定 「フルステップ／ハーフステップ」設定が違います。",
         [](auto& c) { c.FullStep = -1; }},
        {"ORVO-7000詳細設定 「自動電流低減制御を有効にする」設定が違います。",
         [](auto& c) { c.CurrentDown = 0; }},
        // The first difference wins.
        {"ORVO-7000詳細設定 「移動量」または「移動量単位」設定が違います。",
         [](auto& c) {
             // MoveUnit is checked before LimitLogic, so only its message appears.
             c.MoveUnit = 2;
             c.LimitLogic = 3;
         }},
        // The event number counts only while automatic run is on.
        {kSame, [](auto& c) { c.AutoRunEvent = 9; }},
    };
    for (const auto& c : cases) {
        Data device, file;
        // Both sides get the same upper-case text, so only the change under test differs; the
        // lower-case variant shows that the comparison depends on case.
        file.config.DefaultInit = "0900001F4006400007D0";
        device.config.DefaultInit = "0900001F4006400007D0";
        c.change(file.config);
        EXPECT_EQ(compare(device, file), c.expected);
    }

    Data device, file;
    // With automatic run on for both sides, event number 3 against 4 becomes a difference of its
    // own.
    device.config.AutoRun = file.config.AutoRun = -1;
    device.config.AutoRunEvent = 3;
    file.config.AutoRunEvent = 4;
    EXPECT_EQ(compare(device, file),
              "ORVO-7000詳細設定 「自動実行を行うイベント番号」設定が違います。");
}

TEST(CompareDeviceWithFile, EventRules) {
    struct Case {
        const char* name;
        std::function<void(EventRecord&)> device;
        std::function<void(EventRecord&)> file;
        std::string expected;  // suffix after "イベント3", or "" for no difference
    };
    // A command in slot 0 makes an event count as used; kind adds a category to that.
    auto cmd = [](EventRecord& e) { e.Commands[0] = "0486400000"; };
    auto kind = [cmd](uint8_t category) {
        return [cmd, category](EventRecord& e) {
            cmd(e);
            e.Category = category;
        };
    };
    const std::vector<Case> cases = {
        {"both without commands",
         [](auto& e) {
             // With no command on either side the event is skipped, however much category, flags
             // and next event differ.
             e.Category = 2;
             e.Flags = 7;
             e.NextEvent = 1;
         },
         [](auto& e) { e.Category = 3; }, ""},
        {"commands on one side only", cmd, [](auto&) {}, " 「コマンド」設定が違います。"},
        {"kind", kind(1), kind(2), " 「イベント種別」設定が違います。"},
        {"absolute position bit first",
         [cmd](auto& e) {
             cmd(e);
             // With two flag bits set on the device, the position label comes first, ahead of the
             // next event that also differs.
             e.Flags = 2 | 1;
         },
         [cmd](auto& e) {
             cmd(e);
             e.NextEvent = 4;
         },
         " 「動作位置は相対位置指定」設定が違います。"},
        {"override bit",
         [cmd](auto& e) {
             cmd(e);
             // The override label comes before the forced-init label that bit 8 alone gives in the
             // next case.
             e.Flags = 1 | 8;
         },
         cmd, " 「オーバーライド位置は相対位置指定」設定が違います。"},
        {"forced init bit",
         [cmd](auto& e) {
             cmd(e);
             e.Flags = 8;
         },
         cmd, " 「初期設定命令を必ず発行」設定が違います。"},
        {"clear-position bit is ignored",
         [cmd](auto& e) {
             cmd(e);
             e.Flags = 4;
         },
         cmd, ""},
        {"flags of a return event are ignored",
         [cmd](auto& e) {
             cmd(e);
             e.Category = 4;
             // For category 4 the flags are not compared at all.
             e.Flags = 2;
         },
         kind(4), ""},
        {"wait time",
         [cmd](auto& e) {
             cmd(e);
             e.Category = 1;
             // The parameter's label depends on the category: 1 means wait time, 2 and 3 a
             // response code, 4 an operating mode, other kinds an option parameter; categories 0
             // and 6 ignore it.
             e.Parameter = 300;
         },
         kind(1), " 「待機時間」設定が違います。"},
        {"response code of watch",
         [cmd](auto& e) {
             cmd(e);
             e.Category = 2;
             e.Parameter = 1;
         },
         kind(2), " 「レスポンスコード」設定が違います。"},
        {"response code of interrupt",
         [cmd](auto& e) {
             cmd(e);
             e.Category = 3;
             e.Parameter = 1;
         },
         kind(3), " 「レスポンスコード」設定が違います。"},
        {"return mode",
         [cmd](auto& e) {
             cmd(e);
             e.Category = 4;
             e.Parameter = 1;
         },
         kind(4), " 「動作モード」設定が違います。"},
        {"option parameter of another kind",
         [cmd](auto& e) {
             cmd(e);
             e.Category = 7;
             e.Parameter = 1;
         },
         kind(7), " 「オプションパラメータ」設定が違います。"},
        {"parameter of issue ignored",
         [cmd](auto& e) {
             cmd(e);
             e.Parameter = 5;
         },
         cmd, ""},
        {"parameter of sequential ignored",
         [cmd](auto& e) {
             cmd(e);
             e.Category = 6;
             e.Parameter = 5;
         },
         kind(6), ""},
        {"next event",
         [cmd](auto& e) {
             cmd(e);
             e.NextEvent = 2;
         },
         cmd, " 「継続イベント」設定が違います。"},
        {"commands moved between slots", [](auto& e) { e.Commands[0] = "0301FF"; },
         [](auto& e) { e.Commands[1] = "0301FF"; }, ""},
        {"commands differ in case", [](auto& e) { e.Commands[0] = "0301FF"; },
         [](auto& e) { e.Commands[0] = "0301ff"; }, " 「コマンド」設定が違います。"},
        {"return commands are not compared", kind(4),
         [](auto& e) {
             // Commands are ignored for category 4, so a command only in the file gives no
             // difference.
             e.Category = 4;
             e.Commands[0] = "0301FF";
         },
         ""},
        {"jog speed field not compared",
         [](auto& e) {
             e.Category = 5;
             // The two texts differ only in their last four characters, which a jog event leaves
             // out of the comparison.
             e.Commands[1] = "0486001F40";
         },
         [](auto& e) {
             e.Category = 5;
             e.Commands[1] = "0486000640";
         },
         ""},
        {"jog direction differs",
         [](auto& e) {
             e.Category = 5;
             e.Commands[1] = "0486001F40";
         },
         [](auto& e) {
             e.Category = 5;
             // Here the sixth character differs, and that counts as a jog option difference.
             e.Commands[1] = "0486011F40";
         },
         " 「JOGオプション」設定が違います。"},
        {"jog option too short",
         [](auto& e) {
             e.Category = 5;
             e.Commands[1] = "0486001F40";
         },
         [](auto& e) {
             e.Category = 5;
             e.Commands[0] = "09";
             // Five characters are too few for the jog option, so the message says invalid instead
             // of different.
             e.Commands[1] = "04860";
         },
         " 「JOGオプション」設定が不正です。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Data device, file;
        c.device(device.events[3]);
        c.file(file.events[3]);
        EXPECT_EQ(compare(device, file), c.expected.empty() ? kSame : "イベント3" + c.expected);
    }
}

TEST(CompareDeviceWithFile, ReportsOnlyTheFirstEvent) {
    Data device, file;
    // Event 40 is set first, yet event 12 is reported, because events are walked in ascending
    // order.
    device.events[40].Commands[0] = "0301FF";
    device.events[12].Commands[0] = "0301FF";
    EXPECT_EQ(compare(device, file), "イベント12 「コマンド」設定が違います。");
}

// The full list walks the same fields by the same rules and keeps going.
TEST(ListDifferences, EveryDifferenceInOrderWithBothValues) {
    Data device, file;
    device.config.AutoRun = -1;  // AutoRunEvent only counts when both sides run one
    device.config.AutoRunEvent = 5;
    // The 4096 part selects the per-revolution unit in the listing: 4096+200 shows as "200
    // pulses/回転", while 100 shows as "100 pulses/mm".
    device.config.MoveUnit = 4096 + 200;
    file.config.MoveUnit = 100;
    file.config.LimitLogic = 3;
    // Event 2: another kind, another next event, other commands.
    device.events[2].Category = 1;
    device.events[2].Parameter = 300;
    device.events[2].NextEvent = 3;
    device.events[2].Commands = {"0486400000", "", "", ""};
    file.events[2].Category = 0;
    file.events[2].Flags = EventFlags::NoForcedInit;
    file.events[2].Commands = {"", "0485400000", "01FF", ""};
    // Event 4: a return event: its commands are not compared.
    device.events[4].Category = file.events[4].Category = 4;
    device.events[4].Commands[0] = "0486400000";
    // Event 5: a jog event with a short option command.
    device.events[5].Category = file.events[5].Category = 5;
    // Four characters are too short for the jog option, so event 5 is listed with the invalid
    // message.
    device.events[5].Commands[1] = "0486";
    file.events[5].Commands[1] = "0486000000";
    // Event 9: nothing on either side: never looked at.
    device.events[9].Category = 3;

    const auto found = listDifferences(device.config, device.events, file.config, file.events);
    struct Want {
        int eventNo;
        const char* field;
        const char* file;
        const char* device;
    };
    // Settings come first as event 0, then events by number; within an event the order is
    // category, flags, parameter, next event, commands. File values come before device values, and
    // each command is shown with a name in front, with empty slots left out.
    const Want want[] = {
        {0, "AutoRun", "no", "yes"},
        {0, "MoveUnit", "100 pulses/mm", "200 pulses/回転"},
        {0, "LimitLogic", "03", "00"},
        {2, "Category", "0 (発行)", "1 (待機)"},
        {2, "Flags.NoForcedInit", "off", "on"},  // the box is ticked when the bit is clear
        {2, "Parameter", "0", "300"},
        {2, "NextEvent", "0", "3"},
        {2, "Commands", "連続高速動作 0485400000, リセット 01FF", "連続定速動作 0486400000"},
        {5, "JogOption", "連続定速動作 0486000000", "連続定速動作 0486"},
    };
    ASSERT_EQ(found.size(), std::size(want));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].eventNo, want[i].eventNo);
        EXPECT_EQ(found[i].field, want[i].field);
        EXPECT_EQ(found[i].fileValue, want[i].file);
        EXPECT_EQ(found[i].deviceValue, want[i].device);
    }
    // The wait-time label matches the device's category 1, even though the file's category is 0.
    EXPECT_EQ(found[3].message, "イベント2 「イベント種別」設定が違います。");
    EXPECT_EQ(found[5].message, "イベント2 「待機時間」設定が違います。");
    EXPECT_EQ(found[8].message, "イベント5 「JOGオプション」設定が不正です。");
    // The first-difference message is the list's first entry.
    EXPECT_EQ(compare(device, file), found.front().message);
    EXPECT_TRUE(listDifferences(file.config, file.events, file.config, file.events).empty());
}

// Each flag is shown as its check box in the editor: ticked is "on".
TEST(ListDifferences, FlagsReadAsTheEditorsCheckBoxes) {
    struct Case {
        uint8_t bit;
        const char* field;
        const char* label;
        const char* whenSet;  // the box with the bit set
    } cases[] = {
        {EventFlags::PositionAbsolute, "Flags.PositionAbsolute", "「動作位置は相対位置指定」",
         "off"},
        {EventFlags::OverrideRelative, "Flags.OverrideRelative",
         "「オーバーライド位置は相対位置指定」", "on"},
        {EventFlags::NoForcedInit, "Flags.NoForcedInit", "「初期設定命令を必ず発行」", "off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Data device, file;
        device.events[7].Commands[0] = file.events[7].Commands[0] = "0301FF";
        file.events[7].Flags = c.bit;
        const auto found = listDifferences(device.config, device.events, file.config, file.events);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].field, c.field);
        EXPECT_NE(found[0].message.find(c.label), std::string::npos) << found[0].message;
        EXPECT_EQ(found[0].fileValue, c.whenSet);
        // The device has the bit clear, so its box always reads the opposite of the file's.
        EXPECT_EQ(found[0].deviceValue, std::string(c.whenSet) == "on" ? "off" : "on");
    }
}

// A file may hold 1 for yes; the device answers -1. The listing of the
// command-line tool compares the meaning, the window the stored numbers.
TEST(ListDifferences, YesNoSettingsByMeaningOrByStoredNumber) {
    Data device, file;
    device.config.AutoRun = device.config.RunByEventNo = -1;
    device.config.FullStep = device.config.CurrentDown = -1;
    device.config.AutoRunEvent = file.config.AutoRunEvent = 5;
    file.config.AutoRun = file.config.RunByEventNo = 1;
    file.config.FullStep = file.config.CurrentDown = 1;
    // By meaning, 1 and -1 both count as yes, so nothing differs.
    EXPECT_TRUE(
        listDifferences(device.config, device.events, file.config, file.events, YesNoRule::Meaning)
            .empty());
    const auto stored = listDifferences(device.config, device.events, file.config, file.events);
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[0].field, "AutoRun");
    EXPECT_EQ(stored[3].field, "CurrentDown");
    // compareDeviceWithFile goes by the stored numbers, so AutoRun, first in order, is reported.
    EXPECT_EQ(compare(device, file), "ORVO-7000詳細設定 「自動実行を行う」設定が違います。");
    // Yes against no still differs by meaning.
    file.config.FullStep = 0;
    const auto meaning =
        listDifferences(device.config, device.events, file.config, file.events, YesNoRule::Meaning);
    ASSERT_EQ(meaning.size(), 1u);
    EXPECT_EQ(meaning[0].field, "FullStep");
    // Under the meaning rule, 0 shows as "no" against the device's yes.
    EXPECT_EQ(meaning[0].fileValue, "no");
}

class CompareTest : public test::SyncTest {
protected:
    test::TempDir dir;
    std::string path = dir.file("line1.OVX");
    std::vector<std::string> titles;

    void writeFile(const EventTable& events, const DeviceConfig& config) {
        ASSERT_TRUE(WriteEventFile(path, events, config).ok);
    }
    // The chooser returns a fixed path, or "" to act as a cancelled dialog.
    ChooseFile chooser(std::string chosen) {
        return [this, chosen](const std::string& title) {
            titles.push_back(title);
            return chosen;
        };
    }
    // The save callback always succeeds, so saving never stops the flow.
    void run(const std::string& chosen) {
        onCompareClicked(
            link, op, state, [] { return true; }, chooser(chosen));
    }
};

TEST_F(CompareTest, DeviceMatchingTheFileShowsNoDifference) {
    DeviceConfig config = DeviceConfig::StartValues();
    config.MoveUnit = 1;
    EventTable events;
    events[2].Commands[0] = "0486400000";
    events[2].Flags = 2;
    events[2].NextEvent = 5;
    events[2].Comment = "原点";
    writeFile(events, config);
    // The device answers VIEW 02 with the same flags, next event and command as the file's event
    // 2; the file's comment never reaches the device and is not compared.
    answers["VIEW 02"] = okReply({"00 : 02 : 05 : 0000", "EVENT02 : 00/04 : 86400000"});
    state.gblnIsConfigChanged = false;

    op.answers = {Answer::Yes};
    run(path);
    // Two messages appear: the confirmation, whose default is No, and the result.
    ASSERT_EQ(op.messages.size(), 2u);
    EXPECT_EQ(op.messages[0].text,
              "この操作を行うと現在の設定は破棄され、接続されたORVO-7000の設定が読み込まれます。"
              "よろしいですか？");
    EXPECT_EQ(op.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(op.messages[0].defaultButton, Answer::No);
    EXPECT_EQ(op.messages[1].text, kSame);
    EXPECT_EQ(titles, std::vector<std::string>{"比較するイベントファイル"});
    // The device's data stays in the program; the file name is remembered.
    EXPECT_EQ(state.gtypEvents[2].Commands[0], "0486400000");
    EXPECT_EQ(state.gtypEvents[2].Comment, "");
    EXPECT_TRUE(state.gblnIsDataChanged);
    EXPECT_FALSE(state.gblnIsConfigChanged);
    EXPECT_EQ(state.fileName, path);
}

TEST_F(CompareTest, ReportsFirstDifferenceAgainstFile) {
    EventTable events;
    events[3].Category = 1;
    events[3].Parameter = 300;
    events[3].Commands[0] = "0301FF";
    DeviceConfig config = DeviceConfig::StartValues();
    config.MoveUnit = 1;
    writeFile(events, config);
    // The device's parameter 012D is 301 against the file's 300; it is reported before the
    // commands, which also differ ("0201FF" against "0301FF").
    answers["VIEW 03"] = okReply({"01 : 00 : 00 : 012D", "EVENT03 : 00/02 : 01FF"});
    op.answers = {Answer::Yes};
    run(path);
    EXPECT_EQ(op.texts().back(), "イベント3 「待機時間」設定が違います。");
}

TEST_F(CompareTest, EndsEarlyWithoutDeviceTraffic) {
    // No at the first question (also the default).
    run(path);
    // With no answer queued the operator answers No, so only the confirmation appears and the
    // chooser is never asked.
    EXPECT_EQ(op.messages.size(), 1u);
    EXPECT_TRUE(titles.empty());

    // Unsaved table and Cancel.
    state.gblnIsDataChanged = true;
    // Yes at the confirmation and then Cancel at the save question also stops before the chooser.
    op.answers = {Answer::Yes, Answer::Cancel};
    run(path);
    EXPECT_TRUE(titles.empty());

    // Dialog cancelled: no message.
    state.gblnIsDataChanged = false;
    op.messages.clear();
    op.answers = {Answer::Yes};
    run("");
    EXPECT_EQ(op.messages.size(), 1u);

    // Unreadable file.
    op.messages.clear();
    op.answers = {Answer::Yes};
    // A file that cannot be loaded gives the load error before any device traffic; since no
    // earlier case got that far either, the port saw no calls at all.
    run(dir.file("missing.OVX"));
    EXPECT_EQ(op.texts().back(), "ファイルロードエラー");
    EXPECT_TRUE(port.calls.empty());
}

TEST_F(CompareTest, FailedAcquisitionShowsItsMessageThenCannotCompare) {
    writeFile(EventTable{}, DeviceConfig::StartValues());
    op.answers = {Answer::Yes};
    // The settings read fails at CONFIG 04 and still runs on to CONFIG 07. The message carries 4,
    // the failing CONFIG number, not the reply code 09, and a closing message says no comparison
    // was made.
    answers["CONFIG 04"] = errorReply("09");
    run(path);
    EXPECT_EQ(op.texts(),
              (std::vector<std::string>{op.messages[0].text, "ORVO-7000詳細設定情報取得失敗Error:4",
                                        "データの比較はできませんでした。"}));
    EXPECT_EQ(sent().back(), "CONFIG 07");

    answers["CONFIG 04"] = okReply({"READ : 04[00]"});
    // With the settings now read, event 9 fails instead; its message comes second, followed by the
    // same closing message.
    answers["VIEW 09"] = errorReply("0B");
    op.messages.clear();
    op.answers = {Answer::Yes};
    run(path);
    EXPECT_EQ(op.texts().size(), 3u);
    EXPECT_EQ(op.texts()[1].rfind("イベント読み込み中にエラーがありました。EventNo=9\r\n", 0), 0u);
    EXPECT_EQ(op.texts()[2], "データの比較はできませんでした。");
}

}  // namespace
}  // namespace lintor
