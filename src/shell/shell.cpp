#include "shell/shell.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include "events/frm_regist.h"
#include "link/identity.h"
#include "link/maintenance.h"
#include "link/modes.h"
#include "model/program_info.h"
#include "shell/frm_about.h"
#include "shell/frm_comm.h"
#include "shell/frm_main.h"
#include "shell/frm_progress.h"
#include "sync/ask_user.h"
#include "sync/compare.h"
#include "ui/gui_operator.h"
#include "ui/ui_setup.h"
#include "ui/window_place.h"

namespace lintor {

namespace {

// A graph program that cannot be made: start-up reports the object as not loaded.
class NoGraphFactory : public GraphObjectFactory {
public:
    std::unique_ptr<GraphObject> Create(GraphError& error) override {
        error = GraphError::Other;
        return nullptr;
    }
};

// The nine windows that follow the main window's minimise and restore.
const char* const kFollowers[] = {"frmRegist", "frmEvents", "frmDirect", "frmCommand", "frmAbout",
                                  "frmCOMM",   "frmLog",    "frmORVO",   "frmOrigin"};

}  // namespace

Shell::Shell(const ShellOptions& options)
    : link(*options.transport, this),
      graph(options.graphFactory ? *options.graphFactory
                                 : *(noGraph_ = std::make_unique<NoGraphFactory>())),
      block(options.blockName),
      transport_(*options.transport),
      lockPath_(options.lockFile.isEmpty() ? DefaultLockFile() : options.lockFile),
      eventFile_(options.eventFile) {
    if (options.op) {
        op_ = options.op;
    } else {
        guiOp_ = std::make_unique<GuiOperator>();
        op_ = guiOp_.get();
    }
    registry_ = std::make_unique<WindowRegistry>(WindowContext{
        state, link, *op_, nullptr, nullptr, [this] { return main_ ? OuterFrame(main_) : QRect(); },
        [this](int n) {
            if (regist_) regist_->ReadEvent(n);
        }});
    registry_->context().readAllEvents = [this] {
        if (regist_) regist_->ReadAllEvents();
    };
    if (options.registerWindows) {
        options.registerWindows(*registry_);
    } else {
        RegisterWindows(*registry_);
    }
}

Shell::~Shell() {
    if (!shutDown_ && main_) Shutdown();
    delete main_.data();
}

QString Shell::DefaultLockFile() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + "/lintor.lock";
}

QWidget* Shell::window(const QString& name) const {
    if (name == "frmMain") return main_;
    auto it = windows_.find(name);
    if (it != windows_.end()) return it->second.data();
    return registry_->loadedWidget(name.toUtf8().constData());
}

bool Shell::graphStartupFailed(GraphError e) {
    std::optional<Message> m = GraphStartupMessage(e);
    if (!m) return false;
    op_->Show(*m);
    Shutdown();
    exitCode_ = 3;
    return true;
}

StartArguments SplitStartArguments(const QStringList& arguments) {
    StartArguments result;
    QStringList rest;
    for (const QString& a : arguments) {
        const bool file = QFileInfo(a).isFile() || a.endsWith(".ovx", Qt::CaseInsensitive);
        if (file && result.eventFile.isEmpty()) {
            result.eventFile = a;
        } else {
            rest << a;
        }
    }
    result.commandLine = rest.join(' ');
    return result;
}

