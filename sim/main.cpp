// orvo-sim: an ORVO-7000 on a pseudo-terminal.
//
// Prints the terminal's device path as its first line, then answers
// there as the device does until SIGTERM or SIGINT.

#include <fcntl.h>
#include <getopt.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>

#include "device.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Set by OnSignal and tested at the top of every loop turn. Because the handlers are installed
// without SA_RESTART, a signal also cuts ppoll or usleep short, so the loop notices the flag at
// once rather than after its next timeout.
volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

// The defaults quoted here are literal text and are not taken from kFirmware or from the Options
// initialisers, so changing either of those means changing this text as well.
const char* const kHelp =
    "Usage: orvo-sim [OPTION]...\n"
    "Simulates an ORVO-7000 pulse controller on a pseudo-terminal (38400 8N1).\n"
    "The first line on standard output is the terminal's device path; open it\n"
    "as the serial port. Runs until SIGTERM or SIGINT.\n"
    "\n"
    "The device starts in NORMAL mode with the events and settings of --state\n"
    "(or in its factory state). It reads lines ended by CR LF (CR or LF alone\n"
    "work too) and answers: the echoed line, CR LF, \"OK\" or \"ERR nn\" (nn the\n"
    "device error code in hex), CR LF, the data lines each with CR LF, then \"> \".\n"
    "An empty line is answered with CR LF CR LF \"> \".\n"
    "\n"
    "Options:\n"
    "  --link PATH        also make PATH a symbolic link to the terminal (an\n"
    "                     existing symbolic link there is replaced; removed at exit)\n"
    "  --state FILE       keep events, settings, log and last error in FILE:\n"
    "                     read at start when it exists, rewritten after each change\n"
    "  --firmware TEXT    version line answered to VER (default ORVO-7000_3.03[A])\n"
    "  --mode-prefix TEXT text in front of the mode word in the MODE data line\n"
    "                     (default \"MODE : \"; \"\" answers the bare word)\n"
    "  --instant          no working time for INIT (800 ms) and SUM (300 ms)\n"
    "  --exit-after-idle SEC  exit after SEC seconds without any received byte\n"
    "  --trace            show every received line and its reply on standard error\n"
    "  --times FILE       write one line per received line to FILE: the moment it\n"
    "                     arrived (microseconds on the system's monotonic\n"
    "                     clock), a space and the line without its line end\n"
    "\n"
    "Faults (combinable):\n"
    "  --silent           never answer (commands still take effect)\n"
    "  --late MS          send every reply MS milliseconds late\n"
    "  --garbage          send random bytes (never CR or LF) in place of each reply\n"
    "  --partial          send only the first half of each reply\n"
    "  --error CMD=CODE   answer the keyword CMD with error CODE (hex) without running\n"
    "                     it; CMD may be HEX (controller commands in DIRECT mode),\n"
    "                     EMPTY (the empty line) or the start of a line with a space\n"
    "                     in it (\"VIEW 1E=0D\" fails event 30 only); repeatable\n"
    "  --hangup-after N   close the terminal after answering N lines (empty lines\n"
    "                     count), as an unplugged cable, and exit\n"
    "  --throttle         send at the real line speed, about 260 us per byte\n"
    "  --stream MS        in DIRECT mode, after each reply keep sending a line\n"
    "                     \"STREAM n\" every 10 ms for MS milliseconds, as a\n"
    "                     controller reporting while it runs\n"
    "  --seed N           seed for --garbage (default 1)\n"
    "  --help             show this text\n"
    "\n"
    "Bytes sent while the terminal is not set to 38400 bit/s, 8 data bits, no\n"
    "parity and 1 stop bit are lost, as they would be on the real line.\n"
    "\n"
    "Notes: after RESET the device ignores input for 150 ms and is then idle in\n"
    "NORMAL mode; REGIST, DELETE, RUN, VIEW, CONFIG, VER and SUM need SET mode\n"
    "(error 09 otherwise); controller commands (hex, header 03) need DIRECT mode.\n"
    "Motion commands need an initial setting in force; the default initial\n"
    "setting (CONFIG 06, or the built-in one) is applied at every power-up.\n"
    "LOG shows the newest 128 entries, code then data: 80 nn event start,\n"
    "20 kk event kind, 10 cc command issued, E0 cc command skipped, 11 rr error\n"
    "response, F0 dd parameter error, FF ee device error, 40 00 event end.\n";

