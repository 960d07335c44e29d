// The program's entry point: start-up, the event loop, shutdown.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "graph/dbus_graph_object.h"
#include "link/identity.h"
#include "link/serial_transport.h"
#include "shell/shell.h"
#include "ui/focus_return.h"
#include "ui/ui_setup.h"

namespace {

int gSignalPipe[2] = {-1, -1};

void onTerminate(int) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(gSignalPipe[0], &c, 1);
}

// The session ending (SIGTERM, SIGHUP) or Ctrl+C closes the main window the
// ordinary way, once the running operation and its messages are done, so that
// unsaved data is offered for saving and the shared block is released.
void closeOnTerminate(lintor::Shell& shell, QObject* owner) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [&shell] {
        char c;
        [[maybe_unused]] ssize_t n = ::read(gSignalPipe[1], &c, 1);
        shell.RequestClose();
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// --help and --version are answered before the window system is touched:
// they need no display. Gives true when one of them was answered.
bool answeredWithoutWindows(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("lintor %d.%d.%d (%s %s)\n", lintor::kVersionMajor, lintor::kVersionMinor,
                        lintor::kVersionRevision, std::string(lintor::kProgramTitle).c_str(),
                        lintor::programVersionText().c_str());
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "Usage: lintor [/C<n>] [FILE.OVX]\n"
                "\n"
                "%s: configure and commission an ORVO-7000 pulse controller on a serial port.\n"
                "\n"
                "  /C<n>, -C<n>   start with port COMn (1-9)\n"
                "  FILE.OVX       open this event file at start-up\n"
                "  -h, --help     show this text\n"
                "  --version      show the program's version\n"
                "\n"
                "lintor-cli does the same device work from a shell (lintor-cli --help).\n",
                std::string(lintor::kProgramTitle).c_str());
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (answeredWithoutWindows(argc, argv)) return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName("lintor");
    lintor::SetUpJapaneseUi(app);
    lintor::FocusReturn::Install(app);

    // The command line as one text, without the program's own name.
    QStringList args = QApplication::arguments();
    args.removeFirst();

    lintor::SerialTransport port(1);
    lintor::DBusGraphObjectFactory graphFactory;
    // "lintor [/C<n>] [FILE.OVX]": the file manager passes the file to open.
    const lintor::StartArguments start = lintor::SplitStartArguments(args);
    lintor::ShellOptions options;
    options.eventFile = start.eventFile;
    options.transport = &port;
    options.graphFactory = &graphFactory;
    lintor::Shell shell(options);
    closeOnTerminate(shell, &app);
    if (!shell.Start(start.commandLine)) return shell.exitCode();
    return QApplication::exec();
}
