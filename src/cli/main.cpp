// lintor-cli: entry point on a real serial port.
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <iostream>
#include <memory>

#include "cli/cli_app.h"
#include "cli/pdf_report.h"
#include "link/serial_transport.h"

namespace {

volatile sig_atomic_t gSignal = 0;

// The first SIGINT or SIGTERM asks the run to stop after the line in flight;
// a second one ends the program at once (the handler resets itself).
void OnStopSignal(int sig) {
    gSignal = sig;
}

void CatchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a question waiting for its answer gives up; the
    // transaction's own wait runs to its end.
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Drawing a PDF needs the font database of a GUI application; it needs
    // no display.
    const bool drawing = std::find(args.begin(), args.end(), "report") != args.end();
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::unique_ptr<QCoreApplication> app = drawing
                                                ? std::make_unique<QGuiApplication>(argc, argv)
                                                : std::make_unique<QCoreApplication>(argc, argv);

    std::unique_ptr<lintor::SerialTransport> serial;
    auto factory = [&serial](const lintor::PortChoice& port, std::ostream&) -> lintor::Transport* {
        serial = std::make_unique<lintor::SerialTransport>(port.number > 0 ? port.number : 1);
        if (port.number == 0) serial->setDevicePath(port.path);
        return serial.get();
    };
    lintor::cli::CliIo io{
        std::cout, std::cerr, std::cin, isatty(STDIN_FILENO) == 1, isatty(STDERR_FILENO) == 1, [] {
            return static_cast<int>(gSignal);
        }};
    CatchStopSignals();
    const int rc = lintor::cli::RunCli(args, io, factory, lintor::cli::WritePdfPages);
    std::cout.flush();
    return rc;
}
