// The device's mode, firmware version and revision, and the check of the
// firmware against the program's own version.
#pragma once

#include <string>

#include "base/operator.h"
#include "link/link.h"
#include "model/program_info.h"

namespace lintor {

struct ProgramVersion {
    int major = kVersionMajor;
    int minor = kVersionMinor;
    int revision = kVersionRevision;
};

// Revision 0..25 is "A".."Z", 26..51 is "a".."z"; anything else gives "".
std::string revisionLetter(int revision);

// The revision number of a revision text's first character ("A" 0, "a" 26).
int revisionNumber(const std::string& revisionText);

// Empty line (20 ms), "MODE" (40 ms): "SET", "DIRECT", "NORMAL" or "" when
// the device did not say.
std::string QueryDeviceMode(Link& link);

// The firmware's major version from its "VER" line, -1 when not obtained.
// A device that is not in SET mode is put into SET for "VER" and back after.
int GetDeviceVersion(Link& link);

// The text between the brackets of the "VER" line, "" when absent.
std::string GetDeviceRevision(Link& link);

// What the version check found.
struct VersionCheck {
    int deviceMajor = -1;  // the firmware's major version, -1 when it did not say
    bool matches = true;   // false when a mismatch was shown
};

// Compares the firmware with the program and shows one message on a
// mismatch (major version first; the revision only when that matched).
VersionCheck CheckDeviceVersion(Link& link, Operator& op, const ProgramVersion& program = {});

// What the version dialog frmAbout shows.
struct VersionInfo {
    std::string caption;         // "ORVO-7000 Lintor Infomation"
    std::string lblTitle;        // the program title
    std::string lblVersion;      // "Version3.03[A]"
    std::string lblFirmVersion;  // the device's "VER" line or "Version Unknown"
    std::string lblFirmSUM;      // the device's "SUM" line or "SUM Unknown"
};

// The program's version text: "Version3.03[A]".
std::string programVersionText(const ProgramVersion& program = {});

// Fills the version dialog's data, asking the device for "VER" and "SUM".
VersionInfo SetVersion(Link& link, const ProgramVersion& program = {});

}  // namespace lintor
