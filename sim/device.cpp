/*
 * Simulates a line-driven controller box. Feed gathers bytes into lines and Command sorts each
 * line into a keyword, a hexadecimal direct command, a forced error or an unknown word; Answer
 * then formats the reply as the echoed line, "OK" or "ERR xx", any data lines and the "> " prompt.
 * Keywords pass through Dispatch to handlers that change the stored events, the settings and the
 * log. RunEvent and DirectCommand hand controller commands to Issue, which updates the Controller
 * state and logs each issue, refusal and error. Save and Load keep events, settings, log and last
 * error in a text file; mode and controller state are not part of it.
 */
#include "device.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvosim {

namespace {

// Device error codes.
enum : std::uint8_t {
  // Sent as two hex digits after "ERR" and kept as the last error, so each code fits in one byte.
  kTooManyWords = 0x01,
  kBadSeparator = 0x02,
  kTakesNoParameter = 0x03,
  kParameterCount = 0x04,
  kBadParameter = 0x05,
  kNotHex = 0x06,
  kUnknownCommand = 0x07,
  kWrongMode = 0x09,
  kSameMode = 0x0A,
  kBadEventNo = 0x0B,
  kMotionRunning = 0x0C,
  kOddLength = 0x0F,
  kBadNextEvent = 0x10,
  kBadCategory = 0x11,
  kBadLength = 0x12,
  kControllerState = 0x13,
  kBadSize = 0x14,
  kNotControllerCommand = 0x15,
  kNotSupported = 0x16,
  kBadHeader = 0x17,
  kBadMotionSize = 0x20,
  kBadReturnType = 0x21,
  kWaitForError = 0x26,
  kNotIssuable = 0x27,
  kReturnNeedsInit = 0x2A,
  kJogNeedsInit = 0x2B,
  kJogNeedsRun = 0x2C,
  kJogStepZero = 0x2E,
  kNeedOrigin = 0x2F,
};

// Log entry codes.
enum : std::uint8_t {
  // AddLog stores each entry as code in the high byte and data in the low byte of one 16-bit word.
  kLogIssued = 0x10,
  kLogResponse = 0x11,
  kLogCategory = 0x20,
  kLogEventEnd = 0x40,
  kLogEventStart = 0x80,
  kLogSkipped = 0xE0,
  kLogParamError = 0xF0,
  kLogError = 0xFF,
};

// Controller responses.
enum : std::uint8_t {
  // Logged after a refused command: F0 when a parameter is faulty (followed by the detail entry),
  // F1 when the controller's state forbids the command.
  kRespParameter = 0xF0,
  kRespState = 0xF1,
};

const char* const kCrLf = "\r\n";

// Splits on spaces only and drops empty words, so "VIEW  01" gives two words; tabs and other
// characters stay inside words.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string cur;
  for (char c : line) {
    if (c == ' ') {
      if (!cur.empty()) words.push_back(std::move(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) words.push_back(std::move(cur));
  return words;
}

// An empty string passes, so callers check widths and lengths on their own.
bool AllHex(std::string_view s) {
  for (char c : s)
    if (!IsHexDigit(c)) return false;
  return true;
}

// Expects a digit already checked by AllHex; anything that is not 0-9 or A-F is treated as a
// lowercase letter.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c - 'a' + 10;
}

// A fixed-width hexadecimal field: 0 and its value, or the error code.
std::uint8_t ParseField(const std::string& s, std::size_t width, unsigned* value) {
  // Digits are checked before width, so "1G" gives kNotHex while "123" gives kBadParameter for a
  // width of 2.
  if (!AllHex(s)) return kNotHex;
  if (s.size() != width) return kBadParameter;
  unsigned v = 0;
  for (char c : s) v = v * 16 + static_cast<unsigned>(HexValue(c));
  *value = v;
  return 0;
}

// Big-endian readers; the caller must make sure the bytes exist, which the shape check does for
// controller commands.
unsigned U16(const Bytes& b, std::size_t at) { return (unsigned(b[at]) << 8) | b[at + 1]; }
unsigned U24(const Bytes& b, std::size_t at) {
  return (unsigned(b[at]) << 16) | (unsigned(b[at + 1]) << 8) | b[at + 2];
}
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
         (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Positions wrap around like the controller's 32-bit counter.
std::int32_t Wrap(std::int64_t v) {
  // Goes through uint32 so that, for example, 0x7FFFFFFF + 1 becomes -2147483648 instead of
  // overflowing.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

std::string Hex8(std::uint32_t v) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08X", static_cast<unsigned>(v));
  return buf;
}

// For these codes a wrong size is reported as kBadMotionSize instead of kBadSize.
bool IsMotionCode(std::uint8_t code) {
  return (code >= 0x80 && code <= 0x88) || code == 0x10 || code == 0x11;
}

// Codes that only read from the controller: they have no place in an event.
bool IsReadCode(std::uint8_t code) {
  return code == 0x27 || code == 0x41 || code == 0x42 || code == 0x4D || code == 0x40;
}

// Parses one command text of an event or a setting (count byte first).
std::uint8_t ParseCommand(const std::string& text, Bytes* out) {
  // Checks run as digits, even length, then shape. Empty text gets through the first two and is
  // refused by the shape check as kBadLength.
  if (!AllHex(text)) return kNotHex;
  if (text.size() % 2 != 0) return kOddLength;
  auto bytes = ParseHexBytes(text);
  if (!bytes) return kNotHex;
  if (std::uint8_t e = CheckCommandShape(*bytes)) return e;
  *out = std::move(*bytes);
  return 0;
}

// Parameter-error detail of an initial setting, or -1 when it is sound.
int InitSettingFault(const Bytes& cmd) {
  const bool separate = (cmd[2] & 0x10) != 0;
  // Done first because the flag decides the layout: a 9-byte command with bit 0x10 set would
  // otherwise be read up to byte 14.
  if (separate != (cmd[0] == 0x0E)) return 0x00;
  unsigned start = U16(cmd, 3), stop, high, accel, decel;
  if (separate) {
    stop = U16(cmd, 5);
    high = U16(cmd, 7);
    accel = U24(cmd, 9);
    decel = U24(cmd, 12);
  } else {
    stop = start;
    high = U16(cmd, 5);
    accel = decel = U24(cmd, 7);
  }
  // Each rate register must be at least 4. The larger of start and stop must then exceed the top
  // register by more than 127 (detail 3 when not above it, detail 2 when the gap is too small),
  // and both acceleration values must be at least 16.
  for (unsigned r : {start, stop, high})
    if (r < 4) return 0x01;  // above 2,000,000 pps or zero
  const unsigned slow = start > stop ? start : stop;
  if (slow <= high) return 0x03;
  if (slow - high <= 127) return 0x02;
  if (accel < 16 || decel < 16) return 0x05;
  return -1;
}

// Parameter-error detail of any controller command, or -1 when its
// values are acceptable (its shape has been checked already). A rate
// register of 0000 is taken everywhere: the controller then uses the
// rates of its initial setting.
int ParameterFault(const Bytes& cmd) {
  const std::uint8_t code = cmd[1];
  switch (code) {
    case 0x00:
      return InitSettingFault(cmd);
    case 0x02:
    case 0x03:
      // For 0x02 and 0x03, option bit 0x80 with a zero value at bytes 3–4 is refused with detail
      // 0x26 or 0x27 respectively.
      return (cmd[2] & 0x80) && U16(cmd, 3) == 0 ? (code == 0x02 ? 0x26 : 0x27) : -1;
    default:
      return -1;
  }
}

}  // namespace

// Returns "" for a value outside the three modes.
const char* ModeName(Mode m) {
  switch (m) {
    case Mode::Set:
      return "SET";
    case Mode::Direct:
      return "DIRECT";
    case Mode::Normal:
      return "NORMAL";
  }
  return "";
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Accepts both letter cases. Empty text gives an empty byte list, and odd or non-hex text gives
// nullopt.
std::optional<Bytes> ParseHexBytes(std::string_view text) {
  if (text.size() % 2 != 0 || !AllHex(text)) return std::nullopt;
  Bytes out;
  for (std::size_t i = 0; i < text.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(HexValue(text[i]) * 16 + HexValue(text[i + 1])));
  return out;
}

std::string ToHex(const Bytes& bytes) {
  std::string s;
  for (auto b : bytes) s += Hex2(b);
  return s;
}

// Keeps only the low byte: 0x1A3 becomes "A3". Hex4 keeps the low 16 bits the same way.
std::string Hex2(unsigned v) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFFu);
  return buf;
}

std::string Hex4(unsigned v) {
  char buf[5];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFFu);
  return buf;
}

