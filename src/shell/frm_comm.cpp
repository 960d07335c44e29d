/*
 * Builds the modal port-settings dialog. It offers a COM1 to COM4 choice, a label with the device
 * file that number maps to, and a list of detected serial devices that can be bound to the chosen
 * number. SetNowPort should run before the dialog is shown, since it fills the device list and
 * preselects the port. Binding writes the mapping to the ports file at once, apart from OK. OK
 * accepts only if onOk agrees, and Cancel rejects without calling it.
 */
#include "shell/frm_comm.h"

#include <unistd.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "link/modes.h"
#include "link/port_discovery.h"
#include "link/port_map.h"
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
    // Each item stores its port number as item data, which selectedPort reads; index 0 is COM1.
    for (int n = 1; n <= 4; ++n) cboComm_->addItem(QString("COM%1").arg(n), n);
    cboComm_->setCurrentIndex(0);
    cboComm_->setGeometry(TwipsToPixels(2280), TwipsToPixels(200), TwipsToPixels(1500),
                          TwipsToPixels(330));

    // Below the choice: the device file the chosen number stands for, and
    // binding it to one of the serial devices present.
    lblCommPath_ = new QLabel(this);
    lblCommPath_->setObjectName("lblCommPath");
    lblCommPath_->setGeometry(TwipsToPixels(240), TwipsToPixels(640), TwipsToPixels(5400),
                              TwipsToPixels(300));
    lblCommPath_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cboDevice_ = new QComboBox(this);
    cboDevice_->setObjectName("cboDevice");
    cboDevice_->setEditable(false);
    cboDevice_->setGeometry(TwipsToPixels(240), TwipsToPixels(1000), TwipsToPixels(3600),
                            TwipsToPixels(330));
    cmdBind_ = new QPushButton("割り当て", this);
    cmdBind_->setObjectName("cmdBind");
    cmdBind_->setAutoDefault(true);
    cmdBind_->setGeometry(TwipsToPixels(3960), TwipsToPixels(985), TwipsToPixels(1680),
                          TwipsToPixels(360));
    // Any index change, including the one SetNowPort makes, redraws the path label.
    connect(cboComm_, &QComboBox::currentIndexChanged, this, [this] { ShowPortPath(); });
    connect(cmdBind_, &QPushButton::clicked, this, &frmCOMM::bindClicked);

    auto* cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdOK->setGeometry(TwipsToPixels(1500), TwipsToPixels(1560), TwipsToPixels(1215),
                       TwipsToPixels(375));
    auto* cmdCancel = new QPushButton("キャンセル", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(true);
    cmdCancel->setGeometry(TwipsToPixels(3180), TwipsToPixels(1560), TwipsToPixels(1215),
                           TwipsToPixels(375));
    connect(cmdOK, &QPushButton::clicked, this, &frmCOMM::okClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(TwipsToPixels(5880), TwipsToPixels(2220));
    // The devices are looked for when the dialog is opened (SetNowPort), not
    // at start-up: the search reads /dev and every process's descriptors.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

void frmCOMM::SetNowPort(int portNumber) {
    RefreshDevices();
    // The devices are re-read first so the list is current on each opening. ShowPortPath is called
    // explicitly because setCurrentIndex emits no change signal when that index is already
    // selected.
    cboComm_->setCurrentIndex(nowPortIndex(portNumber));
    ShowPortPath();
}

void frmCOMM::RefreshDevices() {
    cboDevice_->clear();
    for (const DetectedPort& p : DetectPorts()) {
        // A by-id name keeps pointing at the same adapter when others are plugged in.
        const std::string target = p.byId.empty() ? p.path : p.byId.front();
        // Each entry shows the device path, its COM number when it has one, and either the first
        // program holding it or a no-permission note. The item data is the binding target.
        QString text = QString::fromStdString(p.path);
        if (p.comNumber) text += QString(" (COM%1)").arg(p.comNumber);
        if (!p.holders.empty()) {
            text += QString(" 使用中: %1").arg(QString::fromStdString(p.holders.front().program));
        } else if (!p.mayOpen) {
            text += " 権限なし";
        }
        cboDevice_->addItem(text, QString::fromStdString(target));
    }
    // Bind is enabled only for real devices. The placeholder added next has no item data, so
    // bindClicked would also stop on its empty string.
    cmdBind_->setEnabled(cboDevice_->count() > 0);
    if (cboDevice_->count() == 0) cboDevice_->addItem("シリアル機器が見つかりません");
}

void frmCOMM::ShowPortPath() {
    const std::string path = PortPath(selectedPort());
    QString text = QString("COM%1 → %2").arg(selectedPort()).arg(QString::fromStdString(path));
    // access with F_OK checks only that the path exists, not that it can be opened; a missing file
    // adds a not-found note.
    if (::access(path.c_str(), F_OK) != 0) text += "（見つかりません）";
    lblCommPath_->setText(text);
}

void frmCOMM::bindClicked() {
    const std::string device = cboDevice_->currentData().toString().toStdString();
    if (device.empty()) return;
    std::string error;
    // On failure the error text is shown and the label keeps the old mapping; on success the label
    // is redrawn with the new one.
    if (!WritePortBinding(PortsFilePath(), selectedPort(), device, error)) {
        QMessageBox::warning(this, windowTitle(),
                             QString("ポートの割り当てを保存できませんでした。\n%1")
                                 .arg(QString::fromStdString(error)));
        return;
    }
    ShowPortPath();
}

int frmCOMM::selectedPort() const {
    return cboComm_->currentData().toInt();
}

void frmCOMM::okClicked() {
    // Without an onOk handler OK always accepts; a handler returning false leaves the dialog open
    // with its choice intact.
    if (onOk && !onOk(selectedPort())) return;
    accept();
}

}  // namespace lintor
