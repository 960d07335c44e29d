/*
 * Talks to the graph program over D-Bus. The factory starts the service by bus activation, looks
 * up the unique name that owns it, introspects the object path to confirm the interface, and sets
 * BlockName when one is given; only then does it hand out a DBusGraphObject bound to that unique
 * name. Each object member becomes a blocking method call or a Properties Get/Set on that owner.
 * Every failure is turned into a GraphError by GraphErrorFromDBus, and NoReply is split by whether
 * the owner is still on the bus.
 */
#include "graph/dbus_graph_object.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QXmlStreamReader>

namespace lintor {

namespace {

const QString kDBus = QStringLiteral("org.freedesktop.DBus");
const QString kDBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");

// True only for an exact standard error name, "org.freedesktop.DBus.Error." followed by the
// suffix; an empty name matches nothing.
bool ErrorIs(const QString& name, const char* suffix) {
    return name == QStringLiteral("org.freedesktop.DBus.Error.") + QLatin1String(suffix);
}

// The failure kind of a start-up (activation) error.
GraphError CreationError(const QString& name) {
    // Unlike GraphErrorFromDBus, a ServiceUnknown from activation falls through to NotRegistered
    // here, because at start-up it means the service cannot be activated.
    if (ErrorIs(name, "Spawn.ExecFailed") || ErrorIs(name, "Spawn.FileInvalid"))
        return GraphError::NotFound;
    // No .service file, the program exits or fails to take the name, no bus.
    return GraphError::NotRegistered;
}

class DBusGraphObject : public GraphObject {
public:
    DBusGraphObject(QDBusConnection bus, QString owner, GraphAddress address, int timeoutMs)
        : bus_(std::move(bus)),
          owner_(std::move(owner)),
          a_(std::move(address)),
          timeout_(timeoutMs) {}

    // Any property value that QVariant converts to a whole number is accepted; one that does not
    // convert gives Other.
    GraphError GetStatus(int32_t& status) override {
        QVariant v;
        if (auto e = get(QStringLiteral("Status"), v); e != GraphError::None) return e;
        bool ok = false;
        const qlonglong s = v.toLongLong(&ok);
        if (!ok) return GraphError::Other;
        status = static_cast<int32_t>(s);
        return GraphError::None;
    }
    // The 16-bit status is widened to int and wrapped in QDBusVariant, because Properties.Set
    // takes its value as a variant.
    GraphError SetStatus(int16_t status) override {
        QDBusMessage reply;
        return call(kProperties, QStringLiteral("Set"),
                    {a_.interface, QStringLiteral("Status"),
                     QVariant::fromValue(QDBusVariant(static_cast<int>(status)))},
                    reply);
    }
    GraphError GetCommand(int index, std::string& text) override {
        // An index outside 1..4 fails with Other before any bus traffic, and a reply that is not a
        // string is also Other.
        if (index < 1 || index > 4) return GraphError::Other;
        QVariant v;
        if (auto e = get(QStringLiteral("Command%1").arg(index), v); e != GraphError::None)
            return e;
        if (v.metaType().id() != QMetaType::QString) return GraphError::Other;
        text = v.toString().toStdString();
        return GraphError::None;
    }
    GraphError LoadParams() override { return method(QStringLiteral("LoadParams")); }
    GraphError ShowGraph() override { return method(QStringLiteral("ShowGraph")); }
    GraphError ResetGraph() override { return method(QStringLiteral("ResetGraph")); }
    GraphError SetEvent(int eventNo, const std::optional<GraphPlace>& list,
                        bool fullStep) override {
        // Without a known place the program receives four zeros for the frame.
        const GraphPlace p = list.value_or(GraphPlace{});
        QDBusMessage reply;
        return call(a_.interface, QStringLiteral("SetEvent"),
                    {eventNo, p.x, p.y, p.width, p.height, fullStep}, reply);
    }

private:
    GraphError method(const QString& name) {
        QDBusMessage reply;
        return call(a_.interface, name, {}, reply);
    }
    // Properties.Get answers with one variant argument, which is unwrapped from QDBusVariant so
    // that callers see the plain value.
    GraphError get(const QString& property, QVariant& value) {
        QDBusMessage reply;
        if (auto e = call(kProperties, QStringLiteral("Get"), {a_.interface, property}, reply);
            e != GraphError::None)
            return e;
        if (reply.arguments().size() != 1) return GraphError::Other;
        value = reply.arguments().at(0).value<QDBusVariant>().variant();
        return GraphError::None;
    }
    GraphError call(const QString& interface, const QString& member, const QList<QVariant>& args,
                    QDBusMessage& reply) {
        // Sent to the process that made the object, never to the well-known
        // name: a vanished server must not be replaced silently.
        QDBusMessage m = QDBusMessage::createMethodCall(owner_, a_.path, interface, member);
        m.setArguments(args);
        // With auto-start off, a call to a vanished owner fails instead of launching the service
        // anew.
        m.setAutoStartService(false);
        reply = bus_.call(m, QDBus::Block, timeout_);
        if (reply.type() == QDBusMessage::ReplyMessage) return GraphError::None;
        GraphError e = GraphErrorFromDBus(reply.errorName());
        // If the unique owner is still registered, the call only timed out (Other). If it is gone,
        // or the bus interface is unavailable, the result is ServerUnavailable, which is what
        // makes GraphExchange re-create the object.
        if (ErrorIs(reply.errorName(), "NoReply")) {
            // A time-out, or the server went away during the call.
            e = bus_.interface() && bus_.interface()->isServiceRegistered(owner_).value()
                    ? GraphError::Other
                    : GraphError::ServerUnavailable;
        }
        return e;
    }