// A reply for the trace: control characters written as escapes.
std::string Printable(const std::string& s) {
  // Each byte is read as unsigned char, so bytes from 0x80 upward are copied unchanged rather than
  // taken as negative and escaped. ESC (0x1B), for example, becomes the four characters \x1B.
  std::string out;
  for (unsigned char c : s) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c < 0x20 || c == 0x7F) {
      // Eight bytes hold the longest escape, "\x7F", plus its terminating NUL.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else
      out += static_cast<char>(c);
  }
  return out;
}

// Accepts only a whole decimal number within [min, max], both ends included. "12x" fails because
// end stops at 'x', an empty string fails because end == s, and a value beyond long sets errno.
// strtol itself lets leading blanks and a sign through, so "-5" fails only on the range check when
// min is 0.
bool ParseInt(const char* s, long min, long max, long* out) {
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (errno || end == s || *end || v < min || v > max) return false;
  *out = v;
  return true;
}

// A value of -1 in hangupAfter or idleExit turns that feature off. Entries in errors stay in
// command-line order and reach Device::ForceError in that order.
struct Options {
  std::string link, state, times, firmware = orvosim::kFirmware, modePrefix = "MODE : ";
  bool trace = false, instant = false, silent = false, garbage = false, partial = false,
       throttle = false;
  long lateMs = 0, hangupAfter = -1, idleExit = -1, seed = 1, streamMs = 0;
  std::vector<std::pair<std::string, std::uint8_t>> errors;
};

// Returns -1 to carry on, 0 once the help text has been printed, and 2 on a usage error. main
// exits with any value of 0 or more.
int ParseOptions(int argc, char** argv, Options* o) {
  // The values start at 256, so none can equal a single-character code from getopt_long, such as
  // '?' for an unknown option.
  enum {
    kLink = 256,
    kState,
    kFirmware,
    kInstant,
    kIdle,
    kSilent,
    kLate,
    kGarbage,
    kPartial,
    kError,
    kHangup,
    kThrottle,
    kSeed,
    kHelpOpt,
    kTrace,
    kModePrefix,
    kStream,
    kTimes
  };
  static const option kLong[] = {{"link", required_argument, nullptr, kLink},
                                 {"state", required_argument, nullptr, kState},
                                 {"firmware", required_argument, nullptr, kFirmware},
                                 {"instant", no_argument, nullptr, kInstant},
                                 {"exit-after-idle", required_argument, nullptr, kIdle},
                                 {"silent", no_argument, nullptr, kSilent},
                                 {"late", required_argument, nullptr, kLate},
                                 {"garbage", no_argument, nullptr, kGarbage},
                                 {"partial", no_argument, nullptr, kPartial},
                                 {"error", required_argument, nullptr, kError},
                                 {"hangup-after", required_argument, nullptr, kHangup},
                                 {"stream", required_argument, nullptr, kStream},
                                 {"throttle", no_argument, nullptr, kThrottle},
                                 {"seed", required_argument, nullptr, kSeed},
                                 {"mode-prefix", required_argument, nullptr, kModePrefix},
                                 {"help", no_argument, nullptr, kHelpOpt},
                                 {"trace", no_argument, nullptr, kTrace},
                                 {"times", required_argument, nullptr, kTimes},
                                 {nullptr, 0, nullptr, 0}};
  // Reads optarg, so it must be called while the failing option is still the current one.
  auto bad = [](const char* name) {
    std::fprintf(stderr, "orvo-sim: invalid value '%s' for --%s\n", optarg, name);
    return 2;
  };
  int c;
  // The empty short-option string means that only the long forms are accepted.
  while ((c = getopt_long(argc, argv, "", kLong, nullptr)) != -1) {
    switch (c) {
      case kLink:
        o->link = optarg;
        break;
      case kState:
        o->state = optarg;
        break;
      case kFirmware:
        o->firmware = optarg;
        break;
      case kModePrefix:
        o->modePrefix = optarg;
        break;
      case kInstant:
        o->instant = true;
        break;
      case kTrace:
        o->trace = true;
        break;
      case kTimes:
        o->times = optarg;
        break;
      case kSilent:
        o->silent = true;
        break;
      case kGarbage:
        o->garbage = true;
        break;
      case kPartial:
        o->partial = true;
        break;
      case kThrottle:
        o->throttle = true;
        break;
      case kIdle:
        // Seconds, from 1 up to one year (86400 * 365).
        if (!ParseInt(optarg, 1, 86400 * 365, &o->idleExit)) return bad("exit-after-idle");
        break;
      case kLate:
        if (!ParseInt(optarg, 0, 600000, &o->lateMs)) return bad("late");
        break;
      case kStream:
        if (!ParseInt(optarg, 0, 600000, &o->streamMs)) return bad("stream");
        break;
      case kHangup:
        if (!ParseInt(optarg, 0, LONG_MAX, &o->hangupAfter)) return bad("hangup-after");
        break;
      case kSeed:
        if (!ParseInt(optarg, 0, LONG_MAX, &o->seed)) return bad("seed");
        break;
      // The argument is split at the first '=', so the keyword may contain spaces but no '='.
      case kError: {
        std::string a = optarg;
        auto eq = a.find('=');
        if (eq == std::string::npos || eq == 0) return bad("error");
        std::string code = a.substr(eq + 1);
        // A one-digit code gets a leading zero ("D" becomes "0D", byte 0x0D). Three digits break
        // the even-length rule, and four digits give two bytes, which the size check rejects. An
        // '=' in the first position is refused above.
        auto bytes = orvosim::ParseHexBytes(code.size() == 1 ? "0" + code : code);
        if (!bytes || bytes->size() != 1) return bad("error");
        o->errors.emplace_back(a.substr(0, eq), (*bytes)[0]);
        break;
      }
      case kHelpOpt:
        std::fputs(kHelp, stdout);
        return 0;
      // getopt_long has already printed its own message for an unknown option or a missing
      // argument. Returning 2 makes main add the hint.
      default:
        return 2;
    }
  }
  // Positional arguments are not accepted.
  if (optind != argc) {
    std::fprintf(stderr, "orvo-sim: unexpected argument '%s'\n", argv[optind]);
    return 2;
  }
  return -1;
}

