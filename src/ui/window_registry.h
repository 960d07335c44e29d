// The windows other parts of the program drive, built by typed factories.
// A slot without a factory stays empty: the menu item or button that would
// open that window stays disabled. A window closed with its close box
// (deleted) is built afresh the next time it is asked for.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "base/operator.h"
#include "link/link.h"
#include "model/app_state.h"
#include "ui/window_contracts.h"

namespace lintor {

class WindowRegistry;

// What a window factory may use: not the shell, only the state, the device
// link, the operator, the parent for its window and the other windows.
struct WindowContext {
    AppState& state;
    Link& link;
    Operator& op;
    QWidget* parent;                    // the main window
    WindowRegistry* windows = nullptr;  // set by the registry that holds the context
    // The main window's geometry, for placing a window below it.
    std::function<QRect()> mainFrame = {};
    // An event of the table was stored by a window (the editor): its row in
    // the event list is rendered again. Empty when there is no list.
    std::function<void(int eventNo)> onEventStored = {};
    // Rebuilds the event list's grid (ReadAllEvents of frmRegist) after a
    // window changed what it shows; empty when there is no event list.
    std::function<void()> readAllEvents = {};
};

template <class Contract>
class WindowSlot {
public:
    using Factory = std::function<Contract*(WindowContext&)>;

    void setFactory(Factory f) { factory_ = std::move(f); }
    bool available() const { return bool(factory_); }
    // The window when it is loaded, nullptr otherwise.
    Contract* loaded() const { return guard_ ? contract_ : nullptr; }
    // The window, built when it is not loaded; nullptr without a factory.
    Contract* load(WindowContext& context) {
        if (Contract* c = loaded()) return c;
        if (!factory_) return nullptr;
        contract_ = factory_(context);
        guard_ = contract_ ? contract_->widget() : nullptr;
        return loaded();
    }
    // Deletes the window (shutdown's unload).
    void unload() {
        if (guard_) delete guard_.data();
        guard_ = nullptr;
        contract_ = nullptr;
    }

private:
    Factory factory_;
    Contract* contract_ = nullptr;
    QPointer<QWidget> guard_;
};

// How the event table is printed (mnuFilePrint); empty when not built.
using PrintRoutine = std::function<void(WindowContext&)>;

class WindowRegistry {
public:
    explicit WindowRegistry(WindowContext context);
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    WindowContext& context() { return context_; }

    WindowSlot<EventEditorWindow> frmEvents;
    WindowSlot<CommandBuilderWindow> frmCommand;
    WindowSlot<ReturnDialogWindow> frmOrigin;
    WindowSlot<DetailedSettingsWindow> frmORVO;
    WindowSlot<ConsoleWindow> frmDirect;
    WindowSlot<LogWindow> frmLog;
    PrintRoutine PrintAllEvents;

    // Loaded or freshly built window; nullptr when the build has none.
    EventEditorWindow* editor() { return frmEvents.load(context_); }
    CommandBuilderWindow* builder() { return frmCommand.load(context_); }
    ReturnDialogWindow* returnDialog() { return frmOrigin.load(context_); }
    DetailedSettingsWindow* settings() { return frmORVO.load(context_); }
    ConsoleWindow* console() { return frmDirect.load(context_); }
    LogWindow* log() { return frmLog.load(context_); }

    // The window of a slot by its name ("frmEvents", ...) when loaded.
    QWidget* loadedWidget(const char* name) const;
    // Builds the window of a slot by its name; false without a factory.
    bool load(const char* name);
    // Deletes the window of a slot by its name.
    void unload(const char* name);

private:
    WindowContext context_;
};

// Fills the slots with the windows this build has.
void RegisterWindows(WindowRegistry& registry);

}  // namespace lintor
