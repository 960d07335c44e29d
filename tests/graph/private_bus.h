// A private session bus for one test: its own dbus-daemon with a service
// folder in a temporary directory, so that tests decide which programs the
// bus can activate.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace lintor::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();

    // Adds <name>.service with the given Exec line. Call before start().
    void addService(const QString& name, const QString& exec);
    // Starts the daemon and connects to it. False (with error()) on failure.
    bool start();
    // A new client connection (each one is its own bus client).
    QDBusConnection connect(const QString& connectionName);

    QString address() const { return address_; }
    QString error() const { return error_; }
    QString dir() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString error_;
    QStringList connections_;
};

}  // namespace lintor::test
