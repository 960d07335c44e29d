// lintor-cli: entry point on a real serial port.
#include <QCoreApplication>

#include <unistd.h>

#include <iostream>
#include <memory>

#include "cli/cli_app.h"
#include "link/serial_transport.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);

    std::unique_ptr<lintor::SerialTransport> serial;
    auto factory = [&serial](const lintor::PortChoice& port, std::ostream&) -> lintor::Transport* {
        serial = std::make_unique<lintor::SerialTransport>(port.number > 0 ? port.number : 1);
        if (port.number == 0) serial->setDevicePath(port.path);
        return serial.get();
    };
    lintor::cli::CliIo io{std::cout, std::cerr, std::cin, isatty(STDIN_FILENO) == 1,
                          isatty(STDERR_FILENO) == 1};
    const int rc = lintor::cli::RunCli(args, io, factory);
    std::cout.flush();
    return rc;
}