bool Shell::Start(const QString& arguments) {
    // 1. One instance per user.
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        std::string text = std::string(kProgramTitle) + "の二重起動は禁止されています。";
        qint64 pid = 0;
        QString host, app;
        if (lock_->getLockInfo(&pid, &host, &app) && pid > 0) {
            // Name the running one, so that the operator can find it (or end it).
            text += "\r\n起動中の" + std::string(kProgramTitle) + "（プロセスID " +
                    std::to_string(pid) + "）をお使いください。";
        }
        lock_.reset();
        op_->Show(Info(text));
        exitCode_ = 1;
        return false;
    }
    // 2, 3. The block shared with the graph program.
    if (!block.Create()) {
        op_->Show(SharedBlock::CreateFailedMessage());
        exitCode_ = 2;
        return false;
    }
    if (!block.Map()) {
        op_->Show(SharedBlock::MapFailedMessage());
        block.Close();
        exitCode_ = 2;
        return false;
    }
    main_ = new frmMain;
    registry_->context().parent = main_;
    wireMain();
    // 5, 6. The graph program's object.
    if (graphStartupFailed(graph.Create())) return false;
    if (graphStartupFailed(graph.ResetGraph())) return false;
    // 7. The firmware check talks to COM1: the command line is read after it.
    CheckDeviceVersion(link, *op_);
    // 8. "/C<n>" or "-C<n>".
    applyCommandLine(link, arguments.toStdString());
    // 9, 10. Load the windows hidden.
    placeMain();
    loadWindows();
    // 11. SET mode: event list shown, port opened, probe started.
    main_->SetDefaultSetting();
    if (link.mode() == Mode::Set && !transport_.isOpen()) {
        OpenStatus st = transport_.open();
        if (!st.ok()) {
            if (std::optional<Message> m = startupPortFailure(st)) op_->Show(*m);
        }
    }
    // An event file given on the command line (opened from the file manager).
    if (!eventFile_.isEmpty() && regist_) regist_->OpenEventFile(eventFile_);
    // 12.
    main_->show();
    main_->raise();
    main_->activateWindow();
    followFrame();
    return true;
}

namespace {
// The top-left corner of the primary screen's available area.
QPoint ScreenTopLeft() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().topLeft() : QPoint();
}
}  // namespace

// The main window at the top-left of the screen's available area (its outer
// frame, title bar included, when a window manager frames it).
void Shell::placeMain() {
    if (QGuiApplication::primaryScreen()) {
        const QPoint topLeft = ScreenTopLeft();
        // Marked as placed by the program even where it already is, so that
        // a window manager keeps the position instead of choosing its own.
        main_->move(topLeft + QPoint(1, 0));
        main_->move(topLeft);
    }
}

// The event list opens just below the main window's outer frame.
void Shell::placeWorkWindows() {
    if (regist_) {
        PlaceWindow(
            regist_, [this](QSize) { return BelowFrame(OuterFrame(main_)); }, main_);
    }
}

// A window manager frames the main window some time after it is shown; until
// then its outer frame is not known. The main window and the event list are
// placed once more when it is (or after a second without one).
void Shell::followFrame() {
    PlaceWindow(
        main_, [](QSize) { return ScreenTopLeft(); }, nullptr,
        [this] {
            if (!main_ || shutDown_) return;
            placeWorkWindows();
        });
}

// The editor and its tool windows stay above the event list: when the list
// comes to the front (a click on it), they are brought up over it again,
// without taking the focus.
bool Shell::eventFilter(QObject* watched, QEvent* event) {
    // The type first: during the list's own destruction it is no longer a
    // frmRegist, and the guarded pointer must not be read then.
    if (event->type() == QEvent::WindowActivate && watched == regist_) {
        for (const char* name : {"frmEvents", "frmOrigin", "frmCommand"}) {
            QWidget* w = window(name);
            if (w && w->isVisible() && !w->isMinimized()) w->raise();
        }
    }
    return QObject::eventFilter(watched, event);
}

QWidget* Shell::loadWindow(const QString& name) {
    QWidget* w = nullptr;
    if (name == "frmRegist") {
        regist_ = new frmRegist(state, link, *op_, main_);
        regist_->installEventFilter(this);
        wireGraphExchange();
        w = regist_;
    } else if (name == "frmAbout") {
        about_ = new frmAbout(main_);
        w = about_;
    } else if (name == "frmCOMM") {
        comm_ = new frmCOMM(main_);
        comm_->onOk = [this](int port) {
            if (std::optional<Message> m = applyPortSetting(link, port)) {
                op_->Show(*m);
                return false;
            }
            return true;
        };
        w = comm_;
    } else if (name == "frmProgress") {
        progress_ = new frmProgress(main_);
        if (guiOp_) guiOp_->setProgressWindow(progress_);
        w = progress_;
    } else {
        const QByteArray n = name.toUtf8();
        if (!registry_->load(n.constData())) return nullptr;
        w = registry_->loadedWidget(n.constData());
        if (w) w->hide();
        return w;
    }
    if (w) {
        w->hide();
        windows_[name] = w;
    }
    return w;
}

