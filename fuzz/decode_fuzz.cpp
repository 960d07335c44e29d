// DecodeCommand and CommandToStr: "" for nothing, "Unknown" for one to three
// characters, otherwise the name of the code in characters 3-4.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "base/text_util.h"
#include "commands/decode.h"
#include "fuzz_support.h"

using namespace lintor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::set<std::string> names = [] {
        std::set<std::string> s;
        for (int code = 0; code <= 255; ++code) s.insert(DecodeCommand(code));
        return s;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = CommandToStr(text);
    FUZZ_CHECK(fuzz::IsUtf8(name));
    if (text.empty()) {
        FUZZ_CHECK(name.empty());
    } else if (text.size() <= 3) {
        FUZZ_CHECK(name == "Unknown");
    } else {
        FUZZ_CHECK(names.count(name) == 1);
        const int hi = text::hexValue(text[2]), lo = text::hexValue(text[3]);
        if (hi >= 0 && lo >= 0) FUZZ_CHECK(name == DecodeCommand(hi * 16 + lo));
        if (hi < 0) FUZZ_CHECK(name == DecodeCommand(0));
    }
    if (size >= 4) {
        int code = static_cast<int>(data[0] | data[1] << 8 | data[2] << 16 |
                                    static_cast<uint32_t>(data[3]) << 24);
        FUZZ_CHECK(fuzz::IsUtf8(DecodeCommand(code)));
    }
    return 0;
}
