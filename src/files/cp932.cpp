/*
 * Converts text between UTF-8 and code page 932 through iconv, replacing each unconvertible
 * character with one '?'. It uses the round trip to find comment characters an event file cannot
 * keep. Each thread keeps one open descriptor per direction for its lifetime, and pure-ASCII text
 * bypasses conversion as a plain copy. Utf8CharLength is the shared validator: it tells the
 * converter how many bytes a bad character spans and tells FindNonCp932Char where each character
 * ends.
 */
#include "files/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace lintor {
namespace {

// One conversion descriptor per direction and thread, opened on first use.
class Converter {
public:
    // Without the system's conversion tables every non-ASCII character
    // becomes "?" instead of failing.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    // iconv_open reports failure as (iconv_t)-1, so both convert and the destructor test for that
    // value.
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; `skip(in, pos)` tells how many input bytes an
    // unconvertible sequence at `pos` spans (it is replaced by one "?").
    template <typename Skip>
    std::string convert(std::string_view in, Skip skip) {
        // This fallback runs without a descriptor. ASCII bytes pass through, and each other
        // character, as long as `skip` says, becomes one '?'. A zero skip still advances one byte
        // so the loop ends, and min keeps pos inside the input.
        if (!valid()) {
            std::string out;
            for (std::size_t pos = 0; pos < in.size();) {
                if (static_cast<unsigned char>(in[pos]) < 0x80) {
                    out += in[pos++];
                    continue;
                }
                std::size_t n = skip(in, pos);
                out += kCp932Replacement;
                pos += n == 0 ? 1 : std::min(n, in.size() - pos);
            }
            return out;
        }
        std::string out;
        // Twice the input plus slack is usually enough. E2BIG below doubles the buffer when it is
        // not.
        out.resize(in.size() * 2 + 8);
        // Resets the descriptor's shift state so that a previous call cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        std::size_t used = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            std::size_t dstLeft = out.size() - used;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // `used` is recomputed from dstLeft after every call, so bytes iconv wrote before
            // stopping are kept even when the buffer is later resized.
            used = out.size() - dstLeft;
            // A non-error return means all remaining input was consumed.
            if (r != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ (not convertible) or EINVAL (cut-off character at the end).
            std::size_t pos = in.size() - srcLeft;
            // A cut-off character at the end is replaced whole by one '?'. Otherwise `skip`
            // decides how far the bad sequence reaches, clamped to what is left.
            std::size_t n = errno == EINVAL ? srcLeft : skip(in, pos);
            if (n == 0 || n > srcLeft) n = 1;
            // iconv may have filled the buffer exactly before failing, leaving no room for the
            // '?'.
            if (used == out.size()) out.resize(out.size() * 2);
            out[used++] = kCp932Replacement;
            src += n;
            srcLeft -= n;
            // The skipped bytes may have left the descriptor mid-sequence, so it is reset before
            // continuing.
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t cd_;
};

Converter& toCp932() {
    // Each thread gets its own descriptor, since an iconv descriptor carries conversion state
    // between calls.
    thread_local Converter c("CP932", "UTF-8");
    return c;
}
Converter& fromCp932() {
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

bool isAscii(std::string_view s) {
    for (char ch : s)
        if (static_cast<unsigned char>(ch) >= 0x80) return false;
    return true;
}

}  // namespace

std::size_t Utf8CharLength(std::string_view t, std::size_t pos) {
    if (pos >= t.size()) return 0;
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
    unsigned char c = b(pos);
    if (c < 0x80) return 1;
    std::size_t len;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (pos + len > t.size()) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((b(pos + i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(pos + i) & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

std::string Utf8ToCp932(std::string_view utf8) {
    if (isAscii(utf8)) return std::string(utf8);
    return toCp932().convert(utf8, [](std::string_view in, std::size_t pos) {
        // Invalid UTF-8 is skipped one byte at a time, so each stray byte becomes its own '?'.
        std::size_t n = Utf8CharLength(in, pos);
        return n == 0 ? std::size_t{1} : n;
    });
}

std::string Cp932ToUtf8(std::string_view cp932) {
    if (isAscii(cp932)) return std::string(cp932);
    // In this direction every unconvertible sequence skips exactly one byte.
    return fromCp932().convert(cp932, [](std::string_view, std::size_t) { return std::size_t{1}; });
}

int Cp932Columns(std::string_view utf8Char) {
    if (utf8Char.size() <= 1) return 1;
    // The width is measured by converting. A character that becomes two bytes takes two columns,
    // for example "あ". One that becomes a single byte or '?' takes one.
    return Utf8ToCp932(utf8Char).size() >= 2 ? 2 : 1;
}

}  // namespace lintor

namespace lintor {

std::optional<Cp932Misfit> FindNonCp932Char(std::string_view utf8) {
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t len = Utf8CharLength(utf8, pos);
        // An invalid byte is reported alone, as a one-byte misfit.
        if (len == 0) return Cp932Misfit{pos, std::string(utf8.substr(pos, 1))};
        const std::string_view ch = utf8.substr(pos, len);
        // A control character is held as it is; any other character must come back the same.
        if (len > 1 && Cp932ToUtf8(Utf8ToCp932(ch)) != ch) return Cp932Misfit{pos, std::string(ch)};
        pos += len;
    }
    return std::nullopt;
}

std::string CommentCharRefusalText(const std::string& character) {
    std::string shown;
    // A single valid character is shown in brackets. Anything else is shown as hex, for example a
    // lone byte 0xFF as "0xFF".
    if (Utf8CharLength(character, 0) == character.size() && !character.empty()) {
        shown = "「" + character + "」";
    } else {
        static const char* digits = "0123456789ABCDEF";
        for (unsigned char c : character) {
            shown += "0x";
            shown += digits[c >> 4];
            shown += digits[c & 15];
        }
    }
    return "コメントに使用できない文字です。" + shown +
           "\r\nこの文字はイベント設定ファイルに保存できません。";
}

}  // namespace lintor
