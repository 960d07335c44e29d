/*
 * Gives the display name of a controller command code, and the name of the code held in a whole
 * command text. DecodeCommand is a plain lookup over fixed codes. CommandToStr screens out texts
 * too short to hold a code pair and passes the rest to it.
 */
#include "commands/decode.h"

#include "commands/controller_command.h"

namespace lintor {

// The switch lists sparse codes. Every other value gets the fallback name at the end, including
// the gaps such as 0x01 and 0x04, negative numbers and anything above 0xFF.
std::string DecodeCommand(int code) {
    switch (code) {
        case 0x00:
            return "初期設定";
        case 0x02:
            return "インポジション設定";
        case 0x03:
            return "エンコード設定";
        case 0x05:
            return "高速リミット設定";
        case 0x10:
            return "定速原点サーチ";
        case 0x11:
            return "高速原点復帰";
        case 0x24:
            return "アラームクリア";
        case 0x27:
            return "制御端子読出";
        case 0x40:
            return "ステータス読出";
        case 0x41:
            return "テーブル読出";
        case 0x42:
            return "現在位置読出";
        case 0x43:
            return "現在位置設定";
        case 0x4D:
            return "バージョン読出";
        case 0x80:
            return "即停止";
        case 0x81:
            return "減速停止";
        case 0x82:
            return "加減速動作";
        case 0x83:
            return "定速動作";
        case 0x84:
            return "シングルステップ";
        case 0x85:
            return "連続高速動作";
        case 0x86:
            return "連続定速動作";
        case 0x87:
            return "加減速速度変更";
        case 0x88:
            return "即時速度変更";
        case 0xFF:
            return "リセット";
        default:
            return "不明なコマンド";
    }
}

std::string CommandToStr(const std::string& command) {
    // An empty text is no command at all, so it gets an empty name rather than "Unknown".
    if (command.empty()) return "";
    // Fewer than four characters cannot hold the code pair at characters 3-4. For example, "028"
    // gives "Unknown", while "0281" gives the name of code 0x81.
    if (command.size() < 4) return "Unknown";
    // The code pair is read as a hexadecimal number that ends at the first
    // character that is not a hexadecimal digit.
    return DecodeCommand(CommandText(command).nameCode());
}

}  // namespace lintor
