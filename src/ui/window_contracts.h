// What the shell and the windows may ask of each other. Each window that
// another part of the program drives implements one of these contracts; the
// callers see only the contract, never the window's class, its controls or
// its method names.
#pragma once

#include <string>

class QWidget;

namespace lintor {

// Every contract names the window it belongs to.
class WindowContract {
public:
    virtual ~WindowContract() = default;
    virtual QWidget* widget() = 0;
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
