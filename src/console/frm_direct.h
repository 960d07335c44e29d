// The direct command console: a controller command typed in hexadecimal (or
// composed in the command builder) is sent in DIRECT mode, and everything
// the device answers is shown in a terminal-like receive box.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "console/console.h"
#include "ui/window_registry.h"

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace lintor {

class frmDirect : public QWidget, public ConsoleWindow {
    Q_OBJECT
public:
    explicit frmDirect(WindowContext& context);

    // ConsoleWindow.
    QWidget* widget() override { return this; }
    void SetReceiveEnabled(bool on) override;
    void ShowBuilder() override { cmdListClick(); }
    void FocusCommand() override;
    void SetCommandFromBuilder(const std::string& command) override;

    // Set while the builder writes the command box: the box's Change
    // handler then leaves the builder alone.
    bool gblnIsCommandChanged = false;

    void cmdSendClick();
    void cmdClearClick();
    void cmdListClick();
    // One tick of tmrReceive.
    void ReceivePoll();
    void AddCommandHistory(const std::string& text);

    // The receive box's text exactly as received (CR LF kept).
    const std::string& receivedText() const { return received_.text(); }
    void setReceivedText(const std::string& text);
    const std::vector<std::string>& history() const { return history_; }
    QTimer* tmrReceive() const { return tmrReceive_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool commandKey(class QKeyEvent* e);
    void commandChanged();
    void showReceived();
    void placeBelowMain();
    void syncHistory();

    WindowContext& ctx_;
    ReceiveBuffer received_;
    std::vector<std::string> history_;

    QLabel* lblCommand_ = nullptr;
    QComboBox* cboCommand_ = nullptr;
    QPushButton* cmdSend_ = nullptr;
    QPushButton* cmdList_ = nullptr;
    QFrame* linStatic_ = nullptr;
    QLabel* lblReceive_ = nullptr;
    QPlainTextEdit* txtReceive_ = nullptr;
    QPushButton* cmdClear_ = nullptr;
    QTimer* tmrReceive_ = nullptr;

    // The layout measured at load, in pixels.
    QSize loadSize_;
    int loadCommandWidth_ = 0;
    QSize loadReceiveSize_;
    int loadSendLeft_ = 0;
    int loadLineRight_ = 0;
    int loadClearTop_ = 0;
};

}  // namespace lintor
