/*
 * Builds and runs the program's shell. The constructor wires the operator, the device-event
 * actions and the window registry. Start takes a per-user lock, creates and maps the shared block,
 * builds the main window and creates the graph object, then checks the device, reads the command
 * line and loads every window hidden before it shows the main window. Menu actions and main-window
 * signals reach the event list through regist_, and only once its factory has run. tmrGraph is
 * stopped or started after each exchange step to match the exchange. Shutdown asks about unsaved
 * data once and then releases everything in a fixed order; RequestClose reaches it by unwinding
 * nested loops first.
 */
#include "shell/shell.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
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
    // The error is set before the null return, so the caller sees a reported failure rather than a
    // null object with no error.
    std::unique_ptr<GraphObject> Create(GraphError& error) override {
        error = GraphError::Other;
        return nullptr;
    }
};

}  // namespace

// graph keeps a reference to its factory, so a factory passed in options must outlive the shell;
// without one, the shell makes and holds its own.
Shell::Shell(const ShellOptions& options)
    : link(*options.transport, this),
      graph(options.graphFactory ? *options.graphFactory
                                 : *(noGraph_ = std::make_unique<NoGraphFactory>())),
      block(options.blockName),
      transport_(*options.transport),
      lockPath_(options.lockFile.isEmpty() ? DefaultLockFile() : options.lockFile),
      eventFile_(options.eventFile) {
    // op_ is either the caller's operator or a GuiOperator that guiOp_ owns. It must be set first,
    // because actions_ and the registry context both bind *op_.
    if (options.op) {
        op_ = options.op;
    } else {
        guiOp_ = std::make_unique<GuiOperator>();
        op_ = guiOp_.get();
    }
    // Graph requests from device events are routed to startGraph, which does nothing until the
    // event list has created the exchange.
    actions_ =
        std::make_unique<DeviceEventActions>(state, link, *op_, [this](int n) { startGraph(n); });
    // The context starts with no parent; Start sets the main window as parent before loadWindows
    // builds anything. actions can only be filled in after actions_ exists.
    registry_ = std::make_unique<WindowRegistry>(WindowContext{state, link, *op_, nullptr});
    registry_->context().actions = actions_.get();
    // The shell's own factories are set before registerWindows, which fills the slots built
    // outside the shell.
    setFactories();
    if (options.registerWindows) {
        options.registerWindows(*registry_);
    } else {
        RegisterWindows(*registry_);
    }
}

// Shutdown runs only if Start got as far as making the main window. main_ was made with new in
// Start and is deleted here; through the QPointer, a window that is already gone gives a null
// delete.
Shell::~Shell() {
    if (!shutDown_ && main_) Shutdown();
    delete main_.data();
}

// RuntimeLocation can be empty, and then the temp directory is used; every user's instance locks
// the same file name in that directory.
QString Shell::DefaultLockFile() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir + "/lintor.lock";
}

// Returns false when GraphStartupMessage gives no message for e, that is, when start-up may go on.
// Otherwise it shows the message, shuts down and sets exit code 3, so Start returns false.
bool Shell::graphStartupFailed(GraphError e) {
    std::optional<Message> m = GraphStartupMessage(e);
    if (!m) return false;
    op_->Show(*m);
    Shutdown();
    exitCode_ = 3;
    return true;
}