void Shell::loadWindows() {
    for (const char* name : kLoadOrder) loadWindow(name);
    // The work windows open just below the main window.
    placeWorkWindows();
    main_->setItemAvailable("mnuFileErrorLog", registry_->frmLog.available());
    main_->setItemAvailable("mnuFilePrint", bool(registry_->PrintAllEvents));
    if (!regist_) return;
    // The editor and the settings window, when this build has them.
    if (registry_->frmEvents.available()) {
        regist_->setEditHook([this](bool firstCommand) { openEditor(firstCommand); });
    }
    if (registry_->frmORVO.available()) regist_->setSettingsHook([this] { openSettings(); });
    // A shown editor does not keep a form of an event the table no longer holds.
    regist_->setEventsChangedHook([this] {
        if (EventEditorWindow* ed = registry_->frmEvents.loaded()) ed->EventsChanged();
    });
}

void Shell::openEditor(bool firstCommand) {
    EventEditorWindow* ed = registry_->editor();
    if (!ed) return;
    if (firstCommand) ed->SelectCommandBox(0);
    state.gintEventNo = state.gintSelectedRow;
    ed->ReadEvent(state.gintEventNo);
    ed->ShowToolWindow();
    QWidget* w = ed->widget();
    w->show();
    w->raise();
    w->activateWindow();
    ed->FocusOk();
}

void Shell::openSettings() {
    DetailedSettingsWindow* settings = registry_->settings();
    if (!settings) return;
    settings->ReadObjectData();
    QWidget* w = settings->widget();
    w->show();
    w->raise();
    w->activateWindow();
}

QWidget* Shell::ensureWindow(const QString& name) {
    if (QWidget* w = window(name)) return w;
    return loadWindow(name);
}

void Shell::wireGraphExchange() {
    exchange_ = std::make_unique<GraphExchange>(state, graph, block, *op_);
    exchange_->onEventChanged = [this](int n) {
        if (regist_) regist_->ReadEvent(n);
    };
    // The graph program opens beside the event list, not over it.
    exchange_->eventListPlace = [this]() -> std::optional<GraphPlace> {
        if (!regist_ || !regist_->isVisible()) return std::nullopt;
        const QRect r = OuterFrame(regist_);
        return GraphPlace{r.x(), r.y(), r.width(), r.height()};
    };
    regist_->setGraphHook([this] {
        exchange_->Start(state.gintSelectedRow);
        followGraphTimer();
    });
    connect(regist_->tmrGraph(), &QTimer::timeout, this, &Shell::GraphTick);
}

void Shell::GraphTick() {
    if (!regist_ || !exchange_) return;
    regist_->tmrGraph()->stop();
    exchange_->Tick(state.gintSelectedRow);
    followGraphTimer();
}

// tmrGraph runs while the exchange says so.
void Shell::followGraphTimer() {
    if (!regist_ || !exchange_) return;
    QTimer* t = regist_->tmrGraph();
    if (!exchange_->timerEnabled()) {
        t->stop();
    } else if (!t->isActive()) {
        t->start();
    }
}

