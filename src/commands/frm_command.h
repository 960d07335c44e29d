// The command builder: a tool window that composes one controller command
// from the catalogue and hands it to whoever opened it (the event editor,
// the detailed settings or the direct console).
#pragma once

#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "commands/builder.h"
#include "ui/window_contracts.h"
#include "ui/window_registry.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QCloseEvent;
class QPushButton;
class QRadioButton;

namespace lintor {

class frmCommand : public QWidget, public CommandBuilderWindow {
    Q_OBJECT
public:
    explicit frmCommand(WindowContext& context);

    // CommandBuilderWindow.
    QWidget* widget() override { return this; }
    void SetCommandList(int context) override;
    void SetParameter(const std::string& command) override;
    void SetPosition() override;
    bool SelectCommand(int code) override;

    // Builds the command of the dialog's entries; on a failed check shows
    // its message, focuses the box and gives "".
    std::string MakeCommand();
    // "登録": writes the command into the opener's box; nothing after a
    // failed check.
    void cmdRegistClick();

    // The dialog as the core sees it (read from the controls).
    const CommandDialog& dialog();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* besideWindow() const;
    // The command of the entries, or nullopt after a failed check (its
    // message shown and its box focused).
    std::optional<std::string> build();
    void collect();
    void display();
    void dataChanged(int box);
    void focusBox(CommandBox box);
    int16_t moveUnit() const;
    // Travel pulses read and built as a distance (DIRECT mode, relative event).
    bool relativeTravel() const;

    WindowContext& ctx_;
    CommandDialog dialog_;
    bool gblnIsUpdating = false;
    std::vector<CommandEntry> shownEntries_;

    QLabel* lblCommand_ = nullptr;
    QComboBox* cboCommand_ = nullptr;
    QCheckBox* chkOverride_ = nullptr;
    QLabel* lblOverride_ = nullptr;
    QLineEdit* txtOverride_ = nullptr;
    QGroupBox* fraDirection_ = nullptr;
    std::array<QRadioButton*, 2> optDirection_{};
    std::array<QLabel*, DataBoxCount> lblData_{};
    std::array<QLineEdit*, DataBoxCount> txtData_{};
    std::array<QGroupBox*, OptionFrameCount> fraCommon_{};
    std::array<std::array<QRadioButton*, 2>, OptionFrameCount> optCommon_{};
    QPushButton* cmdRegist_ = nullptr;
};

}  // namespace lintor
