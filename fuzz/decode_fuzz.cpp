// DecodeCommand and CommandToStr: "" for nothing, "Unknown" for one to three
// characters, otherwise the name of the code in characters 3-4.
// ControllerCommand: a text that parses formats back to itself, and a
// command built from in-range fields (the input's bytes) parses back to the
// same fields.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "base/text_util.h"
#include "commands/catalogue.h"
#include "commands/controller_command.h"
#include "commands/decode.h"
#include "fuzz_support.h"

using namespace lintor;

namespace {

// The fields of a command taken from the input's bytes (zeros past its end):
// a code of the catalogue (or any byte when the first is odd), the option
// byte, then every other field at full width. Those the layout does not
// carry are cleared: Format leaves them out.
void RoundTripFields(const uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    auto take = [&](int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = v << 8 | (at < size ? data[at++] : 0u);
        return v;
    };
    if (size == 0) return;
    const uint32_t pick = take(1);
    const auto& kinds = CommandCatalogue();
    ControllerCommand c;
    c.code = static_cast<int>(pick & 1 ? take(1) : kinds[(pick >> 1) % kinds.size()].code);
    c.option = static_cast<int>(take(1));
    const auto fields = ControllerCommand::FieldsOf(c.code, c.option);
    if (!fields) {
        FUZZ_CHECK(c.Format().empty());
        return;
    }
    namespace F = CommandFields;
    auto kept = [&](unsigned field, uint32_t v) { return (*fields & field) ? v : 0u; };
    c.option = static_cast<int>(kept(F::Option, static_cast<uint32_t>(c.option)));
    c.rate = static_cast<uint16_t>(kept(F::Rate, take(2)));
    c.stopRate = static_cast<uint16_t>(kept(F::StopRate, take(2)));
    c.highRate = static_cast<uint16_t>(kept(F::HighRate, take(2)));
    c.travel = kept(F::Travel, take(4));
    c.accelCount = kept(F::AccelCount, take(3));
    c.decelCount = kept(F::DecelCount, take(3));
    c.range = static_cast<uint16_t>(kept(F::Range, take(2)));
    const std::string text = c.Format();
    const auto back = ControllerCommand::Parse(text);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(*back == c);
    FUZZ_CHECK(CommandToStr(text) == DecodeCommand(c.code));
}

}  // namespace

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
    if (const auto command = ControllerCommand::Parse(text)) {
        FUZZ_CHECK(command->Format() == text);
        FUZZ_CHECK(name == DecodeCommand(command->code));
    }
    RoundTripFields(data, size);
    if (size >= 4) {
        int code = static_cast<int>(data[0] | data[1] << 8 | data[2] << 16 |
                                    static_cast<uint32_t>(data[3]) << 24);
        FUZZ_CHECK(fuzz::IsUtf8(DecodeCommand(code)));
    }
    return 0;
}
