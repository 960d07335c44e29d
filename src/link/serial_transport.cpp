#include "link/serial_transport.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>
#include <cerrno>

#include "link/port_discovery.h"
#include "link/port_map.h"

namespace lintor {
namespace {

// Whether this user may read and write the device file; the error text of a
// refused open depends on the language, this does not.
bool MayOpen(const std::string& path) {
    return ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0;
}

}  // namespace

SerialTransport::SerialTransport(int portNumber)
    : port_(std::make_unique<QSerialPort>()), number_(portNumber) {}

SerialTransport::~SerialTransport() {
    close();
}

void SerialTransport::setPortNumber(int n) {
    if (isOpen()) return;
    number_ = n;
    fixedPath_.clear();
}

void SerialTransport::setDevicePath(const std::string& path) {
    if (isOpen()) return;
    fixedPath_ = path;
}

std::string SerialTransport::devicePath() const {
    return fixedPath_.empty() ? PortPath(number_) : fixedPath_;
}

bool SerialTransport::isOpen() const {
    return port_->isOpen();
}

OpenStatus SerialTransport::open() {
    OpenStatus st;
    if (port_->isOpen()) return st;
    const std::string path = devicePath();
    if (path.empty()) {
        st.error = OpenError::NoSuchPort;
        st.detail = "COM" + std::to_string(number_) + " has no device file";
        return st;
    }
    port_->setPortName(QString::fromStdString(path));
    port_->setBaudRate(QSerialPort::Baud38400);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->setReadBufferSize(kReceiveBufferSize);
    errno = 0;
    if (!port_->open(QIODevice::ReadWrite)) {
        const int sysErr = errno;
        const QSerialPort::SerialPortError err = port_->error();
        const QString text = port_->errorString();
        st.detail = path + ": " + text.toStdString();
        if (err == QSerialPort::DeviceNotFoundError) {
            st.error = OpenError::NoSuchPort;
        } else if (err == QSerialPort::PermissionError && MayOpen(path)) {
            // Allowed to open it, yet refused: another program holds the
            // port's lock (or the port itself is busy).
            st.error = OpenError::InUse;
        } else if (err == QSerialPort::PermissionError) {
            st.error = OpenError::Other;
            st.code = EACCES;
            st.detail += ". ";
            st.detail += kPermissionHint;
        } else {
            st.error = OpenError::Other;
            st.code = sysErr != 0 ? sysErr : static_cast<int>(err);
        }
        st.reason = OpenFailureReason(st, path);
        port_->clearError();
        return st;
    }
    // A pseudo-terminal has no modem lines: failures here do not matter.
    port_->setDataTerminalReady(true);
    port_->setRequestToSend(true);
    port_->clearError();
    peerLost_ = false;
    rx_.clear();
    return st;
}

void SerialTransport::close() {
    if (port_->isOpen()) port_->close();
    port_->clearError();
    rx_.clear();
}

namespace {
// Errors after which the line is gone: a device unplugged or a peer that
// hung up. Qt reports a failed read of a hung-up terminal as ReadError or
// ResourceError depending on what the system said last.
bool LineLost(QSerialPort::SerialPortError e) {
    return e == QSerialPort::ResourceError || e == QSerialPort::ReadError ||
           e == QSerialPort::WriteError;
}
}  // namespace

void SerialTransport::dropPort() {
    peerLost_ = true;
    port_->close();
    port_->clearError();
}

bool SerialTransport::write(const std::string& text) {
    if (!port_->isOpen()) return false;
    const qint64 n = port_->write(text.data(), static_cast<qint64>(text.size()));
    if (n != static_cast<qint64>(text.size())) {
        if (LineLost(port_->error())) dropPort();
        return false;
    }
    // 38400 bit/s is about 0.26 ms a character; a stuck line gives up after a second.
    QElapsedTimer t;
    t.start();
    while (port_->bytesToWrite() > 0) {
        const int left = 1000 - static_cast<int>(t.elapsed());
        if (left <= 0 || !port_->waitForBytesWritten(left)) break;
    }
    if (port_->bytesToWrite() > 0 || LineLost(port_->error())) {
        if (LineLost(port_->error())) {
            dropPort();
        } else {
            port_->clear(QSerialPort::Output);
            port_->clearError();
        }
        return false;
    }
    port_->clearError();
    return true;
}

// Moves what the port holds into rx_, waiting up to timeoutMs for the first
// characters (0: only what is already there).
bool SerialTransport::collect(int timeoutMs) {
    if (!port_->isOpen()) return false;
    const qint64 room = kReceiveBufferSize - static_cast<qint64>(rx_.size());
    if (room <= 0) return false;
    if (port_->bytesAvailable() == 0 && !port_->waitForReadyRead(timeoutMs)) {
        if (LineLost(port_->error())) {
            dropPort();
        } else {
            port_->clearError();  // the expected TimeoutError
        }
        return false;
    }
    const QByteArray data = port_->read(room);
    rx_.append(data.constData(), static_cast<std::size_t>(data.size()));
    return !data.isEmpty();
}

std::string SerialTransport::readAll() {
    // Pull in what the kernel holds but the port has not read yet.
    for (int i = 0; i < 64 && port_->isOpen(); ++i) {
        const std::size_t before = rx_.size();
        if (!collect(0) || rx_.size() == before ||
            rx_.size() >= static_cast<std::size_t>(kReceiveBufferSize)) {
            break;
        }
    }
    std::string out;
    out.swap(rx_);
    return out;
}

void SerialTransport::wait(int ms) {
    if (ms <= 0) return;
    QElapsedTimer t;
    t.start();
    const qint64 endUs = ms * 1000LL;
    for (;;) {
        const qint64 leftUs = endUs - t.nsecsElapsed() / 1000;
        if (leftUs <= 0) break;
        const bool canRead =
            port_->isOpen() && rx_.size() < static_cast<std::size_t>(kReceiveBufferSize);
        if (canRead && leftUs >= 1000) {
            const qint64 before = t.nsecsElapsed();
            const bool got = collect(static_cast<int>(leftUs / 1000));
            // A read that failed at once (not a time-out) must not spin.
            if (!got && t.nsecsElapsed() - before < 500'000) QThread::usleep(500);
        } else {
            QThread::usleep(static_cast<unsigned long>(leftUs));
        }
    }
}

}  // namespace lintor
