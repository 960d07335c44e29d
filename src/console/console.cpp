/*
 * The device side of the direct console. It sends a typed command through the link, keeps the
 * newest sent commands first, and applies the 32-character and hexadecimal rules to typed and
 * pasted text. It also trims the receive text to a fixed length as polls append to it, and formats
 * the banner.
 */
#include "console/console.h"

#include <algorithm>
#include <cstdio>

#include "model/program_info.h"

namespace lintor {

Outcome SendDirectCommand(Link& link, const std::string& text) {
    // The replies to the empty line and to "DIRECT" are discarded. Only the third transaction's
    // raw reply is returned.
    link.transact(protocol::kEmptyLine);
    link.transact(protocol::kDirect);
    std::string reply = link.transact(protocol::kTypedCommand, text).raw;
    // An empty reply is the only failure. Any non-empty reply succeeds unjudged.
    if (reply.empty()) return Outcome::Failed();
    return Outcome::Succeeded(std::move(reply));
}

void AddCommandHistory(std::vector<std::string>& history, const std::string& text) {
    // The newest command goes first. With a limit of 7, an eighth insert makes the size 8 and
    // erases index 7, the oldest entry. The loop also shortens a history that was already too
    // long.
    history.insert(history.begin(), text);
    while (history.size() > kConsoleHistoryLimit)
        history.erase(history.begin() + kConsoleHistoryLimit);
}

bool ConsoleKeyFits(std::size_t textLength, std::size_t selectedLength) {
    // The min keeps a selection longer than the text from wrapping the unsigned subtraction. With
    // 32 characters and no selection, 33 exceeds 32 and the key is refused. With one character
    // selected, 31 + 1 fits.
    const std::size_t kept = textLength - std::min(selectedLength, textLength);
    return kept + 1 <= kConsoleCommandLimit;
}

std::string CleanConsoleCommand(const std::string& text) {
    std::string out;
    for (char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        // Non-hexadecimal characters are dropped. Once 32 digits are kept, later digits are
        // skipped too.
        if (hex && out.size() < kConsoleCommandLimit) out += c;
    }
    return out;
}

void ReceiveBuffer::appendPolled(const std::string& received) {
    if (received.empty()) return;
    // With 4090 characters held and 10 received, the excess is 6 and the first 6 characters go. A
    // line feed that then starts the text goes as well. When one poll alone exceeds the limit, the
    // min clears the whole text, and the result stays longer than the limit.
    if (text_.size() + received.size() > kReceiveLimit) {
        const std::size_t excess = text_.size() + received.size() - kReceiveLimit;
        text_.erase(0, std::min(excess, text_.size()));
        if (!text_.empty() && text_.front() == '\n') text_.erase(0, 1);
    }
    text_ += received;
}

std::string ConsoleBanner() {
    // The minor number always shows two digits, and the revision becomes a letter counted from
    // 'A'. Major 3, minor 3 and revision 0 give " Ver 3.03[A]".
    char version[32];
    std::snprintf(version, sizeof version, " Ver %d.%02d[%c]", kVersionMajor, kVersionMinor,
                  static_cast<char>('A' + kVersionRevision));
    return std::string(kProgramTitle) + version +
           "\r\nDIRECT MODE: controller commands in hexadecimal\r\n\r\n> ";
}

}  // namespace lintor
