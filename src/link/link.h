// The serial transaction, the port state and reply judging.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "link/protocol.h"
#include "link/transport.h"

namespace lintor {

// The selected operating mode (optMode of frmMain); None before start-up
// selects SET.
enum class Mode { None, Set, Direct, Normal };

// The two timers switched by SetCommState: tmrComm (connection probe) on
// frmMain and tmrReceive (console poll) on frmDirect.
class PortTimers {
public:
    virtual ~PortTimers() = default;
    virtual void setProbeEnabled(bool on) = 0;
    virtual void setReceiveEnabled(bool on) = 0;
};

inline constexpr std::string_view kCrLf = "\r\n";
// The reply of a connected, idle device to an empty line.
inline constexpr std::string_view kIdleReply = "\r\n\r\n> ";

// A reply parsed once: the echo (line 0, never judged), the status and the
// data lines. It becomes text (errorText) only where a message is shown.
struct Reply {
    enum class Status {
        None,   // fewer than two lines: no response
        Ok,     // line 1 is "OK", letter case ignored
        Error,  // anything else: errorCode holds the device's code
    };
    std::string raw;         // everything received
    std::string echo;        // line 0
    std::string statusLine;  // line 1 as received, "" when there is none
    Status status = Status::None;
    // For Status::Error: the code in the last two characters of the status
    // line (0..255) when both are hexadecimal digits (codeReadable), else the
    // value of the hexadecimal digits at their start (0 when none).
    int errorCode = 0;
    bool codeReadable = false;
    std::vector<std::string> data;  // lines 2 on

    bool ok() const { return status == Status::Ok; }
    bool answered() const { return status != Status::None; }
    // Data line i (line 2 + i), or nullptr when the reply has none.
    const std::string* dataLine(std::size_t i) const {
        return i < data.size() ? &data[i] : nullptr;
    }
    // The reply cut into lines again, as SplitReply cuts it.
    std::vector<std::string> lines() const;
};

// Parses a reply from what was received.
Reply ParseReply(std::string raw);
// Parses a reply already cut into lines.
Reply ParseReplyLines(const std::vector<std::string>& lines);
// "" for an OK reply, else "Error:<n> <text>" (the same text as CheckResponse).
std::string errorText(const Reply& reply);

class Link {
public:
    explicit Link(Transport& port, PortTimers* timers = nullptr);

    // Writes text (complete, with its CR LF), blocks for waitMs, returns
    // everything received. Never fails and never reports.
    std::string SendCommand(const std::string& text, int waitMs);
    // One command of the table: its line (protocol::commandLine) and its wait.
    Reply transact(const protocol::Command& command, std::string_view arguments = {});
    // A whole line built by its sender (with its CR LF), sent with the wait
    // of command.
    Reply transactLine(const protocol::Command& command, const std::string& line);
    // Applies the port/timer rule of the current mode.
    void SetCommState();

    Mode mode() const { return mode_; }
    void setMode(Mode m) { mode_ = m; }
    Transport& port() { return port_; }
    PortTimers* timers() { return timers_; }

private:
    Transport& port_;
    PortTimers* timers_;
    Mode mode_ = Mode::None;
};

// The preamble of device work in SET mode: the empty line, then "SET"
// (set: protocol::kSet, or kSetBeforeView before reading events back);
// both replies ignored.
void EnterSetMode(Link& link, const protocol::Command& set = protocol::kSet);

// Cuts a reply at every CR LF; empty lines stay; the text after the last
// CR LF is the last line. An empty reply gives one empty line.
std::vector<std::string> SplitReply(const std::string& reply);

// "" when line 1 is OK (any case), else "Error:<n> <text>".
std::string CheckResponse(const std::vector<std::string>& lines);

// The device error text of a code 0..255.
std::string ErrorCodeToStr(int code);

}  // namespace lintor
