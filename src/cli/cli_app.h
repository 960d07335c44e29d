// lintor-cli: the tool's device operations from a shell.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "files/print_layout.h"
#include "link/port_map.h"
#include "link/transport.h"

namespace lintor::cli {

// A run stopped by a signal exits with 128 + the signal's number (130 for
// SIGINT, 143 for SIGTERM).
enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitUnreadable = 3 };

struct CliIo {
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    bool stdinIsTerminal = false;
    bool stderrIsTerminal = false;
    // The number of a signal (SIGINT, SIGTERM) that asked the run to stop, 0
    // while none did. Asked before every line sent to the device: the line in
    // flight is finished, nothing more of the command's work is sent.
    std::function<int()> pendingSignal = {};
};

// Gives the transport for the chosen port; it must outlive RunCli. A null
// result ends the run with a failure (the factory has said why on err).
using TransportFactory = std::function<Transport*(const PortChoice& port, std::ostream& err)>;

// Writes pages of text lines to a PDF file (landscape, the printout's
// margins, one fixed-pitch face): measures the room of a page, then asks
// `pages` for the pages laid out for it. Gives false with `error` set on
// failure.
using PdfWriter =
    std::function<bool(const std::string& path, const PageSource& pages, std::string& error)>;

// The usage text printed by --help.
std::string UsageText();

// Runs one command line (without the program name) and gives the exit code.
// `writePdf` serves "report --pdf"; without it that command fails.
int RunCli(const std::vector<std::string>& args, CliIo& io, const TransportFactory& makeTransport,
           const PdfWriter& writePdf = {});

}  // namespace lintor::cli
