// The device's operation log ("LOG") turned into one text line per entry.
#pragma once

#include <cstdint>
#include <string>

#include "base/outcome.h"
#include "link/link.h"

namespace lintor {

// The text of one log entry (code byte, data byte); "" for code 00.
std::string LogEntryToStr(std::int32_t code, std::int32_t data);

// The name of a controller response code (entry code 11).
std::string ResponseCodeToStr(std::int32_t data);

// The detail of a parameter error (entry code F0).
std::string ParamErrorToStr(std::int32_t data);

// The texts of the eight entries in the first 32 characters of one log
// line, each followed by CR LF; "解析不能" + CR LF when a pair is not hex.
std::string AnalyzeErrorLog(const std::string& line);

// The log window's whole text for a reply to "LOG" as the message: the
// analysis ending in "解析完了" (succeeded), or a single "Error:" text
// (failed: no answer, a device error, an incomplete log).
Outcome logOutcomeFromReply(const std::string& reply);
Outcome logOutcomeFromReply(const Reply& reply);
// Just the text of logOutcomeFromReply.
std::string logTextFromReply(const std::string& reply);

// Reads the log from the device (empty line 20 ms, "LOG" 240 ms) and gives
// the log window's whole text as the message.
Outcome readLogText(Link& link);

}  // namespace lintor
