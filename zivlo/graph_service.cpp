#include "zivlo/graph_service.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <algorithm>
#include <cstring>

#include "zivlo/graph_editor.h"

namespace zivlo {

namespace {
lintor::GraphShare DefaultShare() {
    lintor::GraphShare s;
    s.Params = lintor::GraphParams::Defaults();
    s.MoveUnit = 1;
    return s;
}
}  // namespace

GraphService::GraphService(std::string blockName, QObject* parent)
    : QObject(parent), blockName_(std::move(blockName)), share_(DefaultShare()) {}

GraphService::~GraphService() {
    delete editor_;
}

bool GraphService::editing() const {
    return showPending_ || (editor_ && editor_->isVisible());
}

void GraphService::noteCaller() {
    emit clientSeen(calledFromDBus() ? message().service() : QString());
}

void GraphService::setBlockName(const QString& name) {
    const bool ok = name.startsWith(QLatin1Char('/')) && name.lastIndexOf(QLatin1Char('/')) == 0 &&
                    name.size() > 1 && name.size() <= 200;
    if (!ok) {
        if (calledFromDBus())
            sendErrorReply(QDBusError::InvalidArgs,
                           QStringLiteral("not a shared-memory name: %1").arg(name));
        return;
    }
    noteCaller();
    blockName_ = name.toStdString();
}

QString GraphService::problemText(int error) const {
    return QStringLiteral(
               "共有メモリ %1 を開けません（%2）。ツールとの受け渡しができないため、"
               "OKで結果を返すことはできません。")
        .arg(QString::fromStdString(blockName_), QString::fromLocal8Bit(std::strerror(error)));
}

void GraphService::LoadParams() {
    noteCaller();
    lintor::SharedBlock block(blockName_, lintor::SharedBlock::Mode::OpenExisting);
    if (block.Create() && block.Map()) {
        share_ = block.Read();
        blockProblem_.clear();
    } else {
        share_ = DefaultShare();
        blockProblem_ = problemText(block.lastError());
    }
}

void GraphService::ShowGraph() {
    noteCaller();
    // The call answers at once: the window is made, filled and drawn after
    // it has returned, so that the caller never waits on a redraw.
    const quint64 ticket = ++showTicket_;
    showPending_ = true;
    QMetaObject::invokeMethod(
        this, [this, ticket] { presentEditor(ticket); }, Qt::QueuedConnection);
}

void GraphService::presentEditor(quint64 ticket) {
    if (ticket != showTicket_) return;  // reset (or asked again) since
    showPending_ = false;
    if (!editor_) {
        editor_ = new GraphEditor;
        connect(editor_, &GraphEditor::designFinished, this, &GraphService::finish);
        // OK hands the design over through the block first; when that
        // fails the window stays open and says why.
        editor_->handOver = [this] {
            const lintor::GraphShare edited = editor_->editedShare();
            const QString problem = writeBlock(edited);
            if (problem.isEmpty()) share_ = edited;
            return problem;
        };
    }
    // A new exchange started while the window is open starts over with the
    // parameters taken last.
    editor_->load(share_);
    editor_->setBlockProblem(blockProblem_);
    editor_->setEventNo(eventNo_);
    editor_->setFullStep(fullStep_);
    placeEditor();
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
}

void GraphService::SetEvent(int eventNo, int x, int y, int width, int height, bool fullStep) {
    noteCaller();
    eventNo_ = eventNo;
    fullStep_ = fullStep;
    eventList_ = width > 0 && height > 0 ? QRect(x, y, width, height) : QRect();
}

// The first time in a run: the place the operator left the window in last
// time, or else beside the event list (to its right when the screen has
// room, else to its left), never over it. Afterwards the window stays
// where it is.
void GraphService::placeEditor() {
    if (placed_) return;
    placed_ = true;
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korima"),
                       QStringLiteral("zivlo"));
    const QByteArray saved = settings.value(QStringLiteral("designer/geometry")).toByteArray();
    if (!saved.isEmpty() && editor_->restoreGeometry(saved)) return;
    if (!eventList_.isValid()) return;
    QScreen* screen = QGuiApplication::screenAt(eventList_.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    editor_->move(PlaceBeside(eventList_, editor_->sizeHint().expandedTo(editor_->size()),
                              screen->availableGeometry()));
}

QPoint PlaceBeside(const QRect& list, const QSize& size, const QRect& room) {
    constexpr int kGap = 8;
    int x = list.right() + 1 + kGap;
    if (x + size.width() > room.right() + 1) {
        const int left = list.left() - kGap - size.width();
        // Left of the list when it fits there; else against the screen's
        // edge on the side with more room.
        if (left >= room.left())
            x = left;
        else if (list.left() - room.left() > room.right() - list.right())
            x = room.left();
        else
            x = std::max(room.left(), room.right() + 1 - size.width());
    }
    const int y =
        std::clamp(list.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    return {x, y};
}

void GraphService::rememberPlace() {
    if (!editor_) return;
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korima"),
                       QStringLiteral("zivlo"));
    settings.setValue(QStringLiteral("designer/geometry"), editor_->saveGeometry());
}

void GraphService::ResetGraph() {
    noteCaller();
    ++showTicket_;  // a window not yet shown is not shown
    showPending_ = false;
    status_ = 0;
    commands_ = {};
    share_ = DefaultShare();
    if (editor_ && editor_->isVisible()) {
        rememberPlace();
        editor_->hide();
        emit editingFinished();
    }
}

QString GraphService::writeBlock(const lintor::GraphShare& share) {
    lintor::SharedBlock block(blockName_, lintor::SharedBlock::Mode::OpenExisting);
    if (!block.Create() || !block.Map()) return problemText(block.lastError());
    block.Write(share);
    return {};
}

void GraphService::finish(bool accepted) {
    rememberPlace();
    if (accepted) {
        // The editor's hand-over (handOver) has written the block: it is
        // complete before the status says so.
        commands_ = editor_->editedCommands();
        status_ = 1;
    } else {
        status_ = -1;
    }
    emit editingFinished();
}

}  // namespace zivlo
