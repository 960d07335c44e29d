// The last-error reader over any replies: exactly one message, which either
// names the error (or says there is none) or says the reading failed.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "link/maintenance.h"

using namespace lintor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::ScriptedLine line(fuzz::SplitReplies(data, size));
    Link link(line);
    fuzz::RecordingOperator op;
    ShowLastError(link, op);
    FUZZ_CHECK(op.texts.size() == 1);
    const std::string& t = op.texts[0];
    FUZZ_CHECK(fuzz::StartsWith(t, "エラー取得失敗\r\nError:") ||
               fuzz::StartsWith(t, "最新のORVO-7000のエラー：\r\n"));
    FUZZ_CHECK(fuzz::IsUtf8(t));
    FUZZ_CHECK(line.written.size() == 2);
    return 0;
}
