// The direct command console's device side and its rules: what Send sends,
// the history of sent commands, the receive box's length limit and the
// banner.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/outcome.h"
#include "link/link.h"

namespace lintor {

// A command text holds at most this many characters.
inline constexpr std::size_t kConsoleCommandLimit = 32;
// The history keeps the newest this many commands.
inline constexpr std::size_t kConsoleHistoryLimit = 7;
// The receive poll keeps the receive box at this many characters.
inline constexpr std::size_t kReceiveLimit = 4096;
// The poll interval of tmrReceive.
inline constexpr int kReceivePollMs = 100;

// Send of the console: an empty line (20 ms) and "DIRECT" (40 ms), both
// replies ignored, then the text exactly as typed with CR LF (40 ms).
// The message is that last reply, unchanged; no judgement is made of it.
// Failed (with the empty message) when nothing came back at all.
Outcome SendDirectCommand(Link& link, const std::string& text);

// AddCommandHistory: `text` goes first; entries beyond the seventh go.
// Repeated commands are kept.
void AddCommandHistory(std::vector<std::string>& history, const std::string& text);

// The length rule of a typed key (Backspace excepted): whether the box still
// holds at most kConsoleCommandLimit characters once the key has replaced
// the selected characters.
bool ConsoleKeyFits(std::size_t textLength, std::size_t selectedLength);

// Pasted text in the command box: the hexadecimal digits only, letter case
// kept, at most kConsoleCommandLimit of them.
std::string CleanConsoleCommand(const std::string& text);

// The receive box's text (one character per byte: the device talks ASCII).
class ReceiveBuffer {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    // Clear (cmdClear): the box holds the prompt alone.
    void clear() { text_ = "> "; }
    // Send: the reply goes in at the end, unchanged and not trimmed.
    void insertReply(const std::string& reply) { text_ += reply; }
    // One receive poll with new text: the start of the box is deleted so
    // that box and new text hold kReceiveLimit characters together (and a
    // line feed the box then starts with), then the text is appended.
    void appendPolled(const std::string& received);

private:
    std::string text_;
};

// The receive box's banner: "ORVO-7000 Lintor Ver 3.03[A]", a second line,
// an empty line and the prompt; ASCII only, like everything the box holds.
std::string ConsoleBanner();

}  // namespace lintor
