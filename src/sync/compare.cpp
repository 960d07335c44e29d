/*
 * Finds where the device's detailed settings and events differ from an event file's, and drives
 * the compare menu action. listDifferences runs settingsDifferences and then eventDifferences for
 * each event number, appending to one vector, so the order of the list is the order of the checks.
 * The two public wrappers keep only the first entry. onCompareClicked reads the file first, then
 * acquires settings and events from the device into the program's state, and only then compares
 * that state with the file.
 */
#include "sync/compare.h"

#include <iterator>

#include "commands/decode.h"
#include "events/grid_model.h"
#include "files/event_file.h"
#include "sync/acquisition.h"
#include "sync/ask_user.h"
#include "sync/config_sync.h"

namespace lintor {

namespace {

// Prefix of every settings message; the trailing space separates it from the setting's own
// sentence.
const std::string kSettings = "ORVO-7000詳細設定 ";

std::string yesNo(int16_t v) {
    return v != 0 ? "yes" : "no";
}

// Always two upper-case digits from the low byte, e.g. 10 gives "0A"; higher bits are dropped.
std::string hexByte(unsigned v) {
    static const char* digits = "0123456789ABCDEF";
    return std::string{digits[(v >> 4) & 15], digits[v & 15]};
}

std::string categoryText(uint8_t category) {
    static const char* const kNames[] = {"発行", "待機", "監視", "割込", "復帰", "JOG", "順送り"};
    std::string text = std::to_string(category);
    // Numbers beyond the named kinds are shown bare, e.g. 9 gives "9" with no name.
    if (category < std::size(kNames)) text += std::string(" (") + kNames[category] + ")";
    return text;
}

std::string commandText(const std::string& command) {
    if (command.empty()) return "(none)";
    return CommandToStr(command) + " " + command;
}

// The four commands of an event, each named, the empty ones left out.
std::string commandsText(const EventRecord& e) {
    std::string text;
    for (const auto& c : e.Commands) {
        if (c.empty()) continue;
        if (!text.empty()) text += ", ";
        text += commandText(c);
    }
    return text.empty() ? "(none)" : text;
}

std::string moveUnitText(int16_t moveUnit) {
    // The low 12 bits are the pulse count and the rest is left to UnitToStr, e.g. 0x1064 gives 100
    // pulses; an empty unit name is shown as "?".
    const int pulses = static_cast<uint16_t>(moveUnit) & 0x0FFF;
    const std::string unit = UnitToStr(moveUnit);
    return std::to_string(pulses) + " pulses/" + (unit.empty() ? "?" : unit);
}

void settingsDifferences(const DeviceConfig& d, const DeviceConfig& f, YesNoRule rule,
                         std::vector<Difference>& out) {
    auto differ = [rule](int16_t a, int16_t b) {
        // Stored treats -1 and 1 as different; Meaning only asks whether each side is nonzero, so
        // -1 and 1 match and 0 against 1 differs.
        return rule == YesNoRule::Stored ? a != b : (a != 0) != (b != 0);
    };
    auto add = [&out](const char* field, const char* name, std::string file, std::string device) {
        out.push_back({0, field, kSettings + name, std::move(file), std::move(device)});
    };
    if (differ(d.AutoRun, f.AutoRun)) {
        add("AutoRun", "「自動実行を行う」設定が違います。", yesNo(f.AutoRun), yesNo(d.AutoRun));
    }
    // The event number only counts while both sides have automatic run on; with either side off,
    // the numbers may differ without a report.
    if (d.AutoRun != 0 && f.AutoRun != 0 && d.AutoRunEvent != f.AutoRunEvent) {
        add("AutoRunEvent", "「自動実行を行うイベント番号」設定が違います。",
            std::to_string(f.AutoRunEvent), std::to_string(d.AutoRunEvent));
    }
    if (differ(d.RunByEventNo, f.RunByEventNo)) {
        add("RunByEventNo", "「イベント番号指定による動作」設定が違います。", yesNo(f.RunByEventNo),
            yesNo(d.RunByEventNo));
    }
    if (d.DefaultInit != f.DefaultInit) {
        add("DefaultInit", "「デフォルト初期設定命令」が違います。", commandText(f.DefaultInit),
            commandText(d.DefaultInit));
    }
    if (d.MoveUnit != f.MoveUnit) {
        add("MoveUnit", "「移動量」または「移動量単位」設定が違います。", moveUnitText(f.MoveUnit),
            moveUnitText(d.MoveUnit));
    }
    if (d.LimitEnable != f.LimitEnable) {
        add("LimitEnable", "「リミットイネーブル」設定が違います。", hexByte(f.LimitEnable),
            hexByte(d.LimitEnable));
    }
    if (d.LimitLogic != f.LimitLogic) {
        add("LimitLogic", "「リミット論理」設定が違います。", hexByte(f.LimitLogic),
            hexByte(d.LimitLogic));
    }
    if (differ(d.FullStep, f.FullStep)) {
        add("FullStep", "「フルステップ／ハーフステップ」設定が違います。", yesNo(f.FullStep),
            yesNo(d.FullStep));
    }
    if (differ(d.CurrentDown, f.CurrentDown)) {
        add("CurrentDown", "「自動電流低減制御を有効にする」設定が違います。", yesNo(f.CurrentDown),
            yesNo(d.CurrentDown));
    }
}

// Every difference of event n, in the order the comparison looks at the
// fields; the device's kind decides which fields are looked at.
void eventDifferences(int n, const EventRecord& d, const EventRecord& f,
                      std::vector<Difference>& out) {
    // Two empty records are skipped even when their other fields differ.
    if (d.isEmpty() && f.isEmpty()) return;
    auto add = [&out, n](const char* field, const char* suffix, std::string file,
                         std::string device) {
        out.push_back({n, field, "イベント" + std::to_string(n) + suffix, std::move(file),
                       std::move(device)});
    };
    if (d.Category != f.Category) {
        add("Category", " 「イベント種別」設定が違います。", categoryText(f.Category),
            categoryText(d.Category));
    }

    const auto origin = static_cast<uint8_t>(EventCategory::OriginReturn);
    const auto jog = static_cast<uint8_t>(EventCategory::Jog);
    // The device's kind decides: flags are not compared for origin-return or JOG events, whatever
    // the file's kind is.
    if (d.Category != origin && d.Category != jog) {
        struct FlagCheck {
            uint8_t bit;
            bool tickedWhenSet;  // the editor's check box is ticked when the bit is set
            const char* field;
            const char* suffix;
        };
        static constexpr FlagCheck kFlags[] = {
            {EventFlags::PositionAbsolute, false, "Flags.PositionAbsolute",
             " 「動作位置は相対位置指定」設定が違います。"},
            {EventFlags::OverrideRelative, true, "Flags.OverrideRelative",
             " 「オーバーライド位置は相対位置指定」設定が違います。"},
            {EventFlags::NoForcedInit, false, "Flags.NoForcedInit",
             " 「初期設定命令を必ず発行」設定が違います。"},
        };
        for (const auto& check : kFlags) {
            auto box = [&check](uint8_t flags) {
                // Maps a stored bit to its check box: with tickedWhenSet false a clear bit reads
                // "on", so a clear PositionAbsolute bit shows as "on".
                return ((flags & check.bit) != 0) == check.tickedWhenSet ? "on" : "off";
            };
            // Only the checked bit is compared; the other bits of Flags may differ freely.
            if ((d.Flags & check.bit) != (f.Flags & check.bit)) {
                add(check.field, check.suffix, box(f.Flags), box(d.Flags));
            }
        }
    }

    // Issue, JOG and sequential events carry no parameter worth comparing; for the others the
    // message names what the parameter means for the device's kind.
    switch (d.Category) {
        case static_cast<uint8_t>(EventCategory::Issue):
        case static_cast<uint8_t>(EventCategory::Jog):
        case static_cast<uint8_t>(EventCategory::Sequential):
            break;
        default:
            if (d.Parameter != f.Parameter) {
                const char* suffix = " 「オプションパラメータ」設定が違います。";
                switch (d.Category) {
                    case static_cast<uint8_t>(EventCategory::Wait):
                        suffix = " 「待機時間」設定が違います。";
                        break;
                    case static_cast<uint8_t>(EventCategory::Watch):
                    case static_cast<uint8_t>(EventCategory::Interrupt):
                        suffix = " 「レスポンスコード」設定が違います。";
                        break;
                    case static_cast<uint8_t>(EventCategory::OriginReturn):
                        suffix = " 「動作モード」設定が違います。";
                        break;
                    default:
                        break;
                }
                add("Parameter", suffix, std::to_string(f.Parameter), std::to_string(d.Parameter));
            }
    }

    if (d.NextEvent != f.NextEvent) {
        add("NextEvent", " 「継続イベント」設定が違います。", std::to_string(f.NextEvent),
            std::to_string(d.NextEvent));
    }

    // Origin-return events end here, after NextEvent; their commands are never compared.
    if (d.Category == origin) return;
    if (d.Category == jog) {
        const std::string& dm = d.Commands[1];
        const std::string& fm = f.Commands[1];
        // Only the first six characters of the second command count for JOG; when either side is
        // shorter the option is reported as invalid, even if both are the same short text.
        if (dm.size() < 6 || fm.size() < 6) {
            add("JogOption", " 「JOGオプション」設定が不正です。", commandText(fm),
                commandText(dm));
        } else if (dm.compare(0, 6, fm, 0, 6) != 0) {
            add("JogOption", " 「JOGオプション」設定が違います。", commandText(fm),
                commandText(dm));
        }
        return;
    }
    // The four commands are compared as one joined string, so {"AB", "", "", ""} and {"", "AB",
    // "", ""} count as equal.
    auto joined = [](const EventRecord& e) {
        return e.Commands[0] + e.Commands[1] + e.Commands[2] + e.Commands[3];
    };
    if (joined(d) != joined(f)) {
        add("Commands", " 「コマンド」設定が違います。", commandsText(f), commandsText(d));
    }
}

}  // namespace

// Settings first, then events 1..MaxEventNo; the tables are indexed by event number, so slot 0 is
// never looked at.
std::vector<Difference> listDifferences(const DeviceConfig& deviceConfig,
                                        const EventTable& deviceEvents,
                                        const DeviceConfig& fileConfig,
                                        const EventTable& fileEvents, YesNoRule yesNo) {
    std::vector<Difference> found;
    settingsDifferences(deviceConfig, fileConfig, yesNo, found);
    for (int n = 1; n <= MaxEventNo; ++n)
        eventDifferences(n, deviceEvents[n], fileEvents[n], found);
    return found;
}

std::string compareDeviceWithFile(const DeviceConfig& deviceConfig, const EventTable& deviceEvents,
                                  const DeviceConfig& fileConfig, const EventTable& fileEvents) {
    const auto found = listDifferences(deviceConfig, deviceEvents, fileConfig, fileEvents);
    // Uses the default Stored rule, so a file holding 1 for yes differs from the device's -1.
    return found.empty() ? kNoDifference : found.front().message;
}

Outcome onCompareClicked(Link& link, Operator& op, AppState& state,
                         const std::function<bool()>& save, const ChooseFile& chooseFile) {
    Message confirm{
        "この操作を行うと現在の設定は破棄され、接続されたORVO-7000の設定が読み込まれます。"
        "よろしいですか？",
        Buttons::YesNo, Icon::None, Answer::No, ""};
    // The question defaults to No, and any answer but Yes cancels before anything is changed.
    if (op.Show(confirm) != Answer::Yes) return Outcome::Cancelled();
    // The save question comes before the file dialog, so a cancelled save leaves everything
    // untouched.
    if (!AskUser(op, state, save)) return Outcome::Cancelled();

    // With no chooser given the path is empty, which cancels like a closed dialog.
    const std::string path = chooseFile ? chooseFile("比較するイベントファイル") : std::string();
    if (path.empty()) return Outcome::Cancelled();
    // Set before the file is read, so the name stays even when loading then fails.
    state.fileName = path;  // the dialog remembers the chosen file

    auto fail = [&op](const std::string& text) {
        op.Show(Info(text));
        return Outcome::Failed(text);
    };
    EventFileData file;
    // The file is read before the device is contacted, so a bad file leaves the state's settings
    // and events untouched.
    if (!ReadEventFile(path, file).ok) return fail("ファイルロードエラー");
    // Short-circuits: events are not read when the settings failed. Both acquisitions write into
    // the state and show their own message, which is then followed by this one.
    if (!AcquireConfigData(link, op, state.gtypConfig).succeeded() ||
        !AcquireAllEvents(link, op, state).succeeded()) {
        return fail("データの比較はできませんでした。");
    }
    const auto found =
        listDifferences(state.gtypConfig, state.gtypEvents, file.config, file.events);
    // Only the first difference is shown, and finding one makes the outcome Failed with that
    // message.
    if (!found.empty()) return fail(found.front().message);
    op.Show(Info(kNoDifference));
    return Outcome::Succeeded(kNoDifference);
}

}  // namespace lintor
