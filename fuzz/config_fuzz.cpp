// The CONFIG readers over any reply: an item read sets only its own fields; an
// item refused sets them to their defaults; a whole reading over any replies
// reports every failed item in one message; what was read fills the settings
// dialog and goes back to the device as one line per item.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "sync/config_sync.h"

using namespace lintor;

namespace {

DeviceConfig Marked() {
    DeviceConfig c;
    c.AutoRun = 7;
    c.AutoRunEvent = 7;
    c.RunByEventNo = 7;
    c.DefaultInit = "mark";
    c.MoveUnit = 7;
    c.LimitEnable = 7;
    c.LimitLogic = 7;
    c.FullStep = 7;
    c.CurrentDown = 7;
    return c;
}

// The settings with the fields of one item copied from another.
DeviceConfig WithItem(DeviceConfig c, const DeviceConfig& from, int item) {
    switch (item) {
        case 0:
            c.AutoRun = from.AutoRun;
            c.AutoRunEvent = from.AutoRunEvent;
            break;
        case 1:
            c.RunByEventNo = from.RunByEventNo;
            break;
        case 2:
            c.LimitEnable = from.LimitEnable;
            break;
        case 3:
            c.LimitLogic = from.LimitLogic;
            break;
        case 4:
            c.FullStep = from.FullStep;
            break;
        case 5:
            c.CurrentDown = from.CurrentDown;
            break;
        case 6:
            c.DefaultInit = from.DefaultInit;
            break;
        case 7:
            c.MoveUnit = from.MoveUnit;
            break;
    }
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int item = data[0] % kConfigItemCount;
    const auto lines = SplitReply(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    DeviceConfig c = Marked();
    const bool read = readConfigReply(item, lines, c);
    // Nothing outside the item changed.
    FUZZ_CHECK(WithItem(Marked(), c, item) == c);
    if (!read && item != 6) {
        FUZZ_CHECK(c != Marked());
    }

    fuzz::ScriptedLine line(fuzz::SplitReplies(data, size));
    Link link(line);
    fuzz::RecordingOperator op;
    DeviceConfig all = Marked();
    const bool ok = AcquireConfigData(link, op, all).succeeded();
    FUZZ_CHECK(ok == op.texts.empty());
    FUZZ_CHECK(op.texts.size() <= 1);
    if (!ok) FUZZ_CHECK(fuzz::StartsWith(op.texts[0], "ORVO-7000詳細設定情報取得失敗Error:"));
    const ConfigForm form = ReadObjectData(all);
    FUZZ_CHECK(form.cboUnit >= -1 && form.cboUnit <= 2);
    for (int i = 0; i < kConfigItemCount; ++i) {
        const std::string text = configRegistText(i, all);
        FUZZ_CHECK(fuzz::StartsWith(text, "CONFIG ") && fuzz::EndsWith(text, "\r\n"));
    }
    return 0;
}
