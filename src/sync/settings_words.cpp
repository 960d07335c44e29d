/*
 * Writes the device settings as readable lines. The limits, step mode and unit come through
 * ReadObjectData's form, while auto run, event selection, current reduction and the initial
 * command are read straight from the config.
 */
#include "sync/settings_words.h"

#include "commands/decode.h"
#include "sync/config_sync.h"

namespace lintor {
namespace {

// Any nonzero value reads as enabled.
std::string YesNoWords(int16_t v) {
    return v != 0 ? "する" : "しない";
}

}  // namespace

std::vector<std::string> SettingsInWords(const DeviceConfig& config) {
    const ConfigForm f = ReadObjectData(config);
    static const char* const kLimitNames[4] = {"FLimit", "ORG2", "ORG1", "BLimit"};
    std::string enable, logic;
    for (int i = 0; i < 4; ++i) {
        const std::string sep = i ? "、" : "";
        enable += sep + kLimitNames[i] + (f.chkLimitEnable[i] ? " 有効" : " 無効");
        logic += sep + kLimitNames[i] + (f.chkLimitLogic[i] ? " 正論理" : " 負論理");
    }
    // A unit index outside kUnitEntries prints as "?" instead of indexing past the list.
    const std::string unit = f.cboUnit >= 0 && f.cboUnit < static_cast<int>(kUnitEntries.size())
                                 ? kUnitEntries[f.cboUnit]
                                 : "?";
    // An empty DefaultInit names the built-in DefaultInitCommand. Otherwise the stored command is
    // followed by CommandToStr's reading of it.
    std::string init = config.DefaultInit.empty()
                           ? std::string("なし（内蔵の ") + DefaultInitCommand + "）"
                           : config.DefaultInit + "（" + CommandToStr(config.DefaultInit) + "）";
    // The event number appears only when auto run is on.
    return {
        "ORVO-7000詳細設定",
        "  自動実行を行う                 " + YesNoWords(config.AutoRun) +
            (config.AutoRun ? "（イベント" + std::to_string(config.AutoRunEvent) + "）" : ""),
        "  イベント番号指定による動作     " + YesNoWords(config.RunByEventNo),
        "  デフォルト初期設定命令         " + init,
        "  移動量単位                     " + unit + " あたり " + f.txtUnit + " パルス",
        "  リミットイネーブル             " + enable,
        "  リミット論理                   " + logic,
        "  フルステップ／ハーフステップ   " +
            std::string(f.optStep == 0 ? "フルステップ" : "ハーフステップ"),
        "  自動電流低減制御を有効にする   " + YesNoWords(config.CurrentDown),
    };
}

}  // namespace lintor