// The terminal: the master side we talk through, and our own descriptor
// of the slave side, held so that a client closing the port is no hang-up.
struct Terminal {
  int master = -1;
  int slave = -1;
  // The slave's path: printed on stdout, and the target of --link.
  std::string name;
};

// posix_openpt, grantpt and unlockpt must succeed in this order before the slave can be opened.
// When something fails, main reports errno as the failing call left it.
bool OpenTerminal(Terminal* t) {
  t->master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t->master < 0 || ::grantpt(t->master) != 0 || ::unlockpt(t->master) != 0) return false;
  const char* name = ::ptsname(t->master);
  if (!name) return false;
  t->name = name;
  t->slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t->slave < 0) return false;
  // The slave starts raw, with no echo, no line editing and no CR/LF translation, at 38400 8N1.
  // CLOCAL makes it ignore modem lines. A client that keeps this setting passes LineSettingsMatch.
  termios tio{};
  if (::tcgetattr(t->slave, &tio) != 0) return false;
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~(CSTOPB | PARENB | CSIZE | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  ::cfsetispeed(&tio, B38400);
  ::cfsetospeed(&tio, B38400);
  if (::tcsetattr(t->slave, TCSANOW, &tio) != 0) return false;
  // With the master non-blocking, a write into a full slave queue returns EAGAIN, which the loop
  // handles, and a read never stalls the loop.
  int fl = ::fcntl(t->master, F_GETFL);
  ::fcntl(t->master, F_SETFL, fl | O_NONBLOCK);
  return true;
}

// Whether the client has the line at the device's settings. Bytes sent at
// another speed or framing reach the device as noise and are lost.
bool LineSettingsMatch(int slave) {
  termios tio{};
  // A failed tcgetattr counts as a match, so the bytes are kept. The client's setting is read
  // again for every chunk received, so a change takes effect at the next read.
  if (::tcgetattr(slave, &tio) != 0) return true;
  return ::cfgetispeed(&tio) == B38400 && ::cfgetospeed(&tio) == B38400 &&
         (tio.c_cflag & CSIZE) == CS8 && !(tio.c_cflag & PARENB) && !(tio.c_cflag & CSTOPB);
}

// Removes the link only while it still points at this terminal. A link that has since been pointed
// elsewhere is left alone.
void RemoveLink(const std::string& link, const std::string& target) {
  if (link.empty()) return;
  char buf[PATH_MAX];
  // readlink does not terminate the text, hence the byte kept for the NUL. A target longer than
  // that buffer is cut short and so does not match.
  ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  if (n < 0) return;
  buf[n] = 0;
  if (target == buf) ::unlink(link.c_str());
}

