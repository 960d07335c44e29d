// The event editor: one event of the table in detail, with Back/Next, the
// store buttons, registering and test-running the one event, and the tool
// windows beside it (the command builder, the return-operation dialog).
#pragma once

#include <QWidget>
#include <array>

#include "base/outcome.h"
#include "events/event_editor.h"
#include "ui/window_contracts.h"
#include "ui/window_registry.h"

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lintor {

class frmEvents : public QWidget, public EventEditorWindow {
    Q_OBJECT
public:
    explicit frmEvents(WindowContext& context);

    // EventEditorWindow.
    QWidget* widget() override { return this; }
    void ReadEvent(int eventNo) override;
    void SelectCommandBox(int index) override;
    void ShowToolWindow() override { cmdListClick(); }
    void FocusOk() override;
    void SetSelectedCommand(const std::string& command) override;
    void SetParameterText(const std::string& text) override;
    bool IsPositionRelative() const override;
    void EventsChanged() override;
    void RestoreToolWindows() override { applyToolWindows(); }

    // The form's routines.
    void WriteEvent();
    void SetNoData();
    void ControlsEnabled(bool on);

    // The handlers of the buttons and options.
    void cmdApplyClick();
    void cmdOKClick();
    void cmdCancelClick();
    void cmdBackClick() { step(-1); }
    void cmdNextClick() { step(+1); }
    void cmdRegistClick();
    void cmdRunClick();
    void cmdListClick();
    void cmdOriginClick();
    void optKindClick(int kind);
    void optCommandClick(int index);
    // What the last registration or test run of the buttons came to; its
    // message is the one that was shown.
    const Outcome& lastOutcome() const { return lastOutcome_; }

    // The form as the core sees it (read from the controls).
    const EventForm& form();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Outcome lastOutcome_;
    void collect();
    void display();
    void applyToolWindows();
    void hideToolWindows();
    void hideAll();
    void step(int direction);
    void eventStored(int eventNo);
    void commandBoxFocused(int index);
    void placeBelowMain();
    void markLoaded();
    CommandBuilderWindow* visibleBuilder();

    WindowContext& ctx_;
    QString commentKept_;  // the comment as last accepted
    EventForm form_;
    // The form as the event was loaded or last stored, and the table's record
    // of the event then: what tells an edit, and a table changed under the form.
    EventForm loaded_;
    EventRecord loadedRecord_;
    int shownKind_ = 0;  // the kind the form is laid out for
    bool updating_ = false;

    QLabel* lblEventNo_ = nullptr;
    QPushButton* cmdBack_ = nullptr;
    QPushButton* cmdNext_ = nullptr;
    QFrame* fraKind_ = nullptr;
    QButtonGroup* kindGroup_ = nullptr;
    std::array<QRadioButton*, 7> optKind_{};
    QCheckBox* chkPosition_ = nullptr;
    QCheckBox* chkOverride_ = nullptr;
    QCheckBox* chkInitialize_ = nullptr;
    QCheckBox* chkClear_ = nullptr;
    QLabel* lblParameter_ = nullptr;
    QLineEdit* txtParameter_ = nullptr;
    std::array<QRadioButton*, 4> optCommand_{};
    std::array<QLineEdit*, 4> txtCommand_{};
    QFrame* fraJog_ = nullptr;
    std::array<QRadioButton*, 2> optWorking_{};
    std::array<QRadioButton*, 2> optDirection_{};
    QLabel* lblNextEvent_ = nullptr;
    QLineEdit* txtNextEvent_ = nullptr;
    QLabel* lblComment_ = nullptr;
    QLineEdit* txtComment_ = nullptr;
    QPushButton* cmdRegist_ = nullptr;
    QPushButton* cmdRun_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdApply_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdList_ = nullptr;
    QPushButton* cmdOrigin_ = nullptr;
};

}  // namespace lintor
