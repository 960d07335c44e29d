// The event list window: the event grid, the file and device buttons, the
// pop-up menu, selection, drag copy and deletion.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "base/outcome.h"
#include "events/grid_model.h"
#include "model/app_state.h"
#include "ui/window_contracts.h"
#include "ui/window_registry.h"

class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;

namespace lintor {

// What the file dialog dlgFileDialog is asked to show.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QStringList filters;    // first entry selected
    QString defaultSuffix;  // "OVX"
    QString fileName;       // the remembered file name ("" = none)
};

// The filters of the event-file dialogs, the first one selected.
QStringList EventFileFilters();

class frmRegist : public QWidget, public EventListWindow {
    Q_OBJECT
public:
    // A child of the context's parent (the main window). The editor and the
    // detailed settings are the context's windows; the device buttons, the
    // question about unsaved data and the graph button run its actions.
    explicit frmRegist(WindowContext& context);

    static QString NewTitle();  // "登録イベント一覧  (新規)"

    // The grid as data and its mirror.
    GridModel& model() { return model_; }
    QTableWidget* grid() const { return msgCommands_; }
    // Text and background of a grid cell, row 0 being the header row.
    QString cellText(int row, int col) const;
    QColor cellColor(int row, int col) const;

    // EventListWindow.
    QWidget* widget() override { return this; }
    void ReadAllEvents() override;
    void ReadEvent(int eventNo) override;
    void FocusGrid() override;
    void FocusRegist() override;

    void ItemSelected(bool selected, int row);
    // Enables or disables the ten buttons and the grid together.
    void ObjectEnabled(bool on);

    bool SaveAllEvents();
    bool LoadAllEvents();
    // Loads the event file at `path` as the load dialog's choice would be.
    bool LoadEventsFrom(const QString& path);
    // Opens an event file given on the command line: loads it like the
    // load button and names the window after it.
    void OpenEventFile(const QString& path);
    bool AskUser();

    // The button handlers (the main window's File menu calls the first three).
    void cmdNewClick();
    void cmdFileLoadClick();
    void cmdFileSaveClick();
    void cmdAcquireClick();
    void cmdRegistClick();
    void cmdRunClick();
    void cmdEditClick();
    void cmdDeleteClick();
    void cmdGraphClick();
    void cmdORVOClick();
    // What the last registration or test run of the buttons came to; its
    // message is the one that was shown.
    const Outcome& lastOutcome() const { return lastOutcome_; }

    // The file dialog; returns the chosen full path, "" when cancelled.
    // Replaceable so that tests can answer it.
    std::function<QString(const FileDialogRequest&)> fileDialog;
    static QString RunFileDialog(const FileDialogRequest& request, QWidget* parent);

    QTimer* tmrGraph() const { return tmrGraph_; }
    QMenu* mnuEvent() const { return mnuEvent_; }
    QPushButton* button(const char* name) const;

    bool dragEnabled() const { return gblnDragEnabled_; }
    bool doubleClick() const { return gblnDoubleClick_; }
    // The copy cursor is shown over the grid.
    bool copyCursorShown() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Outcome lastOutcome_;
    void buildGrid();
    QPushButton* addButton(const char* name, const char* caption, int leftTwips, int topTwips);
    void mirrorCell(int row, int col);
    void mirrorAll();
    void selectionChanged();
    void setCurrent(int row, int col);
    bool isDataCell(int row, int col) const;
    bool copyPossible(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int row, int col) const;
    void cellAt(const QPoint& viewportPos, int& row, int& col) const;
    void mousePress(QMouseEvent* e);
    void mouseMove(QMouseEvent* e);
    void mouseRelease(QMouseEvent* e);
    void mouseDoubleClick(QMouseEvent* e);
    void updateButtons();
    void setTitleFromFile(const QString& path);
    void openEditor(bool firstCommand);
    void eventsChanged();

    WindowContext& ctx_;
    AppState& state_;
    Operator& op_;
    GridModel model_;

    QTableWidget* msgCommands_ = nullptr;
    QMenu* mnuEvent_ = nullptr;
    QTimer* tmrGraph_ = nullptr;
    bool enabled_ = true;
    bool gblnDragEnabled_ = false;
    bool gblnDoubleClick_ = false;
    bool settingCurrent_ = false;
    bool copyCursor_ = false;

    // Load-time sizes for the resize rule, in pixels.
    QSize loadSize_;
    QSize gridLoadSize_;
    int row1Top_ = 0;
    int row2Top_ = 0;
};

}  // namespace lintor
