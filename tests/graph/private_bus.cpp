/*
 * Runs a dbus-daemon of its own for one test, configured from files in a temporary directory. The
 * constructor makes the services folder, and addService drops .service files into it. start writes
 * the bus configuration, launches the daemon and reads back its address. connect then opens named
 * client connections to that address. The destructor disconnects those names before stopping the
 * daemon, so addService belongs before start and connect after it.
 */
#include "graph/private_bus.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace lintor::test {

PrivateBus::PrivateBus() {
    QDir(dir_.path()).mkpath(QStringLiteral("services"));
}

PrivateBus::~PrivateBus() {
    // Named connections are dropped before the daemon goes away, so none of them is left pointing
    // at a bus that has ended.
    for (const QString& c : connections_) QDBusConnection::disconnectFromBus(c);
    if (daemon_.state() != QProcess::NotRunning) {
        // The daemon is terminated first and killed only if it has not ended within 5 s; the last
        // wait reaps the killed process.
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) daemon_.kill();
        daemon_.waitForFinished(5000);
    }
}

void PrivateBus::addService(const QString& name, const QString& exec) {
    QFile f(dir_.filePath(QStringLiteral("services/%1.service").arg(name)));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(name, exec).toUtf8());
}

bool PrivateBus::start() {
    const QString conf = dir_.filePath(QStringLiteral("session.conf"));
    QFile f(conf);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = QStringLiteral("cannot write %1").arg(conf);
        return false;
    }
    f.write(
        QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <listen>unix:tmpdir=/tmp</listen>\n"
            "  <servicedir>%1</servicedir>\n"
            "  <policy context=\"default\">\n"
            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n"
            "    <allow own=\"*\"/>\n"
            "  </policy>\n"
            "</busconfig>\n")
            .arg(dir_.filePath(QStringLiteral("services")))
            .toUtf8());
    f.close();

    // Activated programs inherit this environment: no display needed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    daemon_.setProcessEnvironment(env);
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    // --nofork keeps the daemon as this QProcess's own child, so terminate reaches it.
    // --print-address=1 writes the bus address to standard output.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--config-file=") + conf, QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000)) {
        error_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
        return false;
    }
    // Waits for a whole address line, allowing up to 10 s per wait; a timeout reports whatever the
    // daemon wrote to standard error.
    while (!daemon_.canReadLine()) {
        if (!daemon_.waitForReadyRead(10000)) {
            error_ = QStringLiteral("dbus-daemon gave no address: ") +
                     QString::fromLocal8Bit(daemon_.readAllStandardError());
            return false;
        }
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    return !address_.isEmpty();
}

QDBusConnection PrivateBus::connect(const QString& connectionName) {
    // The name is remembered so the destructor can disconnect it; the address is only set once
    // start has succeeded.
    connections_ << connectionName;
    return QDBusConnection::connectToBus(address_, connectionName);
}

}  // namespace lintor::test
