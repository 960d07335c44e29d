// The running program: its globals, the device link, the graph program, the
// shared block and the windows; start-up (Main), the mode change, the
// connection probe and shutdown.
#pragma once

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/operator.h"
#include "events/frm_regist.h"
#include "graph/graph_exchange.h"
#include "graph/graph_object.h"
#include "graph/shared_block.h"
#include "link/link.h"
#include "link/transport.h"
#include "model/app_state.h"
#include "shell/event_actions.h"
#include "shell/frm_about.h"
#include "shell/frm_comm.h"
#include "shell/frm_main.h"
#include "shell/frm_progress.h"
#include "ui/window_registry.h"

class QTimer;
class QWidget;

namespace lintor {

class GuiOperator;

struct ShellOptions {
    Transport* transport = nullptr;              // the serial port (required)
    Operator* op = nullptr;                      // message boxes; nullptr = the windowed ones
    GraphObjectFactory* graphFactory = nullptr;  // nullptr = no graph program at all
    std::string blockName = std::string(kSharedBlockName);
    QString lockFile;   // "" = the per-user default
    QString eventFile;  // an event file to open at start ("" none)
    // Fills the registry with the windows built outside the shell (editor,
    // console, ...; the event list is the shell's own); empty =
    // RegisterWindows, the windows of this build.
    std::function<void(WindowRegistry&)> registerWindows;
};

// The program's arguments split into the event file to open (the first
// argument that names an existing file or ends in .ovx, any letter case) and
// the remaining text, joined by spaces, which carries the port ("/C2").
struct StartArguments {
    QString commandLine;
    QString eventFile;
};
StartArguments SplitStartArguments(const QStringList& arguments);

class Shell : public QObject, public PortTimers {
    Q_OBJECT
public:
    explicit Shell(const ShellOptions& options);
    ~Shell() override;

    // The windows built outside the shell, reached through their contracts.
    // Start-up loads them in their place in the load order; a window that
    // deletes itself when closed is made afresh on its next use.
    WindowRegistry& windows() { return *registry_; }
    // Every window but the main one, in the order start-up loads them, and
    // in the order shutdown unloads them.
    std::vector<AnyWindowSlot*> loadOrder();
    std::vector<AnyWindowSlot*> unloadOrder();

    // Main: everything up to the main window shown. False when the program
    // has to end instead (a message has been shown); exitCode() then says why.
    bool Start(const QString& arguments);
    int exitCode() const { return exitCode_; }
    // The per-user lock that refuses a second instance.
    static QString DefaultLockFile();

    // A close asked for from outside (the session ends, a signal): the
    // operation that is running and its messages and questions are ended
    // first (each box as its Esc would close it), then the main window is
    // closed the ordinary way, unsaved-data question included.
    void RequestClose();

    // The close handler of the main window: false when the operator keeps
    // the program running.
    bool Shutdown();
    bool shutDown() const { return shutDown_; }

    // Mode change for optMode index 0..2 (the click handler).
    void ChangeMode(int index);
    // One tick of tmrComm.
    void Probe();
    // One tick of tmrGraph on the event list.
    void GraphTick();
    void MinimiseAll();
    void RestoreAll();

    bool eventFilter(QObject* watched, QEvent* event) override;

    // PortTimers.
    void setProbeEnabled(bool on) override;
    void setReceiveEnabled(bool on) override;

    AppState state;
    Link link;
    GraphLink graph;
    SharedBlock block;

    // Simple motion registration (cmdGraph, tmrGraph of the event list).

    Operator& op() { return *op_; }
    Transport& transport() { return transport_; }
    frmMain* main() const { return main_; }
    frmRegist* regist() const { return regist_; }
    frmAbout* about() const { return about_.loaded(); }
    frmCOMM* comm() const { return comm_.loaded(); }
    frmProgress* progress() const { return progress_.loaded(); }
    // A loaded window by its object name ("frmEvents"), nullptr when it is
    // not loaded.
    QWidget* window(const QString& name);

private:
    void setFactories();
    void loadWindows();
    std::vector<AnyWindowSlot*> followers();
    void wireMain();
    void closeStep();
    void placeMain();
    void placeWorkWindows();
    void followFrame();
    void onLog();
    void onCompare();
    void onComm();
    void onVersion();
    bool graphStartupFailed(GraphError e);
    void showWindow(AnyWindowSlot& slot, bool show);
    void wireGraphExchange();
    void startGraph(int eventNo);
    void followGraphTimer();
    void abandonGraphExchange();

    Transport& transport_;
    std::unique_ptr<GuiOperator> guiOp_;
    Operator* op_;
    std::unique_ptr<GraphObjectFactory> noGraph_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<GraphExchange> exchange_;
    QString lockPath_;
    QString eventFile_;
    std::unique_ptr<DeviceEventActions> actions_;
    std::unique_ptr<WindowRegistry> registry_;
    QPointer<frmMain> main_;
    // The event list as the shell drives it (its file buttons, its graph
    // timer); loaded through its slot in the registry.
    QPointer<frmRegist> regist_;
    // The shell's own dialogs.
    WindowSlot<frmAbout> about_;
    WindowSlot<frmCOMM> comm_;
    WindowSlot<frmProgress> progress_;
    QTimer* closeTimer_ = nullptr;
    // The windows hidden while the main window is minimised (MinimiseAll).
    std::vector<QPointer<QWidget>> hiddenWhileMinimised_;
    int exitCode_ = 0;
    bool shutDown_ = false;
};

}  // namespace lintor
