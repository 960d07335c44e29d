// The event-file decoder: any bytes. A file that decodes re-encodes to a
// fixed point; one whose texts are plain ASCII re-encodes to its own bytes;
// the decoded table renders through the grid model and the printout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "events/grid_model.h"
#include "files/cp932.h"
#include "files/event_file.h"
#include "files/print_layout.h"
#include "fuzz_support.h"

using namespace lintor;

namespace {

template <class F>
void forEachText(const EventFileData& d, F f) {
    for (int n = 1; n <= MaxEventNo; ++n) {
        for (const auto& c : d.events[n].Commands) f(c);
        f(d.events[n].Comment);
    }
    f(d.config.DefaultInit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    EventFileData d;
    const EventFileResult r = DecodeEventFile(bytes, d);
    FUZZ_CHECK(r.started);
    FUZZ_CHECK(r.ok == r.error.empty());
    bool sane = true, ascii = true;
    forEachText(d, [&](const std::string& t) {
        FUZZ_CHECK(fuzz::IsUtf8(t));
        if (t.find(kCp932Replacement) != std::string::npos || Utf8ToCp932(t).size() > 32767)
            sane = false;
        for (unsigned char c : t) ascii = ascii && c < 0x80;
    });

    // Whatever was read renders: every cell, every printed line.
    GridModel grid(d.events, d.config);
    grid.ReadAllEvents(static_cast<int>(size % GridModel::kRows));
    for (int row = 0; row < GridModel::kRows; ++row)
        for (int col = 0; col < GridModel::kCols; ++col)
            FUZZ_CHECK(fuzz::IsUtf8(grid.cellText(row, col)));
    for (const auto& line : PrintLines(grid, "2026/01/01 00:00")) FUZZ_CHECK(fuzz::IsUtf8(line));

    if (!r.ok) return 0;
    const std::vector<uint8_t> again = EncodeEventFile(d.events, d.config);
    EventFileData d2;
    FUZZ_CHECK(DecodeEventFile(again, d2).ok);
    FUZZ_CHECK(EncodeEventFile(d2.events, d2.config) == again);
    if (sane) {
        // No character was lost: the texts read back the same.
        std::vector<std::string> before, after;
        forEachText(d, [&](const std::string& t) { before.push_back(t); });
        forEachText(d2, [&](const std::string& t) { after.push_back(t); });
        FUZZ_CHECK(before == after);
        if (ascii) {
            // Plain texts: the file's own bytes, up to the end of the settings.
            FUZZ_CHECK(again.size() <= bytes.size());
            FUZZ_CHECK(std::equal(again.begin(), again.end(), bytes.begin()));
        }
    }
    return 0;
}
