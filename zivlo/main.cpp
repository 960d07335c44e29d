// zivlo: the graph program. A session-bus service, normally started by
// bus activation when the tool first asks for it.
//
//   zivlo [--block NAME] [--linger-ms N]
//     --block NAME     shared block to use until the tool names one (default:
//                      this user's session block, /KORIMA_ORVO-7000_GLOBAL_MEMORY
//                      with the user id and the session bus's id)
//     --linger-ms N    exit N ms after the last client has gone and no window
//                      is open (default 10000; 0 = stay until the bus goes)
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QTimer>
#include <cstdio>

#include "graph/dbus_graph_object.h"
#include "graph/graph_object.h"
#include "zivlo/graph_service.h"

namespace {

QString FromView(std::string_view v) {
    return QString::fromUtf8(v.data(), static_cast<int>(v.size()));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zivlo"));
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption blockOption(QStringLiteral("block"), QStringLiteral("Shared block name."),
                                   QStringLiteral("name"));
    QCommandLineOption lingerOption(
        QStringLiteral("linger-ms"),
        QStringLiteral("Exit this long after the last client (0: stay)."), QStringLiteral("ms"),
        QStringLiteral("10000"));
    parser.addOption(blockOption);
    parser.addOption(lingerOption);
    parser.process(app);
    bool lingerOk = false;
    const int lingerMs = parser.value(lingerOption).toInt(&lingerOk);
    if (!lingerOk || lingerMs < 0) {
        std::fprintf(stderr, "zivlo: --linger-ms needs a number of milliseconds\n");
        return 2;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "zivlo: no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }

    const std::string blockName = parser.isSet(blockOption)
                                      ? parser.value(blockOption).toStdString()
                                      : lintor::SessionBlockNameOn(bus, ::getuid());
    zivlo::GraphService service(blockName);
    if (!bus.registerObject(
            FromView(lintor::kGraphObjectPath), &service,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)) {
        std::fprintf(stderr, "zivlo: cannot register the object\n");
        return 1;
    }
    if (!bus.registerService(FromView(lintor::kGraphBusName))) {
        std::fprintf(stderr, "zivlo: %s is taken: %s\n", lintor::kGraphBusName.data(),
                     qPrintable(bus.lastError().message()));
        return 1;
    }

    // Leave some time after the last client has gone and no window is open.
    QDBusServiceWatcher clients;
    clients.setConnection(bus);
    clients.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(lingerMs);
    auto checkIdle = [&] {
        if (lingerMs == 0) return;
        if (clients.watchedServices().isEmpty() && !service.editing())
            idle.start();
        else
            idle.stop();
    };
    QObject::connect(&idle, &QTimer::timeout, &app, [&] {
        if (clients.watchedServices().isEmpty() && !service.editing()) app.quit();
    });
    QObject::connect(&service, &zivlo::GraphService::clientSeen, &app, [&](const QString& c) {
        if (!c.isEmpty() && !clients.watchedServices().contains(c)) {
            clients.addWatchedService(c);
            // It may have gone already between its call and now.
            if (!bus.interface()->isServiceRegistered(c).value()) clients.removeWatchedService(c);
        }
        checkIdle();
    });
    QObject::connect(&clients, &QDBusServiceWatcher::serviceUnregistered, &app,
                     [&](const QString& c) {
                         clients.removeWatchedService(c);
                         checkIdle();
                     });
    QObject::connect(&service, &zivlo::GraphService::editingFinished, &app, checkIdle);
    checkIdle();

    // The bus itself going away ends the program.
    QTimer busCheck;
    QObject::connect(&busCheck, &QTimer::timeout, &app, [&] {
        if (!bus.isConnected()) app.quit();
    });
    busCheck.start(1000);

    return app.exec();
}
