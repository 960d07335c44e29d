// What lintor-cli prints for scripts and for the commissioning sheet.
#include "cli/cli_render.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace lintor::cli {
namespace {

TEST(CliRender, JsonStringEscapesOnlyWhatJsonRequires) {
    const struct {
        std::string text, json;
    } cases[] = {
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\r\t", "\"\\n\\r\\t\""},
        {std::string("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
        // DEL, UTF-8 text and a stray byte pass as they are.
        {"\x7f設定\xff", "\"\x7f設定\xff\""},
    };
    // Streaming the input after the check labels a failing case with the text that caused it.
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(CliRender, SheetStatesWhatTheDeviceGaveAndEachDifference) {
    const DeviceConfig config;
    SheetFacts facts{"a.evt", "COM1 (/dev/ttyUSB0)", config};
    auto has = [](const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };

    // The same facts are rendered four times, each with more set: not connected, connected but not
    // read, read with no difference, and read with one difference.
    std::vector<std::string> lines = SheetLines(facts);
    EXPECT_EQ(lines.front(), "試運転記録");
    EXPECT_TRUE(has(lines, "イベントファイル  a.evt"));
    EXPECT_TRUE(has(lines, "通信ポート        COM1 (/dev/ttyUSB0)"));
    EXPECT_EQ(lines.back(), "ORVO-7000        未接続（ファームウェアと照合結果なし）");

    facts.connected = true;
    facts.firmware = "Ver 3.10  SUM 1234";
    // Once connected but not yet read, the firmware line is not the last line, and the check line
    // reports that reading failed.
    EXPECT_EQ(SheetLines(facts).back(), "照合              機器を読み出せませんでした。");

    facts.read = true;
    lines = SheetLines(facts);
    EXPECT_TRUE(has(lines, "ファームウェア    Ver 3.10  SUM 1234"));
    EXPECT_EQ(lines.back(), "照合              " + std::string(kNoDifference));

    facts.found = {{2, "Parameter", "イベント2 「待機時間」設定が違います。", "10", "20"}};
    lines = SheetLines(facts);
    // One difference adds four lines at the end: the count, the message, the file's value and the
    // device's value.
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"照合              違い 1 件",
                                              "  イベント2 「待機時間」設定が違います。",
                                              "    ファイル: 10", "    機器:     20"}));
}

}  // namespace
}  // namespace lintor::cli
