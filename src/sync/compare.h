// Comparing the device's settings and events with an event file.
#pragma once

#include <functional>
#include <string>

#include "model/event_record.h"
#include "link/link.h"
#include "base/operator.h"
#include "model/app_state.h"
#include "model/device_config.h"

namespace lintor {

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
// The remembered file name becomes the chosen file.
void onCompareClicked(Link& link, Operator& op, AppState& state, const std::function<bool()>& save,
                      const ChooseFile& chooseFile);

}  // namespace lintor
