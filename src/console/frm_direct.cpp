#include "console/frm_direct.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <string_view>

#include "commands/key_filters.h"
#include "ui/ui_setup.h"
#include "ui/window_place.h"

namespace lintor {

namespace {

constexpr int kCtrlT = 20;

// The box shows CR LF as one line break; the text itself keeps both. Every
// CR is left out, so that a piece of the text shows as its share of the whole.
QString displayText(std::string_view text) {
    QString s = QString::fromLatin1(text.data(), qsizetype(text.size()));
    s.remove(QLatin1Char('\r'));
    return s;
}

}  // namespace

frmDirect::frmDirect(WindowContext& context)
    : QWidget(context.parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ctx_(context) {
    setObjectName("frmDirect");
    setWindowTitle(QStringLiteral("コマンド発行"));
    resize(TwipsToPixels(7200), TwipsToPixels(4800));
    OfferNoMinimiseMaximise(this, FrameSize::Sizeable);

    lblCommand_ = new QLabel(QStringLiteral("コマンド"), this);
    lblCommand_->setObjectName("lblCommand");
    lblCommand_->setGeometry(TwipsToPixels(120), TwipsToPixels(180), TwipsToPixels(840),
                             TwipsToPixels(255));

    cboCommand_ = new QComboBox(this);
    cboCommand_->setObjectName("cboCommand");
    cboCommand_->setEditable(true);
    cboCommand_->setInsertPolicy(QComboBox::NoInsert);
    // No completion from the history: what is typed is what is sent.
    cboCommand_->setCompleter(nullptr);
    cboCommand_->setGeometry(TwipsToPixels(960), TwipsToPixels(120), TwipsToPixels(4200),
                             TwipsToPixels(330));
    // Keys reach the combo box, which hands them to its line edit directly:
    // the rules watch both.
    cboCommand_->installEventFilter(this);
    cboCommand_->lineEdit()->installEventFilter(this);

    cmdSend_ = new QPushButton(QStringLiteral("発行"), this);
    cmdSend_->setObjectName("cmdSend");
    cmdSend_->setGeometry(TwipsToPixels(5280), TwipsToPixels(90), TwipsToPixels(1680),
                          TwipsToPixels(375));
    cmdSend_->setAutoDefault(true);

    cmdList_ = new QPushButton(QStringLiteral("コマンド一覧から選ぶ"), this);
    cmdList_->setObjectName("cmdList");
    cmdList_->setGeometry(TwipsToPixels(5280), TwipsToPixels(90), TwipsToPixels(1680),
                          TwipsToPixels(375));
    cmdList_->setVisible(false);

    linStatic_ = new QFrame(this);
    linStatic_->setObjectName("linStatic");
    linStatic_->setFrameShape(QFrame::HLine);
    linStatic_->setFrameShadow(QFrame::Sunken);
    linStatic_->setGeometry(TwipsToPixels(120), TwipsToPixels(600), TwipsToPixels(6840),
                            TwipsToPixels(30));

    lblReceive_ = new QLabel(QStringLiteral("受信データ"), this);
    lblReceive_->setObjectName("lblReceive");
    lblReceive_->setGeometry(TwipsToPixels(120), TwipsToPixels(720), TwipsToPixels(1440),
                             TwipsToPixels(255));

    txtReceive_ = new QPlainTextEdit(this);
    txtReceive_->setObjectName("txtReceive");
    txtReceive_->setReadOnly(true);
    txtReceive_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtReceive_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtReceive_->setGeometry(TwipsToPixels(120), TwipsToPixels(1020), TwipsToPixels(6840),
                             TwipsToPixels(3120));
    txtReceive_->installEventFilter(this);

    cmdClear_ = new QPushButton(QStringLiteral("受信データクリア"), this);
    cmdClear_->setObjectName("cmdClear");
    cmdClear_->setGeometry(TwipsToPixels(120), TwipsToPixels(4260), TwipsToPixels(1935),
                           TwipsToPixels(375));
    cmdClear_->setAutoDefault(true);

    tmrReceive_ = new QTimer(this);
    tmrReceive_->setObjectName("tmrReceive");
    tmrReceive_->setInterval(kReceivePollMs);

    connect(cmdSend_, &QPushButton::clicked, this, &frmDirect::cmdSendClick);
    connect(cmdClear_, &QPushButton::clicked, this, &frmDirect::cmdClearClick);
    connect(cmdList_, &QPushButton::clicked, this, &frmDirect::cmdListClick);
    connect(tmrReceive_, &QTimer::timeout, this, &frmDirect::ReceivePoll);
    connect(cboCommand_, &QComboBox::editTextChanged, this, &frmDirect::commandChanged);
    connect(cboCommand_, &QComboBox::activated, this, &frmDirect::commandChanged);
    // Pasted or dropped text: hexadecimal digits only, at most 32 of them.
    connect(cboCommand_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString clean = QString::fromStdString(CleanConsoleCommand(text.toStdString()));
        if (clean == text) return;
        QLineEdit* edit = cboCommand_->lineEdit();
        const int cursor = edit->cursorPosition() - int(text.size() - clean.size());
        edit->setText(clean);
        edit->setCursorPosition(std::clamp(cursor, 0, int(clean.size())));
    });

    // Load: measure the layout, clear the flag, the banner.
    loadSize_ = size();
    loadCommandWidth_ = cboCommand_->width();
    loadReceiveSize_ = txtReceive_->size();
    loadSendLeft_ = cmdSend_->x();
    loadLineRight_ = linStatic_->geometry().right();
    loadClearTop_ = cmdClear_->y();
    // Never smaller than at load: the buttons stay in view.
    setMinimumSize(loadSize_);
    gblnIsCommandChanged = false;
    received_.setText(ConsoleBanner());
    showReceived();
    placeBelowMain();
}

void frmDirect::SetReceiveEnabled(bool on) {
    if (!on) {
        tmrReceive_->stop();
    } else if (!tmrReceive_->isActive()) {
        tmrReceive_->start();
    }
}

void frmDirect::FocusCommand() {
    cboCommand_->setFocus();
    cboCommand_->lineEdit()->selectAll();
}

void frmDirect::SetCommandFromBuilder(const std::string& command) {
    gblnIsCommandChanged = true;
    std::string text = "03" + command;
    if (text.size() <= 2) text.clear();
    cboCommand_->setEditText(QString::fromStdString(text));
    gblnIsCommandChanged = false;
}

void frmDirect::cmdSendClick() {
    cmdClear_->setFocus();
    cmdSend_->setEnabled(false);
    cboCommand_->setEnabled(false);
    const std::string text = cboCommand_->currentText().toStdString();
    // The whole reply goes in at the caret, which is at the end.
    const Outcome sent = SendDirectCommand(ctx_.link, text);
    received_.insertReply(sent.message);
    AddCommandHistory(text);
    showReceived();
    cmdSend_->setEnabled(true);
    cboCommand_->setEnabled(true);
    FocusCommand();
}

void frmDirect::cmdClearClick() {
    received_.clear();
    showReceived();
}

void frmDirect::cmdListClick() {
    CommandBuilderWindow* builder = ctx_.windows ? ctx_.windows->builder() : nullptr;
    if (!builder) return;
    builder->SetCommandList(CommandBuilderWindow::kDirectConsole);
    const std::string text = cboCommand_->currentText().toStdString();
    if (text.size() > 2) builder->SetParameter(text.substr(2));
    builder->SetPosition();
    builder->widget()->show();
}

void frmDirect::ReceivePoll() {
    Transport& port = ctx_.link.port();
    if (!port.isOpen()) return;
    const std::string text = port.readAll();
    if (text.empty()) return;
    const std::string before = received_.text();
    received_.appendPolled(text);
    const std::size_t dropped = before.size() + text.size() - received_.text().size();
    QScrollBar* bar = txtReceive_->verticalScrollBar();
    const bool holding = txtReceive_->textCursor().hasSelection() ||
                         QGuiApplication::mouseButtons() != Qt::NoButton ||
                         bar->value() < bar->maximum();
    if (!holding) {
        showReceived();
        return;
    }
    // The operator is selecting or reading further up: the text changes
    // around the selection and the view, which stay where they are.
    const QString gone = displayText(std::string_view(before).substr(0, dropped));
    const int top = bar->value() - int(gone.count(QLatin1Char('\n')));
    QTextCursor edit(txtReceive_->document());
    edit.beginEditBlock();
    edit.setPosition(0);
    edit.setPosition(int(gone.size()), QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    edit.movePosition(QTextCursor::End);
    edit.insertText(displayText(text));
    edit.endEditBlock();
    bar->setValue(std::max(0, top));
}

void frmDirect::AddCommandHistory(const std::string& text) {
    lintor::AddCommandHistory(history_, text);
    syncHistory();
}

void frmDirect::setReceivedText(const std::string& text) {
    received_.setText(text);
    showReceived();
}

void frmDirect::syncHistory() {
    const QString text = cboCommand_->currentText();
    const bool blocked = cboCommand_->blockSignals(true);
    cboCommand_->clear();
    for (const std::string& h : history_) cboCommand_->addItem(QString::fromStdString(h));
    cboCommand_->setEditText(text);
    cboCommand_->blockSignals(blocked);
}

// The whole text, with the caret and the view at its end.
void frmDirect::showReceived() {
    txtReceive_->setPlainText(displayText(received_.text()));
    txtReceive_->moveCursor(QTextCursor::End);
    txtReceive_->verticalScrollBar()->setValue(txtReceive_->verticalScrollBar()->maximum());
}

void frmDirect::commandChanged() {
    if (gblnIsCommandChanged) return;
    CommandBuilderWindow* builder = ctx_.windows ? ctx_.windows->builder() : nullptr;
    if (!builder) return;
    const std::string text = cboCommand_->currentText().toStdString();
    builder->SetParameter(text.size() < 3 ? std::string() : text.substr(2));
}

// KeyDown (Enter) and KeyPress of the command box; true when the key is
// dropped or used up.
bool frmDirect::commandKey(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        cmdSendClick();
        return true;
    }
    // Editing shortcuts are no typed characters; what they paste is cleaned.
    for (QKeySequence::StandardKey k :
         {QKeySequence::Paste, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::SelectAll,
          QKeySequence::Undo, QKeySequence::Redo}) {
        if (e->matches(k)) return false;
    }
    // Tab and Shift+Tab move on to the next control; Delete edits.
    if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab || e->key() == Qt::Key_Delete) {
        return false;
    }
    int ch = 0;
    if (e->key() == Qt::Key_Backspace) {
        ch = KeyBackspace;
    } else if (e->key() == Qt::Key_T && (e->modifiers() & Qt::ControlModifier)) {
        ch = kCtrlT;
    } else if (!e->text().isEmpty()) {
        ch = e->text().at(0).unicode();
    } else {
        return false;  // no character: arrows, Delete, Home, ...
    }
    QLineEdit* edit = cboCommand_->lineEdit();
    if (ch == kCtrlT) {
        cboCommand_->setEditText(QStringLiteral("TEST"));
        edit->setCursorPosition(int(edit->text().size()));
        return true;
    }
    if (ch != KeyBackspace &&
        !ConsoleKeyFits(std::size_t(edit->text().size()), std::size_t(edit->selectedText().size())))
        return true;
    if (ch > 0xFF || FilterHexKey(ch) == 0) return true;
    return false;
}

