// lintor-cli: the commands, each run on a device line and an operator.
#pragma once

#include <cstddef>
#include <string>

#include "cli/cli_app.h"
#include "cli/cli_operator.h"
#include "cli/cli_options.h"
#include "link/link.h"
#include "model/app_state.h"

namespace lintor::cli {

// What a command works with.
struct Context {
    CliIo& io;
    Options& opt;
    Link& link;
    CliOperator& op;
    AppState state;
    const PdfWriter* writePdf = nullptr;
    std::string portName;  // the port as named on the command line, resolved
    // The mode the device was found in before a command that switches modes
    // for its work, and the mode of that work; restored after it.
    std::string foundMode = {};
    Mode workMode = Mode::None;
};

struct Command {
    int (*run)(Context&);
    std::size_t minArgs;
    std::size_t maxArgs;
    bool device;       // talks to the device
    const char* args;  // the arguments, as the usage line names them
};

// The command of that name, null for none.
const Command* FindCommand(const std::string& name);

// The mode a command puts the device in for its own work; None for commands
// that leave the mode alone (version brackets its own) or set it on purpose.
// report, which opens the port itself, keeps the mode on its own.
Mode WorkMode(const std::string& command);

// Puts the device back into the mode it was found in, as the version check's
// temporary SET bracket does: the found word, reply ignored.
void RestoreMode(Context& c);

}  // namespace lintor::cli
