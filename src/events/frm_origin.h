// The return-operation dialog: the 21 return types of an origin-return
// event with a picture of each motion. It works on the event editor's
// parameter box, not on the table.
#pragma once

#include <QWidget>

#include "events/return_types.h"
#include "ui/window_contracts.h"
#include "ui/window_registry.h"

class QComboBox;
class QPainter;
class QPushButton;
class QRectF;

namespace lintor {

// Paints picture 1..22 of the return types (1 = neutral) into `target`,
// stretched to it: drawn, not taken from image files, so it stays sharp at
// any size.
void PaintReturnPicture(QPainter& painter, const QRectF& target, int picture);

// imgGraph: shows one picture stretched to its box.
class ReturnPictureBox : public QWidget {
    Q_OBJECT
public:
    explicit ReturnPictureBox(QWidget* parent = nullptr);
    void setPicture(int picture);
    int picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int picture_ = kNeutralPicture;
};

class frmOrigin : public QWidget, public ReturnDialogWindow {
    Q_OBJECT
public:
    explicit frmOrigin(WindowContext& context);

    QWidget* widget() override { return this; }
    // Shows the type held in the editor's parameter box ("5" → item 05).
    void ReadSetting(const std::string& parameterText) override;
    // Beside the editor: left edge at its right edge, bottom edges level.
    void SetPosition() override;
    // cmdOK: the chosen type as two digits into the editor's parameter box.
    bool WriteSetting();

    int item() const { return choice_.item; }
    int picture() const { return choice_.picture; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void itemChosen(int index);
    void showChoice();

    WindowContext& ctx_;
    ReturnTypeChoice choice_;
    QComboBox* cboGraphType_ = nullptr;
    ReturnPictureBox* imgGraph_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
};

}  // namespace lintor
