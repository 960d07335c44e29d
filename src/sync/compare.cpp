#include "sync/compare.h"

#include "files/event_file.h"
#include "sync/acquisition.h"
#include "sync/ask_user.h"
#include "sync/config_sync.h"

namespace lintor {

namespace {

const std::string kSettings = "ORVO-7000詳細設定 ";

std::string settingsDifference(const DeviceConfig& d, const DeviceConfig& f) {
    if (d.AutoRun != f.AutoRun) return kSettings + "「自動実行を行う」設定が違います。";
    if (d.AutoRun != 0 && d.AutoRunEvent != f.AutoRunEvent) {
        return kSettings + "「自動実行を行うイベント番号」設定が違います。";
    }
    if (d.RunByEventNo != f.RunByEventNo) {
        return kSettings + "「イベント番号指定による動作」設定が違います。";
    }
    if (d.DefaultInit != f.DefaultInit) return kSettings + "「デフォルト初期設定命令」が違います。";
    if (d.MoveUnit != f.MoveUnit)
        return kSettings + "「移動量」または「移動量単位」設定が違います。";
    if (d.LimitEnable != f.LimitEnable) return kSettings + "「リミットイネーブル」設定が違います。";
    if (d.LimitLogic != f.LimitLogic) return kSettings + "「リミット論理」設定が違います。";
    if (d.FullStep != f.FullStep) {
        return kSettings + "「フルステップ／ハーフステップ」設定が違います。";
    }
    if (d.CurrentDown != f.CurrentDown) {
        return kSettings + "「自動電流低減制御を有効にする」設定が違います。";
    }
    return "";
}

// The suffix naming the first difference of one event, "" when none.
std::string eventDifference(const EventRecord& d, const EventRecord& f) {
    if (d.isEmpty() && f.isEmpty()) return "";
    if (d.Category != f.Category) return " 「イベント種別」設定が違います。";

    const auto origin = static_cast<uint8_t>(EventCategory::OriginReturn);
    const auto jog = static_cast<uint8_t>(EventCategory::Jog);
    if (d.Category != origin && d.Category != jog) {
        struct FlagCheck {
            uint8_t bit;
            const char* suffix;
        };
        static constexpr FlagCheck kFlags[] = {
            {EventFlags::PositionAbsolute, " 「動作位置は相対位置指定」設定が違います。"},
            {EventFlags::OverrideRelative, " 「オーバーライド位置は相対位置指定」設定が違います。"},
            {EventFlags::NoForcedInit, " 「初期設定命令を必ず発行」設定が違います。"},
        };
        for (const auto& check : kFlags) {
            if ((d.Flags & check.bit) != (f.Flags & check.bit)) return check.suffix;
        }
    }

    switch (d.Category) {
        case static_cast<uint8_t>(EventCategory::Issue):
        case static_cast<uint8_t>(EventCategory::Jog):
        case static_cast<uint8_t>(EventCategory::Sequential):
            break;
        default:
            if (d.Parameter != f.Parameter) {
                switch (d.Category) {
                    case static_cast<uint8_t>(EventCategory::Wait):
                        return " 「待機時間」設定が違います。";
                    case static_cast<uint8_t>(EventCategory::Watch):
                    case static_cast<uint8_t>(EventCategory::Interrupt):
                        return " 「レスポンスコード」設定が違います。";
                    case static_cast<uint8_t>(EventCategory::OriginReturn):
                        return " 「動作モード」設定が違います。";
                    default:
                        return " 「オプションパラメータ」設定が違います。";
                }
            }
    }

    if (d.NextEvent != f.NextEvent) return " 「継続イベント」設定が違います。";

    if (d.Category == origin) return "";
    if (d.Category == jog) {
        const std::string& dm = d.Commands[1];
        const std::string& fm = f.Commands[1];
        if (dm.size() < 6 || fm.size() < 6) return " 「JOGオプション」設定が不正です。";
        if (dm.compare(0, 6, fm, 0, 6) != 0) return " 「JOGオプション」設定が違います。";
        return "";
    }
    auto joined = [](const EventRecord& e) {
        return e.Commands[0] + e.Commands[1] + e.Commands[2] + e.Commands[3];
    };
    if (joined(d) != joined(f)) return " 「コマンド」設定が違います。";
    return "";
}

}  // namespace

std::string compareDeviceWithFile(const DeviceConfig& deviceConfig, const EventTable& deviceEvents,
                                  const DeviceConfig& fileConfig, const EventTable& fileEvents) {
    std::string found = settingsDifference(deviceConfig, fileConfig);
    if (!found.empty()) return found;
    for (int n = 1; n <= MaxEventNo; ++n) {
        found = eventDifference(deviceEvents[n], fileEvents[n]);
        if (!found.empty()) return "イベント" + std::to_string(n) + found;
    }
    return "比較完了。設定の違いは見つかりませんでした。";
}

void onCompareClicked(Link& link, Operator& op, AppState& state, const std::function<bool()>& save,
                      const ChooseFile& chooseFile) {
    Message confirm{
        "この操作を行うと現在の設定は破棄され、接続されたORVO-7000の設定が読み込まれます。"
        "よろしいですか？",
        Buttons::YesNo, Icon::None, Answer::No, ""};
    if (op.Show(confirm) != Answer::Yes) return;
    if (!AskUser(op, state, save)) return;

    const std::string path = chooseFile ? chooseFile("比較するイベントファイル") : std::string();
    if (path.empty()) return;
    state.fileName = path;  // the dialog remembers the chosen file

    EventFileData file;
    if (!ReadEventFile(path, file).ok) {
        op.Show(Info("ファイルロードエラー"));
        return;
    }
    if (!AcquireConfigData(link, op, state.gtypConfig).succeeded() ||
        !AcquireAllEvents(link, op, state)) {
        op.Show(Info("データの比較はできませんでした。"));
        return;
    }
    op.Show(
        Info(compareDeviceWithFile(state.gtypConfig, state.gtypEvents, file.config, file.events)));
}

}  // namespace lintor
