// The console's handling of what the device sends back, and the command-line
// tool's display of texts from a device or a file: Send gives the device's
// reply unchanged; the receive box's trim keeps it at its limit and never
// loses what arrived; the displayed form holds no control character but the
// line breaks, and no character is lost from it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cli/cli_operator.h"
#include "console/console.h"
#include "fuzz_support.h"

using namespace lintor;

namespace {

bool HasControl(const std::string& s, bool lineBreaksAllowed) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n' && lineBreaksAllowed) continue;
        if (c < 0x20 || c == 0x7F) return true;
        // C1 controls (U+0080..U+009F) as UTF-8.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(s[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto replies = fuzz::SplitReplies(data, size);
    fuzz::ScriptedLine line(replies);
    Link link(line);
    const std::string typed = replies.size() > 3 ? replies[3] : "";
    const Outcome sent = SendDirectCommand(link, typed);
    FUZZ_CHECK(line.written.size() == 3);
    FUZZ_CHECK(line.written[2] == typed + "\r\n");
    const std::string reply = replies.size() > 2 ? replies[2] : "";
    FUZZ_CHECK(sent.message == reply);
    FUZZ_CHECK(sent.succeeded() == !reply.empty());

    // The receive box: what it held, then one poll bringing new text.
    ReceiveBuffer box;
    box.setText(replies.empty() ? std::string() : replies[0]);
    const std::string polled = replies.size() > 1 ? replies[1] : "";
    box.appendPolled(polled);
    const std::string& held = box.text();
    FUZZ_CHECK(held.size() >= polled.size());
    FUZZ_CHECK(held.compare(held.size() - polled.size(), polled.size(), polled) == 0);
    if (polled.size() <= kReceiveLimit) FUZZ_CHECK(held.size() <= kReceiveLimit);

    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string shown = cli::PrintableText(raw);
    FUZZ_CHECK(!HasControl(shown, true));
    FUZZ_CHECK(fuzz::IsUtf8(shown));
    const std::string visible = cli::VisibleText(raw);
    FUZZ_CHECK(!HasControl(visible, false));
    FUZZ_CHECK(fuzz::IsUtf8(visible));
    FUZZ_CHECK(visible.size() >= raw.size());
    // A reply keeps its CR LF line ends and nothing else of its controls.
    const std::string replyShown = cli::ReplyText(raw);
    std::string withoutLineEnds;
    for (std::size_t i = 0; i < replyShown.size(); ++i) {
        if (replyShown.compare(i, 2, "\r\n") == 0) {
            ++i;
            continue;
        }
        withoutLineEnds += replyShown[i];
    }
    FUZZ_CHECK(!HasControl(withoutLineEnds, false));
    return 0;
}
