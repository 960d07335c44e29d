// Finding the serial devices of this computer, who may open them and who
// holds them, and saying in the operator's words why a port did not open.
// Works on a root directory for /dev, /proc and /sys so that tests can give
// a made-up one.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "link/transport.h"

namespace lintor {

struct SystemPaths {
    std::string dev = "/dev";
    std::string proc = "/proc";
    std::string sys = "/sys";
};

// Whose rights count when deciding whether a device file may be opened.
struct UserIdentity {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;  // supplementary groups
    std::string name;           // login name, for the fixing command
    static UserIdentity Current();
};

// A process that has the device open.
struct PortHolder {
    int pid = 0;
    std::string program;  // its command name (/proc/<pid>/comm)
};

struct DetectedPort {
    std::string path;               // <dev>/ttyUSB0, <dev>/ttyACM0, <dev>/ttyS0
    std::vector<std::string> byId;  // <dev>/serial/by-id names that lead to it
    int comNumber = 0;              // the COM number bound to it, 0 for none
    bool mayOpen = false;           // read and write allowed for the user
    std::string group;              // the group owning the device file
    std::vector<PortHolder> holders;
};

// The device path of COMn (PortPath by default).
using PortLookup = std::function<std::string(int n)>;

// The processes (other than this one) with the device open, as far as /proc
// lets this user see; ordered by process id.
std::vector<PortHolder> FindPortHolders(const std::string& devicePath,
                                        const std::string& procRoot = "/proc");

// The smallest COM number 1..maxCom whose device path leads to `path`, 0 when none.
int BoundComNumber(const std::string& path, const PortLookup& lookup, int maxCom = 32);

// ttyUSB* and ttyACM* present in <dev>, ttyS* whose UART the kernel knows
// (<sys>/class/tty/ttyS<n>/type not 0), with their by-id names, COM binding,
// rights and holders; ordered by kind, then number.
std::vector<DetectedPort> DetectPorts(const SystemPaths& paths, const PortLookup& lookup,
                                      const UserIdentity& user);
std::vector<DetectedPort> DetectPorts();

// Whether the user may read and write a file of this owner, group and mode.
bool MayReadWrite(uid_t owner, gid_t group, mode_t mode, const UserIdentity& user);

// One line, in the operator's words, saying why `path` did not open: the
// device is not there (unplugged), this user lacks the right (with the group
// and the command that grants it), or another program holds it (named with
// its process id when /proc shows it). "" when nothing can be said.
std::string OpenFailureReason(const OpenStatus& status, const std::string& path,
                              const SystemPaths& paths, const UserIdentity& user);
std::string OpenFailureReason(const OpenStatus& status, const std::string& path);

// Binds COMn to `devicePath` in the ports file: replaces in place the first
// line that binds n as the reader sees it ("com03=" too; later ones are made
// comments) or adds one, keeping every other line. Then reads the binding
// back. False (with `error` set) when the file could not be written, or when
// the binding does not take effect (for the program's own ports file: also
// when LINTOR_COM<n> overrides it).
bool WritePortBinding(const std::string& file, int n, const std::string& devicePath,
                      std::string& error);

}  // namespace lintor
