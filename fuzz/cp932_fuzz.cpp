// Text conversion with code page 932 and the check of a comment: a text the
// check passes is stored and read back unchanged; the character it refuses is
// one the code page cannot give back; bytes read are always valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>

#include "files/cp932.h"
#include "fuzz_support.h"

using namespace lintor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string read = Cp932ToUtf8(bytes);
    FUZZ_CHECK(fuzz::IsUtf8(read));
    FUZZ_CHECK(read.size() <= 3 * bytes.size());

    const std::string stored = Utf8ToCp932(bytes);
    FUZZ_CHECK(stored.size() <= bytes.size());
    const auto misfit = FindNonCp932Char(bytes);
    if (!misfit) {
        FUZZ_CHECK(Cp932ToUtf8(stored) == bytes);
    } else {
        FUZZ_CHECK(misfit->offset < bytes.size());
        FUZZ_CHECK(bytes.compare(misfit->offset, misfit->character.size(), misfit->character) == 0);
        FUZZ_CHECK(!FindNonCp932Char(std::string_view(bytes).substr(0, misfit->offset)));
        FUZZ_CHECK(fuzz::IsUtf8(CommentCharRefusalText(misfit->character)));
    }
    // A text read from a file passes the check when it holds no "?" of a lost character.
    if (read.find(kCp932Replacement) == std::string::npos) FUZZ_CHECK(!FindNonCp932Char(read));
    return 0;
}
