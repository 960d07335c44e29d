/*
 * Runs the event list window: a table widget that mirrors a GridModel built over the shared event
 * table, ten buttons and a pop-up menu for the file, device and editing commands. The model
 * reports each change through its observer, and mirrorCell copies text, alignment and colour into
 * the QTableWidget. Table row r-1 holds model row r, because model row 0 is shown as the header.
 * Every mouse event on the grid's viewport is taken by eventFilter and sent to the mouse handlers,
 * which keep state_.gintSelectedRow/Col, the row highlight and Ctrl-drag copying in step. File and
 * device commands disable the window through ObjectEnabled while they run, then redraw the grid
 * from the table.
 */
#include "events/frm_regist.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cstring>

#include "files/event_file_commands.h"
#include "ui/ui_setup.h"
#include "ui/window_place.h"

namespace lintor {

namespace {

// The low byte is red, the next green and the third blue: 0x00FF8040 gives red 0x40, green 0x80
// and blue 0xFF.
QColor toColor(uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The title prefix; the file name or the new-table marker is appended to it.
const QString kTitlePrefix = QStringLiteral("登録イベント一覧  ");
// Starting widths of the six grid columns in twips, converted through TwipsToPixels in buildGrid.
constexpr int kColumnTwips[GridModel::kCols] = {1000, 1200, 1800, 500, 1800, 3400};
// The ten buttons in layout order: resizeEvent moves the first five with the upper row and the
// rest with the lower row, and updateButtons walks this list.
const char* const kButtonNames[] = {"cmdNew",    "cmdFileLoad", "cmdFileSave", "cmdAcquire",
                                    "cmdRegist", "cmdEdit",     "cmdDelete",   "cmdGraph",
                                    "cmdORVO",   "cmdRun"};

// A yes/no question built on an Info message with Yes as the default answer, as cmdDeleteClick
// asks it.
Message question(std::string text) {
    Message m = Info(std::move(text));
    m.buttons = Buttons::YesNo;
    m.defaultButton = Answer::Yes;
    return m;
}

}  // namespace

QStringList EventFileFilters() {
    // Files written on other systems often carry the extension in small letters.
    return {"ORVO-7000イベント設定ファイル(*.OVX *.ovx)", "全てのファイル(*.*)"};
}

QString frmRegist::NewTitle() {
    return kTitlePrefix + "(新規)";
}

frmRegist::frmRegist(WindowContext& context)
    : QWidget(context.parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ctx_(context),
      state_(context.state),
      op_(context.op),
      model_(state_.gtypEvents, state_.gtypConfig) {
    setObjectName("frmRegist");
    setWindowTitle(NewTitle());
    resize(TwipsToPixels(10320), TwipsToPixels(6000));
    OfferNoMinimiseMaximise(this, FrameSize::Sizeable);

    buildGrid();
    addButton("cmdNew", "新規作成", 120, 5040);
    addButton("cmdFileLoad", "ファイルからロード", 2160, 5040);
    addButton("cmdFileSave", "ファイルにセーブ", 4200, 5040);
    addButton("cmdAcquire", "ORVOの設定をロード", 6240, 5040);
    addButton("cmdRegist", "ORVO-7000に登録", 8280, 5040);
    addButton("cmdEdit", "イベントの編集", 120, 5520);
    addButton("cmdDelete", "イベントの削除", 2160, 5520);
    addButton("cmdGraph", "簡易動作登録", 4200, 5520);
    addButton("cmdORVO", "ORVO-7000詳細設定", 6240, 5520);
    addButton("cmdRun", "イベントテスト実行", 8280, 5520);
    connect(button("cmdNew"), &QPushButton::clicked, this, &frmRegist::cmdNewClick);
    connect(button("cmdFileLoad"), &QPushButton::clicked, this, &frmRegist::cmdFileLoadClick);
    connect(button("cmdFileSave"), &QPushButton::clicked, this, &frmRegist::cmdFileSaveClick);
    connect(button("cmdAcquire"), &QPushButton::clicked, this, &frmRegist::cmdAcquireClick);
    connect(button("cmdRegist"), &QPushButton::clicked, this, &frmRegist::cmdRegistClick);
    connect(button("cmdEdit"), &QPushButton::clicked, this, &frmRegist::cmdEditClick);
    connect(button("cmdDelete"), &QPushButton::clicked, this, &frmRegist::cmdDeleteClick);
    connect(button("cmdGraph"), &QPushButton::clicked, this, &frmRegist::cmdGraphClick);
    connect(button("cmdORVO"), &QPushButton::clicked, this, &frmRegist::cmdORVOClick);
    connect(button("cmdRun"), &QPushButton::clicked, this, &frmRegist::cmdRunClick);

    mnuEvent_ = new QMenu("イベント", this);
    mnuEvent_->setObjectName("mnuEvent");
    QAction* edit = mnuEvent_->addAction("イベントの編集");
    edit->setObjectName("mnuEventEdit");
    QAction* del = mnuEvent_->addAction("イベントの削除");
    del->setObjectName("mnuEventDelete");
    connect(edit, &QAction::triggered, this, &frmRegist::cmdEditClick);
    connect(del, &QAction::triggered, this, &frmRegist::cmdDeleteClick);

    tmrGraph_ = new QTimer(this);
    tmrGraph_->setObjectName("tmrGraph");
    tmrGraph_->setInterval(50);

    // The default dialog; tests can replace fileDialog after construction so that no real dialog
    // opens.
    fileDialog = [this](const FileDialogRequest& r) { return RunFileDialog(r, this); };

    // Load: remember the sizes for the resize rule, then fill the grid.
    loadSize_ = size();
    // Measured after every control is placed, so that resizeEvent can keep the load-time margins
    // between the window edges, the grid and the buttons.
    gridLoadSize_ = msgCommands_->size();
    row1Top_ = button("cmdNew")->y();
    row2Top_ = button("cmdEdit")->y();
    ReadAllEvents();
    // setCurrent runs under settingCurrent_, so selectionChanged does not run here; the selection
    // state and the row-1 highlight are set directly by the next lines.
    setCurrent(1, 0);
    state_.gintSelectedRow = 1;
    state_.gintSelectedCol = 0;
    ItemSelected(true, 1);
    updateButtons();
}

void frmRegist::buildGrid() {
    // Model row 0 is shown as the horizontal header, so the table has one row fewer than the
    // model.
    msgCommands_ = new QTableWidget(GridModel::kRows - 1, GridModel::kCols, this);
    msgCommands_->setObjectName("msgCommands");
    msgCommands_->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(10095),
                              TwipsToPixels(4815));
    msgCommands_->verticalHeader()->hide();
    msgCommands_->horizontalHeader()->setSectionsClickable(false);
    msgCommands_->horizontalHeader()->setHighlightSections(false);
    msgCommands_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    msgCommands_->horizontalHeader()->setStyleSheet(
        "QHeaderView::section { background-color: #FFFFC0; border: 1px solid #A0A0A0; "
        "padding: 0 2px; }");
    // Editing, selection painting, dragging and the built-in context menu are all off: the row
    // highlight comes from the model's background colours and the pop-up menu is shown by
    // mouseRelease.
    msgCommands_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msgCommands_->setSelectionMode(QAbstractItemView::NoSelection);
    msgCommands_->setDragEnabled(false);
    msgCommands_->setContextMenuPolicy(Qt::PreventContextMenu);
    msgCommands_->setWordWrap(false);
    // The arrow keys move between cells; Tab and Shift+Tab move on to the buttons.
    msgCommands_->setTabKeyNavigation(false);
    msgCommands_->verticalHeader()->setDefaultSectionSize(TwipsToPixels(255));
    for (int c = 0; c < GridModel::kCols; ++c) {
        msgCommands_->setColumnWidth(c, TwipsToPixels(kColumnTwips[c]));
        // Each header and body cell gets an item up front, so mirrorCell and cellText always find
        // one.
        msgCommands_->setHorizontalHeaderItem(c, new QTableWidgetItem);
        for (int r = 0; r < GridModel::kRows - 1; ++r)
            msgCommands_->setItem(r, c, new QTableWidgetItem);
    }
    // The viewport filter receives the mouse events and the table filter receives the keys.
    msgCommands_->viewport()->installEventFilter(this);
    msgCommands_->installEventFilter(this);
    // Tracking delivers moves with no button held as well, so mouseMove can drop the copy cursor
    // as soon as the drag conditions end.
    msgCommands_->viewport()->setMouseTracking(true);
    // Moves made by setCurrent are skipped through settingCurrent_, so only moves made by the
    // table itself reach selectionChanged.
    connect(msgCommands_, &QTableWidget::currentCellChanged, this, [this] {
        if (!settingCurrent_) selectionChanged();
    });
    // The observer's codes: (-1, -1) means the hidden flag flipped and switches repainting, (-1,
    // col) means a column's alignment changed and copies that whole column, anything else copies
    // one cell.
    model_.setObserver([this](int row, int col) {
        if (row < 0 && col < 0) {
            msgCommands_->setUpdatesEnabled(!model_.hidden());
        } else if (row < 0) {
            for (int r = 0; r < GridModel::kRows; ++r) mirrorCell(r, col);
        } else {
            mirrorCell(row, col);
        }
    });
}

QPushButton* frmRegist::addButton(const char* name, const char* caption, int leftTwips,
                                  int topTwips) {
    auto* b = new QPushButton(QString::fromUtf8(caption), this);
    b->setObjectName(name);
    b->setGeometry(TwipsToPixels(leftTwips), TwipsToPixels(topTwips), TwipsToPixels(1935),
                   TwipsToPixels(375));
    // Auto-default lets Enter press the button that has the focus.
    b->setAutoDefault(true);
    return b;
}

QPushButton* frmRegist::button(const char* name) const {
    // Looks the button up by object name on each call; an unknown name gives null.
    return findChild<QPushButton*>(name);
}

void frmRegist::mirrorCell(int row, int col) {
    // Positions outside the model are ignored, including those of the observer's column-wide
    // calls.
    if (row < 0 || row >= GridModel::kRows || col < 0 || col >= GridModel::kCols) return;
    GridCell cell = model_.cell(row, col);
    QTableWidgetItem* item =
        row == 0 ? msgCommands_->horizontalHeaderItem(col) : msgCommands_->item(row - 1, col);
    if (!item) return;
    const QString text = toQt(cell.text);
    // Each property is written only when it differs, so mirroring again leaves unchanged items
    // untouched.
    if (item->text() != text) item->setText(text);
    const Qt::Alignment align = cell.align == CellAlign::RightCenter
                                    ? (Qt::AlignRight | Qt::AlignVCenter)
                                    : (Qt::AlignLeft | Qt::AlignVCenter);
    if (item->textAlignment() != int(align)) item->setTextAlignment(align);
    // The header row's look comes from the stylesheet, so only body cells take the model colour; a
    // new item has no brush and is given one even when its colour already compares equal.
    if (row > 0) {
        const QColor color = toColor(cell.color);
        if (item->background().color() != color || item->background().style() == Qt::NoBrush) {
            item->setBackground(color);
        }
    }
}

void frmRegist::mirrorAll() {
    for (int r = 0; r < GridModel::kRows; ++r) {
        for (int c = 0; c < GridModel::kCols; ++c) mirrorCell(r, c);
    }
}

// Reads what the table shows, not the model, so it reflects what mirroring has copied.
QString frmRegist::cellText(int row, int col) const {
    if (row < 0 || row >= GridModel::kRows || col < 0 || col >= GridModel::kCols) return {};
    QTableWidgetItem* item =
        row == 0 ? msgCommands_->horizontalHeaderItem(col) : msgCommands_->item(row - 1, col);
    return item ? item->text() : QString();
}

QColor frmRegist::cellColor(int row, int col) const {
    // The header colour is taken straight from GridColor::Header for any column, since header
    // items are given no background.
    if (row == 0) return toColor(GridColor::Header);
    if (row < 0 || row >= GridModel::kRows || col < 0 || col >= GridModel::kCols) return {};
    QTableWidgetItem* item = msgCommands_->item(row - 1, col);
    return item ? item->background().color() : QColor();
}

void frmRegist::ReadAllEvents() {
    // The model is refilled with the current selection highlighted; mirrorAll then copies every
    // cell once more after the observer's copies of each change.
    model_.ReadAllEvents(state_.gintSelectedRow);
    mirrorAll();
    eventsChanged();
}

void frmRegist::ReadEvent(int eventNo) {
    // Only this row is refilled; the observer mirrors its changed cells and no full copy is made.
    model_.ReadEvent(eventNo);
    eventsChanged();
}

// The grid shows the table afresh, whole or one row: a shown editor does not
// keep a form of an event the table no longer holds.
void frmRegist::eventsChanged() {
    // The editor is told only when it is loaded; without a window registry nobody is told.
    if (EventEditorWindow* ed = ctx_.windows ? ctx_.windows->frmEvents.loaded() : nullptr) {
        ed->EventsChanged();
    }
}

void frmRegist::FocusGrid() {
    activateWindow();
    msgCommands_->setFocus();
}

void frmRegist::FocusRegist() {
    button("cmdRegist")->setFocus();
}

void frmRegist::ItemSelected(bool selected, int row) {
    model_.ItemSelected(selected, row);
}

bool frmRegist::isDataCell(int row, int col) const {
    return row >= 1 && row <= MaxEventNo && col >= 0 && col < GridModel::kCols;
}

void frmRegist::setCurrent(int row, int col) {
    // Rows outside 1..MaxEventNo and columns outside the grid are ignored.
    if (!isDataCell(row, col)) return;
    settingCurrent_ = true;
    msgCommands_->setCurrentCell(row - 1, col);
    settingCurrent_ = false;
}

// The grid's current cell has moved (click, keys, or a press handled below).
void frmRegist::selectionChanged() {
    // Adding 1 turns the table row into the model row.
    const int row = msgCommands_->currentRow() + 1;
    const int col = msgCommands_->currentColumn();
    // On the same row only the column changes, so nothing is highlighted again.
    if (row == state_.gintSelectedRow) {
        state_.gintSelectedRow = row;
        state_.gintSelectedCol = col;
        return;
    }
    // The old row loses its highlight before the new row gets it; with updates off, both show in
    // one repaint.
    msgCommands_->setUpdatesEnabled(false);
    ItemSelected(false, state_.gintSelectedRow);
    state_.gintSelectedRow = row;
    state_.gintSelectedCol = col;
    ItemSelected(true, row);
    msgCommands_->setUpdatesEnabled(true);
    msgCommands_->setFocus();
}

void frmRegist::cellAt(const QPoint& pos, int& row, int& col) const {
    const int r = msgCommands_->rowAt(pos.y());
    const int c = msgCommands_->columnAt(pos.x());
    // rowAt gives -1 below the last row, and a point above the viewport also counts as no row; the
    // column stays -1 where no column lies.
    row = r < 0 || pos.y() < 0 ? -1 : r + 1;
    col = c;
}

bool frmRegist::copyPossible(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int row,
                             int col) const {
    // A drag copy needs exactly the left button with Ctrl held, a press that armed dragging, and a
    // source and a target that are both data cells but not the same cell.
    return buttons == Qt::LeftButton && (mods & Qt::ControlModifier) && gblnDragEnabled_ &&
           isDataCell(state_.gintSelectedRow, state_.gintSelectedCol) && isDataCell(row, col) &&
           (row != state_.gintSelectedRow || col != state_.gintSelectedCol);
}

bool frmRegist::copyCursorShown() const {
    return copyCursor_;
}

void frmRegist::mousePress(QMouseEvent* e) {
    int row, col;
    cellAt(e->position().toPoint(), row, col);
    msgCommands_->setFocus();
    if ((e->button() == Qt::RightButton || e->button() == Qt::LeftButton) && isDataCell(row, col)) {
        // The grid moves its current cell on a left click by itself; a right
        // click is made to do the same.
        setCurrent(row, col);
        selectionChanged();
    }
    // Any press arms dragging for the moves and the release that follow; a release or a double
    // click disarms it.
    gblnDragEnabled_ = true;
}

void frmRegist::mouseMove(QMouseEvent* e) {
    int row, col;
    cellAt(e->position().toPoint(), row, col);
    const bool copy = copyPossible(e->buttons(), e->modifiers(), row, col);
    // The cursor is changed only when the copy condition flips, not on every move.
    if (copy != copyCursor_) {
        copyCursor_ = copy;
        if (copy) {
            msgCommands_->viewport()->setCursor(Qt::DragCopyCursor);
        } else {
            msgCommands_->viewport()->unsetCursor();
        }
    }
}

void frmRegist::mouseRelease(QMouseEvent* e) {
    int row, col;
    cellAt(e->position().toPoint(), row, col);
    // The button that went up was the only one held.
    const Qt::MouseButtons held = e->buttons() | e->button();
    // On a left release buttons() is empty and button() is Left, so held is exactly LeftButton, as
    // copyPossible requires.
    if (e->button() == Qt::LeftButton && copyPossible(held, e->modifiers(), row, col)) {
        msgCommands_->setUpdatesEnabled(false);
        // A drop on another column of the same row copies nothing but still refills that row.
        if (row != state_.gintSelectedRow) {
            // The selected row's whole record is assigned to the target row.
            state_.gtypEvents[row] = state_.gtypEvents[state_.gintSelectedRow];
            // The copy is an edit like any other: offered for saving before it can be lost.
            state_.gblnIsDataChanged = true;
        }
        ReadEvent(row);
        msgCommands_->setUpdatesEnabled(true);
        msgCommands_->setFocus();
    }
    // The released cell becomes current and highlighted, whether or not a copy was made.
    if (isDataCell(row, col)) {
        msgCommands_->setUpdatesEnabled(false);
        ItemSelected(false, state_.gintSelectedRow);
        setCurrent(row, col);
        ItemSelected(true, row);
        msgCommands_->setUpdatesEnabled(true);
        // After a double click the window it opened keeps the focus.
        if (!gblnDoubleClick_) msgCommands_->setFocus();
    }
    copyCursor_ = false;
    msgCommands_->viewport()->unsetCursor();
    if (e->button() == Qt::RightButton) {
        state_.gintSelectedRow = msgCommands_->currentRow() + 1;
        state_.gintSelectedCol = msgCommands_->currentColumn();
        // exec blocks until the menu closes, and its actions work on the row just recorded.
        mnuEvent_->exec(e->globalPosition().toPoint());
    }
    // Every release ends with the selection state matching the current cell and both flags
    // cleared.
    state_.gintSelectedRow = msgCommands_->currentRow() + 1;
    state_.gintSelectedCol = msgCommands_->currentColumn();
    gblnDoubleClick_ = false;
    gblnDragEnabled_ = false;
}

void frmRegist::mouseDoubleClick(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    const int n = state_.gintSelectedRow;
    // Graph events open the graph action; every other row, an empty one included, opens the editor
    // with its first command box selected.
    if (n >= 1 && n <= MaxEventNo && state_.gtypEvents[n].isGraphEvent()) {
        cmdGraphClick();
    } else {
        openEditor(true);
    }
    // The release that follows a double click sees this flag and leaves the focus where the opened
    // window put it.
    gblnDoubleClick_ = true;
    gblnDragEnabled_ = false;
}

bool frmRegist::eventFilter(QObject* watched, QEvent* event) {
    // Viewport mouse events are consumed here, so the table's own mouse handling never runs;
    // current-cell moves come from mousePress and mouseRelease.
    if (watched == msgCommands_->viewport()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                mousePress(static_cast<QMouseEvent*>(event));
                return true;
            case QEvent::MouseMove:
                mouseMove(static_cast<QMouseEvent*>(event));
                return true;
            case QEvent::MouseButtonRelease:
                mouseRelease(static_cast<QMouseEvent*>(event));
                return true;
            case QEvent::MouseButtonDblClick:
                mouseDoubleClick(static_cast<QMouseEvent*>(event));
                return true;
            default:
                break;
        }
    } else if (watched == msgCommands_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            // Delete asks about deleting the selected event, whichever cell is current.
            cmdDeleteClick();
            return true;
        }
        // Typing does not jump between rows; only the movement keys move the cell.
        if (!key->text().isEmpty() && key->text().at(0).isPrint()) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmRegist::closeEvent(QCloseEvent* event) {
    // No close box: the main window shows and hides this window.
    event->ignore();
}

void frmRegist::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Until the constructor has recorded the load sizes, resizing leaves the layout alone.
    if (loadSize_.isEmpty()) return;
    QRect g = msgCommands_->geometry();
    // The grid widens with the window only beyond its load width, keeping the load-time right
    // margin.
    if (width() > loadSize_.width()) {
        g.setWidth(width() - (loadSize_.width() - gridLoadSize_.width()));
    }
    const int h = height() - (loadSize_.height() - gridLoadSize_.height());
    // The grid and the buttons follow the height only while the grid would stay taller than 750
    // twips; a window 40 pixels taller than at load gives a grid 40 pixels taller and buttons 40
    // pixels lower.
    if (h > TwipsToPixels(750)) {
        g.setHeight(h);
        const int shift = height() - loadSize_.height();
        for (int i = 0; i < 10; ++i) {
            QPushButton* b = button(kButtonNames[i]);
            b->move(b->x(), (i < 5 ? row1Top_ : row2Top_) + shift);
        }
    }
    msgCommands_->setGeometry(g);
}

// The buttons of windows and routines this build does not have stay disabled.
void frmRegist::updateButtons() {
    // Each button follows enabled_; the edit button also needs the editor, the graph button the
    // actions, and the settings button the detailed settings window.
    const bool editor = ctx_.windows && ctx_.windows->frmEvents.available();
    const bool settings = ctx_.windows && ctx_.windows->frmORVO.available();
    for (const char* name : kButtonNames) {
        bool on = enabled_;
        if (!strcmp(name, "cmdEdit")) on = on && editor;
        if (!strcmp(name, "cmdGraph")) on = on && ctx_.actions;
        if (!strcmp(name, "cmdORVO")) on = on && settings;
        button(name)->setEnabled(on);
    }
    // The menu's edit entry follows only the editor's availability, not enabled_.
    mnuEvent_->findChild<QAction*>("mnuEventEdit")->setEnabled(editor);
    msgCommands_->setEnabled(enabled_);
}

void frmRegist::ObjectEnabled(bool on) {
    enabled_ = on;
    updateButtons();
}

// ---- Files ---------------------------------------------------------------

QString frmRegist::RunFileDialog(const FileDialogRequest& r, QWidget* parent) {
    // Qt's own dialog rather than the native one, with the request's title, filters and suffix.
    QFileDialog dlg(parent, r.title);
    dlg.setObjectName("dlgFileDialog");
    dlg.setNameFilters(r.filters);
    if (!r.filters.isEmpty()) dlg.selectNameFilter(r.filters.first());
    dlg.setDefaultSuffix(r.defaultSuffix);
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    if (r.save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    // A remembered file opens the dialog in its directory with its name already chosen.
    if (!r.fileName.isEmpty()) {
        QFileInfo info(r.fileName);
        dlg.setDirectory(info.absolutePath());
        dlg.selectFile(info.fileName());
    }
    // Cancelling or choosing nothing gives "", which every caller treats as no file.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

namespace {

// The remembered name is offered, and the OVX suffix is added to a name typed without an
// extension.
FileDialogRequest fileRequest(bool save, const std::string& remembered) {
    FileDialogRequest r;
    r.save = save;
    r.title = save ? "イベント設定を名前をつけて保存" : "イベントファイルの読み込み";
    r.filters = EventFileFilters();
    r.defaultSuffix = "OVX";
    r.fileName = toQt(remembered);
    return r;
}

}  // namespace

bool frmRegist::SaveAllEvents() {
    const QString path = fileDialog(fileRequest(true, state_.fileName));
    // A cancelled dialog returns false before anything is written.
    if (path.isEmpty()) return false;
    return SaveEventFile(state_, path.toStdString(), op_).succeeded();
}

bool frmRegist::LoadAllEvents() {
    const QString path = fileDialog(fileRequest(false, state_.fileName));
    if (path.isEmpty()) return false;
    return LoadEventsFrom(path);
}

void frmRegist::OpenEventFile(const QString& path) {
    // Everything stays disabled while loading, so no button can be pressed during the load.
    ObjectEnabled(false);
    if (LoadEventsFrom(path)) {
        setTitleFromFile(toQt(state_.fileName));
        // The configuration is marked changed only when the load succeeded.
        state_.gblnIsConfigChanged = true;
    }
    ObjectEnabled(true);
}

bool frmRegist::LoadEventsFrom(const QString& path) {
    const Outcome out = LoadEventFile(state_, path.toStdString(), op_);
    // A failed load leaves the table, and so the grid, as they were.
    if (out.succeeded()) ReadAllEvents();
    return out.succeeded();
}

bool frmRegist::AskUser() {
    // Without anybody to ask, unsaved data is never given up.
    if (!ctx_.actions) return !state_.gblnIsDataChanged;
    // The actions decide, with SaveAllEvents handed over as the save step.
    return ctx_.actions->AskUser([this] { return SaveAllEvents(); });
}

void frmRegist::setTitleFromFile(const QString& path) {
    setWindowTitle(kTitlePrefix + QFileInfo(path).fileName());
}

void frmRegist::cmdNewClick() {
    // The table, configuration, title and file name are reset only when AskUser agrees; the grid
    // is redrawn in either case.
    if (AskUser()) {
        state_.gtypEvents.clear();
        state_.gtypConfig = DeviceConfig::StartValues();
        setWindowTitle(NewTitle());
        state_.fileName.clear();
        state_.gblnIsConfigChanged = true;
    }
    ReadAllEvents();
}

void frmRegist::cmdFileLoadClick() {
    ObjectEnabled(false);
    // The file is loaded only once unsaved changes are settled, and the title then follows
    // state_.fileName.
    if (AskUser() && LoadAllEvents()) {
        setTitleFromFile(toQt(state_.fileName));
        state_.gblnIsConfigChanged = true;
    }
    ObjectEnabled(true);
    msgCommands_->setFocus();
}

void frmRegist::cmdFileSaveClick() {
    ObjectEnabled(false);
    if (SaveAllEvents()) setTitleFromFile(toQt(state_.fileName));
    ObjectEnabled(true);
    msgCommands_->setFocus();
}

// ---- Device ----------------------------------------------------------------

void frmRegist::cmdAcquireClick() {
    ObjectEnabled(false);
    if (ctx_.actions) {
        // AcquireAll may save through SaveAllEvents; a non-empty caption it returns becomes the
        // title.
        const std::string caption = ctx_.actions->AcquireAll([this] { return SaveAllEvents(); });
        if (!caption.empty()) setWindowTitle(toQt(caption));
    }
    // The grid is redrawn even when there are no actions.
    ReadAllEvents();
    ObjectEnabled(true);
    msgCommands_->setFocus();
}

void frmRegist::cmdRegistClick() {
    ObjectEnabled(false);
    // lastOutcome_ changes only when actions exist.
    if (ctx_.actions) lastOutcome_ = ctx_.actions->RegistAll();
    ObjectEnabled(true);
    msgCommands_->setFocus();
}

void frmRegist::cmdRunClick() {
    if (ctx_.actions) lastOutcome_ = ctx_.actions->RunSelectedEvent(state_.gintSelectedRow);
}

// ---- Events ------------------------------------------------------------------

void frmRegist::cmdEditClick() {
    openEditor(false);
}

// The editor on the selected event, active; a double click selects its first
// command box.
void frmRegist::openEditor(bool firstCommand) {
    // Without an editor from the registry nothing happens.
    EventEditorWindow* ed = ctx_.windows ? ctx_.windows->editor() : nullptr;
    if (!ed) return;
    // The first command box is chosen before the event is read, and the editor reads the event
    // number set next.
    if (firstCommand) ed->SelectCommandBox(0);
    state_.gintEventNo = state_.gintSelectedRow;
    ed->ReadEvent(state_.gintEventNo);
    ed->ShowToolWindow();
    ed->Activate();
    ed->FocusOk();
}

void frmRegist::cmdDeleteClick() {
    const int n = state_.gintSelectedRow;
    if (n < 1 || n > MaxEventNo) return;
    // Two digits from a three-digit number: event 7 gives "107", then "07".
    const std::string num = std::to_string(100 + n).substr(1);
    if (op_.Show(question("「イベント" + num + "」を削除します。よろしいですか？")) !=
        Answer::Yes) {
        return;
    }
    msgCommands_->setUpdatesEnabled(false);
    // The row is reset to a default record, refreshed, then marked as unsaved data.
    state_.gtypEvents[n] = EventRecord{};
    ReadEvent(n);
    msgCommands_->setUpdatesEnabled(true);
    msgCommands_->setFocus();
    state_.gblnIsDataChanged = true;
}

void frmRegist::cmdGraphClick() {
    if (ctx_.actions) ctx_.actions->StartGraph(state_.gintSelectedRow);
}

void frmRegist::cmdORVOClick() {
    DetailedSettingsWindow* settings = ctx_.windows ? ctx_.windows->settings() : nullptr;
    if (!settings) return;
    // The data is read in before the window is activated.
    settings->ReadObjectData();
    settings->Activate();
}

}  // namespace lintor
