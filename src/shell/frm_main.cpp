/*
 * Builds the main window and turns user actions into signals and callbacks for the shell. The
 * window holds the menus, three mode radio buttons, a status bar with one text and a 500 ms probe
 * timer. Each menu item carries an "available" property. Its enabled state is that flag, and for
 * the five file items also the window-wide file switch, so either setting can disable an item
 * without losing the other. Mode clicks emit modeSelected, state changes emit minimised or
 * restored, timer ticks emit probeTick, and a close first asks onClose.
 */
#include "shell/frm_main.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>

#include "model/program_info.h"
#include "ui/ui_setup.h"

namespace lintor {

namespace {

// isFileItem matches actions against these objectNames, so an action renamed away from them would
// drop out of the file-item gating.
const char* const kFileItems[] = {"mnuFileNew", "mnuFileLoad", "mnuFileSave", "mnuFileCompare",
                                  "mnuFilePrint"};

bool isFileItem(const QString& name) {
    for (const char* n : kFileItems) {
        if (name == n) return true;
    }
    return false;
}

}  // namespace

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
    setObjectName("frmMain");
    // An explicit length is passed because a string_view need not be null-terminated.
    setWindowTitle(QString::fromUtf8(kProgramTitle.data(), qsizetype(kProgramTitle.size())));

    // Menus.
    QMenu* file = menuBar()->addMenu("ファイル(&F)");
    file->setObjectName("mnuFile");
    menu_.mnuFileNew = addItem(file, "mnuFileNew", "新規作成(&N)");
    menu_.mnuFileLoad = addItem(file, "mnuFileLoad", "ファイルを開く(&O)");
    menu_.mnuFileSave = addItem(file, "mnuFileSave", "名前を付けてファイルに保存(&A)");
    file->addSeparator();
    menu_.mnuFileGetLastError = addItem(file, "mnuFileGetLastError", "最新エラーコード取得(&E)");
    menu_.mnuFileErrorLog = addItem(file, "mnuFileErrorLog", "ORVO-7000動作ログ表示(&L)");
    file->addSeparator();
    menu_.mnuFileCompare = addItem(file, "mnuFileCompare", "ORVO-7000の設定とファイルを比較(&C)");
    file->addSeparator();
    menu_.mnuFilePrint = addItem(file, "mnuFilePrint", "印刷(&P)");
    file->addSeparator();
    menu_.mnuFileExit = addItem(file, "mnuFileExit", "終了(&X)");
    QMenu* option = menuBar()->addMenu("オプション(&O)");
    option->setObjectName("mnuOption");
    menu_.mnuOptionComm = addItem(option, "mnuOptionComm", "通信設定(&C)");
    menu_.mnuOptionReset = addItem(option, "mnuOptionReset", "リセット(&R)");
    menu_.mnuOptionInit = addItem(option, "mnuOptionInit", "ORVO-7000を出荷時状態に戻す(&D)");
    QMenu* help = menuBar()->addMenu("ヘルプ(&H)");
    help->setObjectName("mnuHelp");
    menu_.mnuHelpHelp = addItem(help, "mnuHelpHelp", "ヘルプ(&H)");
    menu_.mnuHelpVersion = addItem(help, "mnuHelpVersion", "バージョン情報(&A)");
    // Help is marked unavailable from the start, so updateItem keeps it disabled.
    setItemAvailable(menu_.mnuHelpHelp, false);

