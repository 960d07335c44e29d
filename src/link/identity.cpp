// The device's mode, firmware version and revision.
#include "link/identity.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "base/text_util.h"

namespace lintor {

namespace {

// An OK reply with at least one data line.
bool isOk(const Reply& reply) {
    return reply.ok() && !reply.data.empty();
}

// line is longer than word and ends with it, letter case ignored.
bool endsWithWord(const std::string& line, const std::string& word) {
    if (line.size() <= word.size()) return false;
    return text::upperAscii(line.substr(line.size() - word.size())) == word;
}

// The number rounded to a whole number (a half goes to the even neighbour).
std::optional<int> roundedNumber(const std::string& piece) {
    auto number = text::decimalNumber(piece);
    if (!number) return std::nullopt;
    double value = std::nearbyint(*number);
    if (!std::isfinite(value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// Runs work with the device in SET mode: "SET" before and the found mode's
// word after when the device was in another mode.
template <class Work>
void inSetMode(Link& link, const std::string& mode, Work work) {
    const protocol::Command* back = mode != "SET" ? protocol::modeCommand(mode) : nullptr;
    if (back) link.transact(protocol::kSet);
    work();
    if (back) link.transact(*back);
}

// Line 2 of a successful "VER" reply, nullopt otherwise; mode must not be empty.
std::optional<std::string> readVersionLine(Link& link, const std::string& mode) {
    std::optional<std::string> line;
    inSetMode(link, mode, [&] {
        const Reply ver = link.transact(protocol::kVer);
        if (isOk(ver)) line = ver.data[0];
    });
    return line;
}

// The text between the last open and the last close character, when at
// least one character lies between them.
std::optional<std::string> between(const std::string& line, char open, char close) {
    std::size_t a = line.rfind(open);
    std::size_t b = line.rfind(close);
    if (a == std::string::npos || b == std::string::npos || b < a + 2) return std::nullopt;
    return line.substr(a + 1, b - a - 1);
}

// The first UTF-8 character of text.
std::string firstCharacter(const std::string& text) {
    if (text.empty()) return "";
    unsigned char c = static_cast<unsigned char>(text[0]);
    std::size_t n = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 1;
    return text.substr(0, n);
}

}  // namespace

std::string revisionLetter(int revision) {
    if (revision >= 0 && revision <= 25) return std::string(1, static_cast<char>('A' + revision));
    if (revision >= 26 && revision <= 51)
        return std::string(1, static_cast<char>('a' + revision - 26));
    return "";
}

int revisionNumber(const std::string& revisionText) {
    if (revisionText.empty()) return -1;
    int code = static_cast<unsigned char>(revisionText[0]);
    return code < 'a' ? code - 'A' : code - 'a' + 26;
}

std::string QueryDeviceMode(Link& link) {
    link.transact(protocol::kEmptyLine);
    const Reply reply = link.transact(protocol::kMode);
    if (!isOk(reply)) return "";
    for (const protocol::Command& c : protocol::kModeCommands) {
        const std::string word(c.keyword);
        if (endsWithWord(reply.data[0], word)) return word;
    }
    return "";
}

int GetDeviceVersion(Link& link) {
    std::string mode = QueryDeviceMode(link);
    if (mode.empty()) return -1;
    auto line = readVersionLine(link, mode);
    if (!line) return -1;
    auto piece = between(*line, '_', '.');
    if (!piece) return -1;
    return roundedNumber(*piece).value_or(-1);
}

std::string GetDeviceRevision(Link& link) {
    std::string mode = QueryDeviceMode(link);
    if (mode.empty()) return "";
    auto line = readVersionLine(link, mode);
    if (!line) return "";
    return between(*line, '[', ']').value_or("");
}

VersionCheck CheckDeviceVersion(Link& link, Operator& op, const ProgramVersion& program) {
    int version = GetDeviceVersion(link);
    if (version >= 0 && version != program.major) {
        op.Show(
            Info("LintorとORVO-7000本体のバージョンが不正です。\r\n"
                 "   Lintorバージョン:" +
                 std::to_string(program.major) +
                 "\r\n"
                 "   ORVO-7000バージョン:" +
                 std::to_string(version)));
        return {version, false};
    }
    std::string revision = GetDeviceRevision(link);
    if (revision.empty()) return {version, true};
    int device = revisionNumber(revision);
    if (program.revision == 0 || device == 0 || device == program.revision) return {version, true};
    op.Show(
        Info("LintorとORVO-7000本体のレビジョンが不正です。\r\n"
             "   Lintorレビジョン:" +
             revisionLetter(program.revision) +
             "\r\n"
             "   ORVO-7000レビジョン:" +
             firstCharacter(revision)));
    return {version, false};
}

std::string programVersionText(const ProgramVersion& program) {
    std::string minor = std::to_string(program.minor);
    if (minor.size() < 2) minor.insert(0, 2 - minor.size(), '0');
    return "Version" + std::to_string(program.major) + "." + minor + "[" +
           revisionLetter(program.revision) + "]";
}

VersionInfo SetVersion(Link& link, const ProgramVersion& program) {
    VersionInfo info;
    std::string mode = QueryDeviceMode(link);
    info.caption = std::string(kProgramTitle) + " Infomation";
    info.lblVersion = programVersionText(program);
    info.lblTitle = std::string(kProgramTitle);
    info.lblFirmVersion = "Version Unknown";
    info.lblFirmSUM = "SUM Unknown";
    if (mode.empty()) return info;

    inSetMode(link, mode, [&] {
        const Reply ver = link.transact(protocol::kVer);
        if (isOk(ver)) info.lblFirmVersion = ver.data[0];
        // Here the status must be "OK" in capital letters.
        const Reply sum = link.transact(protocol::kSum);
        if (!sum.data.empty() && sum.statusLine == "OK") info.lblFirmSUM = sum.data[0];
    });
    return info;
}

}  // namespace lintor
