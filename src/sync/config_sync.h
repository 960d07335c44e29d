// The device's detailed settings: the eight "CONFIG" sub-commands and the
// rules of the settings dialog frmORVO.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/operator.h"
#include "base/outcome.h"
#include "link/link.h"
#include "model/app_state.h"
#include "model/device_config.h"

namespace lintor {

inline constexpr int kConfigItemCount = 8;  // sub-commands 00..07

// "CONFIG <nn> <value>" with CR LF for registering sub-command `item`.
std::string configRegistText(int item, const DeviceConfig& config);

// Sets the field of sub-command `item` (0..5, 7) from an acquisition reply.
// Gives false, with the field at its default, when the reply is not good.
// Sub-command 6 fails only when the status is not OK; a short data line
// gives an empty DefaultInit.
bool readConfigReply(int item, const std::vector<std::string>& lines, DeviceConfig& config);

// The first sub-command whose registration line cannot be sent (a value
// holding a control character would cut the line in two), or nullopt.
std::optional<int> unsendableConfigItem(const DeviceConfig& config);

// The preamble, then sub-commands 00..07 with their values; stops at the
// first refusal with its message (failed). Succeeded when all eight were
// accepted. All eight lines are checked first: when one cannot be sent,
// its failure is shown and nothing at all is sent.
Outcome RegistConfigData(Link& link, Operator& op, const DeviceConfig& config);

// The preamble, then the eight sub-commands without values. `config` is
// rewritten as a whole (defaults for failed items); on any failure the
// failed numbers are shown in one message and the outcome is failed.
Outcome AcquireConfigData(Link& link, Operator& op, DeviceConfig& config);

// The controls of frmORVO that hold settings.
struct ConfigForm {
    bool chkAuto = false;
    std::string txtAuto = "00";
    bool txtAutoEnabled = false;
    bool chkIsEventNo = false;
    std::string txtInitialize;
    int cboUnit = 0;  // list index: 0 "1mm", 1 "1回転", 2 "1°"; -1 none chosen
    std::string txtUnit;
    std::array<bool, 4> chkLimitEnable{};  // FLimit, ORG2, ORG1, BLimit; checked = enabled
    std::array<bool, 4> chkLimitLogic{};   // checked = positive logic
    int optStep = 1;                       // 0 full step, 1 half step
    bool chkCD = false;
};

// The entries of cboUnit.
// The entries of cboUnit: one of each travel unit.
inline const std::array<std::string, 3> kUnitEntries = {std::string("1") + kUnitNames[0],
                                                        std::string("1") + kUnitNames[1],
                                                        std::string("1") + kUnitNames[2]};

// A box of the dialog whose value is out of range: its name and the message.
struct ConfigFormError {
    std::string control;  // "txtAuto" or "txtUnit"
    std::string message;
};

// The ranges the dialog admits before storing anything: an automatic-run
// event 1..62 (while chkAuto is checked; the box's whole text counts, so a
// loaded 100 is refused) and 0..4095 pulses per unit (the pulse bits of
// MoveUnit; more would spill into the unit bits). Boxes that do not hold a
// number are left to WriteObjectData's rules.
std::optional<ConfigFormError> CheckConfigForm(const ConfigForm& form);

// Fills the dialog's controls from the settings.
ConfigForm ReadObjectData(const DeviceConfig& config);
// Fills the settings from the dialog's controls (the caller rebuilds the grid).
void WriteObjectData(const ConfigForm& form, DeviceConfig& config);

// cmdOK of frmORVO: stores the form; the table and the device settings now
// differ from the file and from the device.
void onConfigOkClicked(AppState& state, const ConfigForm& form);

// cmdRegist of frmORVO: stores the form, registers the settings and offers
// the device reset whatever gblnIsConfigChanged holds. gblnIsDataChanged is
// left alone. Failed when the device refused the settings (message shown).
Outcome onConfigRegistClicked(Link& link, Operator& op, AppState& state, const ConfigForm& form);

}  // namespace lintor
