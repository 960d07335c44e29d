// The simulated ORVO-7000: its command language, its stored events and
// settings, its log and its built-in pulse controller. No I/O here: the
// program around it (main.cpp) moves bytes between this engine and a
// pseudo-terminal, so the engine can be driven directly by tests.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvosim {

inline constexpr int kMaxEvent = 62;          // events 01..3E
inline constexpr std::size_t kLogSize = 128;  // entries the LOG command returns
inline constexpr std::size_t kMaxLine = 255;  // longest command line taken
inline constexpr const char* kFirmware = "ORVO-7000_3.03[A]";
inline constexpr const char* kBuiltInInit = "0900001F4006400007D0";

enum class Mode { Set, Direct, Normal };
const char* ModeName(Mode m);

using Bytes = std::vector<std::uint8_t>;

// Hexadecimal helpers (either letter case in, capitals out).
bool IsHexDigit(char c);
std::optional<Bytes> ParseHexBytes(std::string_view text);  // even length, hex only
std::string ToHex(const Bytes& bytes);
std::string Hex2(unsigned v);
std::string Hex4(unsigned v);

// One stored event, as the device keeps it. Commands are held with their
// byte-count byte first, as they arrive in REGIST.
struct Event {
  std::uint8_t category = 0;
  std::uint8_t flags = 0;
  std::uint8_t next = 0;
  std::uint16_t parameter = 0;  // wait time / watch code / return type
  std::uint16_t jogStep = 0;    // jog events only
  std::vector<Bytes> commands;
};

// Device-wide settings, one per CONFIG sub-command.
struct Settings {
  std::uint8_t autoRunEvent = 0;  // 00: no automatic run
  std::uint8_t runByEventNo = 0;  // 00: events selected by number, FF: not
  std::uint8_t limitEnable = 0;   // 0..F
  std::uint8_t limitLogic = 0;    // 0..F
  std::uint8_t fullStep = 0;      // 01 full step, 00 half step
  std::uint8_t currentDown = 0;   // 00 reduction on, 01 off
  Bytes defaultInit;              // with its count byte; empty = none
  std::uint16_t moveUnit = 1;
};

// The pulse controller behind the device.
struct Controller {
  bool initialised = false;
  Bytes init;  // the initial setting in force (with count byte)
  std::int32_t position = 0;
  std::int32_t encoder = 0;
  bool originKnown = false;
  bool running = false;  // a continuous run is going on
  bool ccw = false;
  std::uint16_t rate = 0;
  std::uint8_t inPosition = 0, encoderSetting = 0;
};

// What the program around the engine has to do with one reply.
struct Reply {
  std::string text;  // bytes to send
  int delayMs = 0;   // the device works this long before the reply goes out
  int deafMs = 0;    // after the reply, input is lost for this long (reboot)
};

class Device {
 public:
  explicit Device(std::string firmware = kFirmware);

  // Takes received bytes; a CR, an LF or a CR LF ends a line. Gives one
  // reply per complete line.
  std::vector<Reply> Feed(std::string_view bytes);
  // Answers one command line (without its line end).
  Reply Command(const std::string& line);

  // Power-up or reboot: NORMAL mode, controller set up with the default
  // initial setting, then the automatic-run event if one is configured.
  void PowerOn();

  // Answer the keyword with this error code instead of running it. A key
  // with a space in it names the start of a line instead ("VIEW 1E").
  void ForceError(const std::string& keyword, std::uint8_t code);
  // Answer controller commands and keywords without the device's own
  // working delays (INIT, SUM).
  void SetInstant(bool on) { instant_ = on; }
  // The text in front of the mode word in the MODE data line ("MODE : ").
  void SetModePrefix(std::string prefix) { modePrefix_ = std::move(prefix); }

  // Persistence of events, settings, log and last error.
  bool Load(const std::string& path, std::string* error);
  bool Save(const std::string& path, std::string* error) const;
  bool TakeChanged() {
    bool c = changed_;
    changed_ = false;
    return c;
  }

  Mode mode() const { return mode_; }
  std::uint8_t lastError() const { return lastError_; }
  const std::optional<Event>& event(int n) const { return events_.at(n - 1); }
  const Settings& settings() const { return settings_; }
  const Controller& controller() const { return ctl_; }
  std::vector<std::uint16_t> log() const { return log_; }

 private:
  struct Outcome {
    std::uint8_t error = 0;         // device error code, 0 = fine
    std::vector<std::string> data;  // data lines of the reply
  };

  Reply Answer(const std::string& echo, const Outcome& o, int delayMs = 0);
  Outcome Dispatch(const std::string& keyword, const std::vector<std::string>& args, Reply* extra);
  Outcome SetMode(Mode m, const std::vector<std::string>& args);
  Outcome Regist(const std::vector<std::string>& args);
  Outcome DeleteEvent(const std::vector<std::string>& args);
  Outcome View(const std::vector<std::string>& args);
  Outcome Run(const std::vector<std::string>& args);
  Outcome Config(const std::vector<std::string>& args);
  Outcome Log() const;
  Outcome DirectCommand(const std::string& line);
  void FactoryReset();

  // Runs one controller command (count byte first). `absolute`: a
  // positioning command gives a target position rather than a travel.
  Outcome Issue(const Bytes& cmd, bool absolute, std::uint8_t eventFlags);
  Outcome RunEvent(int n, int depth);
  void AddLog(std::uint8_t code, std::uint8_t data);

  std::string firmware_;
  std::string modePrefix_ = "MODE : ";
  Mode mode_ = Mode::Normal;
  std::array<std::optional<Event>, kMaxEvent> events_{};
  Settings settings_;
  Controller ctl_;
  std::vector<std::uint16_t> log_;  // oldest first, at most kLogSize
  std::uint8_t lastError_ = 0;
  std::map<std::string, std::uint8_t> forced_;
  std::string pending_;  // bytes of an unfinished line
  bool lastWasCr_ = false;
  bool overlong_ = false;
  bool instant_ = false;
  bool changed_ = false;
};

// Validates the shape of one controller command (count byte first):
// 0 when the controller takes it, else the device error code.
std::uint8_t CheckCommandShape(const Bytes& cmd);

}  // namespace orvosim