bool frmDirect::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cboCommand_ || watched == cboCommand_->lineEdit()) {
        if (event->type() == QEvent::KeyPress) return commandKey(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, cboCommand_->lineEdit(), &QLineEdit::selectAll);
        }
    } else if (watched == txtReceive_ && event->type() == QEvent::FocusIn) {
        txtReceive_->selectAll();
    }
    return QWidget::eventFilter(watched, event);
}

// Widening stretches the command area and the receive box; narrowing again
// takes the stretch back, down to the layout of load.
void frmDirect::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int dw = std::max(0, width() - loadSize_.width());
    cboCommand_->resize(loadCommandWidth_ + dw, cboCommand_->height());
    txtReceive_->resize(loadReceiveSize_.width() + dw, txtReceive_->height());
    cmdSend_->move(loadSendLeft_ + dw, cmdSend_->y());
    QRect line = linStatic_->geometry();
    line.setRight(loadLineRight_ + dw);
    linStatic_->setGeometry(line);
    const int receiveHeight = height() - (loadSize_.height() - loadReceiveSize_.height());
    if (receiveHeight > TwipsToPixels(750)) {
        txtReceive_->resize(txtReceive_->width(), receiveHeight);
        cmdClear_->move(cmdClear_->x(), height() - (loadSize_.height() - loadClearTop_));
    }
}

// Load: just below the main window's outer frame, at its left edge; the
// builder beside it follows once the window manager has framed the console.
void frmDirect::placeBelowMain() {
    if (!ctx_.parent) return;
    PlaceBelow(ctx_.parent, [this] {
        CommandBuilderWindow* builder = ctx_.windows ? ctx_.windows->frmCommand.loaded() : nullptr;
        if (builder && builder->IsShown()) builder->SetPosition();
    });
}

// No close box: only the mode change hides the console.
void frmDirect::closeEvent(QCloseEvent* event) {
    event->ignore();
}

}  // namespace lintor
