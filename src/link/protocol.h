// Every command the tool sends to the ORVO-7000, with the wait that goes
// with it: the one place that knows the device's command words and waits.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lintor::protocol {

struct Command {
    // The command word; "" for the empty line and for a controller command
    // typed by the operator, whose text is the whole line.
    std::string_view keyword;
    // Milliseconds that the transaction blocks for its reply.
    int waitMs;
};

// An empty line (CR LF alone); a connected, idle device answers it with the
// idle reply.
inline constexpr Command kEmptyLine{"", 20};
// Status; data line 2 ends with the current mode word.
inline constexpr Command kMode{"MODE", 40};
// The mode words. "SET" waits longer before reading events back.
inline constexpr Command kSet{"SET", 40};
inline constexpr Command kSetBeforeView{"SET", 80};
inline constexpr Command kDirect{"DIRECT", 40};
inline constexpr Command kNormal{"NORMAL", 40};
// Status; data line 2 is the firmware version text.
inline constexpr Command kVer{"VER", 40};
// Status; data line 2 is the firmware checksum text.
inline constexpr Command kSum{"SUM", 480};
// "REGIST <event> <kind> <flags> <next> [<parameter>] <commands>"; status.
inline constexpr Command kRegist{"REGIST", 100};
// "DELETE <event>"; status.
inline constexpr Command kDelete{"DELETE", 100};
// "RUN <event>"; status.
inline constexpr Command kRun{"RUN", 40};
// "VIEW <event>"; status, lines 2 to 6 carry the event.
inline constexpr Command kView{"VIEW", 80};
// "CONFIG <setting>" reads (line 2 carries the value), "CONFIG <setting>
// <value>" writes; status.
inline constexpr Command kConfig{"CONFIG", 80};
// Status; the following lines are the operation log.
inline constexpr Command kLog{"LOG", 240};
// Status; line 2 carries the last error code.
inline constexpr Command kGetLastError{"GETLASTERROR", 40};
// Factory initialisation; status, line 2 is shown on failure.
inline constexpr Command kInit{"INIT", 3000};
// Reply thrown away; always sent right before "RESET".
inline constexpr Command kTombel{"TOMBEL", 160};
// Reply thrown away.
inline constexpr Command kReset{"RESET", 500};
// The controller's reset command with the DIRECT header, sent in DIRECT
// mode; reply thrown away.
inline constexpr Command kControllerReset{"0301FF", 100};
// A controller command typed by the operator in DIRECT mode (hexadecimal
// text, the whole line); the reply is shown raw.
inline constexpr Command kTypedCommand{"", 40};

// The commands that change the device's mode, by mode word.
inline constexpr std::array<Command, 3> kModeCommands = {kSet, kDirect, kNormal};

// The line of a command: the keyword, one space and the arguments (no space
// when either is empty), then CR LF. The arguments are passed as the sender
// laid them out, doubled spaces included.
inline std::string commandLine(const Command& command, std::string_view arguments = {}) {
    std::string line(command.keyword);
    if (!line.empty() && !arguments.empty()) line += ' ';
    line += arguments;
    line += "\r\n";
    return line;
}

// The mode-change command for a mode word ("SET", "DIRECT", "NORMAL");
// nullptr for any other text.
inline const Command* modeCommand(std::string_view word) {
    for (const Command& c : kModeCommands) {
        if (c.keyword == word) return &c;
    }
    return nullptr;
}

}  // namespace lintor::protocol
