// Names of controller commands, from a code or from a whole command text.
#pragma once

#include <string>

namespace lintor {

// The kind's name for a command code 0..255 ("不明なコマンド" when unknown).
std::string DecodeCommand(int code);

// "" for "", "Unknown" for 1-3 characters, else DecodeCommand of
// characters 3-4 read as hexadecimal (reading stops at a non-hex digit).
std::string CommandToStr(const std::string& command);

}  // namespace lintor