// Only the first file-like argument becomes the event file. For example, {"-C2", "a.ovx", "b.ovx"}
// gives eventFile "a.ovx" and commandLine "-C2 b.ovx".
StartArguments SplitStartArguments(const QStringList& arguments) {
    StartArguments result;
    QStringList rest;
    for (const QString& a : arguments) {
        // The .ovx test also takes a name that does not exist (yet) as the event file.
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

// Each early failure sets its own exit code: 1 for the lock, 2 for the shared block and 3 for the
// graph object.
bool Shell::Start(const QString& arguments) {
    // 1. One instance per user.
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0);
    // tryLock(0) does not wait, so a held lock fails at once.
    if (!lock_->tryLock(0)) {
        std::string text = std::string(kProgramTitle) + "の二重起動は禁止されています。";
        qint64 pid = 0;
        QString host, app;
        // The holder's pid is added only when the lock file could be read and holds a positive
        // pid.
        if (lock_->getLockInfo(&pid, &host, &app) && pid > 0) {
            // Name the running one, so that the operator can find it (or end it).
            text += "\r\n起動中の" + std::string(kProgramTitle) + "（プロセスID " +
                    std::to_string(pid) + "）をお使いください。";
        }
        // The failed lock object is dropped, so this instance holds nothing when it returns.
        lock_.reset();
        op_->Show(Info(text));
        exitCode_ = 1;
        return false;
    }
    // 2, 3. The block shared with the graph program.
    if (!block.Create()) {
        // Create and Map are separate steps. A Map failure closes the block that was just created,
        // so nothing is left open.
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
    // The main window exists only after the lock and the block have succeeded. Setting it as the
    // context parent gives every window loaded later the main window as parent.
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
    // Windows are loaded after the command line has set the mode, so they start in the right
    // state.
    loadWindows();
    // 11. SET mode: event list shown, port opened, probe started.
    main_->SetDefaultSetting();
    // The port is opened here only in SET mode, and only if the earlier steps left it closed. A
    // failure just shows a message, and start-up goes on.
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
    // raise and activateWindow bring the window to the front and give it focus after show.
    main_->raise();
    main_->activateWindow();
    // Moves the main window and the event list again once the window manager has framed the main
    // window.
    followFrame();
    return true;
}

// Called from the event list's factory, so regist_ is already set when the timer is connected.
void Shell::wireGraphExchange() {
    exchange_ = std::make_unique<GraphExchange>(state, graph, block, *op_);
    exchange_->onEventChanged = [this](int n) {
        if (regist_) regist_->ReadEvent(n);
    };
    // The graph program opens beside the event list, not over it.
    exchange_->eventListPlace = [this]() -> std::optional<GraphPlace> {
        // When the list is hidden or not loaded, no place is given.
        if (!regist_ || !regist_->isVisible()) return std::nullopt;
        const QRect r = OuterFrame(regist_);
        return GraphPlace{r.x(), r.y(), r.width(), r.height()};
    };
    connect(regist_->tmrGraph(), &QTimer::timeout, this, &Shell::GraphTick);
}

// cmdGraph of the event list.
void Shell::startGraph(int eventNo) {
    // Before the event list is loaded there is no exchange, and the request is dropped.
    if (!exchange_) return;
    exchange_->Start(eventNo);
    followGraphTimer();
}

// tmrGraph is stopped while Tick runs, so no second tick can start in a nested event loop during
// it. followGraphTimer then restarts it only if the exchange still asks for it.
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
    // Starting only an inactive timer keeps a running one from having its interval restarted.
    if (!exchange_->timerEnabled()) {
        t->stop();
    } else if (!t->isActive()) {
        t->start();
    }
}

// The file menu items forward to the event list and do nothing until it is loaded. Error log and
// Print start disabled; loadWindows enables them when a log window or a print function is
// registered.
void Shell::wireMain() {
    // The close handler returns Shutdown's answer, so a refused unsaved-data question keeps the
    // window open.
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
    // Exit goes through the main window's close, so it asks the same Shutdown question.
    connect(m.mnuFileExit, &QAction::triggered, main_, &QWidget::close);
    connect(m.mnuOptionComm, &QAction::triggered, this, &Shell::onComm);
    connect(m.mnuOptionReset, &QAction::triggered, this, [this] { MenuReset(link, *op_); });
    connect(m.mnuOptionInit, &QAction::triggered, this, [this] { FactoryInitialize(link, *op_); });
    connect(m.mnuHelpVersion, &QAction::triggered, this, &Shell::onVersion);
    main_->setItemAvailable(m.mnuFileErrorLog, false);
    main_->setItemAvailable(m.mnuFilePrint, false);
}

// A PortTimers hook. It does nothing before Start has built the main window that owns tmrComm.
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

// Index 0 is SET, 1 is Direct and 2 is Normal, as kModes orders them; any other index is ignored.
void Shell::ChangeMode(int index) {
    static constexpr Mode kModes[] = {Mode::Set, Mode::Direct, Mode::Normal};
    if (index < 0 || index > 2 || !main_) return;
    const Mode mode = kModes[index];
    link.setMode(mode);
    // Inside the callback, the event, port, ORVO and origin windows are hidden first and then the
    // mode's own set is shown. For example, index 1 hides the list, shows the console and command
    // windows, abandons the graph exchange and shows the builder. File items stay enabled only in
    // SET mode.
    changeDeviceMode(link, *op_, mode, [this, index](const std::string& status) {
        if (!status.empty()) main_->setStatusText(toQt(status));
        WindowRegistry& r = *registry_;
        for (AnyWindowSlot* slot :
             {static_cast<AnyWindowSlot*>(&r.frmEvents), static_cast<AnyWindowSlot*>(&comm_),
              static_cast<AnyWindowSlot*>(&r.frmORVO), static_cast<AnyWindowSlot*>(&r.frmOrigin)}) {
            showWindow(*slot, false);
        }
        if (index == 0) {
            showWindow(r.frmDirect, false);
            showWindow(r.frmCommand, false);
            showWindow(r.frmRegist, true);
        } else if (index == 1) {
            showWindow(r.frmRegist, false);
            showWindow(r.frmDirect, true);
            showWindow(r.frmCommand, true);
            abandonGraphExchange();
            if (ConsoleWindow* console = r.frmDirect.loaded()) console->ShowBuilder();
        } else {
            showWindow(r.frmRegist, false);
            showWindow(r.frmDirect, false);
            showWindow(r.frmCommand, false);
            abandonGraphExchange();
        }
        main_->setFileItemsEnabled(index == 0);
    });
    // Focus goes to the window of the new mode, if that window is loaded.
    if (index == 0) {
        if (EventListWindow* list = registry_->frmRegist.loaded()) {
            list->widget()->activateWindow();
            list->FocusRegist();
        }
    } else if (index == 1) {
        if (ConsoleWindow* console = registry_->frmDirect.loaded()) {
            console->widget()->activateWindow();
            console->FocusCommand();
        }
    }
    main_->setStatusText(QString());
    link.SetCommState();
}

// A probe that finds no connection marks the configuration as changed.
void Shell::Probe() {
    if (!main_) return;
    ProbeResult r = probeConnection(link);
    main_->setStatusText(toQt(r.status));
    if (!r.connected) state.gblnIsConfigChanged = true;
}

// An open exchange ends without a result: tmrGraph stops, ResetGraph.
void Shell::abandonGraphExchange() {
    // With no exchange, because the list was never loaded, the graph object is reset directly.
    if (exchange_) {
        exchange_->Abandon();
        followGraphTimer();
    } else {
        graph.ResetGraph();
    }
}

void Shell::onLog() {
    LogWindow* log = registry_->log();
    if (!log) return;
    log->SetLog();
    log->Show();
}

// The callbacks save all events and open a file dialog preset with the current file name and the
// OVX suffix. Afterwards the list is read back from state and its grid focused, whatever the
// outcome was.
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

// The dialog opens preset with the current port number; its onOk, set in the factory, applies the
// new port and keeps the dialog open on failure.
void Shell::onComm() {
    frmCOMM* comm = comm_.loaded();
    if (!comm) return;
    comm->SetNowPort(transport_.portNumber());
    comm->exec();
}

// The device version is checked again, so the dialog shows the current version.
void Shell::onVersion() {
    CheckDeviceVersion(link, *op_);
    frmAbout* about = about_.loaded();
    if (!about) return;
    about->SetVersion(SetVersion(link));
    about->exec();
}

// Ignored after shutdown or before Start. The 10 ms timer is made once and repeats until closeStep
// reaches the main event loop.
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
    // A loop level above 1 means a nested event loop is running. Each tick closes one box (a
    // pop-up first, then a modal), so the stack unwinds one level per tick.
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
    // The main window's close runs onClose, which runs Shutdown, so an unsaved-data question can
    // still stop the close.
    if (main_ && !shutDown_) main_->close();
}

// Returns true at once on repeated calls. When the list is not loaded, AskUser gets a save step
// that always fails.
bool Shell::Shutdown() {
    if (shutDown_) return true;
    // 1. Unsaved event data.
    bool go = regist_ ? regist_->AskUser() : AskUser(*op_, state, [] { return false; });
    if (!go) return false;
    // Marked before the release steps, so a close that reaches Shutdown again during them returns
    // at once.
    shutDown_ = true;
    // 3-8: every step runs whatever happened before.
    if (main_) main_->tmrComm()->stop();
    if (transport_.isOpen()) transport_.close();
    for (AnyWindowSlot* slot : unloadOrder()) slot->unload();
    // The exchange was built over graph and block, so it is destroyed before either is released.
    // The lock is dropped last, so a new instance can start only after everything else is freed.
    exchange_.reset();
    graph.Release();
    block.Close();
    lock_.reset();
    return true;
}

}  // namespace lintor
