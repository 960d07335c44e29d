// The version dialog: the program's and the connected device's versions.
#pragma once

#include <QDialog>

#include "link/identity.h"
#include "ui/window_contracts.h"

class QLabel;

namespace lintor {

class frmAbout : public QDialog, public WindowContract {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    QWidget* widget() override { return this; }

    // Shows what SetVersion (link/identity.h) found.
    void SetVersion(const VersionInfo& info);

private:
    QLabel* lblTitle_;
    QLabel* lblVersion_;
    QLabel* lblFirmVersion_;
    QLabel* lblFirmSUM_;
};

}  // namespace lintor
