// The serial transport against a pseudo-terminal whose master side plays the device.
#include "link/serial_transport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QSerialPort>
#include <chrono>
#include <string>
#include <thread>

#include "link/link.h"

namespace lintor {
namespace {

// A pseudo-terminal in raw mode; the test holds the master.
class Pty {
public:
    // If posix_openpt, grantpt or unlockpt fails, construction stops with both the slave and the
    // path unset, so ok() reports false. cfmakeraw turns off echo and CR/LF translation, so bytes
    // pass through unchanged.
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        path_ = ptsname(master_);
        termios t{};
        tcgetattr(master_, &t);
        cfmakeraw(&t);
        tcsetattr(master_, TCSANOW, &t);
        // Hold the slave too, so that the master sees no hang-up while the
        // transport has it closed.
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    }
    ~Pty() { hangUp(); }
    const std::string& path() const { return path_; }
    bool ok() const { return master_ >= 0 && slave_ >= 0; }

    // The ASSERT fails the test on a short write and returns from send.
    void send(const std::string& s) {
        ASSERT_EQ(::write(master_, s.data(), s.size()), (ssize_t)s.size());
    }
    // What the transport wrote, waiting up to ms for the first bytes.
    std::string receive(int ms = 500) {
        std::string out;
        pollfd p{master_, POLLIN, 0};
        // After the first bytes, each later poll waits only 20 ms, so a reply sent in pieces is
        // gathered until a 20 ms gap.
        while (poll(&p, 1, out.empty() ? ms : 20) > 0 && (p.revents & POLLIN)) {
            char buf[512];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    // Descriptors are set to -1 after closing, so a second hangUp or the destructor closes nothing
    // twice.
    void hangUp() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
        slave_ = master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

// A separate descriptor on the slave reads the line settings the transport applied: 38400 baud, 8
// data bits, no parity, one stop bit and no hardware flow control.
TEST(SerialTransport, OpensAPtyWithTheFixedLineSettings) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SerialTransport t(7);
    t.setDevicePath(pty.path());
    EXPECT_EQ(t.devicePath(), pty.path());
    EXPECT_EQ(t.portNumber(), 7);
    ASSERT_TRUE(t.open().ok());
    EXPECT_TRUE(t.isOpen());
    termios tio{};
    int fd = ::open(pty.path().c_str(), O_RDONLY | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(tcgetattr(fd, &tio), 0);
    ::close(fd);
    EXPECT_EQ(cfgetospeed(&tio), B38400);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(tio.c_cflag & PARENB);
    EXPECT_FALSE(tio.c_cflag & CSTOPB);
    EXPECT_FALSE(tio.c_cflag & CRTSCTS);
    t.close();
    EXPECT_FALSE(t.isOpen());
}

// The port is never opened here; SendCommand opens it. The device answers in two pieces 30 ms
// apart, and both must land in the one reply.
TEST(SerialTransport, TransactionCollectsTheWholeReplyAndWaitsItsFullTime) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SerialTransport t(1);
    t.setDevicePath(pty.path());
    Link link(t);
    std::thread device([&] {
        std::string got = pty.receive();
        EXPECT_EQ(got, "MODE\r\n");
        pty.send("MODE\r\nOK\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        pty.send("MODE:SET\r\n\r\n> ");
    });
    QElapsedTimer timer;
    timer.start();
    const std::string reply = link.SendCommand("MODE\r\n", 150);
    const qint64 took = timer.elapsed();
    device.join();
    EXPECT_EQ(reply, "MODE\r\nOK\r\nMODE:SET\r\n\r\n> ");
    EXPECT_GE(took, 150);  // no end-of-reply detection: the whole wait is spent
    EXPECT_TRUE(t.isOpen());
}

// The first transaction opens the port, and receive(50) drains its "\r\n" from the master. Text
// then arrives while no transaction runs, and the sleep lets it reach the transport before the
// next command. The reply must hold only what the device sent after that command.
TEST(SerialTransport, TextArrivingBetweenTransactionsIsNotPartOfTheNextReply) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SerialTransport t(1);
    t.setDevicePath(pty.path());
    Link link(t);
    EXPECT_EQ(link.SendCommand("\r\n", 20), "");
    pty.receive(50);
    pty.send("late tail of an earlier reply\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::thread device([&] {
        pty.receive();
        pty.send("\r\n\r\n> ");
    });
    const std::string reply = link.SendCommand("\r\n", 80);
    device.join();
    EXPECT_EQ(reply, "\r\n\r\n> ");
}

// wait(100) gives all 5000 bytes time to arrive. One readAll returns 4096 of them, and the next
// returns the remaining 904.
TEST(SerialTransport, ReceiveBufferHoldsAtMost4096CharactersTheRestComesWithTheNextRead) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SerialTransport t(1);
    t.setDevicePath(pty.path());
    ASSERT_TRUE(t.open().ok());
    const std::string big(5000, 'x');
    pty.send(big);
    t.wait(100);
    const std::string first = t.readAll();
    EXPECT_EQ(first.size(), 4096u);
    const std::string rest = t.readAll();
    EXPECT_EQ(first.size() + rest.size(), big.size());
}

// A port that cannot open still costs each transaction its full wait, and it returns an empty
// reply.
TEST(SerialTransport, MissingPortIsNoSuchPortAndTransactionsStillTakeTheirWait) {
    SerialTransport t(1);
    t.setDevicePath("/dev/does-not-exist-lintor");
    const OpenStatus st = t.open();
    EXPECT_EQ(st.error, OpenError::NoSuchPort);
    EXPECT_FALSE(t.isOpen());
    Link link(t);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(link.SendCommand("MODE\r\n", 40), "");
    EXPECT_GE(timer.elapsed(), 40);
    EXPECT_FALSE(t.write("x"));
}

// The child takes the port through QSerialPort and reports through the pipe whether its open
// worked. The parent tries its own open only after that byte arrives, while the child is still
// asleep holding the lock. The child is killed and reaped right after.
TEST(SerialTransport, PortHeldByAnotherProgramIsInUse) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // Another program: a child process that holds the port through the same lock.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QSerialPort other(QString::fromStdString(pty.path()));
        char ok = other.open(QIODevice::ReadWrite) ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::sleep(5);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    SerialTransport t(1);
    t.setDevicePath(pty.path());
    const OpenStatus st = t.open();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(st.error, OpenError::InUse) << st.detail;
}