    QDBusConnection bus_;
    QString owner_;
    GraphAddress a_;
    int timeout_;
};

}  // namespace

// Asks the bus daemon for its identity, waiting at most two seconds; a disconnected bus, an error
// reply or a reply without exactly one argument gives "".
std::string BusId(const QDBusConnection& bus) {
    if (!bus.isConnected()) return {};
    QDBusMessage m =
        QDBusMessage::createMethodCall(kDBus, kDBusPath, kDBus, QStringLiteral("GetId"));
    const QDBusMessage reply = bus.call(m, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return {};
    return reply.arguments().at(0).toString().toStdString();
}

std::string SessionBlockNameOn(const QDBusConnection& bus, uint32_t uid) {
    return SessionBlockName(uid, BusId(bus));
}

// Any name not listed below, "" included, maps to Other.
GraphError GraphErrorFromDBus(const QString& name) {
    if (ErrorIs(name, "ServiceUnknown") || ErrorIs(name, "NameHasNoOwner"))
        return GraphError::ServerUnavailable;
    if (ErrorIs(name, "UnknownObject")) return GraphError::NotLoaded;
    if (ErrorIs(name, "UnknownInterface") || ErrorIs(name, "UnknownMethod") ||
        ErrorIs(name, "UnknownProperty"))
        return GraphError::NotRegistered;
    if (ErrorIs(name, "Spawn.ExecFailed") || ErrorIs(name, "Spawn.FileInvalid"))
        return GraphError::NotFound;
    return GraphError::Other;
}

DBusGraphObjectFactory::DBusGraphObjectFactory(QDBusConnection bus, GraphAddress address)
    : bus_(std::move(bus)), address_(std::move(address)) {}

std::unique_ptr<GraphObject> DBusGraphObjectFactory::Create(GraphError& error) {
    // Preset so that the disconnected-bus return below reports NotRegistered.
    error = GraphError::NotRegistered;
    if (!bus_.isConnected()) return nullptr;

    // Start the program (bus activation) unless it runs already.
    QDBusMessage start = QDBusMessage::createMethodCall(kDBus, kDBusPath, kDBus,
                                                        QStringLiteral("StartServiceByName"));
    start.setArguments({address_.service, 0u});
    // A reply means the service is running, whether it was started now or was already running.
    QDBusMessage started = bus_.call(start, QDBus::Block, timeoutMs);
    if (started.type() != QDBusMessage::ReplyMessage) {
        error = CreationError(started.errorName());
        return nullptr;
    }
    // The unique owner is taken now so that later calls reach this process only; a failed or empty
    // lookup means nothing holds the name.
    QDBusReply<QString> owner = bus_.interface()->serviceOwner(address_.service);
    if (!owner.isValid() || owner.value().isEmpty()) {
        error = GraphError::NotRegistered;
        return nullptr;
    }

    // The object must exist and offer the interface.
    QDBusMessage probe = QDBusMessage::createMethodCall(
        owner.value(), address_.path, kIntrospectable, QStringLiteral("Introspect"));
    probe.setAutoStartService(false);
    QDBusMessage xml = bus_.call(probe, QDBus::Block, timeoutMs);
    if (xml.type() != QDBusMessage::ReplyMessage || xml.arguments().size() != 1) {
        const GraphError e = GraphErrorFromDBus(xml.errorName());
        // Only a missing object path stays NotLoaded; every other introspection failure is
        // reported as NotRegistered.
        error = e == GraphError::NotLoaded ? GraphError::NotLoaded : GraphError::NotRegistered;
        return nullptr;
    }
    // Interfaces named at the top level of the description.
    QXmlStreamReader reader(xml.arguments().at(0).toString());
    bool hasInterface = false;
    bool hasAnyInterface = false;
    // The root node is depth 1, so only its direct interface children are at depth 2. For
    // <node><interface name="a"/><node><interface name="b"/></node></node>, only "a" is seen.
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 2 && reader.name() == QLatin1String("interface")) {
                hasAnyInterface = true;
                if (reader.attributes().value(QLatin1String("name")) == address_.interface)
                    hasInterface = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Malformed XML rejects the object, whatever interfaces were found before the error.
    if (reader.hasError()) {
        error = GraphError::NotRegistered;
        return nullptr;
    }
    if (!hasInterface) {
        // A path with nothing on it (only, perhaps, children) is a missing object.
        error = !hasAnyInterface ? GraphError::NotLoaded : GraphError::NotRegistered;
        return nullptr;
    }
    // The program works on this session's block.
    if (!blockName.empty()) {
        QDBusMessage set = QDBusMessage::createMethodCall(owner.value(), address_.path, kProperties,
                                                          QStringLiteral("Set"));
        set.setArguments({address_.interface, QStringLiteral("BlockName"),
                          QVariant::fromValue(QDBusVariant(QString::fromStdString(blockName)))});
        set.setAutoStartService(false);
        const QDBusMessage done = bus_.call(set, QDBus::Block, timeoutMs);
        if (done.type() != QDBusMessage::ReplyMessage) {
            error = GraphError::NotRegistered;
            return nullptr;
        }
    }
    error = GraphError::None;
    // The object takes the time-out in effect now, so a later change to timeoutMs affects only
    // objects made afterwards.
    return std::make_unique<DBusGraphObject>(bus_, owner.value(), address_, timeoutMs);
}

}  // namespace lintor
