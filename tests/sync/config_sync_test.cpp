/*
 * Checks the device-settings layer against a scripted port. It covers the text each of the eight
 * CONFIG items is written as, and how each READ reply is decoded. It also covers what an item
 * falls back to when its read fails, the order and waits of the register and acquire sequences,
 * and the mapping between a DeviceConfig and the form's controls. The SyncTest cases share the
 * fixture's port, op, link, answers and state, and answers is keyed by the command line without
 * its CR LF. Every register or acquire sends an empty line and SET before the item lines.
 */
#include "sync/config_sync.h"

#include <gtest/gtest.h>

#include "sync/sync_fixture.h"

namespace lintor {
namespace {

using test::errorReply;
using test::FakeTransport;
using test::okReply;

// Every item differs from its start value. The expected register texts, the acquire replies and
// the form tests all rebuild exactly this config, so a change here must be matched in each of
// them.
DeviceConfig sample() {
    DeviceConfig c;
    // Flag-like fields use -1 for yes and 0 for no.
    c.AutoRun = -1;
    c.AutoRunEvent = 12;
    c.RunByEventNo = 0;
    c.DefaultInit = "0900001F4006400007D0";
    c.MoveUnit = 4296;
    c.LimitEnable = 8;
    c.LimitLogic = 5;
    c.FullStep = -1;
    c.CurrentDown = 0;
    return c;
}

TEST(ConfigRegistText, WritesEveryValue) {
    const DeviceConfig c = sample();
    // Item 0 is the event as two hex digits (12 -> 0C) while AutoRun is -1. Items 1 and 5 are
    // inverted flags, so RunByEventNo 0 goes out as FF and CurrentDown 0 as 01, while FullStep -1
    // gives 01. Item 6 is the text as stored, and item 7 is MoveUnit as four hex digits (4296 ->
    // 10C8).
    const std::vector<std::string> expected = {"CONFIG 00 0C\r\n",
                                               "CONFIG 01 FF\r\n",
                                               "CONFIG 02 08\r\n",
                                               "CONFIG 03 05\r\n",
                                               "CONFIG 04 01\r\n",
                                               "CONFIG 05 01\r\n",
                                               "CONFIG 06 0900001F4006400007D0\r\n",
                                               "CONFIG 07 10C8\r\n"};
    for (int i = 0; i < kConfigItemCount; ++i) EXPECT_EQ(configRegistText(i, c), expected[i]);

    // Start values give 00 for every byte item, including item 6 with its empty setting, and 0000
    // for the move unit.
    const DeviceConfig start = DeviceConfig::StartValues();
    const std::vector<std::string> startTexts = {
        "CONFIG 00 00\r\n", "CONFIG 01 00\r\n", "CONFIG 02 00\r\n", "CONFIG 03 00\r\n",
        "CONFIG 04 00\r\n", "CONFIG 05 00\r\n", "CONFIG 06 00\r\n", "CONFIG 07 0000\r\n"};
    for (int i = 0; i < kConfigItemCount; ++i) EXPECT_EQ(configRegistText(i, start), startTexts[i]);

    DeviceConfig zeroEvent;
    zeroEvent.AutoRun = -1;  // yes with event 0 goes out as 00
    EXPECT_EQ(configRegistText(0, zeroEvent), "CONFIG 00 00\r\n");
}

TEST(ReadConfigReply, DecodesEveryItem) {
    struct Case {
        const char* name;
        int item;
        std::vector<std::string> lines;
        bool good;
        std::function<bool(const DeviceConfig&)> check;
    };
    // Builds a reply that echoes CONFIG, reports OK and carries the data line; only the digits
    // inside the brackets are decoded.
    auto ok = [](std::string data) { return std::vector<std::string>{"CONFIG", "OK", data}; };
    // For item 6 the digits gain their byte count as a two-digit hex prefix: 18 digits give 09,
    // and 17 digits give 08 because 8.5 rounds half to even. A 14-digit body gives an empty
    // setting while the read still counts as good.
    const std::vector<Case> cases = {
        {"auto run event", 0, ok("READ : 00[0C]"), true,
         [](auto& c) { return c.AutoRun == -1 && c.AutoRunEvent == 12; }},
        {"auto run off", 0, ok("READ : 00[00]"), true,
         [](auto& c) { return c.AutoRun == 0 && c.AutoRunEvent == 0; }},
        {"event number selection off", 1, ok("READ : 01[ff]"), true,
         [](auto& c) { return c.RunByEventNo == 0; }},
        {"event number selection on", 1, ok("READ : 01[00]"), true,
         [](auto& c) { return c.RunByEventNo == -1; }},
        {"limit enable takes the second digit", 2, ok("READ : 02[1F]"), true,
         [](auto& c) { return c.LimitEnable == 15; }},
        {"limit enable, non-hex digit reads 0", 2, ok("READ : 02[1]]"), true,
         [](auto& c) { return c.LimitEnable == 0; }},
        {"limit logic", 3, ok("READ : 03[0a]"), true, [](auto& c) { return c.LimitLogic == 10; }},
        {"full step from bit 0", 4, ok("READ : 04[03]"), true,
         [](auto& c) { return c.FullStep == -1; }},
        {"half step", 4, ok("READ : 04[02]"), true, [](auto& c) { return c.FullStep == 0; }},
        {"current down off", 5, ok("READ : 05[01]"), true,
         [](auto& c) { return c.CurrentDown == 0; }},
        {"current down on", 5, ok("READ : 05[00]"), true,
         [](auto& c) { return c.CurrentDown == -1; }},
        {"move unit", 7, ok("READ : 07[10C8]"), true, [](auto& c) { return c.MoveUnit == 4296; }},
        {"move unit is signed", 7, ok("READ : 07[FFFF]"), true,
         [](auto& c) { return c.MoveUnit == -1; }},
        {"default init with byte count", 6, ok("READ : 06[00001F4006400007D0]"), true,
         [](auto& c) { return c.DefaultInit == "0900001F4006400007D0"; }},
        {"default init odd length rounds half to even", 6, ok("READ : 06[00001F40064000070]"), true,
         [](auto& c) { return c.DefaultInit == "0800001F40064000070"; }},
        {"default init too short is empty, not failed", 6, ok("READ : 06[00001F40064000]"), true,
         [](auto& c) { return c.DefaultInit.empty(); }},
        {"byte item line too short", 3, ok("READ : 03[0]"), false,
         [](auto& c) { return c.LimitLogic == 0; }},
        {"move unit line too short", 7, ok("READ : 07[10C]"), false,
         [](auto& c) { return c.MoveUnit == 1; }},
        {"refused: defaults",
         1,
         {"CONFIG", "ERROR 09", "READ : 01[FF]"},
         false,
         [](auto& c) { return c.RunByEventNo == -1; }},
        {"refused default init",
         6,
         {"CONFIG", "ERROR 09", "READ : 06[00001F4006400007D0]"},
         false,
         [](auto& c) { return c.DefaultInit.empty(); }},
        {"no data line", 5, {"CONFIG", "OK"}, false, [](auto& c) { return c.CurrentDown == -1; }},
        {"no answer", 0, {""}, false, [](auto& c) { return c.AutoRun == 0; }},
    };
    // A failed read writes the item's fallback instead of keeping the old value: LimitLogic 0,
    // MoveUnit 1, AutoRun 0, an empty DefaultInit, and -1 for RunByEventNo and CurrentDown.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceConfig config = sample();
        // Both start at 0, so a -1 after the call can only have been written by readConfigReply.
        config.CurrentDown = 0;
        config.RunByEventNo = 0;
        // The result says whether the item decoded. Hex is read in either case (ff). Item 2 uses
        // only the second digit (1F -> 15, a non-hex digit reads 0), item 4 only bit 0, and item 7
        // is signed 16-bit (FFFF -> -1).
        EXPECT_EQ(readConfigReply(c.item, c.lines, config), c.good);
        EXPECT_TRUE(c.check(config));
    }
}

// answers maps a command line without CR LF to its scripted reply, and op records each message
// shown.
class ConfigSyncTest : public test::SyncTest {};

TEST_F(ConfigSyncTest, RegistSendsEightItemsAfterPreamble) {
    EXPECT_TRUE(RegistConfigData(link, op, sample()).succeeded());
    // Ten writes: the empty line with a 20 ms wait, SET with 40 ms, then items 0 to 7 in order
    // with 80 ms each.
    ASSERT_EQ(port.calls.size(), 10u);
    EXPECT_EQ(port.calls[0], (FakeTransport::Call{"\r\n", 20}));
    EXPECT_EQ(port.calls[1], (FakeTransport::Call{"SET\r\n", 40}));
    for (int i = 0; i < kConfigItemCount; ++i) {
        EXPECT_EQ(port.calls[2 + i].text, configRegistText(i, sample()));
        EXPECT_EQ(port.calls[2 + i].waitMs, 80);
    }
    EXPECT_TRUE(op.messages.empty());
}

TEST_F(ConfigSyncTest, RegistStopsAtFirstFailureWithItsText) {
    // With silent set no reply comes, so item 0 fails. Only the preamble and item 0 are sent
    // (three calls), and the message is that item's failure text, a line break and Error:0 with
    // its description.
    silent = true;
    EXPECT_TRUE(RegistConfigData(link, op, sample()).failed());
    EXPECT_EQ(port.calls.size(), 3u);
    EXPECT_EQ(op.texts(),
              std::vector<std::string>{
                  "自動起動モード設定失敗。\r\nError:0 ORVO-7000からの応答がありません"});

    silent = false;
    port.calls.clear();
    op.messages.clear();
    // Only item 7 is refused. Code 05 shows as Error:5 after item 7's own failure text.
    answers["CONFIG 07 10C8"] = errorReply("05");
    EXPECT_TRUE(RegistConfigData(link, op, sample()).failed());
    EXPECT_EQ(op.texts(),
              std::vector<std::string>{"移動量設定失敗。\r\nError:5 パラメータに異常があります"});
}

// All eight lines are checked before the first is sent: the device never
// holds half of the settings.
TEST_F(ConfigSyncTest, RegistRefusesDefaultInitWithLineBreakBeforeSendingAnything) {
    DeviceConfig c = sample();
    c.DefaultInit = "00\r\nINIT";
    EXPECT_TRUE(RegistConfigData(link, op, c).failed());
    EXPECT_TRUE(port.calls.empty());
    ASSERT_EQ(op.texts().size(), 1u);
    // Only the message prefix is fixed; the reason after Error: is not checked.
    EXPECT_EQ(op.texts()[0].rfind("デフォルト初期設定登録失敗。\r\nError:", 0), 0u);
}

TEST_F(ConfigSyncTest, AcquireReadsAllItems) {
    answers["CONFIG 00"] = okReply({"READ : 00[0C]"});
    answers["CONFIG 01"] = okReply({"READ : 01[FF]"});
    answers["CONFIG 02"] = okReply({"READ : 02[08]"});
    answers["CONFIG 03"] = okReply({"READ : 03[05]"});
    answers["CONFIG 04"] = okReply({"READ : 04[01]"});
    answers["CONFIG 05"] = okReply({"READ : 05[01]"});
    answers["CONFIG 06"] = okReply({"READ : 06[00001F4006400007D0]"});
    answers["CONFIG 07"] = okReply({"READ : 07[10C8]"});
    DeviceConfig c;
    EXPECT_TRUE(AcquireConfigData(link, op, c).succeeded());
    // The replies are the texts sample() registers as, so decoding them must rebuild it exactly.
    EXPECT_EQ(c, sample());
    // Reads send the item number alone, with no value.
    EXPECT_EQ(sent(), (std::vector<std::string>{"", "SET", "CONFIG 00", "CONFIG 01", "CONFIG 02",
                                                "CONFIG 03", "CONFIG 04", "CONFIG 05", "CONFIG 06",
                                                "CONFIG 07"}));
    EXPECT_EQ(port.calls[1].waitMs, 40);
    EXPECT_EQ(port.calls[9].waitMs, 80);
    EXPECT_TRUE(op.messages.empty());
}

TEST_F(ConfigSyncTest, AcquireListsFailedItemsAndKeepsGoing) {
    answers["CONFIG 00"] = errorReply("09");
    // An OK reply whose data line has no bracketed value counts as a failure for item 3.
    answers["CONFIG 03"] = okReply({"READ"});
    answers["CONFIG 07"] = errorReply("09");
    DeviceConfig c = sample();
    EXPECT_TRUE(AcquireConfigData(link, op, c).failed());
    // A failed item does not stop the acquire. All ten calls are made, and the failed item numbers
    // are joined with commas into one message.
    EXPECT_EQ(port.calls.size(), 10u);
    EXPECT_EQ(op.texts(), std::vector<std::string>{"ORVO-7000詳細設定情報取得失敗Error:0,3,7"});
    // MoveUnit and AutoRun took their fallbacks, 1 and 0, after their refused reads.
    EXPECT_EQ(c.MoveUnit, 1);
    EXPECT_EQ(c.AutoRun, 0);

    // With no reply every item fails. The result equals the start values except MoveUnit, whose
    // fallback is 1.
    silent = true;
    op.messages.clear();
    c = sample();
    EXPECT_TRUE(AcquireConfigData(link, op, c).failed());
    EXPECT_EQ(op.texts(),
              std::vector<std::string>{"ORVO-7000詳細設定情報取得失敗Error:0,1,2,3,4,5,6,7"});
    DeviceConfig defaults = DeviceConfig::StartValues();
    defaults.MoveUnit = 1;
    EXPECT_EQ(c, defaults);
}

TEST(ConfigForm, ReadObjectDataFillsControls) {
    ConfigForm f = ReadObjectData(sample());
    EXPECT_TRUE(f.chkAuto);
    EXPECT_EQ(f.txtAuto, "12");
    EXPECT_TRUE(f.txtAutoEnabled);
    EXPECT_FALSE(f.chkIsEventNo);
    // LimitEnable 8 sets only bit 3. Box i shows bit 3 - i inverted, so box 0 is clear and boxes 1
    // to 3 are checked.
    EXPECT_EQ(f.chkLimitEnable, (std::array<bool, 4>{false, true, true, true}));
    EXPECT_EQ(f.chkLimitLogic, (std::array<bool, 4>{true, false, true, false}));
    // FullStep -1 selects option 0, and the start value selects option 1.
    EXPECT_EQ(f.optStep, 0);
    EXPECT_FALSE(f.chkCD);
    EXPECT_EQ(f.txtInitialize, "0900001F4006400007D0");
    // 4296 = 1 x 4096 + 200: bits 12 to 14 pick the unit entry, and the low 12 bits are the pulses
    // shown in txtUnit.
    EXPECT_EQ(f.cboUnit, 1);
    EXPECT_EQ(f.txtUnit, "200");

    DeviceConfig c = DeviceConfig::StartValues();
    c.AutoRunEvent = 7;  // ignored while AutoRun is no
    c.MoveUnit = 1;
    f = ReadObjectData(c);
    EXPECT_FALSE(f.chkAuto);
    // With AutoRun no the box shows 00 and is disabled, whatever the event.
    EXPECT_EQ(f.txtAuto, "00");
    EXPECT_FALSE(f.txtAutoEnabled);
    EXPECT_EQ(f.optStep, 1);
    EXPECT_EQ(f.cboUnit, 0);
    EXPECT_EQ(f.txtUnit, "1");

    c.MoveUnit = 3 * 4096 + 50;  // no such unit: the first entry
    EXPECT_EQ(ReadObjectData(c).cboUnit, 0);
    c.MoveUnit = static_cast<int16_t>(0x9000 + 20);  // bit 15 is not part of the index
    EXPECT_EQ(ReadObjectData(c).cboUnit, 1);
    EXPECT_EQ(ReadObjectData(c).txtUnit, "20");
}

TEST(ConfigForm, WriteObjectDataReadsControlsBack) {
    DeviceConfig c;
    // A config read into the form and written back comes out equal for sample().
    WriteObjectData(ReadObjectData(sample()), c);
    EXPECT_EQ(c, sample());

    ConfigForm f = ReadObjectData(DeviceConfig::StartValues());
    f.chkLimitEnable = {false, true, true, true};  // only FLimit unchecked
    f.chkAuto = true;
    f.txtAuto = "12";
    f.cboUnit = 1;
    f.txtUnit = "200";
    WriteObjectData(f, c);
    // With only box 0 unchecked only bit 3 is set, giving 8.
    EXPECT_EQ(c.LimitEnable, 8);
    EXPECT_EQ(c.LimitLogic, 0);
    EXPECT_EQ(c.AutoRun, -1);
    EXPECT_EQ(c.AutoRunEvent, 12);
    // Index 1 and 200 pulses give 4096 + 200 = 4296.
    EXPECT_EQ(c.MoveUnit, 4296);

    struct UnitCase {
        std::string text;
        int index;
        int16_t moveUnit;
    };
    // MoveUnit is index x 4096 plus the pulses, with no range check here: index 2 and 9999 give
    // 8192 + 9999 = 18191. Empty or non-numeric text, or index -1, gives 1.
    for (const auto& u : std::vector<UnitCase>{{"", 0, 1},
                                               {"", 2, 1},
                                               {"0", 2, 8192},
                                               {"4095", 0, 4095},
                                               {"x1", 0, 1},
                                               {"9999", 2, 18191},
                                               {"12", -1, 1}}) {
        f.txtUnit = u.text;
        f.cboUnit = u.index;
        WriteObjectData(f, c);
        EXPECT_EQ(c.MoveUnit, u.moveUnit) << u.text << " " << u.index;
    }

    struct AutoCase {
        bool checked;
        std::string text;
        int16_t autoRun;
        uint8_t event;
    };
    // A checked box with empty text stores yes with event 0, and 123 stores 23. Text that is not a
    // number turns AutoRun off, and an unchecked box stores 0 and 0 whatever the text.
    for (const auto& a : std::vector<AutoCase>{{true, "", -1, 0},
                                               {true, "5", -1, 5},
                                               {true, "123", -1, 23},
                                               {true, "1a", 0, 0},
                                               {false, "12", 0, 0}}) {
        f.chkAuto = a.checked;
        f.txtAuto = a.text;
        WriteObjectData(f, c);
        EXPECT_EQ(c.AutoRun, a.autoRun) << a.text;
        EXPECT_EQ(c.AutoRunEvent, a.event) << a.text;
    }
}

TEST(ConfigForm, CheckConfigFormRefusesOutOfRangeBoxes) {
    struct Case {
        bool chkAuto;
        const char* txtAuto;
        const char* txtUnit;
        const char* control;  // "" = accepted
    };
    const std::string autoMessage =
        "自動実行イベント番号異常。イベント番号は1-62の範囲で指定してください。";
    const std::string unitMessage = "移動量異常。パルス数は0-4095の範囲で指定してください。";
    // txtAuto is judged only while chkAuto is set and must be 1 to 62. Text that is not a number
    // passes, since it only turns AutoRun off. txtUnit is always judged, must be 0 to 4095, and
    // txtAuto is reported first when both are bad. A value too large for an int (12345678901) is
    // still refused.
    for (const auto& k : std::vector<Case>{{true, "1", "1", ""},
                                           {true, "62", "4095", ""},
                                           {true, "00", "0", "txtAuto"},
                                           {true, "63", "1", "txtAuto"},
                                           {true, "99", "4096", "txtAuto"},
                                           {false, "99", "1", ""},     // not stored
                                           {true, "", "", "txtAuto"},  // event 0
                                           {true, "1a", "1", ""},      // not a number: AutoRun no
                                           {true, "100", "1", "txtAuto"},  // shown whole
                                           {true, "062", "1", ""},
                                           {true, "255", "1", "txtAuto"},
                                           {true, "12345678901", "1", "txtAuto"},
                                           {false, "100", "1", ""},
                                           {false, "00", "4096", "txtUnit"},
                                           {false, "00", "9999", "txtUnit"},
                                           {false, "00", "123456", "txtUnit"}}) {
        ConfigForm f;
        f.chkAuto = k.chkAuto;
        f.txtAuto = k.txtAuto;
        f.txtUnit = k.txtUnit;
        auto error = CheckConfigForm(f);
        SCOPED_TRACE(std::string(k.txtAuto) + "/" + k.txtUnit);
        // An empty control name marks a case that must pass.
        if (*k.control == 0) {
            EXPECT_FALSE(error);
            continue;
        }
        ASSERT_TRUE(error);
        EXPECT_EQ(error->control, k.control);
        EXPECT_EQ(error->message, error->control == "txtAuto" ? autoMessage : unitMessage);
    }
}

// OK stores the form into gtypConfig and sets both change flags, but sends nothing.
TEST_F(ConfigSyncTest, OkButtonMarksTableAndSettingsChanged) {
    state.gblnIsDataChanged = false;
    state.gblnIsConfigChanged = false;
    onConfigOkClicked(state, ReadObjectData(sample()));
    EXPECT_EQ(state.gtypConfig, sample());
    EXPECT_TRUE(state.gblnIsDataChanged);
    EXPECT_TRUE(state.gblnIsConfigChanged);
    EXPECT_TRUE(port.calls.empty());
}

TEST_F(ConfigSyncTest, RegistButtonAlwaysOffersReset) {
    state.gblnIsDataChanged = false;
    state.gblnIsConfigChanged = false;
    // Even after No, a second message reminds the operator to reset the device, and the
    // data-changed flag is cleared once the register succeeds.
    op.answers = {Answer::No};
    EXPECT_TRUE(onConfigRegistClicked(link, op, state, ReadObjectData(sample())).succeeded());
    EXPECT_EQ(state.gtypConfig, sample());
    EXPECT_EQ(sent().size(), 10u);
    ASSERT_EQ(op.messages.size(), 2u);
    EXPECT_EQ(op.messages[0].buttons, Buttons::YesNo);
    EXPECT_EQ(op.messages[1].text,
              "設定を有効にするためにORVO-7000の本体のリセットを行ってください。");
    EXPECT_FALSE(state.gblnIsDataChanged);

    state.gblnIsConfigChanged = true;
    // Yes sends the reset sequence after the ten register lines and clears both flags; sent()
    // still holds the first run's lines.
    op.answers = {Answer::Yes};
    onConfigRegistClicked(link, op, state, ReadObjectData(sample()));
    EXPECT_EQ(sent().back(), "");  // the reset sequence ends with an empty line
    EXPECT_GT(sent().size(), 20u);
    EXPECT_FALSE(state.gblnIsConfigChanged);
    EXPECT_FALSE(state.gblnIsDataChanged);
}

TEST_F(ConfigSyncTest, RegistButtonFailureAsksNothing) {
    // Item 1 is refused: one message, no reset question, and the outcome carries the same text.
    // The form was stored into state before anything was sent.
    answers["CONFIG 01 FF"] = errorReply("09");
    op.answers = {Answer::Yes};
    Outcome o = onConfigRegistClicked(link, op, state, ReadObjectData(sample()));
    EXPECT_TRUE(o.failed());
    ASSERT_EQ(op.messages.size(), 1u);
    EXPECT_EQ(o.message, op.messages[0].text);
    EXPECT_EQ(op.messages[0].text,
              "接点検出モード設定失敗。\r\nError:9 現在のモードでは指定の処理を受け付けられません");
    EXPECT_EQ(state.gtypConfig, sample());  // stored before sending
}

}  // namespace
}  // namespace lintor
