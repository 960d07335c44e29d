/*
 * Holds number and text helpers for device lines: rounding division, hex reading, bounded
 * substrings and the control-character test.
 */
#include "sync/sync_text.h"

#include <cstdio>

#include "base/text_util.h"
#include "commands/conversions.h"

namespace lintor::sync {

int64_t divRoundHalfEven(int64_t num, int64_t den) {
    int64_t q = num / den;
    int64_t r = num % den;
    // This assumes den is positive. For -100/256, q becomes -1 and r 156, and the result rounds up
    // to 0.
    if (r < 0) {  // floor division
        q -= 1;
        r += den;
    }
    if (2 * r > den || (2 * r == den && (q % 2 != 0))) q += 1;
    return q;
}

uint32_t readHex(std::string_view text) {
    return text::leadingHexValue(text);
}

bool isHexText(std::string_view text) {
    return IsHexText(text);
}

std::string_view mid(std::string_view text, std::size_t pos, std::size_t count) {
    // A start past the end gives an empty view, so substr never throws.
    if (pos >= text.size()) return {};
    return text.substr(pos, count);
}

bool hasControlChars(std::string_view text) {
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return true;
    }
    return false;
}

bool breaksApart(std::string_view line) {
    // The line's own closing CR LF is left untested.
    return hasControlChars(line.size() >= 2 ? line.substr(0, line.size() - 2) : line);
}

std::string controlCharsError() {
    return "Error:0 コマンドに送信できない制御文字が含まれています";
}

}  // namespace lintor::sync