void Shell::wireMain() {
    main_->onClose = [this] { return Shutdown(); };
    connect(main_, &frmMain::modeSelected, this, &Shell::ChangeMode);
    connect(main_, &frmMain::probeTick, this, &Shell::Probe);
    connect(main_, &frmMain::minimised, this, &Shell::MinimiseAll);
    connect(main_, &frmMain::restored, this, &Shell::RestoreAll);
    const frmMain::Menu& m = main_->menu();
    connect(m.mnuFileNew, &QAction::triggered, this, [this] {
        if (regist_) regist_->cmdNewClick();
    });
    connect(m.mnuFileLoad, &QAction::triggered, this, [this] {
        if (regist_) regist_->cmdFileLoadClick();
    });
    connect(m.mnuFileSave, &QAction::triggered, this, [this] {
        if (regist_) regist_->cmdFileSaveClick();
    });
    connect(m.mnuFileGetLastError, &QAction::triggered, this,
            [this] { ShowLastError(link, *op_); });
    connect(m.mnuFileErrorLog, &QAction::triggered, this, &Shell::onLog);
    connect(m.mnuFileCompare, &QAction::triggered, this, &Shell::onCompare);
    connect(m.mnuFilePrint, &QAction::triggered, this, [this] {
        if (registry_->PrintAllEvents) registry_->PrintAllEvents(registry_->context());
    });
    connect(m.mnuFileExit, &QAction::triggered, main_, &QWidget::close);
    connect(m.mnuOptionComm, &QAction::triggered, this, &Shell::onComm);
    connect(m.mnuOptionReset, &QAction::triggered, this, [this] { MenuReset(link, *op_); });
    connect(m.mnuOptionInit, &QAction::triggered, this, [this] { FactoryInitialize(link, *op_); });
    connect(m.mnuHelpVersion, &QAction::triggered, this, &Shell::onVersion);
    main_->setItemAvailable("mnuFileErrorLog", false);
    main_->setItemAvailable("mnuFilePrint", false);
}

void Shell::setProbeEnabled(bool on) {
    if (!main_) return;
    QTimer* t = main_->tmrComm();
    if (!on) {
        t->stop();
    } else if (!t->isActive()) {
        t->start();
    }
}

void Shell::setReceiveEnabled(bool on) {
    if (ConsoleWindow* console = registry_->frmDirect.loaded()) console->SetReceiveEnabled(on);
}

void Shell::showWindow(const char* name, bool show) {
    if (QWidget* w = window(name)) {
        if (show) {
            w->show();
            w->raise();
        } else {
            w->hide();
        }
    }
}

void Shell::ChangeMode(int index) {
    static constexpr Mode kModes[] = {Mode::Set, Mode::Direct, Mode::Normal};
    if (index < 0 || index > 2 || !main_) return;
    const Mode mode = kModes[index];
    link.setMode(mode);
    changeDeviceMode(link, *op_, mode, [this, index](const std::string& status) {
        if (!status.empty()) main_->setStatusText(toQt(status));
        for (const char* name : {"frmEvents", "frmCOMM", "frmORVO", "frmOrigin"}) {
            showWindow(name, false);
        }
        if (index == 0) {
            showWindow("frmDirect", false);
            showWindow("frmCommand", false);
            showWindow("frmRegist", true);
        } else if (index == 1) {
            showWindow("frmRegist", false);
            showWindow("frmDirect", true);
            showWindow("frmCommand", true);
            abandonGraphExchange();
            if (ConsoleWindow* console = registry_->frmDirect.loaded()) console->ShowBuilder();
        } else {
            for (const char* name : {"frmRegist", "frmDirect", "frmCommand"})
                showWindow(name, false);
            abandonGraphExchange();
        }
        main_->setFileItemsEnabled(index == 0);
    });
    if (index == 0 && regist_) {
        regist_->activateWindow();
        if (QWidget* b = regist_->findChild<QWidget*>("cmdRegist")) b->setFocus();
    } else if (index == 1) {
        if (ConsoleWindow* console = registry_->frmDirect.loaded()) {
            console->widget()->activateWindow();
            console->FocusCommand();
        }
    }
    main_->setStatusText(QString());
    link.SetCommState();
}

void Shell::Probe() {
    if (!main_) return;
    ProbeResult r = probeConnection(link);
    main_->setStatusText(toQt(r.status));
    if (!r.connected) state.gblnIsConfigChanged = true;
}

