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

// Where the device path of COMn comes from.
enum class PortSource { Environment, PortsFile, Default };
struct PortBinding {
    std::string path;  // "" for n < 1
    PortSource source = PortSource::Default;
    std::string origin;  // "LINTOR_COM<n>", the ports file's path, or "default"
};
PortBinding PortBindingOf(int n);

// The port number a line of a ports file binds ("COM03 = /x" binds 3, letter
// case and spaces do not count; "#" starts a comment), 0 for a line that binds
// nothing. `path` gets the bound path ("" for an entry without one).
int PortsFileLineNumber(const std::string& line, std::string& path);

// The path the ports file `file` binds COMn to: the first line for n with a
// path, as PortPath reads it; "" when there is none.
std::string PortsFileBinding(const std::string& file, int n);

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
