// The log analysis: a line gives one text line per non-empty entry (eight
// entries at most) or the single "解析不能"; a reply gives the device's error,
// the incomplete-log text, or analysed lines closed by "解析完了".
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "log/log_analysis.h"

using namespace lintor;

namespace {

std::size_t CountCrLf(const std::string& s) {
    std::size_t n = 0;
    for (std::size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at + 2)) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string analysed = AnalyzeErrorLog(text);
    FUZZ_CHECK(fuzz::IsUtf8(analysed));
    if (analysed != "解析不能\r\n") {
        // One line per entry whose code is not 00, each ended by CR LF.
        std::size_t entries = 0;
        for (std::size_t i = 0; i + 4 <= 32 && i + 4 <= text.size(); i += 4)
            if (text.compare(i, 2, "00") != 0) ++entries;
        FUZZ_CHECK(text.size() >= 32);
        FUZZ_CHECK(CountCrLf(analysed) <= 8);
        FUZZ_CHECK(CountCrLf(analysed) == entries);
        FUZZ_CHECK(analysed.empty() || fuzz::EndsWith(analysed, "\r\n"));
        FUZZ_CHECK(analysed.find("\r\n\r\n") == std::string::npos);
    }
    if (size >= 2) {
        const std::string entry = LogEntryToStr(data[0], data[1]);
        FUZZ_CHECK(fuzz::IsUtf8(entry));
        FUZZ_CHECK(entry.find('\n') == std::string::npos && entry.find('\r') == std::string::npos);
        FUZZ_CHECK(entry.empty() == (data[0] == 0));
    }

    const std::string whole = logTextFromReply(text);
    FUZZ_CHECK(fuzz::IsUtf8(whole));
    const bool error = fuzz::StartsWith(whole, "Error:");
    const bool done = fuzz::EndsWith(whole, "解析完了");
    FUZZ_CHECK(error || done || whole.find("\r\n") == std::string::npos);
    if (done && !error) {
        FUZZ_CHECK(whole == "解析完了" || fuzz::EndsWith(whole, "\r\n解析完了"));
    }
    return 0;
}
