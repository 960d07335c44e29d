// Comparing the device's settings and events with an event file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/operator.h"
#include "base/outcome.h"
#include "link/link.h"
#include "model/app_state.h"
#include "model/device_config.h"
#include "model/event_record.h"

namespace lintor {

// The message of a comparison that found no difference.
inline constexpr const char* kNoDifference = "比較完了。設定の違いは見つかりませんでした。";

// One difference between the device and a file: which field, the message the
// comparison shows for it, and both values as text (commands named by their
// kind, then their hexadecimal text).
struct Difference {
    int eventNo = 0;      // 1..62, or 0 for the detailed settings
    std::string field;    // the record's field: "AutoRun", ..., "Category",
                          // "Flags.PositionAbsolute", "Parameter", "NextEvent",
                          // "JogOption", "Commands"
    std::string message;  // e.g. "イベント3 「コマンド」設定が違います。"
    std::string fileValue;
    std::string deviceValue;
};

// How the yes/no settings (AutoRun, RunByEventNo, FullStep, CurrentDown) are
// compared. A file may hold 1 as well as -1 for yes; the device answers -1.
enum class YesNoRule {
    Stored,   // the stored numbers must be equal: the comparison window's rule
    Meaning,  // yes (any nonzero) against no: the command-line tool's listings
};

// Every difference the comparison looks for, settings first, then events
// 1..62 and within an event in the order of the fields; an event is looked
// at by the same rules as for the first difference (both sides without
// commands: skipped; the device's kind decides which fields count).
// A flag's values are its check box in the event editor, "on" when ticked:
// 「動作位置は相対位置指定」 and 「初期設定命令を必ず発行」 are ticked when
// their bits (PositionAbsolute, NoForcedInit) are clear.
std::vector<Difference> listDifferences(const DeviceConfig& deviceConfig,
                                        const EventTable& deviceEvents,
                                        const DeviceConfig& fileConfig,
                                        const EventTable& fileEvents,
                                        YesNoRule yesNo = YesNoRule::Stored);

// The one message naming the first difference between the device's data and
// the file's (settings first, then events 1..62), or the no-difference message.
std::string compareDeviceWithFile(const DeviceConfig& deviceConfig, const EventTable& deviceEvents,
                                  const DeviceConfig& fileConfig, const EventTable& fileEvents);

// Shows the open dialog with the given title; gives the chosen full path, or
// "" when the operator cancelled.
using ChooseFile = std::function<std::string(const std::string& title)>;

// mnuFileCompare of frmMain: confirm (No default), offer to save, choose the
// file, read it, acquire settings and events from the device, show the
// result. The table keeps what was acquired; the caller rebuilds the grid.
// The remembered file name becomes the chosen file. Succeeded when the device
// holds the file; Failed (with the message shown) when a difference was found
// or the comparison could not be made; Cancelled when the operator stopped it.
Outcome onCompareClicked(Link& link, Operator& op, AppState& state,
                         const std::function<bool()>& save, const ChooseFile& chooseFile);

}  // namespace lintor
