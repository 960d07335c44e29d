// Event files (".OVX"): 62 event records, then the device settings record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "events/event_record.h"
#include "sync/device_config.h"

namespace lintor {

struct EventFileData {
    EventTable events;
    DeviceConfig config;
};

struct EventFileResult {
    bool ok = false;
    std::string error;  // for logs and tests; the operator sees only the fixed messages
};

// Byte form of a whole file and back.
std::vector<uint8_t> EncodeEventFile(const EventTable& events, const DeviceConfig& config);
// Decodes as much as the bytes hold. On failure `out` keeps what was read so far
// (fields not read stay zero/empty).
EventFileResult DecodeEventFile(const std::vector<uint8_t>& bytes, EventFileData& out);

// Reads a file. A file that cannot be opened leaves `out` untouched.
EventFileResult ReadEventFile(const std::string& path, EventFileData& out);
// Writes through a temporary file in the same folder renamed over the target,
// so a failed save leaves the old file as it was.
EventFileResult WriteEventFile(const std::string& path, const EventTable& events,
                               const DeviceConfig& config);

}  // namespace lintor
