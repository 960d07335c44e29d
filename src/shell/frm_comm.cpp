#include "shell/frm_comm.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "link/modes.h"
#include "ui/ui_setup.h"

namespace lintor {

frmCOMM::frmCOMM(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("frmCOMM");
    setWindowTitle("通信設定");
    setModal(true);

    auto* lblComm = new QLabel("使用するCOMMポート", this);
    lblComm->setObjectName("lblComm");
    lblComm->setGeometry(TwipsToPixels(240), TwipsToPixels(240), TwipsToPixels(2000),
                         TwipsToPixels(300));
    cboComm_ = new QComboBox(this);
    cboComm_->setObjectName("cboComm");
    cboComm_->setEditable(false);
    for (int n = 1; n <= 4; ++n) cboComm_->addItem(QString("COM%1").arg(n), n);
    cboComm_->setCurrentIndex(0);
    cboComm_->setGeometry(TwipsToPixels(2280), TwipsToPixels(200), TwipsToPixels(1500),
                          TwipsToPixels(330));

    auto* cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdOK->setGeometry(TwipsToPixels(600), TwipsToPixels(840), TwipsToPixels(1215),
                       TwipsToPixels(375));
    auto* cmdCancel = new QPushButton("キャンセル", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);
    cmdCancel->setGeometry(TwipsToPixels(2280), TwipsToPixels(840), TwipsToPixels(1215),
                           TwipsToPixels(375));
    connect(cmdOK, &QPushButton::clicked, this, &frmCOMM::okClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(TwipsToPixels(4080), TwipsToPixels(1500));
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void frmCOMM::SetNowPort(int portNumber) {
    cboComm_->setCurrentIndex(nowPortIndex(portNumber));
}

int frmCOMM::selectedPort() const { return cboComm_->currentData().toInt(); }

void frmCOMM::okClicked() {
    if (onOk && !onOk(selectedPort())) return;
    accept();
}

}  // namespace lintor
