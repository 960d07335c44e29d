// The orvo-sim program itself, spoken to through its pseudo-terminal as
// the tool speaks to the device.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class Sim {
 public:
  explicit Sim(std::vector<std::string> args) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> argv;
      static std::string bin = ORVO_SIM_BINARY;
      argv.push_back(bin.data());
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(bin.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    stdout_ = out[0];
    // The first line is the terminal's path.
    char c;
    pollfd p{stdout_, POLLIN, 0};
    while (::poll(&p, 1, 5000) > 0 && ::read(stdout_, &c, 1) == 1 && c != '\n') path_ += c;
  }
  ~Sim() {
    Close();
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) ::close(stdout_);
  }

  const std::string& path() const { return path_; }

  bool Open(speed_t speed = B38400) {
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return false;
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, speed);
    ::cfsetospeed(&t, speed);
    return ::tcsetattr(fd_, TCSANOW, &t) == 0;
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Clears input, writes the command and reads for the wait, as the tool's
  // transaction does.
  std::string Transact(const std::string& text, std::chrono::milliseconds wait) {
    ::tcflush(fd_, TCIFLUSH);
    Write(text);
    return ReadFor(wait);
  }
  // Same, but returns as soon as the prompt closes the reply (a loaded
  // machine may be slow; the timing itself is checked elsewhere).
  std::string Ask(const std::string& line) {
    ::tcflush(fd_, TCIFLUSH);
    Write(line + "\r\n");
    return ReadToPrompt(3s);
  }
  std::string ReadBytes(std::size_t n, std::chrono::milliseconds limit) {
    std::string r;
    auto end = Clock::now() + limit;
    while (Clock::now() < end && r.size() < n) r += ReadFor(5ms);
    return r + ReadFor(20ms);  // and nothing more
  }
  std::string ReadToPrompt(std::chrono::milliseconds limit) {
    std::string r;
    auto end = Clock::now() + limit;
    while (Clock::now() < end && (r.size() < 2 || r.compare(r.size() - 2, 2, "> ") != 0))
      r += ReadFor(5ms);
    return r;
  }
  // errno of a write, 0 when it went through.
  int TryWrite(const std::string& text) {
    return ::write(fd_, text.data(), text.size()) == ssize_t(text.size()) ? 0 : errno;
  }
  void Write(const std::string& text) {
    ASSERT_EQ(::write(fd_, text.data(), text.size()), ssize_t(text.size()));
  }
  std::string ReadFor(std::chrono::milliseconds wait) {
    std::string r;
    auto end = Clock::now() + wait;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[1024];
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n > 0) {
        r.append(buf, static_cast<std::size_t>(n));
      } else {
        if (n == 0 || errno == EIO) lineEnded_ = true;
        break;
      }
    }
    return r;
  }
  // The read side saw end of file or EIO: the other end is gone.
  bool lineEnded() const { return lineEnded_; }

  // Asks the program to stop; gives its exit status (-1 when it did not).
  int Stop(int sig = SIGTERM) {
    ::kill(pid_, sig);
    return Wait(3s);
  }
  int Wait(std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < end) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(5ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  bool lineEnded_ = false;
  std::string path_;
};

std::string Ok(const std::string& echo, const std::vector<std::string>& data = {}) {
  std::string r = echo + "\r\nOK\r\n";
  for (const auto& d : data) r += d + "\r\n";
  return r + "> ";
}