std::uint8_t CheckCommandShape(const Bytes& cmd) {
  // The first byte counts the bytes after it, so "028000" has count 2 and code 0x80. A count of 0
  // returns before cmd[1] is read, since a one-byte command has no code byte.
  if (cmd.empty() || std::size_t(cmd[0]) + 1 != cmd.size()) return kBadLength;
  const unsigned count = cmd[0];
  if (count == 0) return kBadSize;
  const std::uint8_t code = cmd[1];
  const std::uint8_t opt = count >= 2 ? cmd[2] : 0;
  // Option bit 0x04 selects the longer form of 0x80/0x81 (6 instead of 2) and of 0x87/0x88 (8
  // instead of 4).
  const bool override = (opt & 0x04) != 0;
  bool fits;
  switch (code) {
    case 0x80:
    case 0x81:
      fits = count == (override ? 6u : 2u);
      break;
    case 0x82:
    case 0x83:
      fits = count == 8;
      break;
    case 0x84:
    case 0x42:
      fits = count == 2;
      break;
    case 0x85:
    case 0x86:
    case 0x10:
    case 0x11:
    case 0x02:
    case 0x03:
      fits = count == 4;
      break;
    case 0x87:
    case 0x88:
      fits = count == (override ? 8u : 4u);
      break;
    case 0x43:
      fits = count == 6;
      break;
    case 0x24:
    case 0x27:
    case 0x41:
    case 0x4D:
    case 0x40:
    case 0xFF:
      fits = count == 1;
      break;
    case 0x00:
      fits = count == 9 || count == 14;
      break;
    case 0x05:
      return kNotSupported;
    default:
      return kNotControllerCommand;
  }
  if (!fits) return IsMotionCode(code) ? kBadMotionSize : kBadSize;
  return 0;
}

Device::Device(std::string firmware) : firmware_(std::move(firmware)) { PowerOn(); }

// Resets mode and controller but keeps events, settings and log. The built-in initial setting is
// used when none is stored, and the controller counts as initialised only when that setting has no
// fault. A valid auto-run event runs at once, and its log entries mark the state changed.
void Device::PowerOn() {
  mode_ = Mode::Normal;
  ctl_ = Controller{};
  Bytes init = settings_.defaultInit;
  if (init.empty()) init = *ParseHexBytes(kBuiltInInit);
  if (InitSettingFault(init) < 0) {
    ctl_.initialised = true;
    ctl_.init = init;
  }
  const int autoRun = settings_.autoRunEvent;
  if (autoRun >= 1 && autoRun <= kMaxEvent && events_[autoRun - 1]) {
    RunEvent(autoRun, 0);
    changed_ = true;
  }
}

// The keyword may contain a space to match the start of a line; Command prefers the longest
// matching key.
void Device::ForceError(const std::string& keyword, std::uint8_t code) { forced_[keyword] = code; }

