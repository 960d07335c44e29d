// The acquisition's record and command lines ("VIEW" replies) and a whole
// acquisition over any replies: a reply without a record leaves the event as
// it was; a record gives commands that are empty or a byte count in two or
// more hexadecimal digits followed by the line's data; the event renders.
#include <cstddef>
#include <cstdint>

#include "base/text_util.h"
#include "events/grid_model.h"
#include "fuzz_support.h"
#include "model/app_state.h"
#include "sync/acquisition.h"

using namespace lintor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const auto lines = SplitReply(reply);

    EventTable table;
    EventRecord sentinel;
    sentinel.Category = 0xA5;
    sentinel.Comment = "keep";
    sentinel.Commands[2] = "0400";
    table[5] = sentinel;
    const bool read = parseViewReply(lines, table[5]);
    if (!read) {
        FUZZ_CHECK(table[5] == sentinel);
    } else {
        FUZZ_CHECK(table[5].Comment == "keep");
        FUZZ_CHECK(table[5].Parameter >= 0 && table[5].Parameter <= 0xFFFF);
        for (std::size_t j = 0; j < 4; ++j) {
            const std::string& c = table[5].Commands[j];
            if (c.empty()) continue;
            FUZZ_CHECK(c.size() >= 3);
            FUZZ_CHECK(text::hexValue(c[0]) >= 0 && text::hexValue(c[1]) >= 0);
            FUZZ_CHECK(
                j + 3 < lines.size() &&
                fuzz::EndsWith(lines[j + 3], c.substr(c.size() - (lines[j + 3].size() - 18))));
        }
    }
    DeviceConfig config;
    GridModel grid(table, config);
    grid.ReadAllEvents(5);

    // The same bytes as every reply of a whole acquisition.
    fuzz::ScriptedLine line(fuzz::SplitReplies(data, size));
    Link link(line);
    fuzz::RecordingOperator op;
    AppState state;
    const bool all = AcquireAllEvents(link, op, state).succeeded();
    FUZZ_CHECK(all == op.texts.empty());
    FUZZ_CHECK(op.texts.size() <= 1);
    GridModel grid2(state.gtypEvents, state.gtypConfig);
    grid2.ReadAllEvents(1);
    return 0;
}
