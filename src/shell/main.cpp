// The program's entry point: start-up, the event loop, shutdown.
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <csignal>

#include "graph/dbus_graph_object.h"
#include "link/serial_transport.h"
#include "shell/shell.h"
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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("lintor");
    lintor::SetUpJapaneseUi(app);

    // The command line as one text, without the program's own name.
    QStringList args = QApplication::arguments();
    args.removeFirst();

    lintor::SerialTransport port(1);
    lintor::DBusGraphObjectFactory graphFactory;
    // The block shared with the graph program: this user's session's own,
    // and the graph program is told its name.
    graphFactory.blockName = lintor::SessionBlockNameOn(QDBusConnection::sessionBus(), ::getuid());
    // "lintor [/C<n>] [FILE.OVX]": the file manager passes the file to open.
    const lintor::StartArguments start = lintor::SplitStartArguments(args);
    lintor::ShellOptions options;
    options.eventFile = start.eventFile;
    options.transport = &port;
    options.graphFactory = &graphFactory;
    options.blockName = graphFactory.blockName;
    lintor::Shell shell(options);
    closeOnTerminate(shell, &app);
    if (!shell.Start(start.commandLine)) return shell.exitCode();
    return QApplication::exec();
}