// CR, LF or CR LF each end one line; an LF right after a CR is swallowed, but "\r\r" gives two
// lines, the second one empty. lastWasCr_ persists between calls, so a CR LF split across two
// Feeds still ends one line. Bytes after the last line end wait in pending_.
std::vector<Reply> Device::Feed(std::string_view bytes) {
  std::vector<Reply> replies;
  for (char c : bytes) {
    if (c == '\n' && lastWasCr_) {
      lastWasCr_ = false;
      continue;
    }
    lastWasCr_ = c == '\r';
    if (c == '\r' || c == '\n') {
      if (overlong_) {
        overlong_ = false;
        std::string echo = pending_;
        pending_.clear();
        replies.push_back(Answer(echo, Outcome{kBadSeparator, {}}));
      } else {
        std::string line;
        line.swap(pending_);
        replies.push_back(Command(line));
      }
      continue;
    }
    // Characters past kMaxLine are dropped, and the line is then answered with kBadSeparator,
    // echoing only the part that was kept.
    if (pending_.size() < kMaxLine)
      pending_ += c;
    else
      overlong_ = true;
  }
  return replies;
}

// lastError_ changes only on failure, so a successful command leaves the previous error for
// GETLASTERROR. Delays are reported as zero in instant mode.
Reply Device::Answer(const std::string& echo, const Outcome& o, int delayMs) {
  Reply r;
  r.text = echo + kCrLf;
  if (o.error) {
    lastError_ = o.error;
    r.text += "ERR " + Hex2(o.error) + kCrLf;
  } else {
    r.text += std::string("OK") + kCrLf;
  }
  for (const auto& d : o.data) r.text += d + kCrLf;
  r.text += "> ";
  r.delayMs = instant_ ? 0 : delayMs;
  return r;
}

Reply Device::Command(const std::string& line) {
  const std::vector<std::string> words = SplitWords(line);
  // A blank line gets an empty echo and an empty status line, with neither OK nor ERR, unless an
  // "EMPTY" error is forced.
  if (words.empty()) {
    if (auto f = forced_.find("EMPTY"); f != forced_.end()) {
      lastError_ = f->second;
      return Reply{std::string(kCrLf) + "ERR " + Hex2(f->second) + kCrLf + "> ", 0, 0};
    }
    return Reply{std::string(kCrLf) + kCrLf + "> ", 0, 0};
  }
  const std::string& keyword = words[0];
  const std::vector<std::string> args(words.begin() + 1, words.end());
  static const char* const kKeywords[] = {
      "MODE", "SET",    "DIRECT", "NORMAL",       "VER",  "SUM",    "REGIST", "DELETE", "RUN",
      "VIEW", "CONFIG", "LOG",    "GETLASTERROR", "INIT", "TOMBEL", "RESET",  "TEST"};
  bool known = false;
  for (const char* k : kKeywords) known = known || keyword == k;
  // Keywords are matched first because some begin with hex letters: "DELETE" is a keyword, while
  // "D1" or "0582" becomes a direct command.
  const bool hexCommand = !known && IsHexDigit(keyword[0]);
  const std::string forcedKey = hexCommand ? "HEX" : keyword;
  // A forced error names a keyword, or the start of a line ("VIEW 1E").
  const std::pair<const std::string, std::uint8_t>* forced = nullptr;
  // Any hex command matches the "HEX" key. With keys "VIEW" and "VIEW 1E", the line "VIEW 1E"
  // takes the longer key and "VIEW 01" takes "VIEW". A forced error returns before any mode check
  // or handler, so it changes nothing but the last error.
  for (const auto& f : forced_) {
    const bool hit = f.first == forcedKey || (f.first.find(' ') != std::string::npos &&
                                              line.compare(0, f.first.size(), f.first) == 0);
    if (hit && (!forced || f.first.size() > forced->first.size())) forced = &f;
  }
  if (forced) {
    Outcome o{forced->second, {}};
    // Adds the same detail line a real INIT failure gives below.
    if (keyword == "INIT") o.data.push_back("INIT ERROR : " + Hex2(o.error));
    return Answer(line, o);
  }

  if (hexCommand) {
    // Outside DIRECT mode an all-hex line gives kWrongMode. A line that only starts with a hex
    // digit, such as "01 02" with its space, gives kUnknownCommand.
    if (mode_ != Mode::Direct)
      return Answer(line, Outcome{AllHex(line) ? kWrongMode : kUnknownCommand, {}});
    return Answer(line, DirectCommand(line));
  }
  if (!known) return Answer(line, Outcome{kUnknownCommand, {}});
  Reply extra;
  // Handlers report their reply delay and deaf time through extra; the rest of the reply comes
  // from the outcome.
  Outcome o = Dispatch(keyword, args, &extra);
  // A failed initialisation says so on a line of its own.
  if (keyword == "INIT" && o.error) o.data.push_back("INIT ERROR : " + Hex2(o.error));
  Reply r = Answer(line, o, extra.delayMs);
  r.deafMs = extra.deafMs;
  return r;
}

