// The communication settings dialog: which COM port the tool uses.
#pragma once

#include <QDialog>
#include <functional>

#include "ui/window_contracts.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace lintor {

class frmCOMM : public QDialog, public WindowContract {
    Q_OBJECT
public:
    explicit frmCOMM(QWidget* parent = nullptr);
    QWidget* widget() override { return this; }

    // Preselects the item of the current port (COM1 for a port above 4).
    void SetNowPort(int portNumber);
    // The item data of the selected item (1..4).
    int selectedPort() const;
    QComboBox* cboComm() const { return cboComm_; }

    // Re-reads the serial devices present into cboDevice.
    void RefreshDevices();

    // Runs the OK sequence for the chosen port; false keeps the dialog open.
    std::function<bool(int portNumber)> onOk;

private:
    void okClicked();
    void bindClicked();
    void ShowPortPath();
    QComboBox* cboComm_;
    QLabel* lblCommPath_;
    QComboBox* cboDevice_;
    QPushButton* cmdBind_;
};

}  // namespace lintor
