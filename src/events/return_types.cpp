/*
 * Holds the list texts of the 21 return types, maps a type to the direction text the event list
 * shows, and moves a type between the dialog's choice and the editor's parameter box. ReadSetting
 * parses the box text and hands the resulting type to ReturnTypeChoice::Choose, which sets the
 * item and the picture together. WriteSetting turns the choice back into two digits.
 */
#include "events/return_types.h"

#include <cctype>

namespace lintor {

const std::array<const char*, kReturnTypeCount> kReturnTypeTexts = {
    "00:座標0（方向自動判別）へ高速移動",
    "01:座標0（CW方向）へ高速移動",
    "02:座標0（CCW方向）へ高速移動",
    "03:FLを原点とし、定速移動",
    "04:BLを原点とし、定速移動",
    "05:CW方向に高速移動開始、ORG検出をCW方向で行い停止",
    "06:CW方向に高速移動開始、ORG検出をCCW方向で行い停止",
    "07:CCW方向に高速移動開始、ORG検出をCW方向で行い停止",
    "08:CCW方向に高速移動開始、ORG検出をCCW方向で行い停止",
    "09:CW方向に高速移動開始、ORG1&2検出をCW方向で行い停止",
    "10:CW方向に高速移動開始、ORG1&2検出をCCW方向で行い停止",
    "11:CCW方向に高速移動開始、ORG1G2検出をCW方向で行い停止",
    "12:CCW方向に高速移動開始、ORG1&2検出をCCW方向で行い停止",
    "13:CW方向に定速移動開始、ORG検出をCW方向で行い停止",
    "14:CW方向に定速移動開始、ORG検出をCCW方向で行い停止",
    "15:CCW方向に定速移動開始、ORG検出をCW方向で行い停止",
    "16:CCW方向に定速移動開始、ORG検出をCCW方向で行い停止",
    "17:CW方向に定速移動開始、ORG1&2検出をCW方向で行い停止",
    "18:CW方向に定速移動開始、ORG1&2検出をCCW方向で行い停止",
    "19:CCW方向に定速移動開始、ORG1G2検出をCW方向で行い停止",
    "20:CCW方向に定速移動開始、ORG1&2検出をCCW方向で行い停止",
};

// Types are grouped by the direction their caption starts in: 3 runs CW to FL and 4 CCW to BL.
// Type 0 picks its direction by itself, so it falls to the default.
std::string ReturnTypeDirection(int64_t type) {
    switch (type) {
        case 1:
        case 3:
        case 5:
        case 6:
        case 9:
        case 10:
        case 13:
        case 14:
        case 17:
        case 18:
            return "CW";
        case 2:
        case 4:
        case 7:
        case 8:
        case 11:
        case 12:
        case 15:
        case 16:
        case 19:
        case 20:
            return "CCW";
        default:
            return "----";
    }
}

void ReturnTypeChoice::Choose(int newItem) {
    // The picture always follows the item. For example, item 5 shows picture 7, while item 21 or
    // -1 gives item -1 and the neutral picture 1.
    item = newItem >= 0 && newItem < kReturnTypeCount ? newItem : -1;
    picture = item < 0 ? kNeutralPicture : ReturnTypePicture(item);
}

namespace {

// A number as the parameter box may hold one: optional blanks, an optional
// sign, digits with an optional fraction. Gives false for anything else.
bool parseNumber(const std::string& text, double& value) {
    std::size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    bool negative = false;
    // Only one sign is accepted, and only ahead of the digits.
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double v = 0;
    bool digits = false;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) {
        v = v * 10 + (text[i++] - '0');
        digits = true;
    }
    // A fraction may stand alone, so ".5" parses as 0.5. A lone "." has no digit and is refused
    // below.
    if (i < n && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < n && std::isdigit(static_cast<unsigned char>(text[i])); ++i, scale /= 10) {
            v += (text[i] - '0') * scale;
            digits = true;
        }
    }
    while (i < n && text[i] == ' ') ++i;
    // Any text left after the trailing blanks, or no digit at all, refuses the whole text and
    // leaves `value` untouched.
    if (!digits || i != n) return false;
    value = negative ? -v : v;
    return true;
}

}  // namespace

void ReadSetting(ReturnTypeChoice& choice, const std::string& parameterText) {
    double v;
    if (!parseNumber(parameterText, v)) return;
    // A fractional or out-of-range number still chooses item 0. For example, "3" chooses 3, while
    // "3.5" and "25" choose 0.
    bool inRange = v >= 0 && v <= 20;
    int type = inRange ? static_cast<int>(v) : 0;
    choice.Choose(inRange && type == v ? type : 0);
}

bool WriteSetting(const ReturnTypeChoice& choice, std::string& parameterText) {
    int item = choice.item >= 0 && choice.item < kReturnTypeCount ? choice.item : 0;
    // No choice (-1) is written as item 0, giving "00". Item 7 gives '0'+0 and '0'+7, that is
    // "07".
    parameterText = {static_cast<char>('0' + item / 10), static_cast<char>('0' + item % 10)};
    return true;
}

}  // namespace lintor