Device::Outcome Device::Dispatch(const std::string& kw, const std::vector<std::string>& args,
                                 Reply* extra) {
  // Mode is checked before arguments, so "VIEW" in NORMAL mode gives kWrongMode whatever its
  // arguments.
  static const char* const kSetOnly[] = {"REGIST", "DELETE", "RUN", "VIEW", "CONFIG", "VER", "SUM"};
  for (const char* k : kSetOnly)
    if (kw == k && mode_ != Mode::Set) return {kWrongMode, {}};

  if (kw == "REGIST") return Regist(args);
  if (kw == "DELETE") return DeleteEvent(args);
  if (kw == "RUN") return Run(args);
  if (kw == "VIEW") return View(args);
  if (kw == "CONFIG") return Config(args);

  // Every other keyword takes no parameter.
  if (!args.empty()) return {kTakesNoParameter, {}};
  if (kw == "MODE") return {0, {modePrefix_ + ModeName(mode_)}};
  if (kw == "SET") return SetMode(Mode::Set, args);
  if (kw == "DIRECT") return SetMode(Mode::Direct, args);
  if (kw == "NORMAL") return SetMode(Mode::Normal, args);
  if (kw == "VER") return {0, {firmware_}};
  if (kw == "SUM") {
    unsigned sum = 0;
    // Multiply by 31, add each byte, keep 16 bits: firmware "AB" gives (65×31+66) = 2081, reported
    // as "SUM : 0821".
    for (unsigned char c : firmware_) sum = (sum * 31 + c) & 0xFFFF;
    extra->delayMs = 300;
    return {0, {"SUM : " + Hex4(sum)}};
  }
  if (kw == "LOG") return Log();
  if (kw == "GETLASTERROR") return {0, {"LAST ERROR : " + Hex2(lastError_)}};
  if (kw == "INIT") {
    // Clears events, settings, log and last error, but leaves the mode and the controller as they
    // were.
    FactoryReset();
    extra->delayMs = 800;
    return {};
  }
  if (kw == "TOMBEL") {
    ctl_.running = false;
    return {};
  }
  if (kw == "RESET") {
    // Powering on again puts the mode back to NORMAL and may run the auto-run event. deafMs goes
    // out with the reply.
    PowerOn();
    extra->deafMs = 150;
    return {};
  }
  if (kw == "TEST") return {0, {"SELF TEST : OK"}};
  return {kUnknownCommand, {}};
}

Device::Outcome Device::SetMode(Mode m, const std::vector<std::string>&) {
  // Switching to the mode already set is an error, so a second SET answers "ERR 0A".
  if (mode_ == m) return {kSameMode, {}};
  mode_ = m;
  return {};
}

namespace {

// Event number argument of DELETE, RUN and VIEW.
std::uint8_t ParseEventNo(const std::vector<std::string>& args, int* n) {
  // Needs exactly one argument of two hex digits in 1..kMaxEvent: "00" gives kBadEventNo, "1"
  // gives kBadParameter, "0G" gives kNotHex.
  if (args.size() != 1) return kParameterCount;
  unsigned v = 0;
  if (std::uint8_t e = ParseField(args[0], 2, &v)) return e;
  if (v < 1 || v > unsigned(kMaxEvent)) return kBadEventNo;
  *n = static_cast<int>(v);
  return 0;
}

// A command inside an event.
std::uint8_t ParseEventCommand(const std::string& text, Bytes* out) {
  // Shape first, then read-only codes (kNotIssuable), then parameter faults (kBadParameter).
  if (std::uint8_t e = ParseCommand(text, out)) return e;
  if (IsReadCode((*out)[1])) return kNotIssuable;
  if (ParameterFault(*out) >= 0) return kBadParameter;
  return 0;
}

}  // namespace

Device::Outcome Device::Regist(const std::vector<std::string>& args) {
  // Arguments are number, category, flags, next event, then fields that depend on the category.
  // Nothing is stored until every check passes, so a failed REGIST keeps the old event.
  if (args.size() < 5) return {kParameterCount, {}};
  unsigned n = 0, cat = 0, flags = 0, next = 0;
  if (auto e = ParseField(args[0], 2, &n)) return {e, {}};
  if (n < 1 || n > unsigned(kMaxEvent)) return {kBadEventNo, {}};
  if (auto e = ParseField(args[1], 2, &cat)) return {e, {}};
  if (cat > 6) return {kBadCategory, {}};
  if (auto e = ParseField(args[2], 2, &flags)) return {e, {}};
  if (auto e = ParseField(args[3], 2, &next)) return {e, {}};
  if (next > unsigned(kMaxEvent)) return {kBadNextEvent, {}};

  Event ev;
  ev.category = static_cast<std::uint8_t>(cat);
  ev.flags = static_cast<std::uint8_t>(flags);
  ev.next = static_cast<std::uint8_t>(next);

  std::size_t firstCommand = 4;
  if (cat == 4) {
    // Category 4 takes exactly a return type of at most 20 and one initial-setting command.
    if (args.size() != 6) return {args.size() < 6 ? kParameterCount : kTooManyWords, {}};
    unsigned type = 0;
    if (auto e = ParseField(args[4], 2, &type)) return {e, {}};
    if (type > 20) return {kBadReturnType, {}};
    ev.parameter = static_cast<std::uint16_t>(type);
    Bytes init;
    if (auto e = ParseEventCommand(args[5], &init)) return {e, {}};
    if (init[1] != 0x00) return {kReturnNeedsInit, {}};
    ev.commands.push_back(std::move(init));
  } else if (cat == 5) {
    // The step is checked (1–4 hex digits) before argument counts and commands; a zero step is
    // reported only after both commands pass. "REGIST 01 05 00 00 0" therefore gives
    // kParameterCount.
    if (args.size() > 7) return {kTooManyWords, {}};
    const std::string& step = args[4];
    if (!AllHex(step)) return {kNotHex, {}};
    if (step.empty() || step.size() > 4) return {kBadParameter, {}};
    unsigned s = 0;
    for (char c : step) s = s * 16 + static_cast<unsigned>(HexValue(c));
    if (args.size() < 6) return {kParameterCount, {}};
    Bytes init;
    if (auto e = ParseEventCommand(args[5], &init)) return {e, {}};
    if (init[1] != 0x00) return {kJogNeedsInit, {}};
    if (args.size() < 7) return {kJogNeedsRun, {}};
    Bytes motion;
    if (auto e = ParseEventCommand(args[6], &motion)) return {e, {}};
    if (motion[1] != 0x85 && motion[1] != 0x86) return {kJogNeedsRun, {}};
    if (s == 0) return {kJogStepZero, {}};
    ev.jogStep = static_cast<std::uint16_t>(s);
    ev.commands.push_back(std::move(init));
    ev.commands.push_back(std::move(motion));
  } else {
    // Categories 1–3 take a parameter first: four digits for 1, two digits below F0 for 2 and 3.
    // Categories 0 and 6 start their commands at the fifth argument, and from one to four commands
    // are allowed.
    if (cat >= 1 && cat <= 3) {
      unsigned p = 0;
      if (auto e = ParseField(args[4], cat == 1 ? 4 : 2, &p)) return {e, {}};
      if (cat != 1 && p >= 0xF0) return {kWaitForError, {}};
      ev.parameter = static_cast<std::uint16_t>(p);
      firstCommand = 5;
    }
    const std::size_t count = args.size() - firstCommand;
    if (count == 0) return {kParameterCount, {}};
    if (count > 4) return {kTooManyWords, {}};
    for (std::size_t i = firstCommand; i < args.size(); ++i) {
      Bytes cmd;
      if (auto e = ParseEventCommand(args[i], &cmd)) return {e, {}};
      ev.commands.push_back(std::move(cmd));
    }
  }
  events_[n - 1] = std::move(ev);
  changed_ = true;
  return {};
}

