// The program's entry point: start-up, the event loop, shutdown.
#include <QApplication>
#include <QStringList>

#include "graph/dbus_graph_object.h"
#include "link/serial_transport.h"
#include "shell/shell.h"
#include "shell/ui_setup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("lintor");
    lintor::SetUpJapaneseUi(app);

    // The command line as one text, without the program's own name.
    QStringList args = QApplication::arguments();
    args.removeFirst();

    lintor::SerialTransport port(1);
    lintor::DBusGraphObjectFactory graphFactory;
    lintor::ShellOptions options;
    options.transport = &port;
    options.graphFactory = &graphFactory;
    lintor::Shell shell(options);
    if (!shell.Start(args.join(' '))) return shell.exitCode();
    return QApplication::exec();
}
