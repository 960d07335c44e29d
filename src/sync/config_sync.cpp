/*
 * Turns the device's detailed settings into "CONFIG" lines and back, and converts them to and from
 * the controls of the settings dialog. Registration builds every line with configRegistText and
 * checks all of them before sending, then sends them in order and stops at the first refusal.
 * Acquisition asks for each sub-command and parses it with readConfigReply, which puts a default
 * into the field on a bad reply, so every item is always attempted. The dialog path runs
 * CheckConfigForm, then WriteObjectData into the state's settings; ReadObjectData goes the other
 * way.
 */
#include "sync/config_sync.h"

#include <algorithm>
#include <cctype>

#include "base/text_util.h"
#include "model/event_record.h"
#include "sync/registration.h"
#include "sync/sync_text.h"

namespace lintor {

namespace {

// Indexed by sub-command number, so it must keep one message per item in the 00..07 order.
constexpr std::array<const char*, kConfigItemCount> kRegistFailure = {
    "自動起動モード設定失敗。",
    "接点検出モード設定失敗。",
    "リミットイネーブル設定失敗。",
    "リミット論理設定失敗。",
    "ドライバコントロールモード設定失敗。",
    "自動電流低減モード設定失敗。",
    "デフォルト初期設定登録失敗。",
    "移動量設定失敗。",
};

// Limit check boxes 0..3 stand for the bits 8, 4, 2, 1.
constexpr std::array<uint8_t, 4> kLimitBits = {8, 4, 2, 1};

constexpr std::size_t kReadPrefix = 10;  // "READ : XX["

bool yes(int16_t v) {
    return v != 0;
}

// The values a failed acquisition leaves, one field group per sub-command; item 6 is cleared by
// readConfigReply itself.
void setDefault(int item, DeviceConfig& c) {
    switch (item) {
        case 0:
            c.AutoRun = 0;
            c.AutoRunEvent = 0;
            break;
        case 1:
            c.RunByEventNo = -1;
            break;
        case 2:
            c.LimitEnable = 0;
            break;
        case 3:
            c.LimitLogic = 0;
            break;
        case 4:
            c.FullStep = 0;
            break;
        case 5:
            c.CurrentDown = -1;
            break;
        case 6:
            c.DefaultInit.clear();
            break;
        case 7:
            c.MoveUnit = 1;
            break;
        default:
            break;
    }
}

bool allDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch) != 0; });
}

}  // namespace

std::string configRegistText(int item, const DeviceConfig& c) {
    std::string value;
    switch (item) {
        case 0:
            // With automatic run off, "00" is sent whatever AutoRunEvent holds.
            value = yes(c.AutoRun) ? sync::twoDigitHex(c.AutoRunEvent) : "00";
            break;
        case 1:
            // Inverted on the wire: yes is sent as "00", no as "FF"; readConfigReply reads 0 back
            // as yes.
            value = yes(c.RunByEventNo) ? "00" : "FF";
            break;
        case 2:
            value = sync::twoDigitHex(c.LimitEnable);
            break;
        case 3:
            value = sync::twoDigitHex(c.LimitLogic);
            break;
        case 4:
            value = yes(c.FullStep) ? "01" : "00";
            break;
        case 5:
            // Also inverted: current reduction on is "00", off is "01".
            value = yes(c.CurrentDown) ? "00" : "01";
            break;
        case 6:
            // An empty default init command is sent as "00".
            value = c.DefaultInit.empty() ? "00" : c.DefaultInit;
            break;
        case 7:
            value = sync::fourDigitHex(c.MoveUnit);
            break;
        default:
            break;
    }
    // The item number as two hex digits, a space, then the value, e.g. item 7 with MoveUnit 0x1064
    // gives "07 1064".
    return protocol::commandLine(protocol::kConfig, sync::twoDigitHex(item) + " " + value);
}

