// lintor-cli: the command line read into options, a command and its arguments.
#pragma once

#include <string>
#include <vector>

namespace lintor::cli {

struct Options {
    std::string port = "COM1";
    bool portGiven = false;
    bool yes = false;
    bool no = false;
    bool verify = false;    // register --verify
    bool json = false;      // diff, register --verify, version, ports: --json
    bool progress = false;  // a progress line at every step, also on a pipe
    bool showVersion = false;
    std::string pdf;            // report --pdf OUT
    bool requireMatch = false;  // report --require-match
    std::string command;
    std::vector<std::string> args;
};

// Thrown by ParseOptions for a command line that cannot be run; `text` says why.
struct UsageError {
    std::string text;
};

// Reads the options (before or after the command; "--" ends them), the
// command and its arguments, and checks them. Sets `help` and stops at
// --help; stops at --version.
Options ParseOptions(const std::vector<std::string>& args, bool& help);

// An event number 1..62 in decimal; 0 for anything else.
int ParseEventNo(const std::string& s);

}  // namespace lintor::cli
