// The borderless progress box shown while a long device operation blocks the
// user-interface thread.
#pragma once

#include <QDialog>

#include "ui/gui_operator.h"
#include "ui/window_contracts.h"

class QLabel;
class QProgressBar;

namespace lintor {

class frmProgress : public QDialog, public ProgressView, public WindowContract {
    Q_OBJECT
public:
    explicit frmProgress(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    int maximum() const override;
    // Sets the bar (rounded to a whole step) and, when the step changed,
    // repaints the bar at once: the thread that calls it processes no events
    // until its work is done.
    void setValue(float value) override;
    float value() const { return value_; }
    void showNow() override;
    void hideNow() override;

protected:
    // While shown: a window that comes up meanwhile (a message of the
    // operation) is put over the box rather than under it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centre();
    void repaintNow();

    QLabel* lblTitle_;
    QProgressBar* prgProgress_;
    float value_ = 0;
};

}  // namespace lintor
