// The log window: the device's operation log, one analysed line per entry.
#pragma once

#include <QWidget>

#include "ui/window_registry.h"

class QPlainTextEdit;
class QPushButton;

namespace lintor {

class frmLog : public QWidget, public LogWindow {
    Q_OBJECT
public:
    explicit frmLog(WindowContext& context);

    // LogWindow.
    QWidget* widget() override { return this; }
    // Reads the log from the device and fills txtLog (filled while hidden).
    void SetLog() override;

    void cmdRefreshClick() { SetLog(); }
    void cmdOKClick() { hide(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    WindowContext& ctx_;
    QPlainTextEdit* txtLog_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdRefresh_ = nullptr;

    // Design sizes, in pixels.
    QSize designSize_;
    QSize designLogSize_;
    int designButtonTop_ = 0;
    int designRefreshLeft_ = 0;
};

}  // namespace lintor
