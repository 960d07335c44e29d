// zivlo's editing window: the motion's command texts and real parameters.
#pragma once

#include <QWidget>

#include <array>

#include "model/graph_params.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zivlo {

// "" when text is a well-formed command text (empty, or pairs of capital
// hexadecimal digits whose first pair counts the pairs after it, at most
// 32 characters), else a short reason.
QString CheckCommandText(const QString& text);

class GraphEditor : public QWidget {
    Q_OBJECT
public:
    explicit GraphEditor(QWidget* parent = nullptr);

    // Fills the window from a block and command texts.
    void load(const lintor::GraphShare& share, const std::array<QString, 4>& commands);
    // The block as edited: the real parameters from the boxes, the
    // graph-event marker set, everything else as loaded.
    lintor::GraphShare editedShare() const;
    std::array<QString, 4> editedCommands() const;

Q_SIGNALS:
    // OK with valid entries (true), Cancel or the close box (false).
    void finished(bool accepted);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateState();

    lintor::GraphShare loaded_;
    std::array<double, 4> shown_{};  // the loaded values as the boxes show them
    std::array<QLineEdit*, 4> txtCommand_{};
    std::array<QDoubleSpinBox*, 4> dblReal_{};
    QLabel* lblMoveUnit_ = nullptr;
    QLabel* lblError_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    bool closingWithResult_ = false;
};

}  // namespace zivlo
