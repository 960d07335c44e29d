/*
 * Maps COM numbers to serial device paths. A number's path comes from the LINTOR_COM<n> variable
 * when it is set and non-empty, otherwise from the first matching line of the ports file under
 * XDG_CONFIG_HOME or HOME, and otherwise from /dev/ttyUSB<n-1>. Ports-file lines read "COMn =
 * path"; '#' starts a comment, the COM prefix is case-insensitive and leading zeros are allowed.
 * ParsePortArgument accepts a path, a COMn name or a single digit.
 */
#include "link/port_map.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace lintor {
namespace {

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// "COM12" -> 12, anything else -> 0.
int ComNumber(const std::string& text) {
    // Needs "COM" plus at least one digit; "com007" gives 7, while "COM", "COM1x" and any value
    // above 32767 give 0.
    if (text.size() < 4) return 0;
    for (int i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != "COM"[i]) return 0;
    }
    int n = 0;
    for (std::size_t i = 3; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
        n = n * 10 + (text[i] - '0');
        if (n > 32767) return 0;
    }
    return n;
}

}  // namespace

int PortsFileLineNumber(const std::string& text, std::string& path) {
    path.clear();
    std::string line = text;
    // Everything from '#' on is removed before looking for '=', so a '#' inside a path cuts the
    // path there.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    auto eq = line.find('=');
    if (eq == std::string::npos) return 0;
    const int n = ComNumber(Trim(line.substr(0, eq)));
    // The path is filled only for a valid number and is otherwise left cleared.
    if (n > 0) path = Trim(line.substr(eq + 1));
    return n;
}

std::string PortsFileBinding(const std::string& file, int n) {
    if (file.empty() || n < 1) return {};
    std::ifstream in(file);
    std::string line, path;
    while (std::getline(in, line)) {
        // A line with an empty path, such as "COM3=", is skipped, so a later line for the same
        // number can still bind it.
        if (PortsFileLineNumber(line, path) == n && !path.empty()) return path;
    }
    return {};
}

std::string PortsFilePath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/lintor/ports";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.config/lintor/ports";
    // With neither variable set the path is "", and PortsFileBinding then finds no binding.
    return {};
}

PortBinding PortBindingOf(int n) {
    if (n < 1) return {};
    const std::string var = "LINTOR_COM" + std::to_string(n);
    if (const char* env = std::getenv(var.c_str()); env && *env)
        return {env, PortSource::Environment, var};
    const std::string file = PortsFilePath();
    if (std::string path = PortsFileBinding(file, n); !path.empty())
        return {path, PortSource::PortsFile, file};
    // Default: COM1 maps to /dev/ttyUSB0, and COMn to /dev/ttyUSB<n-1>.
    return {"/dev/ttyUSB" + std::to_string(n - 1), PortSource::Default, "default"};
}

std::string PortPath(int n) {
    return PortBindingOf(n).path;
}

PortChoice ParsePortArgument(const std::string& text) {
    PortChoice c;
    // Any text containing '/' is taken as a device path as it stands, and number keeps its
    // default.
    if (text.find('/') != std::string::npos) {
        c.ok = true;
        c.path = text;
        return c;
    }
    int n = ComNumber(text);
    // Besides the COMn form, only a single digit 1-9 is accepted, so "10" is rejected.
    if (n == 0 && text.size() == 1 && text[0] >= '1' && text[0] <= '9') n = text[0] - '0';
    if (n == 0) {
        c.error = "not a port: \"" + text + "\" (give a device path, COMn or a number 1-9)";
        return c;
    }
    c.ok = true;
    c.number = n;
    c.path = PortPath(n);
    return c;
}

}  // namespace lintor