bool readConfigReply(int item, const std::vector<std::string>& lines, DeviceConfig& c) {
    const bool answered = lines.size() >= 3 && text::isOkStatus(lines[1]);
    // Item 6 clears DefaultInit first, so a status that is not OK leaves it empty.
    if (item == 6) {
        c.DefaultInit.clear();
        if (!answered) return false;
        const std::string& data = lines[2];
        // A data line shorter than 27 characters is still a success, with an empty command.
        if (data.size() >= 27) {
            // Drops the 10-character prefix and the final character; the digit count, divided by
            // two with sync::divRoundHalfEven, goes in front as two hex digits, e.g. 16 digits
            // give "08" plus the digits.
            std::string digits = data.substr(kReadPrefix, data.size() - kReadPrefix - 1);
            int64_t count = sync::divRoundHalfEven(static_cast<int64_t>(digits.size()), 2);
            c.DefaultInit = sync::twoDigitHex(count) + digits;
        }
        return true;
    }
    // Each line is the prefix, the value and one closing character: 10 + 4 + 1 = 15 for the
    // four-digit move unit, 10 + 2 + 1 = 13 for the others.
    const std::size_t needed = item == 7 ? 15 : 13;
    if (!answered || lines[2].size() < needed) {
        setDefault(item, c);
        return false;
    }
    const std::string_view data(lines[2]);
    // The two characters after the prefix; items 2 and 7 read their own slices below.
    const auto byte = static_cast<uint8_t>(sync::readHex(data.substr(kReadPrefix, 2)));
    switch (item) {
        case 0:
            // AutoRun is yes for any nonzero event number, and the number is kept as read.
            c.AutoRun = byte != 0 ? -1 : 0;
            c.AutoRunEvent = byte;
            break;
        case 1:
            c.RunByEventNo = byte == 0 ? -1 : 0;
            break;
        case 2:
            // Only the second digit is read, so LimitEnable is always 0..15.
            c.LimitEnable = static_cast<uint8_t>(sync::readHex(data.substr(11, 1)));
            break;
        case 3:
            c.LimitLogic = byte;
            break;
        case 4:
            // Only the lowest bit counts; CurrentDown below reads the same bit inverted.
            c.FullStep = (byte & 1) ? -1 : 0;
            break;
        case 5:
            c.CurrentDown = (byte & 1) ? 0 : -1;
            break;
        case 7:
            c.MoveUnit = static_cast<int16_t>(
                static_cast<uint16_t>(sync::readHex(data.substr(kReadPrefix, 4))));
            break;
        default:
            break;
    }
    return true;
}

// All eight lines are built before anything is sent, so a bad value stops registration with
// nothing on the wire.
std::optional<int> unsendableConfigItem(const DeviceConfig& config) {
    for (int item = 0; item < kConfigItemCount; ++item) {
        // A value holding a line break would send a second command.
        if (sync::breaksApart(configRegistText(item, config))) return item;
    }
    return std::nullopt;
}

Outcome RegistConfigData(Link& link, Operator& op, const DeviceConfig& config) {
    auto fail = [&op](int item, const std::string& error) {
        std::string message =
            std::string(kRegistFailure[static_cast<std::size_t>(item)]) + "\r\n" + error;
        op.Show(Info(message));
        return Outcome::Failed(std::move(message));
    };
    // This failure comes before the preamble, so the device is not touched.
    if (const std::optional<int> item = unsendableConfigItem(config))
        return fail(*item, sync::controlCharsError());
    EnterSetMode(link);
    for (int item = 0; item < kConfigItemCount; ++item) {
        const std::string error =
            errorText(link.transactLine(protocol::kConfig, configRegistText(item, config)));
        // Items already sent stay registered on the device; the message names the refused item.
        if (!error.empty()) return fail(item, error);
    }
    return Outcome::Succeeded();
}

Outcome AcquireConfigData(Link& link, Operator& op, DeviceConfig& config) {
    EnterSetMode(link);
    std::string failed;
    for (int item = 0; item < kConfigItemCount; ++item) {
        const Reply reply = link.transact(protocol::kConfig, sync::twoDigitHex(item));
        if (!readConfigReply(item, reply.lines(), config)) {
            // Acquisition does not stop on a failed item; the failed numbers are joined, e.g.
            // "2,7".
            if (!failed.empty()) failed += ",";
            failed += std::to_string(item);
        }
    }
    if (failed.empty()) return Outcome::Succeeded();
    std::string message = "ORVO-7000詳細設定情報取得失敗Error:" + failed;
    op.Show(Info(message));
    return Outcome::Failed(std::move(message));
}

std::optional<ConfigFormError> CheckConfigForm(const ConfigForm& f) {
    // Keeps the last two characters of the text padded with zeros: "5" gives "05", "100" gives
    // "00".
    const std::string autoEvent = ("00" + f.txtAuto).substr(f.txtAuto.size());
    // Text that is not numeric is not checked here.
    if (f.chkAuto && allDigits(autoEvent)) {
        int n = std::stoi(autoEvent);
        // The whole text counts: a loaded 100 is event 100, not event 00.
        if (f.txtAuto.size() > 2 && allDigits(f.txtAuto))
            n = f.txtAuto.size() > 9 ? MaxEventNo + 1 : std::stoi(f.txtAuto);
        if (n < 1 || n > MaxEventNo) {
            return ConfigFormError{
                "txtAuto",
                "自動実行イベント番号異常。イベント番号は1-62の範囲で指定してください。"};
        }
    }
    // More than four digits is refused before std::stoi, so the conversion cannot overflow; 4095
    // is 0xFFF, the pulse bits.
    if (allDigits(f.txtUnit) && (f.txtUnit.size() > 4 || std::stoi(f.txtUnit) > 0xFFF)) {
        return ConfigFormError{"txtUnit", "移動量異常。パルス数は0-4095の範囲で指定してください。"};
    }
    return std::nullopt;
}