Device::Outcome Device::DeleteEvent(const std::vector<std::string>& args) {
  int n = 0;
  if (auto e = ParseEventNo(args, &n)) return {e, {}};
  // Deleting an empty slot succeeds without marking a change.
  if (events_[n - 1]) changed_ = true;
  events_[n - 1].reset();
  return {};
}

Device::Outcome Device::View(const std::vector<std::string>& args) {
  int n = 0;
  if (auto e = ParseEventNo(args, &n)) return {e, {}};
  const auto& ev = events_[n - 1];
  if (!ev) return {0, {"NO EVENT"}};
  // The header reads, for example, "01 : 08 : 00 : 0000". The parameter shows as 0000 for
  // categories 0, 5 and 6, and the jog step is never shown.
  const unsigned param = ev->category == 0 || ev->category >= 5 ? 0u : ev->parameter;
  Outcome o;
  o.data.push_back(Hex2(ev->category) + " : " + Hex2(ev->flags) + " : " + Hex2(ev->next) + " : " +
                   Hex4(param));
  const std::size_t total = ev->commands.size();
  for (std::size_t i = 0; i < total; ++i) {
    const Bytes& c = ev->commands[i];
    // One line per command, such as "EVENT02 : 01/02 : …", with the command's count byte left out.
    o.data.push_back("EVENT" + Hex2(unsigned(n)) + " : " + Hex2(unsigned(i + 1)) + "/" +
                     Hex2(unsigned(total)) + " : " + ToHex(Bytes(c.begin() + 1, c.end())));
  }
  return o;
}

Device::Outcome Device::Config(const std::vector<std::string>& args) {
  // One argument reads an item and two write it; items run from 0 to 7.
  if (args.empty() || args.size() > 2) return {kParameterCount, {}};
  unsigned no = 0;
  if (auto e = ParseField(args[0], 2, &no)) return {e, {}};
  if (no > 7) return {kBadParameter, {}};
  Settings& s = settings_;
  if (args.size() == 1) {
    std::string data;
    switch (no) {
      case 0:
        data = Hex2(s.autoRunEvent);
        break;
      case 1:
        data = Hex2(s.runByEventNo);
        break;
      case 2:
        data = Hex2(s.limitEnable);
        break;
      case 3:
        data = Hex2(s.limitLogic);
        break;
      case 4:
        data = Hex2(s.fullStep);
        break;
      case 5:
        data = Hex2(s.currentDown);
        break;
      case 6:
        if (!s.defaultInit.empty())
          data = ToHex(Bytes(s.defaultInit.begin() + 1, s.defaultInit.end()));
        break;
      case 7:
        data = Hex4(s.moveUnit);
        break;
    }
    // For example "READ : 07[1064]"; item 6 shows empty brackets when no default setting is
    // stored, and its bytes otherwise without the count byte.
    return {0, {"READ : " + Hex2(no) + "[" + data + "]"}};
  }
  const std::string& value = args[1];
  unsigned v = 0;
  if (no == 6) {
    // "00" clears the default setting. Any other value must be an initial-setting command (code
    // 0x00) with no parameter fault, and it is stored with its count byte.
    if (value == "00") {
      s.defaultInit.clear();
    } else {
      Bytes init;
      if (auto e = ParseCommand(value, &init)) return {e, {}};
      if (init[1] != 0x00 || ParameterFault(init) >= 0) return {kBadParameter, {}};
      s.defaultInit = std::move(init);
    }
    changed_ = true;
    return {};
  }
  // Item 7 takes four digits and the others two, each checked against its own range before it is
  // stored.
  if (auto e = ParseField(value, no == 7 ? 4 : 2, &v)) return {e, {}};
  switch (no) {
    case 0:
      if (v > unsigned(kMaxEvent)) return {kBadEventNo, {}};
      s.autoRunEvent = std::uint8_t(v);
      break;
    case 1:
      if (v != 0x00 && v != 0xFF) return {kBadParameter, {}};
      s.runByEventNo = std::uint8_t(v);
      break;
    case 2:
    case 3:
      if (v > 0x0F) return {kBadParameter, {}};
      (no == 2 ? s.limitEnable : s.limitLogic) = std::uint8_t(v);
      break;
    case 4:
    case 5:
      if (v > 1) return {kBadParameter, {}};
      (no == 4 ? s.fullStep : s.currentDown) = std::uint8_t(v);
      break;
    case 7:
      s.moveUnit = std::uint16_t(v);
      break;
  }
  changed_ = true;
  return {};
}

