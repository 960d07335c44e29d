// Which device file a port number stands for, and how a port is named on
// the command line.
//
// COMn is looked up, first match wins, in:
//   1. the environment variable LINTOR_COM<n> (for example LINTOR_COM3=/dev/ttyS0);
//   2. a line "COM<n>=/path" in $XDG_CONFIG_HOME/lintor/ports
//      (~/.config/lintor/ports when XDG_CONFIG_HOME is unset; "#" starts a comment);
//   3. the default /dev/ttyUSB<n-1> (COM1 is /dev/ttyUSB0).
#pragma once

#include <string>

namespace lintor {

// The ports file that is read ("" when neither XDG_CONFIG_HOME nor HOME is set).
std::string PortsFilePath();

// The device path of COMn; "" for n < 1.
std::string PortPath(int n);

// A port as the operator names it: a device path (anything with a "/"),
// "COMn" (any letter case, n >= 1) or a bare number 1-9.
struct PortChoice {
    bool ok = false;
    int number = 0;     // the port number, 0 for a device path
    std::string path;   // the device path (resolved for COMn and numbers)
    std::string error;  // why the text names no port
};
PortChoice ParsePortArgument(const std::string& text);

}  // namespace lintor
