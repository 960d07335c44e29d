// The mode, version and checksum readers over any replies: a mode is one of
// the three words or nothing; the version is a number or -1; the version
// dialog's texts are single lines; the version check shows at most one message
// and leaves the device in the mode it found.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "link/identity.h"

using namespace lintor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto replies = fuzz::SplitReplies(data, size);
    {
        fuzz::ScriptedLine line(replies);
        Link link(line);
        const std::string mode = QueryDeviceMode(link);
        FUZZ_CHECK(mode.empty() || mode == "SET" || mode == "DIRECT" || mode == "NORMAL");
    }
    {
        fuzz::ScriptedLine line(replies);
        Link link(line);
        // Any whole number the version text holds (negative ones included);
        // -1 also when there is none.
        const int version = GetDeviceVersion(link);
        if (version != -1) {
            const std::string all(reinterpret_cast<const char*>(data), size);
            const std::size_t under = all.find('_'), dot = all.rfind('.');
            FUZZ_CHECK(under != std::string::npos && dot != std::string::npos && dot > under);
        }
        // A "SET" bracket is always closed by the mode that was found.
        if (line.written.size() >= 3 && line.written[2] == "SET\r\n") {
            FUZZ_CHECK(line.written.size() == 5);
            FUZZ_CHECK(line.written[4] == "DIRECT\r\n" || line.written[4] == "NORMAL\r\n");
        }
    }
    {
        fuzz::ScriptedLine line(replies);
        Link link(line);
        const std::string revision = GetDeviceRevision(link);
        // The text between the brackets of one line of a reply.
        FUZZ_CHECK(revision.find(kCrLf) == std::string::npos);
        if (!revision.empty()) {
            const std::string all(reinterpret_cast<const char*>(data), size);
            FUZZ_CHECK(all.find("[" + revision + "]") != std::string::npos);
        }
    }
    {
        fuzz::ScriptedLine line(replies);
        Link link(line);
        fuzz::RecordingOperator op;
        CheckDeviceVersion(link, op);
        FUZZ_CHECK(op.texts.size() <= 1);
    }
    {
        fuzz::ScriptedLine line(replies);
        Link link(line);
        const VersionInfo v = SetVersion(link);
        FUZZ_CHECK(v.lblFirmVersion.find(kCrLf) == std::string::npos);
        FUZZ_CHECK(v.lblFirmSUM.find(kCrLf) == std::string::npos);
    }
    return 0;
}