// Only the windows that are shown are minimised and, later, restored: a
// state change on a hidden window would map it. The tool windows that a
// window manager does not minimise with the main window (they offer no
// minimise of their own) are hidden while it is minimised.
void Shell::MinimiseAll() {
    for (const char* name : kFollowers) {
        QWidget* w = window(name);
        if (!w) continue;
        w->setEnabled(false);
        if (!w->isVisible()) continue;
        if (w->inherits("QDialog")) {  // shown modally: minimised with the main window
            w->setWindowState(w->windowState() | Qt::WindowMinimized);
        } else {
            hiddenWhileMinimised_.emplace_back(w);
            w->hide();
        }
    }
    abandonGraphExchange();
}

// An open exchange ends without a result: tmrGraph stops, ResetGraph.
void Shell::abandonGraphExchange() {
    if (exchange_) {
        exchange_->Abandon();
        followGraphTimer();
    } else {
        graph.ResetGraph();
    }
}

void Shell::RestoreAll() {
    for (const char* name : kFollowers) {
        if (QWidget* w = window(name)) {
            if (w->isVisible() && (w->windowState() & Qt::WindowMinimized)) {
                w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
            }
            w->setEnabled(true);
        }
    }
    // Exactly the windows that were shown come back, in their places.
    const std::vector<QPointer<QWidget>> shown = std::move(hiddenWhileMinimised_);
    hiddenWhileMinimised_.clear();
    for (const QPointer<QWidget>& w : shown) {
        if (w) w->show();
    }
}

void Shell::onLog() {
    LogWindow* log = registry_->log();
    if (!log) return;
    log->SetLog();
    log->widget()->show();
    log->widget()->raise();
}

void Shell::onCompare() {
    if (!regist_) return;
    onCompareClicked(
        link, *op_, state, [this] { return regist_->SaveAllEvents(); },
        [this](const std::string& title) {
            FileDialogRequest r;
            r.title = toQt(title);
            r.filters = EventFileFilters();
            r.defaultSuffix = "OVX";
            r.fileName = toQt(state.fileName);
            return regist_->fileDialog(r).toStdString();
        });
    regist_->ReadAllEvents();
    regist_->FocusGrid();
}

void Shell::onComm() {
    if (!comm_) return;
    comm_->SetNowPort(transport_.portNumber());
    comm_->exec();
}

void Shell::onVersion() {
    CheckDeviceVersion(link, *op_);
    if (!about_) return;
    about_->SetVersion(SetVersion(link));
    about_->exec();
}

void Shell::RequestClose() {
    if (shutDown_ || !main_) return;
    if (!closeTimer_) {
        closeTimer_ = new QTimer(this);
        closeTimer_->setInterval(10);
        connect(closeTimer_, &QTimer::timeout, this, &Shell::closeStep);
    }
    closeTimer_->start();
}

// One step of a close asked for from outside. Inside a nested event loop (a
// message box, a dialog, a pop-up menu of a running operation) the top box is
// closed as its Esc would close it, and the operation below it runs on to its
// end; back in the main loop the main window is closed.
void Shell::closeStep() {
    if (QThread::currentThread()->loopLevel() > 1) {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        } else if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            } else {
                modal->close();
            }
        }
        return;
    }
    closeTimer_->stop();
    if (main_ && !shutDown_) main_->close();
}

bool Shell::Shutdown() {
    if (shutDown_) return true;
    // 1. Unsaved event data.
    bool go = regist_ ? regist_->AskUser() : AskUser(*op_, state, [] { return false; });
    if (!go) return false;
    shutDown_ = true;
    // 3-8: every step runs whatever happened before.
    if (main_) main_->tmrComm()->stop();
    if (transport_.isOpen()) transport_.close();
    for (const char* name : kUnloadOrder) {
        auto it = windows_.find(name);
        if (it == windows_.end()) {
            registry_->unload(name);
            continue;
        }
        delete it->second.data();
        windows_.erase(it);
    }
    exchange_.reset();
    graph.Release();
    block.Close();
    lock_.reset();
    return true;
}

}  // namespace lintor
