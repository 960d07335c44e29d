// The graph object over D-Bus (lintor_qtcore): zivlo on the session bus,
// started by bus activation from its .service file.
#pragma once

#include <QDBusConnection>
#include <QString>
#include <cstdint>
#include <string>

#include "graph/graph_object.h"
#include "graph/shared_block.h"

namespace lintor {

struct GraphAddress {
    QString service = QString::fromUtf8(kGraphBusName.data(), kGraphBusName.size());
    QString path = QString::fromUtf8(kGraphObjectPath.data(), kGraphObjectPath.size());
    QString interface = QString::fromUtf8(kGraphInterface.data(), kGraphInterface.size());
};

// Creation: asks the bus to start the service (activation), binds the
// object to the process that owns the name now, and checks that the object
// offers the interface. Calls go to that process only: once it has gone
// they fail with ServerUnavailable instead of starting a fresh one.
//   executable missing (Spawn.ExecFailed)            -> NotFound
//   no .service (ServiceUnknown), program exits,
//   interface missing (UnknownInterface), no bus     -> NotRegistered
//   object path missing (UnknownObject)              -> NotLoaded
class DBusGraphObjectFactory : public GraphObjectFactory {
public:
    explicit DBusGraphObjectFactory(QDBusConnection bus = QDBusConnection::sessionBus(),
                                    GraphAddress address = {});
    std::unique_ptr<GraphObject> Create(GraphError& error) override;

    // Call time-out in milliseconds.
    int timeoutMs = 5000;
    // The shared block of this session, handed to every object made (its
    // BlockName property); "" leaves the program on its own default.
    std::string blockName;

private:
    QDBusConnection bus_;
    GraphAddress address_;
};

// The identity of the bus (org.freedesktop.DBus.GetId); "" without one.
std::string BusId(const QDBusConnection& bus);
// The shared block of this user's session: SessionBlockName of the user id
// and the session bus's identity. Both the tool and the graph program come
// to the same name on the same bus.
std::string SessionBlockNameOn(const QDBusConnection& bus, uint32_t uid);

// The failure kind of a D-Bus error name seen on a member call.
GraphError GraphErrorFromDBus(const QString& errorName);

}  // namespace lintor
