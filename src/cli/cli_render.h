// lintor-cli: what the commands print besides the operator's messages: the
// JSON documents, the lists of differences and ports, the commissioning
// sheet's page of facts.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "link/identity.h"
#include "link/port_discovery.h"
#include "model/device_config.h"
#include "model/event_record.h"
#include "sync/compare.h"

namespace lintor::cli {

inline constexpr const char* kProgram = "lintor-cli";

// The tool's version: "3.3.0".
std::string ToolVersion();

// A JSON string literal of `text`: quotes, backslashes and control
// characters escaped, every other byte as it is.
std::string JsonString(const std::string& text);

// The fields every JSON document ends with: the tool, its version, the port
// and the firmware's version line (null when `firmware` is empty).
std::string JsonTrailer(const std::string& port, const std::string& firmware);

// The firmware's version line, "" when the device does not give it.
std::string FirmwareLine(const VersionInfo& v);

// version --json: the program's and the firmware's versions and whether they
// match.
std::string VersionJson(const VersionInfo& v, const VersionCheck& check, bool matches,
                        const std::string& trailer);

// Both sides of a comparison: what the file holds and what the device holds.
struct Sides {
    const DeviceConfig& fileConfig;
    const EventTable& fileEvents;
    const DeviceConfig& deviceConfig;
    const EventTable& deviceEvents;
};

// Text of the differences: each with the comparison's message, then both values.
void PrintDifferences(std::ostream& out, const std::vector<Difference>& found);

// The differences as JSON, the stored values beside the shown ones.
void PrintDifferencesJson(std::ostream& out, const std::string& file,
                          const std::vector<Difference>& found, const Sides& sides,
                          const std::string& trailer);

// The JSON of a comparison that could not be made: the device could not be
// read (after a registration when `registered`) ...
std::string UnreadJson(const std::string& file, bool registered, const std::string& trailer);
// ... or the registration before it failed.
std::string NotRegisteredJson(const std::string& file, const std::string& trailer);

// The serial devices found and the port numbers' bindings, as a table or as JSON.
void PrintPorts(std::ostream& out, const std::vector<DetectedPort>& ports,
                const UserIdentity& user);
void PrintPortsJson(std::ostream& out, const std::vector<DetectedPort>& ports,
                    const std::string& trailer);

// What the commissioning sheet's page of facts states.
struct SheetFacts {
    std::string file;
    std::string port;
    const DeviceConfig& config;  // the file's settings
    bool connected = false;
    std::string firmware = {};  // version and checksum as shown, when connected
    bool read = false;          // the device was read
    std::vector<Difference> found = {};
};

// The lines of that page: title, file, port, the settings in words, then the
// firmware and the comparison (or that the device did not answer).
std::vector<std::string> SheetLines(const SheetFacts& facts);

}  // namespace lintor::cli
