// Event files (".OVX"): 62 event records, then the device settings record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/device_config.h"
#include "model/event_record.h"

namespace lintor {

// Bytes of an event record and of the settings record without their texts.
inline constexpr std::size_t kEventRecordFixedSize = 161;
inline constexpr std::size_t kConfigRecordFixedSize = 15;

// Texts are stored in code page 932. A character the code page cannot hold is
// stored as "?", and a text longer than 32767 bytes is cut after its last whole
// character within that length. Reading turns bytes that are not code page 932
// text into "?".

struct EventFileData {
    EventTable events;
    DeviceConfig config;
};

struct EventFileResult {
    bool ok = false;
    std::string error;  // for logs and tests; the operator sees only the fixed messages
    // Reading began: `out` was reset and holds what the bytes gave. False when
    // the file could not be opened or read, and `out` is untouched.
    bool started = false;
    // All 62 event records were read and reading went on to the settings.
    bool eventsRead = false;
};

// Byte form of a whole file and back.
std::vector<uint8_t> EncodeEventFile(const EventTable& events, const DeviceConfig& config);
// Decodes as much as the bytes hold. On failure `out` keeps what was read so far
// (fields not read stay zero/empty).
EventFileResult DecodeEventFile(const std::vector<uint8_t>& bytes, EventFileData& out);

// Reads a file. Only a regular file is read, and opening never blocks (a FIFO
// without a writer fails at once). A file that cannot be opened leaves `out`
// untouched.
EventFileResult ReadEventFile(const std::string& path, EventFileData& out);
// Writes through a temporary file in the same folder renamed over the target,
// so a failed save leaves the old file as it was. An existing target that is
// write-protected (this user may not write it, or it has no write permission
// bit at all) is not replaced: the save fails.
EventFileResult WriteEventFile(const std::string& path, const EventTable& events,
                               const DeviceConfig& config);
// The same for any bytes; the path is used exactly as given (any bytes but NUL).
EventFileResult WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// For tests: called at each step of a save ("created", "written", "synced",
// "closed", "renamed") so that a test can stop the writing process there.
using SaveStepHook = void (*)(const char* step);
void SetSaveStepHookForTest(SaveStepHook hook);

}  // namespace lintor
