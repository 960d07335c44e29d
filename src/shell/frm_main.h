// The main window: menus, the operating-mode buttons, the status bar and the
// connection probe timer. The shell (shell.h) runs what they trigger.
#pragma once

#include <QMainWindow>
#include <array>
#include <functional>

class QAction;
class QGroupBox;
class QRadioButton;
class QStatusBar;
class QTimer;

namespace lintor {

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    // Selects "SET", which runs the SET mode change as a click would.
    void SetDefaultSetting();

    // The selected optMode index, -1 while none is selected.
    int modeIndex() const;
    QRadioButton* optMode(int index) const { return optMode_[index]; }
    QTimer* tmrComm() const { return tmrComm_; }
    QStatusBar* staMain() const { return staMain_; }
    void setStatusText(const QString& text);
    QString statusText() const;

    // Menu items by objectName ("mnuFileNew", ...).
    QAction* menuItem(const QString& name) const;
    // Items whose windows or routines are not part of this build stay disabled.
    void setItemAvailable(QAction* item, bool available);
    // The five items of SET mode: New, Open, Save, Compare, Print.
    void setFileItemsEnabled(bool on);

    // The menu items, each connected by the shell to its own handler.
    struct Menu {
        QAction *mnuFileNew, *mnuFileLoad, *mnuFileSave, *mnuFileGetLastError, *mnuFileErrorLog,
            *mnuFileCompare, *mnuFilePrint, *mnuFileExit;
        QAction *mnuOptionComm, *mnuOptionReset, *mnuOptionInit;
        QAction *mnuHelpHelp, *mnuHelpVersion;
    };
    const Menu& menu() const { return menu_; }

    // Called by the close handler; false cancels the close.
    std::function<bool()> onClose;

signals:
    void modeSelected(int index);
    void probeTick();
    void minimised();
    void restored();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addItem(class QMenu* menu, const char* name, const char* caption);
    void updateItem(QAction* item);

    Menu menu_{};
    QGroupBox* fraMode_;
    std::array<QRadioButton*, 3> optMode_{};
    QStatusBar* staMain_;
    QTimer* tmrComm_;
    bool fileItemsOn_ = true;
    bool wasMinimised_ = false;
    bool shownOnce_ = false;
};

}  // namespace lintor