struct TempDir {
  TempDir() {
    char t[] = "/tmp/orvo-sim-pty-XXXXXX";
    path = ::mkdtemp(t);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

}  // namespace

TEST(SimProgram, AnswersOnItsTerminalUntilTerminated) {
  TempDir dir;
  const std::string link = dir.path + "/ttyORVO";
  Sim sim({"--link", link, "--instant"});
  ASSERT_EQ(sim.path().rfind("/dev/pts/", 0), 0u) << sim.path();
  char target[PATH_MAX] = {};
  ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(sim.path(), target);

  ASSERT_TRUE(sim.Open());
  // The tool's idle probe: an empty line.
  EXPECT_EQ(sim.Ask(""), "\r\n\r\n> ");
  EXPECT_EQ(sim.Ask("SET"), Ok("SET"));
  EXPECT_EQ(sim.Ask("REGIST 01 00 00 00  0486400000"), Ok("REGIST 01 00 00 00  0486400000"));
  // A client that closes the port between transactions (NORMAL mode) does
  // not hang the device up.
  sim.Close();
  ASSERT_TRUE(sim.Open());
  EXPECT_EQ(sim.Ask("VIEW 01"),
            Ok("VIEW 01", {"00 : 00 : 00 : 0000", "EVENT01 : 01/01 : 86400000"}));

  EXPECT_EQ(sim.Stop(), 0);
  struct stat st {};
  EXPECT_NE(::lstat(link.c_str(), &st), 0) << "link left behind";
}

TEST(SimProgram, StateFileCarriesEventsAndSettingsToTheNextRun) {
  TempDir dir;
  const std::string state = dir.path + "/device.state";
  {
    Sim sim({"--state", state, "--instant"});
    ASSERT_TRUE(sim.Open());
    sim.Ask("SET");
    EXPECT_EQ(sim.Ask("REGIST 3E 04 00 00 05 0900001F4006400007D0"),
              Ok("REGIST 3E 04 00 00 05 0900001F4006400007D0"));
    EXPECT_EQ(sim.Ask("CONFIG 07 10C8"), Ok("CONFIG 07 10C8"));
    EXPECT_EQ(sim.Stop(SIGINT), 0);
  }
  Sim sim({"--state", state, "--instant"});
  ASSERT_TRUE(sim.Open());
  EXPECT_EQ(sim.Ask("MODE"), Ok("MODE", {"MODE : NORMAL"}));
  sim.Ask("SET");
  EXPECT_EQ(sim.Ask("VIEW 3E"),
            Ok("VIEW 3E", {"04 : 00 : 00 : 0005", "EVENT3E : 01/01 : 00001F4006400007D0"}));
  EXPECT_EQ(sim.Ask("CONFIG 07"), Ok("CONFIG 07", {"READ : 07[10C8]"}));
  EXPECT_EQ(sim.Stop(), 0);
}

TEST(SimProgram, HearsNothingAtAnotherLineSpeed) {
  Sim sim({"--instant"});
  ASSERT_TRUE(sim.Open(B9600));
  EXPECT_EQ(sim.Transact("\r\n", 60ms), "");
  sim.Close();
  ASSERT_TRUE(sim.Open(B38400));
  EXPECT_EQ(sim.Ask(""), "\r\n\r\n> ");
}

TEST(SimProgram, IgnoresInputWhileRebooting) {
  Sim sim({"--instant"});
  ASSERT_TRUE(sim.Open());
  sim.Ask("SET");
  // The empty line right behind RESET reaches a rebooting device: lost.
  sim.Write("RESET\r\n\r\n");
  EXPECT_EQ(sim.ReadToPrompt(3s), Ok("RESET"));
  EXPECT_EQ(sim.ReadFor(60ms), "");
  // Back soon after: idle in NORMAL mode.
  std::string idle;
  for (auto end = Clock::now() + 2s; idle.empty() && Clock::now() < end;)
    idle = sim.Transact("\r\n", 50ms);
  EXPECT_EQ(idle, "\r\n\r\n> ");
  EXPECT_EQ(sim.Ask("MODE"), Ok("MODE", {"MODE : NORMAL"}));
}

TEST(SimProgram, Faults) {
  {
    Sim sim({"--partial", "--instant"});
    ASSERT_TRUE(sim.Open());
    sim.Write("MODE\r\n");
    EXPECT_EQ(sim.ReadBytes(13, 3s), Ok("MODE", {"MODE : NORMAL"}).substr(0, 13));
  }
  {
    Sim sim({"--error", "VER=0D", "--error", "SET=22", "--instant"});
    ASSERT_TRUE(sim.Open());
    EXPECT_EQ(sim.Ask("SET"), "SET\r\nERR 22\r\n> ");
    EXPECT_EQ(sim.Ask("VER"), "VER\r\nERR 0D\r\n> ");
    EXPECT_EQ(sim.Ask("MODE"), Ok("MODE", {"MODE : NORMAL"}));
  }
  {
    Sim sim({"--silent"});
    ASSERT_TRUE(sim.Open());
    EXPECT_EQ(sim.Transact("\r\n", 60ms), "");
  }
  {
    // Answers after the caller's wait: missing within it, there later.
    Sim sim({"--late", "300"});
    ASSERT_TRUE(sim.Open());
    EXPECT_EQ(sim.Transact("\r\n", 40ms), "");
    EXPECT_EQ(sim.ReadToPrompt(3s), "\r\n\r\n> ");
  }
  {
    Sim sim({"--garbage"});
    ASSERT_TRUE(sim.Open());
    sim.Write("MODE\r\n");
    const std::string r = sim.ReadBytes(Ok("MODE", {"MODE : NORMAL"}).size(), 3s);
    EXPECT_EQ(r.size(), Ok("MODE", {"MODE : NORMAL"}).size());
    EXPECT_EQ(r.find_first_of("\r\n"), std::string::npos);
  }
  {
    // The cable is pulled after two lines: the port reports the loss.
    Sim sim({"--hangup-after", "2"});
    ASSERT_TRUE(sim.Open());
    EXPECT_EQ(sim.Ask(""), "\r\n\r\n> ");
    EXPECT_EQ(sim.Ask("MODE"), Ok("MODE", {"MODE : NORMAL"}));
    EXPECT_EQ(sim.Wait(2s), 0);
    EXPECT_EQ(sim.TryWrite("\r\n"), EIO);
    EXPECT_EQ(sim.ReadFor(50ms), "");
    EXPECT_TRUE(sim.lineEnded());
  }
  {
    // At 38400 bit/s the 565 bytes of a LOG reply take about 147 ms.
    Sim sim({"--throttle"});
    ASSERT_TRUE(sim.Open());
    auto start = Clock::now();
    const std::string r = sim.Ask("LOG");
    EXPECT_EQ(r.size(), 565u);
    EXPECT_GE(Clock::now() - start, 130ms);
  }
}
