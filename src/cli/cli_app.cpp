#include "cli/cli_app.h"

#include <cstdlib>
#include <ostream>

#include "cli/cli_commands.h"
#include "cli/cli_operator.h"
#include "cli/cli_options.h"
#include "cli/cli_render.h"
#include "link/identity.h"
#include "link/link.h"
#include "link/modes.h"
#include "model/app_state.h"
#include "model/program_info.h"

namespace lintor::cli {
namespace {

// Thrown when a line is about to be sent after a signal asked the run to stop.
struct Interrupted {
    int signal;
};

// The device line of one run. Before each line it asks whether a signal came
// (the line in flight is always finished); it notes the last event line
// ("REGIST nn" or "DELETE nn") the device accepted.
class RunTransport : public Transport {
public:
    RunTransport(Transport& inner, std::function<int()> pending)
        : inner_(inner), pending_(std::move(pending)) {}
    OpenStatus open() override { return inner_.open(); }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    int portNumber() const override { return inner_.portNumber(); }
    void setPortNumber(int n) override { inner_.setPortNumber(n); }
    // Called once, before the first line of the command's own work.
    void beforeFirstLine(std::function<void()> first) { first_ = std::move(first); }

    bool write(const std::string& text) override {
        if (first_) {
            auto first = std::move(first_);
            first_ = nullptr;
            first();
        }
        if (!stopping_ && pending_) {
            if (const int sig = pending_(); sig != 0) {
                stopping_ = true;  // the lines that restore the mode may go
                throw Interrupted{sig};
            }
        }
        eventLine_ = 0;
        if (text.rfind("REGIST ", 0) == 0 || text.rfind("DELETE ", 0) == 0) {
            eventLine_ = std::strtol(text.substr(7, 2).c_str(), nullptr, 16);
        }
        return inner_.write(text);
    }
    std::string readAll() override {
        std::string reply = inner_.readAll();
        if (eventLine_ > 0 && CheckResponse(SplitReply(reply)).empty()) lastEvent_ = eventLine_;
        eventLine_ = 0;
        return reply;
    }
    void wait(int ms) override { inner_.wait(ms); }

    // The last event the device accepted from a REGIST or DELETE line, 0 for none.
    int lastEventAccepted() const { return lastEvent_; }
    // The signal that came, checked once more after the work (0: none).
    int pendingSignal() const { return pending_ ? pending_() : 0; }

private:
    Transport& inner_;
    std::function<int()> pending_;
    std::function<void()> first_;
    bool stopping_ = false;
    int eventLine_ = 0;
    int lastEvent_ = 0;
};

}  // namespace

int RunCli(const std::vector<std::string>& args, CliIo& io, const TransportFactory& makeTransport,
           const PdfWriter& writePdf) {
    Options opt;
    try {
        bool help = false;
        opt = ParseOptions(args, help);
        if (help) {
            io.out << UsageText();
            return kExitOk;
        }
        if (opt.showVersion) {
            io.out << kProgram << " " << ToolVersion() << " (" << kProgramTitle << " "
                   << programVersionText() << ")\n";
            return kExitOk;
        }
    } catch (const UsageError& e) {
        io.err << kProgram << ": " << e.text << "\n"
               << "Try '" << kProgram << " --help' for more information.\n";
        return kExitUsage;
    }

    const PortChoice port = ParsePortArgument(opt.port);
    if (!port.ok) {
        io.err << kProgram << ": " << port.error << "\n";
        return kExitUsage;
    }

    const AnswerPolicy policy = opt.yes                         ? AnswerPolicy::Yes
                                : opt.no || !io.stdinIsTerminal ? AnswerPolicy::No
                                                                : AnswerPolicy::Ask;
    // With --json, or a file written to standard output ("-"), standard output
    // carries that alone and the messages go to standard error.
    const bool dataOnStdout = opt.json || (opt.command == "acquire" && opt.args[0] == "-") ||
                              (opt.command == "report" && opt.pdf == "-");
    CliOperator op(dataOnStdout ? io.err : io.out, io.err, io.in, policy, io.stderrIsTerminal,
                   opt.progress);

    const Command& cmd = *FindCommand(opt.command);
    Transport* transport = makeTransport(port, io.err);
    if (!transport) return kExitFailed;
    if (cmd.device) {
        const OpenStatus st = transport->open();
        if (!st.ok()) {
            io.err << kProgram << ": " << (port.path.empty() ? opt.port : port.path) << ": "
                   << PrintableText(portSettingFailure(st).text) << "\n";
            if (!st.detail.empty()) io.err << st.detail << "\n";
            return opt.command == "diff" ? kExitUnreadable : kExitFailed;
        }
    }
    RunTransport line(*transport, io.pendingSignal);
    Link link(line);
    Context c{
        io,
        opt,
        link,
        op,
        AppState{},
        &writePdf,
        port.number > 0 ? "COM" + std::to_string(port.number) + " (" + port.path + ")" : port.path};
    int rc = kExitFailed;
    int signal = 0;
    try {
        if (cmd.device && WorkMode(opt.command) != Mode::None) {
            // The mode is asked for only when the command goes to the device
            // (not for a file that cannot be read).
            c.workMode = WorkMode(opt.command);
            line.beforeFirstLine([&c] { c.foundMode = QueryDeviceMode(c.link); });
        }
        rc = cmd.run(c);
        signal = line.pendingSignal();
    } catch (const Interrupted& stop) {
        signal = stop.signal;
    }
    if (signal != 0) {
        op.ProgressHide();
        io.out << std::flush;
        io.err << kProgram << ": interrupted";
        if (opt.command == "register") {
            const int n = line.lastEventAccepted();
            if (n > 0) {
                io.err << " after event " << n << ": the device holds events 1-" << n
                       << " of the file";
            } else {
                io.err << " before event 1: the device holds none of the file's events";
            }
        }
        io.err << "\n";
        rc = 128 + signal;
    }
    try {
        RestoreMode(c);
    } catch (const Interrupted&) {
    }
    io.out << std::flush;
    transport->close();
    return rc;
}

}  // namespace lintor::cli
