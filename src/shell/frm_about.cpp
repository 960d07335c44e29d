/*
 * Builds the fixed-size modal version dialog. The program title and version are on top and the
 * firmware version and checksum below, separated by rules, with an OK button that only hides the
 * dialog. The constructor fills in placeholder texts. SetVersion later replaces the caption and
 * the four variable labels with the texts of a VersionInfo, refits the height and recentres the
 * dialog.
 */
#include "shell/frm_about.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "model/program_info.h"
#include "ui/ui_setup.h"

namespace lintor {

namespace {

// Every label is vertically centred; the caller picks only the horizontal alignment.
QLabel* label(QWidget* parent, const char* name, const QString& text, Qt::Alignment align) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

// A sunken horizontal rule that separates the groups of labels.
QFrame* line(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("frmAbout");
    setModal(true);
    const QString title = toQt(std::string(kProgramTitle));
    setWindowTitle(title + " Infomation");

    lblTitle_ = label(this, "lblTitle", title, Qt::AlignLeft);
    QFont big = lblTitle_->font();
    // Five points above the default size, and bold, for the title only.
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    lblTitle_->setFont(big);
    lblVersion_ = label(this, "lblVersion", toQt(programVersionText()), Qt::AlignRight);
    auto* lblCompany =
        label(this, "lblCompany", "Copyright (C) KORIMA Corporation. All rights reserved.",
              Qt::AlignHCenter);
    auto* lblFirmware = label(this, "lblFirmware", "ORVO-7000 Firmware Information", Qt::AlignLeft);
    lblFirmVersion_ = label(this, "lblFirmVersion", "Version Unknown", Qt::AlignHCenter);
    lblFirmSUM_ = label(this, "lblFirmSUM", "SUM Unknown", Qt::AlignHCenter);

    auto* cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    // OK hides rather than closes, so the same dialog object stays alive and can be shown again
    // after a new SetVersion.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::hide);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle_);
    layout->addWidget(lblVersion_);
    layout->addWidget(lblCompany);
    layout->addWidget(line(this, "Line1_0"));
    layout->addWidget(lblFirmware);
    layout->addWidget(lblFirmVersion_);
    layout->addWidget(lblFirmSUM_);
    layout->addWidget(line(this, "Line1_1"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Sizes are given in twips and converted to pixels; the stretch before the button pushes it to
    // the right edge.
    cmdOK->setFixedSize(TwipsToPixels(1260), TwipsToPixels(375));
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);
    setFixedWidth(TwipsToPixels(5800));
    // A fixed size: no resizing, no maximise box.
    setFixedHeight(sizeHint().height());
}

void frmAbout::SetVersion(const VersionInfo& info) {
    setWindowTitle(toQt(info.caption));
    lblTitle_->setText(toQt(info.lblTitle));
    lblVersion_->setText(toQt(info.lblVersion));
    lblFirmVersion_->setText(toQt(info.lblFirmVersion));
    lblFirmSUM_->setText(toQt(info.lblFirmSUM));
    // A fixed size, fitted to the texts.
    setMinimumHeight(0);
    // The fixed height from the constructor is lifted first so that adjustSize can shrink or grow
    // the dialog to the new texts; without this the old height would stay.
    setMaximumHeight(QWIDGETSIZE_MAX);
    adjustSize();
    setFixedHeight(height());
    // Recentred because the height may have changed; without a primary screen the position is left
    // as it is.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

}  // namespace lintor
