#include "zivlo/graph_editor.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zivlo {

QString CheckCommandText(const QString& text) {
    if (text.isEmpty()) return {};
    static const QRegularExpression hexPairs(QStringLiteral("^(?:[0-9A-F]{2})+$"));
    if (text.size() > 32) return QStringLiteral("32文字以内で入力してください。");
    if (!hexPairs.match(text).hasMatch())
        return QStringLiteral("16進数2桁の組で入力してください。");
    bool ok = false;
    const int count = text.left(2).toInt(&ok, 16);
    if (count < 1 || text.size() != 2 * (count + 1))
        return QStringLiteral("先頭のバイト数と長さが合っていません。");
    return {};
}

GraphEditor::GraphEditor(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmGraph"));
    setWindowTitle(QStringLiteral("ZIVLO 簡易動作登録"));

    auto* layout = new QVBoxLayout(this);

    auto* fraCommands = new QGroupBox(QStringLiteral("コマンド"), this);
    fraCommands->setObjectName(QStringLiteral("fraCommands"));
    auto* commandForm = new QFormLayout(fraCommands);
    auto* validator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,32}")), this);
    for (int i = 0; i < 4; ++i) {
        auto* box = new QLineEdit(fraCommands);
        box->setObjectName(QStringLiteral("txtCommand_%1").arg(i));
        box->setMaxLength(32);
        box->setValidator(validator);
        connect(box, &QLineEdit::textEdited, this, [box, this](const QString& t) {
            const int pos = box->cursorPosition();
            box->setText(t.toUpper());
            box->setCursorPosition(pos);
            updateState();
        });
        txtCommand_[static_cast<std::size_t>(i)] = box;
        commandForm->addRow(QStringLiteral("コマンド%1").arg(i + 1), box);
    }
    layout->addWidget(fraCommands);

    auto* fraParams = new QGroupBox(QStringLiteral("パラメータ"), this);
    fraParams->setObjectName(QStringLiteral("fraParams"));
    auto* paramForm = new QFormLayout(fraParams);
    for (int i = 0; i < 4; ++i) {
        auto* box = new QDoubleSpinBox(fraParams);
        box->setObjectName(QStringLiteral("dblReal_%1").arg(i));
        box->setRange(-1e12, 1e12);
        box->setDecimals(3);
        dblReal_[static_cast<std::size_t>(i)] = box;
        paramForm->addRow(QStringLiteral("実数%1").arg(i + 1), box);
    }
    lblMoveUnit_ = new QLabel(fraParams);
    lblMoveUnit_->setObjectName(QStringLiteral("lblMoveUnit"));
    paramForm->addRow(QStringLiteral("移動単位"), lblMoveUnit_);
    layout->addWidget(fraParams);

    lblError_ = new QLabel(this);
    lblError_->setObjectName(QStringLiteral("lblError"));
    layout->addWidget(lblError_);

    auto* buttons = new QDialogButtonBox(this);
    cmdOK_ = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel_ = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);

    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        updateState();
        if (!cmdOK_->isEnabled()) return;
        closingWithResult_ = true;
        hide();
        closingWithResult_ = false;
        emit finished(true);
    });
    connect(cmdCancel_, &QPushButton::clicked, this, [this] {
        hide();
        emit finished(false);
    });
}

void GraphEditor::load(const lintor::GraphShare& share, const std::array<QString, 4>& commands) {
    loaded_ = share;
    for (std::size_t i = 0; i < 4; ++i) {
        txtCommand_[i]->setText(commands[i]);
        dblReal_[i]->setValue(share.Params.RealParams[i]);
        shown_[i] = dblReal_[i]->value();
    }
    lblMoveUnit_->setText(QString::number(share.MoveUnit));
    updateState();
}

lintor::GraphShare GraphEditor::editedShare() const {
    lintor::GraphShare s = loaded_;
    for (std::size_t i = 0; i < 4; ++i) {
        // A value the box could not show exactly stays as it came unless
        // the person changed it.
        if (dblReal_[i]->value() != shown_[i]) s.Params.RealParams[i] = dblReal_[i]->value();
    }
    s.Params.IntParams[25] = 1;  // made here: a graph event
    return s;
}

std::array<QString, 4> GraphEditor::editedCommands() const {
    std::array<QString, 4> out;
    for (std::size_t i = 0; i < 4; ++i) out[i] = txtCommand_[i]->text();
    return out;
}

void GraphEditor::updateState() {
    QString error;
    for (std::size_t i = 0; i < 4 && error.isEmpty(); ++i) {
        const QString why = CheckCommandText(txtCommand_[i]->text());
        if (!why.isEmpty()) error = QStringLiteral("コマンド%1: %2").arg(i + 1).arg(why);
    }
    lblError_->setText(error);
    cmdOK_->setEnabled(error.isEmpty());
}

void GraphEditor::closeEvent(QCloseEvent* event) {
    const bool wasOpen = isVisible();
    QWidget::closeEvent(event);
    if (event->isAccepted() && wasOpen && !closingWithResult_) emit finished(false);
}

}  // namespace zivlo
