// What the shell and the windows may ask of each other. Each window that
// another part of the program drives implements one of these contracts; the
// callers see only the contract, never the window's class, its controls or
// its method names.
#pragma once

#include <functional>
#include <string>

#include "base/outcome.h"
#include "model/event_record.h"

class QWidget;

namespace lintor {

// Every contract names the window it belongs to, and shows, hides and
// places it, so that callers never handle the window itself.
class WindowContract {
public:
    virtual ~WindowContract() = default;
    virtual QWidget* widget() = 0;

    // Shown and brought to the front.
    void Show();
    // Shown and brought to the front, the focus left where it is (a tool
    // window beside the one the operator works in).
    void ShowInactive();
    // Shown, in front and active: the window the operator works in next.
    void Activate();
    void Hide();
    bool IsShown();
    // Brought to the front again when it is shown and not minimised.
    void RaiseIfShown();
    // Placed just below the outer frame of `main` (by PlaceWindow, framed like
    // it until the window manager has framed this one); `placed` runs after
    // each placing from the window's own frame.
    void PlaceBelow(const QWidget* main, std::function<void()> placed = {});
};

// frmRegist: the event list.
class EventListWindow : public WindowContract {
public:
    // Rebuilds the grid from the table.
    virtual void ReadAllEvents() = 0;
    // Renders the row of event `eventNo` again.
    virtual void ReadEvent(int eventNo) = 0;
    // Gives the focus to the grid, in front in its window.
    virtual void FocusGrid() = 0;
    // Gives the focus to cmdRegist.
    virtual void FocusRegist() = 0;
};

// What the event windows start outside the windows: the device operations on
// the table and on one event, the question about unsaved data, and the
// graph program. Supplied by the program that builds the windows, which sits
// above both the events and the device operations.
class EventActions {
public:
    virtual ~EventActions() = default;
    // Yes when the table may be replaced: asks while the table holds unsaved
    // data; Yes runs `save` (the save dialog) and gives its result.
    virtual bool AskUser(const std::function<bool()>& save) = 0;
    // cmdAcquire: offer to save, then the detailed settings and all events.
    // Gives the new caption of the event list, "" to keep the old one.
    virtual std::string AcquireAll(const std::function<bool()>& save) = 0;
    // cmdRegist of the event list: the detailed settings and all events.
    virtual Outcome RegistAll() = 0;
    // cmdRun of the event list: test-runs event `eventNo`, the selected one.
    virtual Outcome RunSelectedEvent(int eventNo) = 0;
    // The editor's register button: event `eventNo` (1..62) takes `record`
    // and is registered; the editor then loads it again from the table.
    virtual Outcome RegistEditedEvent(int eventNo, const EventRecord& record) = 0;
    // The editor's test-run button: runs event `eventNo` (1..62) as the
    // device holds it; the editor then loads it again from the table.
    virtual Outcome RunEditedEvent(int eventNo) = 0;
    // cmdGraph: the graph program opens on event `eventNo`.
    virtual void StartGraph(int eventNo) = 0;
};

// frmEvents: one event in detail.
class EventEditorWindow : public WindowContract {
public:
    // Loads event `eventNo` (1..62) into the form; it becomes gintEventNo.
    virtual void ReadEvent(int eventNo) = 0;
    // Selects the command box "コマンド１".."コマンド４" (index 0..3).
    virtual void SelectCommandBox(int index) = 0;
    // The Click of cmdList: points the builder at the selected command box
    // (or the return dialog at the parameter) as the kind wants.
    virtual void ShowToolWindow() = 0;
    // Gives the focus to cmdOK (after the window is shown).
    virtual void FocusOk() = 0;
    // The builder's "登録": the selected command box takes `command`.
    virtual void SetSelectedCommand(const std::string& command) = 0;
    // The return dialog's OK: the parameter box takes `text`.
    virtual void SetParameterText(const std::string& text) = 0;
    // chkPosition ("動作位置は相対位置指定") is ticked: the builder reads the
    // travel pulses of a move back unsigned.
    virtual bool IsPositionRelative() const { return false; }
    // The table was replaced or one of its events changed (new, load,
    // acquire, compare, delete, copy): a shown editor loads its event again
    // when the table no longer holds the event it loaded.
    virtual void EventsChanged() {}
    // The tool windows beside the editor as its kind wants them again, after
    // another window borrowed the builder: the builder back in the editor's
    // context, or hidden for the kinds without commands.
    virtual void RestoreToolWindows() { ShowToolWindow(); }
};

// frmCommand: the command builder.
class CommandBuilderWindow : public WindowContract {
public:
    // Contexts of SetCommandList.
    static constexpr int kEventEditor = 0;
    static constexpr int kDirectConsole = 1;
    static constexpr int kInitialSetting = 3;

    virtual void SetCommandList(int context) = 0;
    virtual void SetParameter(const std::string& command) = 0;
    virtual void SetPosition() = 0;
    virtual bool SelectCommand(int code) = 0;
};

// frmOrigin: the return-operation dialog.
class ReturnDialogWindow : public WindowContract {
public:
    // Reads the return type from the editor's parameter text.
    virtual void ReadSetting(const std::string& parameterText) = 0;
    virtual void SetPosition() = 0;
};

// frmORVO: the device's detailed settings.
class DetailedSettingsWindow : public WindowContract {
public:
    virtual void ReadObjectData() = 0;
    // The builder's "登録" in the initial-setting context: txtInitialize
    // takes `command` (a non-empty one).
    virtual void SetInitialSetting(const std::string& command) = 0;
};

// frmDirect: the direct console.
class ConsoleWindow : public WindowContract {
public:
    // tmrReceive on or off (SetCommState).
    virtual void SetReceiveEnabled(bool on) = 0;
    // The Click of cmdList: the builder with the console's list, placed and shown.
    virtual void ShowBuilder() = 0;
    // Gives the focus to the command box.
    virtual void FocusCommand() = 0;
    // The builder's "登録" in DIRECT mode: the command box takes "03" + command.
    virtual void SetCommandFromBuilder(const std::string& command) = 0;
};

// frmLog: the device log.
class LogWindow : public WindowContract {
public:
    virtual void SetLog() = 0;
};

}  // namespace lintor
