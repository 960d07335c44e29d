#include "zivlo/graph_service.h"

#include <QDBusConnection>
#include <QDBusMessage>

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
    return editor_ && editor_->isVisible();
}

void GraphService::noteCaller() {
    emit clientSeen(calledFromDBus() ? message().service() : QString());
}

void GraphService::LoadParams() {
    noteCaller();
    lintor::SharedBlock block(blockName_, lintor::SharedBlock::Mode::OpenExisting);
    share_ = block.Create() && block.Map() ? block.Read() : DefaultShare();
}

void GraphService::ShowGraph() {
    noteCaller();
    if (!editor_) {
        editor_ = new GraphEditor;
        connect(editor_, &GraphEditor::designFinished, this, &GraphService::finish);
    }
    // A new exchange started while the window is open starts over with the
    // parameters taken last.
    editor_->load(share_);
    editor_->show();
    editor_->raise();
    editor_->activateWindow();
}

void GraphService::ResetGraph() {
    noteCaller();
    status_ = 0;
    commands_ = {};
    share_ = DefaultShare();
    if (editor_ && editor_->isVisible()) {
        editor_->hide();
        emit editingFinished();
    }
}

bool GraphService::writeBlock() {
    lintor::SharedBlock block(blockName_, lintor::SharedBlock::Mode::OpenExisting);
    if (!block.Create() || !block.Map()) return false;
    block.Write(share_);
    return true;
}

void GraphService::finish(bool accepted) {
    if (accepted) {
        share_ = editor_->editedShare();
        commands_ = editor_->editedCommands();
        // The block is complete before the status says so; without the
        // block there is no result to hand over.
        status_ = writeBlock() ? 1 : -1;
    } else {
        status_ = -1;
    }
    emit editingFinished();
}

}  // namespace zivlo
