// Reply splitting and CheckResponse: the lines put together again with CR LF
// give the reply; no line holds CR LF; the judgement is "" exactly when line 2
// is OK, otherwise an "Error:" text naming a code 0..255.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/text_util.h"
#include "fuzz_support.h"
#include "link/link.h"

using namespace lintor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const auto lines = SplitReply(reply);
    FUZZ_CHECK(!lines.empty());
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(lines[i].find(kCrLf) == std::string::npos);
        if (i) joined += kCrLf;
        joined += lines[i];
    }
    FUZZ_CHECK(joined == reply);

    const std::string judged = CheckResponse(lines);
    const bool ok = lines.size() >= 2 && text::isOkStatus(lines[1]);
    FUZZ_CHECK(judged.empty() == ok);
    if (!ok) {
        FUZZ_CHECK(fuzz::StartsWith(judged, "Error:"));
        FUZZ_CHECK(fuzz::IsUtf8(judged));
        const std::size_t space = judged.find(' ');
        FUZZ_CHECK(space != std::string::npos && space > 6);
        const int code = std::stoi(judged.substr(6, space - 6));
        FUZZ_CHECK(code >= 0 && code <= 255);
    }
    if (size >= 1) FUZZ_CHECK(fuzz::IsUtf8(ErrorCodeToStr(data[0])));
    return 0;
}
