// The device's detailed settings window: automatic run, event selection,
// the default initial-setting command, the travel unit, the limit inputs,
// the step mode and the current reduction; OK, Cancel and registering them
// to the device.
#pragma once

#include <QWidget>
#include <array>

#include "sync/config_sync.h"
#include "ui/window_contracts.h"
#include "ui/window_registry.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lintor {

class frmORVO : public QWidget, public DetailedSettingsWindow {
    Q_OBJECT
public:
    explicit frmORVO(WindowContext& context);

    QWidget* widget() override { return this; }
    // gtypConfig into the controls.
    void ReadObjectData() override;
    // The controls into gtypConfig, then the event grid rebuilt.
    void WriteObjectData();
    // The builder's "登録" in the initial-setting context.
    void SetInitialSetting(const std::string& command) override;

    // The controls as the core's form.
    ConfigForm form() const;

    void cmdOKClick();
    void cmdCancelClick();
    void cmdRegistClick();
    void cmdInitializeClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeBelowMain();
    // False (message shown, box focused) when a box is out of range.
    bool checkForm();
    void hideBuilderUnlessEditorShown();
    void setControlsEnabled(bool on);

    WindowContext& ctx_;

    QCheckBox* chkAuto_ = nullptr;
    QLineEdit* txtAuto_ = nullptr;
    QCheckBox* chkIsEventNo_ = nullptr;
    QLineEdit* txtInitialize_ = nullptr;
    QPushButton* cmdInitialize_ = nullptr;
    QComboBox* cboUnit_ = nullptr;
    QLineEdit* txtUnit_ = nullptr;
    std::array<QCheckBox*, 4> chkLimitEnable_{};
    std::array<QCheckBox*, 4> chkLimitLogic_{};
    std::array<QRadioButton*, 2> optStep_{};
    QCheckBox* chkCD_ = nullptr;
    QPushButton* cmdRegist_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace lintor
