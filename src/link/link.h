// The serial transaction, the port state and reply judging.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

class Link {
public:
    explicit Link(Transport& port, PortTimers* timers = nullptr);

    // Writes text (complete, with its CR LF), blocks for waitMs, returns
    // everything received. Never fails and never reports.
    std::string SendCommand(const std::string& text, int waitMs);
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

// Cuts a reply at every CR LF; empty lines stay; the text after the last
// CR LF is the last line. An empty reply gives one empty line.
std::vector<std::string> SplitReply(const std::string& reply);

// "" when line 1 is OK (any case), else "Error:<n> <text>".
std::string CheckResponse(const std::vector<std::string>& lines);

// The device error text of a code 0..255.
std::string ErrorCodeToStr(int code);

}  // namespace lintor