bool MakeLink(const std::string& link, const std::string& target) {
  struct stat st {};
  // lstat looks at the link itself rather than its target, so even a dangling link is recognised
  // and replaced. A regular file or a directory is refused.
  if (::lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      std::fprintf(stderr, "orvo-sim: %s exists and is not a symbolic link\n", link.c_str());
      return false;
    }
    ::unlink(link.c_str());
  }
  if (::symlink(target.c_str(), link.c_str()) != 0) {
    std::fprintf(stderr, "orvo-sim: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (int rc = ParseOptions(argc, argv, &opt); rc >= 0) {
    if (rc == 2) std::fputs("Try 'orvo-sim --help'.\n", stderr);
    return rc;
  }

  // No SA_RESTART here, so blocking calls return early on a signal. SIGHUP stops the simulator
  // just as SIGTERM and SIGINT do.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // With SIGPIPE ignored, a failing write comes back as an error return and does not end the
  // process.
  signal(SIGPIPE, SIG_IGN);

  // Errors are forced and options applied before Load and PowerOn, so they already hold for any
  // automatic-run event.
  orvosim::Device dev(opt.firmware);
  dev.SetInstant(opt.instant);
  dev.SetModePrefix(opt.modePrefix);
  for (const auto& [kw, code] : opt.errors) dev.ForceError(kw, code);
  // A state file that does not exist is no error: the device keeps its factory state, and the file
  // is created at the first save.
  if (!opt.state.empty() && ::access(opt.state.c_str(), F_OK) == 0) {
    std::string err;
    if (!dev.Load(opt.state, &err)) {
      std::fprintf(stderr, "orvo-sim: %s\n", err.c_str());
      return 1;
    }
  }
  dev.PowerOn();
  // Clears whatever change flag loading and power-up left, so the file is rewritten only once a
  // received line changes something.
  dev.TakeChanged();

  Terminal term;
  if (!OpenTerminal(&term)) {
    std::fprintf(stderr, "orvo-sim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  // The link first: the printed path tells the caller that all is ready.
  if (!opt.link.empty() && !MakeLink(opt.link, term.name)) return 1;
  std::printf("%s\n", term.name.c_str());
  // stdout into a pipe is fully buffered, and without the flush a caller waiting for this first
  // line would not get it.
  std::fflush(stdout);

  // TakeChanged clears the flag, so each change is written once. A failed save is reported and the
  // simulator keeps running.
  auto saveState = [&] {
    if (opt.state.empty() || !dev.TakeChanged()) return;
    std::string err;
    if (!dev.Save(opt.state, &err)) std::fprintf(stderr, "orvo-sim: %s\n", err.c_str());
  };

  std::FILE* times = nullptr;
  if (!opt.times.empty()) {
    // "w" empties any earlier contents of the file.
    times = std::fopen(opt.times.c_str(), "w");
    if (!times) {
      std::fprintf(stderr, "orvo-sim: %s: %s\n", opt.times.c_str(), std::strerror(errno));
      return 1;
    }
  }
  std::string lineSoFar;  // --times: the bytes of the line being received

  // A fixed seed makes the --garbage bytes the same from run to run.
  std::mt19937 rng(static_cast<std::mt19937::result_type>(opt.seed));
  std::string inbuf;  // received, not yet given to the device
  std::string out;    // reply being sent
  std::size_t outPos = 0;
  Clock::time_point outDue{};  // when the next byte of `out` may go
  Clock::time_point deafUntil{};
  // Starting at now makes --exit-after-idle count from start-up when nothing is ever received.
  Clock::time_point lastInput = Clock::now();
  bool busy = false;  // a reply is on its way
  int deafMs = 0;
  long answered = 0;
  // One byte on the line is 10 bits (start, 8 data, stop), and 10 / 38400 s is about 260.4 us.
  const auto byteTime = std::chrono::microseconds(260);
  Clock::time_point streamUntil{};  // --stream: status lines until then
  Clock::time_point streamNext{};
  long streamCount = 0;

  while (!gStop) {
    auto now = Clock::now();

    // Give the device received bytes while it is free; it answers one
    // line at a time.
    if (!busy && !inbuf.empty()) {
      // Bytes go to the device one at a time, and feeding stops at the first reply. Anything after
      // a complete line waits in inbuf until that reply is finished. For "VER\r\nMODE\r\n", used
      // becomes 4 and "\nMODE\r\n" stays behind.
      std::size_t used = 0;
      std::vector<orvosim::Reply> replies;
      while (used < inbuf.size() && replies.empty())
        replies = dev.Feed(std::string_view(&inbuf[used++], 1));
      // lineSoFar gathers the bytes consumed across turns until a line is answered.
      if (times) lineSoFar.append(inbuf, 0, used);
      inbuf.erase(0, used);
      if (times && !replies.empty()) {
        // The line without its line end (and without the LF of the previous
        // line's CR LF, when the device answered at the CR).
        const std::size_t from = lineSoFar.find_first_not_of("\r\n");
        const std::size_t to = lineSoFar.find_last_not_of("\r\n");
        // Strips CR and LF from both ends: "\nMODE\r" becomes "MODE". A run made only of CR and LF
        // gives an empty line.
        lineSoFar = from == std::string::npos ? "" : lineSoFar.substr(from, to - from + 1);
        // The stamp is lastInput, the moment of the latest read, in microseconds since the steady
        // clock's epoch.
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(lastInput.time_since_epoch())
                .count();
        std::fprintf(times, "%lld %s\n", static_cast<long long>(us), Printable(lineSoFar).c_str());
        std::fflush(times);
        lineSoFar.clear();
      }
      // Every answered line counts, empty ones too. A single byte can end at most one line, so
      // replies holds at most one entry.
      if (!replies.empty()) {
        ++answered;
        const orvosim::Reply& r = replies.front();
        std::string text = r.text;
        // Keeps the reply's length but redraws any CR or LF, so the client never sees a line end.
        if (opt.garbage) {
          std::uniform_int_distribution<int> d(0, 255);
          for (char& ch : text) {
            int b;
            do b = d(rng);
            while (b == '\r' || b == '\n');
            ch = static_cast<char>(b);
          }
        }
        // Applied after --garbage and before --silent: a 13-byte reply shrinks to 6 bytes. The
        // trace shows exactly what will be sent.
        if (opt.partial) text.resize(text.size() / 2);
        if (opt.silent) text.clear();
        if (opt.trace)
          std::fprintf(stderr, "orvo-sim: line %ld answered with \"%s\"\n", answered,
                       Printable(text).c_str());
        out = text;
        outPos = 0;
        // The device's working time plus --late. INIT with --late 200 is due 800 + 200 = 1000 ms
        // after the line was taken.
        outDue = now + std::chrono::milliseconds(r.delayMs + opt.lateMs);
        deafMs = r.deafMs;
        busy = true;
      }
    }

    // Send what is due.
    if (outPos < out.size() && now >= outDue) {
      // Without --throttle, all that remains goes in one write.
      std::size_t n = out.size() - outPos;
      if (opt.throttle) {
        // Bytes allowed now = time elapsed since outDue / 260 us + 1. Being 600 us late allows 600
        // / 260 + 1 = 3 bytes. outDue then moves on 260 us per byte written, so the average rate
        // holds even when the loop wakes late.
        auto due =
            std::chrono::duration_cast<std::chrono::microseconds>(now - outDue) / byteTime + 1;
        n = std::min<std::size_t>(n, static_cast<std::size_t>(due));
      }
      // The write may take only part of the bytes. outPos advances by what was taken, and the rest
      // goes on a later turn.
      ssize_t w = ::write(term.master, out.data() + outPos, n);
      if (w > 0) {
        outPos += static_cast<std::size_t>(w);
        if (opt.throttle) outDue += byteTime * w;
      } else if (w < 0 && errno == EAGAIN) {
        // Nobody reads the terminal and its buffer is full: the bytes
        // waiting there are lost, as on a real line.
        ::tcflush(term.slave, TCIFLUSH);
      }
    }
    // Waiting for outDue as well means that under --silent, where there is nothing to send, input
    // is still held back for the device's working time.
    if (busy && outPos >= out.size() && now >= outDue) {
      out.clear();
      outPos = 0;
      busy = false;
      // Streaming starts only when the device is in DIRECT mode after this reply. It runs from the
      // real end of the reply.
      if (opt.streamMs > 0 && dev.mode() == orvosim::Mode::Direct) {
        streamNext = Clock::now() + 10ms;
        streamUntil = Clock::now() + std::chrono::milliseconds(opt.streamMs);
      }
      saveState();  // after the reply, so that it is not held up by the disk
      // Input already queued is dropped, and reads that arrive before deafUntil are thrown away
      // further down (150 ms after RESET).
      if (deafMs > 0) {
        deafUntil = Clock::now() + std::chrono::milliseconds(deafMs);
        inbuf.clear();
      }
      if (opt.hangupAfter >= 0 && answered >= opt.hangupAfter) {
        // Let the client take the last reply before the line goes dead.
        auto until = Clock::now() + 500ms;
        int queued = 0;
        ::usleep(20000);  // the terminal passes written bytes on asynchronously
        // FIONREAD on the slave counts the bytes written but not yet read by the client. The wait
        // ends once they are gone or after 500 ms. The break leads to closing both descriptors,
        // which the client sees as a hang-up.
        while (Clock::now() < until && ::ioctl(term.slave, FIONREAD, &queued) == 0 && queued > 0)
          ::usleep(2000);
        std::fprintf(stderr, "orvo-sim: hanging up after %ld lines\n", answered);
        break;
      }
      // Runs the next turn straight away, so a line already waiting in inbuf is fed without
      // sitting in ppoll.
      continue;
    }
    // With --hangup-after 0, the simulator exits on the first turn, before any line is answered.
    if (opt.hangupAfter == 0) break;

    // --stream: the controller reports while nothing else is being sent.
    now = Clock::now();
    // Runs only between replies, so stream lines never split a reply. streamNext advances by a
    // fixed 10 ms, so after a late wake the missed lines go out on the following turns with a zero
    // wait.
    if (!busy && now < streamUntil && now >= streamNext) {
      const std::string line = "STREAM " + std::to_string(++streamCount) + "\r\n";
      if (::write(term.master, line.data(), line.size()) < 0 && errno == EAGAIN)
        ::tcflush(term.slave, TCIFLUSH);
      streamNext += 10ms;
    }

    // Wait for input or for the next thing due.
    now = Clock::now();
    // The 1 s cap bounds the wait when nothing else is due.
    auto wake = now + 1s;
    if (busy) wake = std::min(wake, outDue);
    // When streamNext is already past, max keeps the wake time from lying behind now.
    if (!busy && now < streamUntil) wake = std::min(wake, std::max(streamNext, now));
    if (opt.idleExit > 0) {
      // lastInput is updated for every byte received, including bytes then lost to a line-setting
      // mismatch or to deafness, so any traffic keeps the simulator alive.
      auto idleEnd = lastInput + std::chrono::seconds(opt.idleExit);
      if (now >= idleEnd) break;
      wake = std::min(wake, idleEnd);
    }
    auto wait = std::max<Clock::duration>(wake - now, Clock::duration::zero());
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(wait).count();
    // Microseconds are split into whole seconds and nanoseconds: 1500000 us becomes {1,
    // 500000000}.
    timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>((us % 1000000) * 1000)};
    pollfd pfd{term.master, POLLIN, 0};
    int pr = ::ppoll(&pfd, 1, &ts, nullptr);
    // A signal makes ppoll fail, and continue brings the loop back to its gStop test.
    if (pr < 0) continue;  // a signal
    if (pr > 0 && (pfd.revents & POLLIN)) {
      char buf[4096];
      ssize_t n = ::read(term.master, buf, sizeof buf);
      if (n > 0) {
        lastInput = Clock::now();
        // The slave's termios is what the client set, so this tests the client's line setting.
        if (!LineSettingsMatch(term.slave)) {
          if (opt.trace)
            std::fprintf(stderr, "orvo-sim: %zd bytes lost: the line is not at 38400 8N1\n", n);
        } else if (lastInput >= deafUntil) {
          inbuf.append(buf, static_cast<std::size_t>(n));
        }
      }
    } else if (pr > 0 && (pfd.revents & (POLLHUP | POLLERR))) {
      ::usleep(10000);
    }
  }

  // Covers a change made by a reply that was still being sent when a signal or the idle limit
  // ended the loop.
  saveState();
  if (times) std::fclose(times);
  // Removed only if the link still points at this terminal.
  RemoveLink(opt.link, term.name);
  ::close(term.slave);
  ::close(term.master);
  return 0;
}