// Always kLogSize entries, oldest first, padded with "0000". Each data line holds eight four-digit
// entries.
Device::Outcome Device::Log() const {
  Outcome o;
  o.data.push_back("LOG DATA");
  std::string line;
  for (std::size_t i = 0; i < kLogSize; ++i) {
    line += i < log_.size() ? Hex4(log_[i]) : std::string("0000");
    if (line.size() == 32) {
      o.data.push_back(line);
      line.clear();
    }
  }
  return o;
}

void Device::AddLog(std::uint8_t code, std::uint8_t data) {
  log_.push_back(static_cast<std::uint16_t>((code << 8) | data));
  // Only the newest kLogSize entries are kept; older ones are dropped from the front.
  if (log_.size() > kLogSize) log_.erase(log_.begin(), log_.begin() + (log_.size() - kLogSize));
  changed_ = true;
}

void Device::FactoryReset() {
  for (auto& e : events_) e.reset();
  settings_ = Settings{};
  log_.clear();
  lastError_ = 0;
  changed_ = true;
}

Device::Outcome Device::Run(const std::vector<std::string>& args) {
  int n = 0;
  if (auto e = ParseEventNo(args, &n)) return {e, {}};
  if (!events_[n - 1]) {
    AddLog(kLogError, kBadEventNo);
    return {kBadEventNo, {}};
  }
  return RunEvent(n, 0);
}