    // The mode frame.
    auto* central = new QWidget(this);
    central->setObjectName("frmMain_client");
    fraMode_ = new QGroupBox("モード", central);
    fraMode_->setObjectName("fraMode");
    auto* modes = new QHBoxLayout(fraMode_);
    const char* words[] = {"SET", "DIRECT", "NORMAL"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(words[i], fraMode_);
        b->setObjectName(QString("optMode_%1").arg(i));
        b->setMinimumWidth(TwipsToPixels(1300));
        modes->addWidget(b);
        optMode_[i] = b;
        // Only the button being switched on emits, so one mode change gives one modeSelected even
        // though two buttons toggle.
        connect(b, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) emit modeSelected(i);
        });
    }
    modes->addStretch();
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(TwipsToPixels(120), TwipsToPixels(60), TwipsToPixels(120),
                            TwipsToPixels(60));
    row->addWidget(fraMode_);
    row->addStretch();
    setCentralWidget(central);

    // The status bar: one text; a click on it clears it.
    staMain_ = new QStatusBar(this);
    staMain_->setObjectName("staMain");
    staMain_->setSizeGripEnabled(false);
    auto* text = new QLabel(staMain_);
    text->setObjectName("staMain_text");
    staMain_->addWidget(text, 1);
    // The filter goes on both the bar and its label, since a click on the label reaches the label
    // rather than the bar.
    staMain_->installEventFilter(this);
    text->installEventFilter(this);
    setStatusBar(staMain_);

    // The connection probe: 500 ms, off until the port state switches it on.
    tmrComm_ = new QTimer(this);
    tmrComm_->setObjectName("tmrComm");
    // The timer is created stopped; nothing in this window starts it.
    tmrComm_->setInterval(500);
    connect(tmrComm_, &QTimer::timeout, this, &frmMain::probeTick);

    // The width is fixed in twips; the height is taken from the size hint once the menus, mode
    // frame and status bar exist.
    setFixedSize(TwipsToPixels(10320), sizeHint().height());
}

QAction* frmMain::addItem(QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    // Every new item starts available; updateItem recomputes the enabled state from this property.
    a->setProperty("available", true);
    return a;
}

QAction* frmMain::menuItem(const QString& name) const {
    return findChild<QAction*>(name);
}

void frmMain::updateItem(QAction* item) {
    bool on = item->property("available").toBool();
    // A file item is enabled only when both its own flag and fileItemsOn_ are true.
    if (isFileItem(item->objectName())) on = on && fileItemsOn_;
    item->setEnabled(on);
}

void frmMain::setItemAvailable(QAction* item, bool available) {
    if (!item) return;
    item->setProperty("available", available);
    updateItem(item);
}

void frmMain::setFileItemsEnabled(bool on) {
    fileItemsOn_ = on;
    for (const char* n : kFileItems) {
        if (QAction* a = menuItem(n)) updateItem(a);
    }
}

void frmMain::SetDefaultSetting() {
    // setChecked emits toggled, which emits modeSelected(0) as a click would; if SET is already
    // checked, nothing is emitted.
    optMode_[0]->setChecked(true);
}

int frmMain::modeIndex() const {
    for (int i = 0; i < 3; ++i) {
        if (optMode_[i]->isChecked()) return i;
    }
    return -1;
}

void frmMain::setStatusText(const QString& text) {
    // The label is found by objectName on each call, so it must keep the name staMain_text given
    // in the constructor.
    staMain_->findChild<QLabel*>("staMain_text")->setText(text);
}

QString frmMain::statusText() const {
    return staMain_->findChild<QLabel*>("staMain_text")->text();
}

void frmMain::closeEvent(QCloseEvent* event) {
    // An unset onClose lets the window close; a false result ignores the event and the window
    // stays open.
    if (onClose && !onClose()) {
        event->ignore();
        return;
    }
    event->accept();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    // Any state change that leaves the window not minimised, such as a restore to the normal
    // state, emits restored.
    if (isMinimized()) {
        wasMinimised_ = true;
        emit minimised();
    } else {
        wasMinimised_ = false;
        emit restored();
    }
}

// The first show is a resize like a restore: the other windows are put into
// their normal state and enabled.
void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show that is not minimised emits restored; later shows after a hide emit
    // nothing here.
    if (shownOnce_ || isMinimized()) return;
    shownOnce_ = true;
    emit restored();
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        (watched == staMain_ || watched->objectName() == "staMain_text")) {
        // Any mouse button press on the bar or its label clears the text, and the event is still
        // passed on to the base filter.
        setStatusText(QString());
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace lintor
