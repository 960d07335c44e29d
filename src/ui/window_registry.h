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
    // The device operations and the graph program the event windows start;
    // nullptr when nobody supplies them (their buttons then do nothing).
    EventActions* actions = nullptr;
};

// A slot whatever its contract: what start-up, shutdown and the windows that
// follow the main window do with every window alike.
class AnyWindowSlot {
public:
    virtual ~AnyWindowSlot() = default;
    // The window when it is loaded, nullptr otherwise.
    virtual WindowContract* loadedWindow() const = 0;
    // Builds the window when it is not loaded; false without a factory.
    virtual bool loadWindow(WindowContext& context) = 0;
    // Deletes the window (shutdown's unload).
    virtual void unload() = 0;
};

template <class Contract>
class WindowSlot : public AnyWindowSlot {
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
    WindowContract* loadedWindow() const override { return loaded(); }
    bool loadWindow(WindowContext& context) override { return load(context) != nullptr; }
    void unload() override {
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

    WindowSlot<EventListWindow> frmRegist;
    WindowSlot<EventEditorWindow> frmEvents;
    WindowSlot<CommandBuilderWindow> frmCommand;
    WindowSlot<ReturnDialogWindow> frmOrigin;
    WindowSlot<DetailedSettingsWindow> frmORVO;
    WindowSlot<ConsoleWindow> frmDirect;
    WindowSlot<LogWindow> frmLog;
    PrintRoutine PrintAllEvents;

    // Loaded or freshly built window; nullptr when the build has none.
    EventListWindow* eventList() { return frmRegist.load(context_); }
    EventEditorWindow* editor() { return frmEvents.load(context_); }
    CommandBuilderWindow* builder() { return frmCommand.load(context_); }
    ReturnDialogWindow* returnDialog() { return frmOrigin.load(context_); }
    DetailedSettingsWindow* settings() { return frmORVO.load(context_); }
    ConsoleWindow* console() { return frmDirect.load(context_); }
    LogWindow* log() { return frmLog.load(context_); }

private:
    WindowContext context_;
};

// Fills the slots with the windows this build has (the event list's slot is
// filled by the shell, which every build has).
void RegisterWindows(WindowRegistry& registry);

}  // namespace lintor