// A port name of this test's own: the terminal's number may be handed to
// another test's terminal as soon as this one is gone.
std::string PortLink(const Pty& pty, const char* tag) {
    // The pid and tag keep names apart between test runs and tests. Any leftover link of the same
    // name is removed first, because symlink fails on an existing name.
    const std::string link = "/tmp/lintor-serial-test-" + std::to_string(::getpid()) + "-" + tag;
    ::unlink(link.c_str());
    EXPECT_EQ(::symlink(pty.path().c_str(), link.c_str()), 0);
    return link;
}

// The device sends "partial", then removes the port's name and hangs up in the middle of the 200
// ms wait. The transaction must still last its full wait, keep the partial text, close the port
// and set peerLost.
TEST(SerialTransport, PeerGoneMidWaitClosesThePortWithoutHangingAndLaterOpensRetry) {
    auto pty = std::make_unique<Pty>();
    ASSERT_TRUE(pty->ok());
    const std::string path = PortLink(*pty, "gone");
    SerialTransport t(1);
    t.setDevicePath(path);
    Link link(t);
    std::thread device([&] {
        pty->receive();
        pty->send("partial");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::unlink(path.c_str());  // unplugged: the port's name goes too
        pty->hangUp();
    });
    QElapsedTimer timer;
    timer.start();
    const std::string reply = link.SendCommand("LOG\r\n", 200);
    device.join();
    EXPECT_GE(timer.elapsed(), 200);
    EXPECT_LT(timer.elapsed(), 5000);  // generous bound: only proves there is no hang
    // Only the start is compared, so nothing is required of the bytes after the hang-up.
    EXPECT_EQ(reply.substr(0, 7), "partial");
    EXPECT_FALSE(t.isOpen());
    EXPECT_TRUE(t.peerLost());
    // The next transaction tries to open again; the pty is gone, so nothing comes back.
    EXPECT_EQ(link.SendCommand("\r\n", 20), "");
    EXPECT_FALSE(t.isOpen());
}

// After the device is unplugged, a transaction closes the port. A new pty is then put behind the
// same name, and the next SendCommand reopens it without an explicit open().
TEST(SerialTransport, DevicePluggedBackInIsReopenedByTheNextTransaction) {
    auto first = std::make_unique<Pty>();
    ASSERT_TRUE(first->ok());
    const std::string link = PortLink(*first, "replug");
    SerialTransport t(1);
    t.setDevicePath(link);
    Link l(t);
    ASSERT_TRUE(t.open().ok());
    ::unlink(link.c_str());
    first->hangUp();
    EXPECT_EQ(l.SendCommand("\r\n", 20), "");
    EXPECT_FALSE(t.isOpen());

    Pty second;  // the same port name, a new device behind it
    ASSERT_TRUE(second.ok());
    ::unlink(link.c_str());
    // The name was already removed above; the second unlink is there so symlink cannot fail on an
    // existing name.
    ASSERT_EQ(::symlink(second.path().c_str(), link.c_str()), 0);
    std::thread device([&] {
        second.receive();
        second.send("\r\n\r\n> ");
    });
    EXPECT_EQ(l.SendCommand("\r\n", 100), "\r\n\r\n> ");
    device.join();
    EXPECT_TRUE(t.isOpen());
    ::unlink(link.c_str());
}

TEST(SerialTransport, PortNumberGoesThroughThePortMap) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    // The variable is set before construction, so SerialTransport(5) looks up its path through the
    // port map.
    setenv("LINTOR_COM5", pty.path().c_str(), 1);
    SerialTransport t(5);
    EXPECT_EQ(t.devicePath(), pty.path());
    EXPECT_TRUE(t.open().ok());
    // setPortNumber has no effect while the port is open. After close, 6 takes the default path
    // /dev/ttyUSB5.
    t.setPortNumber(6);  // refused while open
    EXPECT_EQ(t.portNumber(), 5);
    t.close();
    t.setPortNumber(6);
    EXPECT_EQ(t.devicePath(), "/dev/ttyUSB5");
    unsetenv("LINTOR_COM5");
}

}  // namespace
}  // namespace lintor
