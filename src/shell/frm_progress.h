// The borderless progress box shown while a long device operation blocks the
// user-interface thread.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace lintor {

class frmProgress : public QDialog {
    Q_OBJECT
public:
    explicit frmProgress(QWidget* parent = nullptr);

    int maximum() const;
    // Sets the bar (rounded to a whole step) and repaints at once: the thread
    // that calls it processes no events until its work is done.
    void setValue(float value);
    float value() const { return value_; }
    void showNow();
    void hideNow();

private:
    void centre();
    void repaintNow();

    QLabel* lblTitle_;
    QProgressBar* prgProgress_;
    float value_ = 0;
};

}  // namespace lintor
