// The device side of the mode change, the connection probe, the port
// choice of the communication settings dialog and of the command line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/operator.h"
#include "base/outcome.h"
#include "link/link.h"
#include "link/transport.h"

namespace lintor {

inline constexpr std::string_view kPortCaption = "ORVO-7000 COMポート設定";
inline constexpr std::string_view kNotConnectedText =
    "ORVO-7000未接続 COMポート設定と配線が正しいか確認してください。";

// "SET", "DIRECT", "NORMAL"; "" for Mode::None.
std::string modeWord(Mode mode);

// The device's answer to the mode query at the start of a mode change.
struct ModeQuery {
    Reply reply;         // the "MODE" reply
    std::string status;  // errorText of it: the status-bar text, "" when OK
};

// Empty line (20 ms), then "MODE" (40 ms).
ModeQuery queryModeForChange(Link& link);

// Puts the device into mode, given the mode query: shows the first
// applicable message, or sends the mode word when the device is elsewhere.
// Fails (with the message shown) when the device's mode could not be read or set.
Outcome putDeviceInMode(Link& link, Operator& op, Mode mode, const ModeQuery& query);

struct ModeChange {
    std::string status;  // the status-bar text of the mode query
    Outcome outcome;     // whether the device is now in the mode
};

// Both steps; between them rearrange (if given) gets the status-bar text so
// that the window can show it and rearrange itself before any message.
ModeChange changeDeviceMode(Link& link, Operator& op, Mode mode,
                            const std::function<void(const std::string& status)>& rearrange = {});

// One tick of the connection probe: stops the probe timer, sends two empty
// lines (20 ms each) and starts the timer again. Connected only when the
// second reply is exactly the idle reply.
struct ProbeResult {
    bool connected = false;
    std::string status;  // kNotConnectedText, or "" to clear the status bar
};
ProbeResult probeConnection(Link& link);

// The message for a failed open in the communication settings dialog.
Message portSettingFailure(const OpenStatus& status);

// OK of the communication settings dialog: stops both timers, closes the
// port, sets the number, opens it and applies the mode's port state. The
// message of the first failure, or nullopt when the dialog may close.
std::optional<Message> applyPortSetting(Link& link, int portNumber);

// SetNowPort: the item of the port list (COM1..COM4) for a port number.
int nowPortIndex(int portNumber);

// The port number chosen by the command line ("/C4", "-c 3"), or nullopt
// when the text chooses none.
std::optional<int> portFromCommandLine(const std::string& arguments);

// Start-up: closes the port if it is open and takes the command line's
// port number, when it gives one. Returns whether it did.
bool applyCommandLine(Link& link, const std::string& arguments);

// The message for a port that fails to open during start-up, or nullopt
// for failures that start-up passes over silently.
std::optional<Message> startupPortFailure(const OpenStatus& status);

}  // namespace lintor