// Logs the event's start and category, then each command's issue and any refusal, and ends with
// kLogEventEnd. Flag 0x04 zeroes position and encoder first, and flag 0x02 makes 0x82/0x83 moves
// absolute, except in categories 4 and 5.
Device::Outcome Device::RunEvent(int n, int depth) {
  const auto& stored = events_[n - 1];
  if (!stored) {
    AddLog(kLogError, kBadEventNo);
    return {kBadEventNo, {}};
  }
  const Event ev = *stored;
  AddLog(kLogEventStart, static_cast<std::uint8_t>(n));
  AddLog(kLogCategory, ev.category);
  if (ev.flags & 0x04) ctl_.position = ctl_.encoder = 0;
  const bool absolute = (ev.flags & 0x02) != 0;

  auto fail = [this](const Outcome& o) {
    AddLog(kLogError, o.error);
    return o;
  };

  if (ev.category == 4) {
    Outcome o = Issue(ev.commands[0], false, ev.flags);
    if (o.error) return fail(o);
    const unsigned type = ev.parameter;
    Bytes motion;
    // Return types 0–2 make an absolute move to coordinate 0, which needs a known origin. The
    // other types search for origin: 0x11 at rate 0 for types 5–12, 0x10 at the initial setting's
    // start rate otherwise, with direction taken from kCw.
    if (type <= 2) {
      // Move to coordinate 0.
      motion = {0x08, 0x82, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
      o = Issue(motion, true, ev.flags);
    } else {
      static const bool kCw[21] = {false, true,  false, true, false, true,  true,
                                   false, false, true,  true, false, false, true,
                                   true,  false, false, true, true,  false, false};
      const bool fast = type >= 5 && type <= 12;
      const std::uint8_t opt = kCw[type] ? 0x00 : 0x40;
      const Bytes& init = ev.commands[0];
      const unsigned rate = fast ? 0u : U16(init, 3);
      motion = {0x04, std::uint8_t(fast ? 0x11 : 0x10), opt, std::uint8_t(rate >> 8),
                std::uint8_t(rate)};
      o = Issue(motion, false, ev.flags);
    }
    if (o.error) return fail(o);
  } else if (ev.category == 5) {
    for (const Bytes& c : ev.commands) {
      Outcome o = Issue(c, false, ev.flags);
      if (o.error) return fail(o);
    }
    // The jog input is released at once: decelerating stop.
    Outcome o = Issue(Bytes{0x02, 0x81, 0x00}, false, ev.flags);
    if (o.error) return fail(o);
  } else {
    for (const Bytes& c : ev.commands) {
      // With flag 0x08, an initial setting equal to the one already in force is skipped and logged
      // as kLogSkipped.
      if (c[1] == 0x00 && (ev.flags & 0x08) && ctl_.initialised && ctl_.init == c) {
        AddLog(kLogSkipped, 0x00);
        continue;
      }
      Outcome o = Issue(c, absolute, ev.flags);
      if (o.error) return fail(o);
    }
  }
  AddLog(kLogEventEnd, 0x00);
  if (ev.next != 0) {
    // A chain that comes back on itself would run for ever on the device;
    // here it stops after one round through every event.
    if (depth + 1 >= kMaxEvent) return {};
    return RunEvent(ev.next, depth + 1);
  }
  return {};
}

// Refusals come in this order: a motion command before initialisation, then a parameter fault,
// then positioning while running. Success logs only the issue entry, and kNeedOrigin returns
// without a response entry.
Device::Outcome Device::Issue(const Bytes& cmd, bool absolute, std::uint8_t eventFlags) {
  const std::uint8_t code = cmd[1];
  AddLog(kLogIssued, code);
  Controller& c = ctl_;
  auto response = [this](std::uint8_t resp, std::uint8_t error) {
    AddLog(kLogResponse, resp);
    return Outcome{error, {}};
  };
  auto paramError = [this](std::uint8_t detail) {
    AddLog(kLogResponse, kRespParameter);
    AddLog(kLogParamError, detail);
    return Outcome{kBadParameter, {}};
  };
  const bool moves = code == 0x82 || code == 0x83 || code == 0x84 || code == 0x85 || code == 0x86 ||
                     code == 0x87 || code == 0x88 || code == 0x10 || code == 0x11;
  if (moves && !c.initialised) return response(kRespState, kControllerState);
  if (int fault = ParameterFault(cmd); fault >= 0)
    return paramError(static_cast<std::uint8_t>(fault));
  const bool positioning =
      code == 0x82 || code == 0x83 || code == 0x84 || code == 0x10 || code == 0x11;
  if (positioning && c.running) return response(kRespState, kMotionRunning);

  switch (code) {
    case 0x00: {
      c.initialised = true;
      c.init = cmd;
      c.running = false;
      return {};
    }
    case 0xFF: {
      // The values set by 0x02 and 0x03 survive this reset; everything else returns to its
      // default.
      const auto inPos = c.inPosition, enc = c.encoderSetting;
      c = Controller{};
      c.inPosition = inPos;
      c.encoderSetting = enc;
      return {};
    }
    case 0x80:
    case 0x81:
      // The six-byte form ends a run at the given target, or adds the target to the position when
      // event flag 0x01 is set.
      if (cmd[0] == 6) {
        const auto target = static_cast<std::int32_t>(U32(cmd, 3));
        if (c.running) {
          c.position = (eventFlags & 0x01) ? Wrap(std::int64_t(c.position) + target) : target;
          c.encoder = c.position;
        }
      }
      c.running = false;
      return {};
    case 0x82:
    case 0x83: {
      // The travel amount sits at bytes 5–8. Relative moves use unsigned arithmetic, so from 0 a
      // counter-clockwise travel of 1 gives -1.
      const std::uint32_t travel = U32(cmd, 5);
      if (absolute) {
        if (!c.originKnown) return Outcome{kNeedOrigin, {}};
        c.position = static_cast<std::int32_t>(travel);
      } else {
        const bool ccw = (cmd[2] & 0x40) != 0;
        const std::uint32_t pos = static_cast<std::uint32_t>(c.position);
        c.position = static_cast<std::int32_t>(ccw ? pos - travel : pos + travel);
      }
      c.encoder = c.position;
      c.ccw = (cmd[2] & 0x40) != 0;
      return {};
    }
    case 0x84:
      c.ccw = (cmd[2] & 0x40) != 0;
      c.position = Wrap(std::int64_t(c.position) + (c.ccw ? -1 : 1));
      c.encoder = c.position;
      return {};
    case 0x85:
    case 0x86: {
      const unsigned rate = U16(cmd, 3);
      // Starts a run; while it lasts, positioning commands are refused and 0x87/0x88 change only
      // the rate.
      c.running = true;
      c.ccw = (cmd[2] & 0x40) != 0;
      c.rate = static_cast<std::uint16_t>(rate);
      return {};
    }
    case 0x87:
    case 0x88:
      c.rate = static_cast<std::uint16_t>(U16(cmd, 3));
      return {};
    case 0x10:
    case 0x11: {
      // Origin search completes at once: counters go to zero and absolute moves become allowed.
      c.position = c.encoder = 0;
      c.originKnown = true;
      c.ccw = (cmd[2] & 0x40) != 0;
      return {};
    }
    case 0x24:
      return {};
    case 0x27:
      return {0, {"DATA : 00"}};
    case 0x41:
      return {0,
              {"DATA : " +
               (c.initialised ? ToHex(Bytes(c.init.begin() + 1, c.init.end())) : std::string())}};
    case 0x42:
      return {
          0,
          {"DATA : " + Hex8(static_cast<std::uint32_t>((cmd[2] & 0x01) ? c.encoder : c.position))}};
    case 0x43: {
      const auto v = static_cast<std::int32_t>(U32(cmd, 3));
      if (cmd[2] & 0x01)
        c.encoder = v;
      else
        c.position = v;
      c.originKnown = true;
      return {};
    }
    case 0x4D:
      return {0, {"DATA : 0103"}};
    case 0x40: {
      // Bit 1 means running, bit 2 initialised, bit 4 origin known: an idle, initialised
      // controller with origin answers "DATA : 06".
      unsigned status =
          (c.running ? 0x01 : 0) | (c.initialised ? 0x02 : 0) | (c.originKnown ? 0x04 : 0);
      return {0, {"DATA : " + Hex2(status)}};
    }
    case 0x02:
    case 0x03: {
      (code == 0x02 ? c.inPosition : c.encoderSetting) = cmd[2];
      return {};
    }
  }
  return {kNotControllerCommand, {}};
}

// The line must be all hex, of even length, and start with byte 03 before a shaped command.
// "0301FF" issues 0xFF. Every failure, whether from the checks or from Issue, also gets a
// kLogError entry.
Device::Outcome Device::DirectCommand(const std::string& line) {
  Outcome o;
  if (!AllHex(line)) {
    o.error = kNotHex;
  } else if (line.size() % 2 != 0) {
    o.error = kOddLength;
  } else {
    Bytes all = *ParseHexBytes(line);
    if (all[0] != 0x03) {
      o.error = kBadHeader;
    } else {
      Bytes cmd(all.begin() + 1, all.end());
      o.error = CheckCommandShape(cmd);
      if (!o.error) {
        o = Issue(cmd, false, 0);
        if (o.error) AddLog(kLogError, o.error);
        return o;
      }
    }
  }
  AddLog(kLogError, o.error);
  return o;
}

// ---- persistence -----------------------------------------------------------

namespace {
// Load accepts a file only when its first line matches this text exactly.
const char* const kStateHeader = "ORVO-7000 SIMULATOR STATE 1";
}

// Writes a SETTINGS line, one EVENT line per stored event (commands with their count byte), a LOG
// line and a LASTERROR line. The text goes to a per-process temporary file, which is synced and
// then renamed over path, so path is replaced in one step. The temporary file is removed on any
// failure.
bool Device::Save(const std::string& path, std::string* error) const {
  std::ostringstream out;
  out << kStateHeader << "\n";
  const Settings& s = settings_;
  out << "SETTINGS " << Hex2(s.autoRunEvent) << ' ' << Hex2(s.runByEventNo) << ' '
      << Hex2(s.limitEnable) << ' ' << Hex2(s.limitLogic) << ' ' << Hex2(s.fullStep) << ' '
      << Hex2(s.currentDown) << ' ' << Hex4(s.moveUnit) << ' '
      << (s.defaultInit.empty() ? std::string("-") : ToHex(s.defaultInit)) << "\n";
  for (int n = 1; n <= kMaxEvent; ++n) {
    const auto& ev = events_[n - 1];
    if (!ev) continue;
    out << "EVENT " << Hex2(unsigned(n)) << ' ' << Hex2(ev->category) << ' ' << Hex2(ev->flags)
        << ' ' << Hex2(ev->next) << ' ' << Hex4(ev->parameter) << ' ' << Hex4(ev->jogStep);
    for (const Bytes& c : ev->commands) out << ' ' << ToHex(c);
    out << "\n";
  }
  out << "LOG";
  for (auto e : log_) out << ' ' << Hex4(e);
  out << "\n";
  out << "LASTERROR " << Hex2(lastError_) << "\n";

  const std::string tmp = path + ".tmp" + std::to_string(::getpid());
  const std::string text = out.str();
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "cannot write " + tmp;
    return false;
  }
  // A short write counts as failure like an error does.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

// Parses into locals and assigns them only after every line has passed, so a bad line leaves the
// device untouched and reports "path: line N". Blank lines are skipped, a later SETTINGS line
// overrides an earlier one, LOG lines add up to the newest kLogSize entries, and mode and
// controller stay as they were.
bool Device::Load(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  auto bad = [&](const std::string& what) {
    if (error) *error = path + ": " + what;
    return false;
  };
  std::string line;
  if (!std::getline(in, line) || line != kStateHeader) return bad("not a simulator state file");
  std::array<std::optional<Event>, kMaxEvent> events{};
  Settings settings;
  std::vector<std::uint16_t> log;
  unsigned lastError = 0;
  int lineNo = 1;
  while (std::getline(in, line)) {
    ++lineNo;
    const std::string where = "line " + std::to_string(lineNo);
    auto w = SplitWords(line);
    if (w.empty()) continue;
    unsigned v[8] = {};
    if (w[0] == "SETTINGS") {
      // Settings fields are read by width here, not against the ranges CONFIG checks.
      if (w.size() != 9) return bad(where);
      for (int i = 0; i < 6; ++i)
        if (ParseField(w[1 + i], 2, &v[i])) return bad(where);
      if (ParseField(w[7], 4, &v[6])) return bad(where);
      settings.autoRunEvent = std::uint8_t(v[0]);
      settings.runByEventNo = std::uint8_t(v[1]);
      settings.limitEnable = std::uint8_t(v[2]);
      settings.limitLogic = std::uint8_t(v[3]);
      settings.fullStep = std::uint8_t(v[4]);
      settings.currentDown = std::uint8_t(v[5]);
      settings.moveUnit = std::uint16_t(v[6]);
      if (w[8] != "-") {
        auto b = ParseHexBytes(w[8]);
        if (!b || CheckCommandShape(*b) || (*b)[1] != 0x00) return bad(where);
        settings.defaultInit = *b;
      }
    } else if (w[0] == "EVENT") {
      // The keyword, six fields and one to four commands make 8 to 11 words.
      if (w.size() < 8 || w.size() > 11) return bad(where);
      for (int i = 0; i < 4; ++i)
        if (ParseField(w[1 + i], 2, &v[i])) return bad(where);
      if (ParseField(w[5], 4, &v[4]) || ParseField(w[6], 4, &v[5])) return bad(where);
      if (v[0] < 1 || v[0] > unsigned(kMaxEvent) || v[1] > 6 || v[3] > unsigned(kMaxEvent))
        return bad(where);
      Event ev;
      ev.category = std::uint8_t(v[1]);
      ev.flags = std::uint8_t(v[2]);
      ev.next = std::uint8_t(v[3]);
      ev.parameter = std::uint16_t(v[4]);
      ev.jogStep = std::uint16_t(v[5]);
      for (std::size_t i = 7; i < w.size(); ++i) {
        auto b = ParseHexBytes(w[i]);
        if (!b || CheckCommandShape(*b)) return bad(where);
        ev.commands.push_back(*b);
      }
      // Categories 4 and 5 must carry exactly the one or two commands that RunEvent reads from
      // them.
      if ((ev.category == 4 && ev.commands.size() != 1) ||
          (ev.category == 5 && ev.commands.size() != 2))
        return bad(where);
      events[v[0] - 1] = std::move(ev);
    } else if (w[0] == "LOG") {
      for (std::size_t i = 1; i < w.size(); ++i) {
        if (ParseField(w[i], 4, &v[0])) return bad(where);
        log.push_back(std::uint16_t(v[0]));
      }
      if (log.size() > kLogSize) log.erase(log.begin(), log.begin() + (log.size() - kLogSize));
    } else if (w[0] == "LASTERROR") {
      if (w.size() != 2 || ParseField(w[1], 2, &lastError)) return bad(where);
    } else {
      return bad(where);
    }
  }
  events_ = std::move(events);
  settings_ = std::move(settings);
  log_ = std::move(log);
  lastError_ = std::uint8_t(lastError);
  return true;
}

}  // namespace orvosim
