// zivlo's object on the session bus: the command texts and the status of
// the current motion, and the three operations the tool calls.
#pragma once

#include <QDBusContext>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>
#include <array>
#include <string>

#include "graph/shared_block.h"
#include "model/graph_params.h"

namespace zivlo {

class GraphEditor;

// Where a window of this size opens beside the event list's frame on a
// screen with this room: to its right, else to its left, else against the
// edge of the side with more room; level with the list's top, on screen.
QPoint PlaceBeside(const QRect& list, const QSize& size, const QRect& room);

class GraphService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "jp.korima.Zivlo.Graph")
    Q_PROPERTY(QString Command1 READ command1)
    Q_PROPERTY(QString Command2 READ command2)
    Q_PROPERTY(QString Command3 READ command3)
    Q_PROPERTY(QString Command4 READ command4)
    Q_PROPERTY(int Status READ status WRITE setStatus)
    // The shared block this session's tool uses; the tool sets it right
    // after it has made its object.
    Q_PROPERTY(QString BlockName READ blockName WRITE setBlockName)

public:
    explicit GraphService(std::string blockName = std::string(lintor::kSharedBlockName),
                          QObject* parent = nullptr);
    ~GraphService() override;

    QString command1() const { return commands_[0]; }
    QString command2() const { return commands_[1]; }
    QString command3() const { return commands_[2]; }
    QString command4() const { return commands_[3]; }
    int status() const { return status_; }
    void setStatus(int status) { status_ = status; }
    QString blockName() const { return QString::fromStdString(blockName_); }
    // Refused (a D-Bus error to the caller) unless it is a shared-memory
    // name: a leading slash, no other, at most 200 characters.
    void setBlockName(const QString& name);

    // What went wrong with the block at the last LoadParams ("" nothing):
    // the designer shows it and keeps OK shut.
    const QString& blockProblem() const { return blockProblem_; }

    // The block as last taken from the shared memory (or as edited).
    const lintor::GraphShare& share() const { return share_; }
    // The editing window (created on the first ShowGraph).
    GraphEditor* editor() const { return editor_; }
    // The editing window is on screen.
    bool editing() const;

public Q_SLOTS:
    // Takes the parameters from the shared block (defaults when it is
    // missing or unreadable: the designer then says so).
    void LoadParams();
    // Shows the editing window with the parameters taken last. Returns at
    // once: the window comes up when the event loop next runs.
    void ShowGraph();
    // Forgets the current motion and closes the editing window.
    void ResetGraph();
    // The event the next window is for (0: none), the frame of the tool's
    // event list (width 0: not known) and the settings' step mode: the title
    // names the event, a window without a remembered place opens beside the
    // list, and the travel-unit calculator starts from the step mode.
    void SetEvent(int eventNo, int x, int y, int width, int height, bool fullStep);

Q_SIGNALS:
    // A client called a member (its unique bus name; empty when not over D-Bus).
    void clientSeen(const QString& client);
    // The editing window was closed (with a result or without).
    void editingFinished();

private:
    void noteCaller();
    void presentEditor(quint64 ticket);
    void placeEditor();
    void rememberPlace();
    void finish(bool accepted);
    // Writes the design into the block; the reason when it cannot.
    QString writeBlock(const lintor::GraphShare& share);
    QString problemText(int error) const;

    std::string blockName_;
    lintor::GraphShare share_;
    std::array<QString, 4> commands_;
    int status_ = 0;
    QString blockProblem_;
    GraphEditor* editor_ = nullptr;
    quint64 showTicket_ = 0;
    bool showPending_ = false;
    int eventNo_ = 0;
    bool fullStep_ = true;
    QRect eventList_;
    bool placed_ = false;
};

}  // namespace zivlo
