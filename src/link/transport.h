// The device's serial line as the core sees it: open/close, write a text,
// block for a number of milliseconds, read everything received.
#pragma once

#include <string>

namespace lintor {

enum class OpenError {
    None,        // opened
    InUse,       // another program holds the port (8005)
    NoSuchPort,  // the port does not exist (8002)
    Other,       // any other failure; see OpenStatus::code
};

struct OpenStatus {
    OpenError error = OpenError::None;
    int code = 0;             // platform error number for OpenError::Other
    std::string detail = {};  // human-readable detail (never shown in message boxes)
    std::string reason = {};  // why, in the operator's words: shown as a second line
                              // under the port failure message ("" when unknown)
    bool ok() const { return error == OpenError::None; }
};

class Transport {
public:
    virtual ~Transport() = default;

    virtual OpenStatus open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // COMn is port number n. Changing it is only allowed while closed.
    virtual int portNumber() const = 0;
    virtual void setPortNumber(int n) = 0;

    // Returns false when the text could not be written.
    virtual bool write(const std::string& text) = 0;
    // Everything received so far (possibly empty); empties the receive buffer.
    virtual std::string readAll() = 0;
    // Blocks the calling thread for ms milliseconds.
    virtual void wait(int ms) = 0;
};

}  // namespace lintor
