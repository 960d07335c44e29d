// The device's serial line on a real port (or a pseudo-terminal):
// 38400 bit/s, 8 data bits, no parity, 1 stop bit, no flow control.
#pragma once

#include <memory>
#include <string>

#include "link/transport.h"

class QSerialPort;

namespace lintor {

class SerialTransport : public Transport {
public:
    // Characters kept between two reads; more waits in the port until the next read.
    static constexpr int kReceiveBufferSize = 4096;

    // COMn, resolved through the port map (link/port_map.h) when opened.
    explicit SerialTransport(int portNumber = 1);
    ~SerialTransport() override;
    SerialTransport(const SerialTransport&) = delete;
    SerialTransport& operator=(const SerialTransport&) = delete;

    OpenStatus open() override;
    void close() override;
    bool isOpen() const override;

    int portNumber() const override { return number_; }
    // Also drops a device path set with setDevicePath.
    void setPortNumber(int n) override;

    // Uses this device file instead of the port map (only while closed).
    void setDevicePath(const std::string& path);
    // The device file that open() uses.
    std::string devicePath() const;

    bool write(const std::string& text) override;
    std::string readAll() override;
    // Blocks for exactly ms milliseconds, collecting what arrives meanwhile.
    void wait(int ms) override;

    // The last time the peer went away (the port was closed because of it).
    bool peerLost() const { return peerLost_; }

private:
    bool collect(int timeoutMs);
    void dropPort();

    std::unique_ptr<QSerialPort> port_;
    int number_ = 1;
    std::string fixedPath_;
    std::string rx_;
    bool peerLost_ = false;
};

// The operator's hint for a port they may not open.
inline constexpr const char* kPermissionHint =
    "You may not use this port. Add yourself to the group that owns it "
    "(usually dialout): sudo usermod -aG dialout $USER, then log out and in again.";

}  // namespace lintor