ConfigForm ReadObjectData(const DeviceConfig& c) {
    ConfigForm f;
    f.chkAuto = yes(c.AutoRun);
    f.txtAuto = f.chkAuto ? std::to_string(c.AutoRunEvent) : "00";
    f.txtAutoEnabled = f.chkAuto;
    f.chkIsEventNo = yes(c.RunByEventNo);
    for (std::size_t i = 0; i < kLimitBits.size(); ++i) {
        // A box is checked when its bit is clear: LimitEnable 0x6 leaves boxes 1 and 2 unchecked
        // and boxes 0 and 3 checked.
        f.chkLimitEnable[i] = (c.LimitEnable & kLimitBits[i]) == 0;
        f.chkLimitLogic[i] = (c.LimitLogic & kLimitBits[i]) == 0;
    }
    f.optStep = yes(c.FullStep) ? 0 : 1;
    f.chkCD = yes(c.CurrentDown);
    f.txtInitialize = c.DefaultInit;
    const auto unit = static_cast<uint16_t>(c.MoveUnit);
    // Bits 12..14 give the unit index, e.g. 0x1064 gives index 1 and 100 pulses; an index with no
    // entry shows as 0.
    const int index = (unit & 0x7000) / 4096;
    f.cboUnit = index < static_cast<int>(kUnitEntries.size()) ? index : 0;
    f.txtUnit = std::to_string(unit & 0xFFF);
    return f;
}

void WriteObjectData(const ConfigForm& f, DeviceConfig& c) {
    const std::string autoEvent = ("00" + f.txtAuto).substr(f.txtAuto.size());
    // Uses the same two-character padding, so "100" would be stored as event 0 with AutoRun yes;
    // CheckConfigForm refuses such text.
    if (f.chkAuto && allDigits(autoEvent)) {
        c.AutoRun = -1;
        c.AutoRunEvent = static_cast<uint8_t>(std::stoi(autoEvent));
    } else {
        c.AutoRun = 0;
        c.AutoRunEvent = 0;
    }
    c.RunByEventNo = f.chkIsEventNo ? -1 : 0;
    c.LimitEnable = 0;
    c.LimitLogic = 0;
    for (std::size_t i = 0; i < kLimitBits.size(); ++i) {
        // The inverse of ReadObjectData: an unchecked box sets its bit.
        if (!f.chkLimitEnable[i]) c.LimitEnable |= kLimitBits[i];
        if (!f.chkLimitLogic[i]) c.LimitLogic |= kLimitBits[i];
    }
    c.FullStep = f.optStep == 0 ? -1 : 0;
    c.CurrentDown = f.chkCD ? -1 : 0;
    c.DefaultInit = f.txtInitialize;
    // txtUnit takes at most four digits, so the sum always fits 16 bits.
    if (allDigits(f.txtUnit) && f.txtUnit.size() <= 4 && f.cboUnit >= 0 &&
        f.cboUnit < static_cast<int>(kUnitEntries.size())) {
        c.MoveUnit = static_cast<int16_t>(std::stoi(f.txtUnit) + f.cboUnit * 4096);
    } else {
        // Unusable pulse text or a missing unit gives 1, the same value setDefault uses.
        c.MoveUnit = 1;
    }
}

void onConfigOkClicked(AppState& state, const ConfigForm& form) {
    WriteObjectData(form, state.gtypConfig);
    // Both flags are set, since the table and the device now differ from the settings just stored.
    state.gblnIsDataChanged = true;
    state.gblnIsConfigChanged = true;
}

Outcome onConfigRegistClicked(Link& link, Operator& op, AppState& state, const ConfigForm& form) {
    WriteObjectData(form, state.gtypConfig);
    Outcome registered = RegistConfigData(link, op, state.gtypConfig);
    if (!registered.succeeded()) return registered;
    // The reset is offered only after all eight sub-commands were accepted.
    offerDeviceReset(link, op, state);
    return registered;
}

}  // namespace lintor
