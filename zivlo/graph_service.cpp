#include "zivlo/graph_service.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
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
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
}

void GraphService::ResetGraph() {
    noteCaller();
    ++showTicket_;  // a window not yet shown is not shown
    showPending_ = false;
    status_ = 0;
    commands_ = {};
    share_ = DefaultShare();
    if (editor_ && editor_->isVisible()) {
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
