// The version dialog: the program's and the connected device's versions.
#pragma once

#include <QDialog>

#include "link/identity.h"

class QLabel;

namespace lintor {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Shows what SetVersion (link/identity.h) found.
    void SetVersion(const VersionInfo& info);

private:
    QLabel* lblTitle_;
    QLabel* lblVersion_;
    QLabel* lblFirmVersion_;
    QLabel* lblFirmSUM_;
};

}  // namespace lintor
