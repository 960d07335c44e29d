/*
 * Builds the event editor window and moves data between its controls and an EventForm. collect
 * reads every entry into form_, the event_editor rules change it, display writes it back, and
 * markLoaded snapshots the result, so Back, Next and table changes can tell edits from the event
 * as loaded. Most actions then call applyToolWindows, which shows the command builder or the
 * return dialog beside the editor according to the kind and hides the other. Stored events are
 * reported to the event list so it renders their rows again. Geometry is given in twips.
 */
#include "events/frm_events.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>

#include "commands/key_filters.h"
#include "files/cp932.h"
#include "ui/line_filter.h"
#include "ui/ui_setup.h"
#include "ui/window_place.h"

namespace lintor {

namespace {

// Each of the four values is converted to pixels separately.
QRect twips(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

// Top edges, in twips, of the four command rows, 360 apart.
constexpr int kCommandRows[4] = {2400, 2760, 3120, 3480};
constexpr int kCommandLength = 32;
// Used when a layout's max length is 0; 32767 is QLineEdit's own default limit.
constexpr int kNoLimit = 32767;

}  // namespace

frmEvents::frmEvents(WindowContext& context)
    : QWidget(context.parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ctx_(context) {
    setObjectName("frmEvents");
    // Closing destroys the window; OK and Cancel only hide it, so the object and its form survive
    // those.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("イベント詳細");
    setFixedSize(TwipsToPixels(4695), TwipsToPixels(5535));
    OfferNoMinimiseMaximise(this, FrameSize::Fixed);

    lblEventNo_ =
        makeControl<QLabel>(this, "lblEventNo", "[ イベント XX ]", twips(1080, 120, 2520, 375));
    QFont bold = lblEventNo_->font();
    bold.setPointSize(12);
    bold.setBold(true);
    lblEventNo_->setFont(bold);
    lblEventNo_->setAlignment(Qt::AlignCenter);
    cmdBack_ = makeControl<QPushButton>(this, "cmdBack", "＜ 前へ", twips(120, 60, 855, 375));
    cmdNext_ = makeControl<QPushButton>(this, "cmdNext", "次へ ＞", twips(3720, 45, 855, 375));

    fraKind_ = new QFrame(this);
    fraKind_->setObjectName("fraKind");
    fraKind_->setFrameShape(QFrame::Box);
    fraKind_->setGeometry(twips(60, 450, 4575, 450));
    kindGroup_ = new QButtonGroup(this);
    const char* const kinds[7] = {"発行", "待機", "監視", "割込", "復帰", "JOG", "順送り"};
    const int kindLeft[7] = {120, 120, 1200, 2400, 1200, 2400, 3480};
    for (int i = 0; i < 7; ++i) {
        // Kinds 1 to 3 sit on a second line and stay hidden, but they remain in the group, so
        // display can still check one for an event of that kind.
        const bool secondLine = i >= 1 && i <= 3;
        optKind_[i] = makeControl<QRadioButton>(
            fraKind_, "", kinds[i], twips(kindLeft[i], secondLine ? 480 : 90, 1035, 255));
        optKind_[i]->setObjectName(indexedName("optKind", i));
        optKind_[i]->setVisible(!secondLine);
        // The button id is the kind index, so checkedId() yields the form's kind directly, or -1
        // when nothing is checked.
        kindGroup_->addButton(optKind_[i], i);
    }
    optKind_[0]->setChecked(true);

    chkPosition_ = makeControl<QCheckBox>(this, "chkPosition", "動作位置は相対位置指定",
                                          twips(120, 960, 4400, 300));
    chkOverride_ = makeControl<QCheckBox>(this, "chkOverride", "オーバーライド位置は相対位置指定",
                                          twips(120, 1320, 4400, 300));
    chkInitialize_ = makeControl<QCheckBox>(this, "chkInitialize", "初期設定命令を必ず発行",
                                            twips(120, 1680, 2640, 300));
    chkClear_ =
        makeControl<QCheckBox>(this, "chkClear", "現在位置クリア", twips(2880, 1680, 1695, 300));
    // display toggles only the other three check boxes, so chkClear stays hidden, though its state
    // is still collected and stored.
    chkClear_->setVisible(false);

    lblParameter_ =
        makeControl<QLabel>(this, "lblParameter", "付属パラメータ", twips(120, 2070, 3600, 255));
    lblParameter_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtParameter_ =
        makeControl<QLineEdit>(this, "txtParameter", "000000", twips(3840, 2040, 735, 300));
    txtParameter_->setMaxLength(6);

    for (int i = 0; i < 4; ++i) {
        const std::string caption = "コマンド" + std::string(i == 0   ? "１"
                                                             : i == 1 ? "２"
                                                             : i == 2 ? "３"
                                                                      : "４");
        optCommand_[i] = makeControl<QRadioButton>(this, "", caption.c_str(),
                                                   twips(120, kCommandRows[i], 1335, 300));
        optCommand_[i]->setObjectName(indexedName("optCommand", i));
        txtCommand_[i] =
            makeControl<QLineEdit>(this, "", "", twips(1560, kCommandRows[i], 3015, 300));
        txtCommand_[i]->setObjectName(indexedName("txtCommand", i));
        txtCommand_[i]->setMaxLength(kCommandLength);
    }
    optCommand_[0]->setChecked(true);

    fraJog_ = new QFrame(this);
    fraJog_->setObjectName("fraJog");
    fraJog_->setFrameShape(QFrame::NoFrame);
    fraJog_->setGeometry(twips(0, 2640, 4695, 1140));
    // The JOG frame overlaps the command rows, and filling its background paints over them while
    // it is shown.
    fraJog_->setAutoFillBackground(true);
    auto* fraWorking =
        makeControl<QGroupBox>(fraJog_, "fraWorking", "動作種別", twips(120, 0, 2160, 1020));
    auto* fraDirection =
        makeControl<QGroupBox>(fraJog_, "fraDirection", "動作方向", twips(2400, 0, 2175, 1020));
    const char* const working[2] = {"定速", "高速"};
    const char* const direction[2] = {"CW", "CCW"};
    for (int i = 0; i < 2; ++i) {
        optWorking_[i] = makeControl<QRadioButton>(fraWorking, "", working[i],
                                                   twips(240 + 960 * i, 450, 900, 300));
        optWorking_[i]->setObjectName(indexedName("optWorking", i));
        optDirection_[i] = makeControl<QRadioButton>(fraDirection, "", direction[i],
                                                     twips(240 + 960 * i, 450, 900, 300));
        optDirection_[i]->setObjectName(indexedName("optDirection", i));
    }
    optWorking_[0]->setChecked(true);
    optDirection_[0]->setChecked(true);
    fraJog_->setVisible(false);

    lblNextEvent_ =
        makeControl<QLabel>(this, "lblNextEvent", "継続イベント", twips(360, 3870, 1095, 255));
    txtNextEvent_ = makeControl<QLineEdit>(this, "txtNextEvent", "00", twips(1560, 3840, 495, 300));
    txtNextEvent_->setMaxLength(2);
    lblComment_ = makeControl<QLabel>(this, "lblComment", "コメント", twips(120, 4230, 690, 255));
    txtComment_ = makeControl<QLineEdit>(this, "txtComment", "", twips(840, 4200, 3735, 300));
    // A character event files cannot hold is refused when it is typed or
    // pasted, instead of turning into "?" when the table is saved.
    connect(txtComment_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires only for the operator's edits, not for setText, so restoring
        // commentKept_ does not re-enter this handler. The cursor is clamped to the restored
        // text's length.
        if (const auto misfit = FindNonCp932Char(fromQt(text))) {
            const int cursor =
                std::min<int>(txtComment_->cursorPosition(), int(commentKept_.size()));
            txtComment_->setText(commentKept_);
            txtComment_->setCursorPosition(cursor);
            ctx_.op.Show(Info(CommentCharRefusalText(misfit->character)));
            return;
        }
        // commentKept_ always holds the last accepted text; display resets it on every load.
        commentKept_ = text;
    });

    cmdRegist_ =
        makeControl<QPushButton>(this, "cmdRegist", "ORVO-7000へ登録", twips(120, 4560, 2175, 375));
    cmdRun_ = makeControl<QPushButton>(this, "cmdRun", "イベントテスト実行",
                                       twips(2400, 4560, 2175, 375));
    cmdOK_ = makeControl<QPushButton>(this, "cmdOK", "OK", twips(120, 5040, 1335, 375));
    cmdApply_ = makeControl<QPushButton>(this, "cmdApply", "適用", twips(1680, 5040, 1335, 375));
    cmdCancel_ =
        makeControl<QPushButton>(this, "cmdCancel", "キャンセル", twips(3240, 5040, 1335, 375));
    cmdList_ = makeControl<QPushButton>(this, "cmdList", "コマンド一覧から選ぶ",
                                        twips(120, 5040, 1335, 375));
    // cmdList and cmdOrigin share cmdOK's place and start hidden; their handlers are also called
    // directly from applyToolWindows.
    cmdOrigin_ =
        makeControl<QPushButton>(this, "cmdOrigin", "復帰動作設定", twips(120, 5040, 1335, 375));
    cmdList_->setVisible(false);
    cmdOrigin_->setVisible(false);

    // Key filters (typed and pasted text alike).
    for (int i = 0; i < 4; ++i) {
        // Command boxes accept hexadecimal keys only.
        LineFilter::install(txtCommand_[i], {FilterHexKey, {}, true, {}});
    }
    LineFilter::install(txtNextEvent_, {FilterDigitKey, {}, true, {}});
    // The key rule is chosen per key from the kind checked at that moment, so changing the kind
    // switches between decimal and hexadecimal at once. The second function brings a loaded return
    // dialog forward when it is shown.
    LineFilter::install(txtParameter_, {[this](int key) {
                                            return ParameterTakesDecimal(kindGroup_->checkedId())
                                                       ? FilterDigitKey(key)
                                                       : FilterHexKey(key);
                                        },
                                        {},
                                        true,
                                        [this] {
                                            ReturnDialogWindow* rd =
                                                ctx_.windows ? ctx_.windows->frmOrigin.loaded()
                                                             : nullptr;
                                            if (rd) rd->RaiseIfShown();
                                        }});

    connect(cmdBack_, &QPushButton::clicked, this, &frmEvents::cmdBackClick);
    connect(cmdNext_, &QPushButton::clicked, this, &frmEvents::cmdNextClick);
    connect(cmdApply_, &QPushButton::clicked, this, &frmEvents::cmdApplyClick);
    connect(cmdOK_, &QPushButton::clicked, this, &frmEvents::cmdOKClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmEvents::cmdCancelClick);
    connect(cmdRegist_, &QPushButton::clicked, this, &frmEvents::cmdRegistClick);
    connect(cmdRun_, &QPushButton::clicked, this, &frmEvents::cmdRunClick);
    connect(cmdList_, &QPushButton::clicked, this, &frmEvents::cmdListClick);
    connect(cmdOrigin_, &QPushButton::clicked, this, &frmEvents::cmdOriginClick);
    for (int i = 0; i < 7; ++i) {
        // clicked is emitted only for the operator's clicks, not for setChecked, so display never
        // triggers these handlers.
        connect(optKind_[i], &QRadioButton::clicked, this, [this, i] { optKindClick(i); });
    }
    for (int i = 0; i < 4; ++i) {
        connect(optCommand_[i], &QRadioButton::clicked, this, [this, i] { optCommandClick(i); });
    }
    // Enter presses the focused button.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(true);

    // The window sees the keys before its controls: Esc works as Cancel.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);

    // Load: the form as designed, the top edge below the main window.
    collect();
    // Load starts from row 0's layout, then puts back the six-digit "000000", which SelectKind had
    // replaced with that row's "0".
    SelectKind(form_, 0);
    form_.txtParameter = "000000";
    form_.parameterMaxLength = 6;
    display();
    // The snapshot is taken after display, so loaded_ matches what the controls show.
    markLoaded();
    placeBelowMain();
}

// Load: the top edge just below the main window's outer frame; the tool
// windows beside the editor follow once the window manager has framed it.
void frmEvents::placeBelowMain() {
    // Without a parent window, the editor keeps the position Qt gives it.
    if (!ctx_.parent) return;
    PlaceBelow(ctx_.parent, [this] {
        // The tool windows are placed in the callback because their place depends on the editor's
        // framed position.
        if (CommandBuilderWindow* b = visibleBuilder()) b->SetPosition();
        ReturnDialogWindow* rd = ctx_.windows ? ctx_.windows->frmOrigin.loaded() : nullptr;
        if (rd && rd->IsShown()) rd->SetPosition();
    });
}

void frmEvents::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
}

void frmEvents::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cmdCancelClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmEvents::eventFilter(QObject* watched, QEvent* event) {
    // Esc on any child is consumed here and acts as Cancel, so the line edits never receive it.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cmdCancelClick();
        return true;
    }
    // Entering a command box points the builder at it; the focus coming back
    // with the window (or from a pop-up) is not an entry by the operator and
    // leaves what is being built in the builder alone.
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus returning with window activation or after a pop-up does not count as an entry into
        // the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (int i = 0; i < 4; ++i) {
                if (watched == txtCommand_[i]) commandBoxFocused(i);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmEvents::collect() {
    // checkedId() is -1 when no kind is checked, which matches SetNoData's -1. Layout fields are
    // not read back; they keep what SelectKind last set.
    form_.kind = kindGroup_->checkedId();
    form_.chkPosition = chkPosition_->isChecked();
    form_.chkOverride = chkOverride_->isChecked();
    form_.chkInitialize = chkInitialize_->isChecked();
    form_.chkClear = chkClear_->isChecked();
    form_.txtParameter = fromQt(txtParameter_->text());
    for (int i = 0; i < 4; ++i) {
        form_.txtCommand[i] = fromQt(txtCommand_[i]->text());
        if (optCommand_[i]->isChecked()) form_.optCommand = i;
    }
    form_.optWorking = optWorking_[1]->isChecked() ? 1 : 0;
    form_.optDirection = optDirection_[1]->isChecked() ? 1 : 0;
    form_.txtNextEvent = fromQt(txtNextEvent_->text());
    form_.txtComment = fromQt(txtComment_->text());
}

void frmEvents::display() {
    // While updating_ is set, optKindClick ignores the kind buttons.
    updating_ = true;
    setWindowTitle(toQt(form_.caption));
    lblEventNo_->setText(toQt(form_.lblEventNo));
    if (form_.kind >= 0 && form_.kind <= 6) {
        optKind_[form_.kind]->setChecked(true);
    } else {
        // An exclusive group will not uncheck its checked button, so exclusivity is lifted while
        // all seven buttons are cleared.
        kindGroup_->setExclusive(false);
        for (QRadioButton* o : optKind_) o->setChecked(false);
        kindGroup_->setExclusive(true);
    }
    chkPosition_->setChecked(form_.chkPosition);
    chkOverride_->setChecked(form_.chkOverride);
    chkInitialize_->setChecked(form_.chkInitialize);
    chkClear_->setChecked(form_.chkClear);
    chkPosition_->setVisible(form_.checkBoxesShown);
    chkOverride_->setVisible(form_.checkBoxesShown);
    chkInitialize_->setVisible(form_.checkBoxesShown);
    lblParameter_->setText(toQt(form_.lblParameter));
    // The limit is set before the text, because setText truncates to the current limit; a longer
    // default would otherwise be cut by the previous kind's limit.
    txtParameter_->setMaxLength(form_.parameterMaxLength > 0 ? form_.parameterMaxLength : kNoLimit);
    txtParameter_->setText(toQt(form_.txtParameter));
    txtParameter_->setVisible(form_.parameterShown);
    for (int i = 0; i < 4; ++i) {
        txtCommand_[i]->setText(toQt(form_.txtCommand[i]));
        txtCommand_[i]->setVisible(form_.commandRowsShown);
        optCommand_[i]->setVisible(form_.commandRowsShown);
    }
    // Only an index in 0..3 selects a command box.
    if (form_.optCommand >= 0 && form_.optCommand < 4)
        optCommand_[form_.optCommand]->setChecked(true);
    fraJog_->setVisible(form_.jogFrameShown);
    // shownKind_ lets optKindClick ignore a click on the kind already laid out.
    shownKind_ = form_.kind;
    optWorking_[form_.optWorking == 1 ? 1 : 0]->setChecked(true);
    optDirection_[form_.optDirection == 1 ? 1 : 0]->setChecked(true);
    txtNextEvent_->setText(toQt(form_.txtNextEvent));
    txtComment_->setText(toQt(form_.txtComment));
    // The comment just loaded counts as accepted for the comment filter.
    commentKept_ = txtComment_->text();
    updating_ = false;
}

const EventForm& frmEvents::form() {
    // Collects first, so the caller sees what the controls hold now.
    collect();
    return form_;
}

CommandBuilderWindow* frmEvents::visibleBuilder() {
    CommandBuilderWindow* b = ctx_.windows ? ctx_.windows->frmCommand.loaded() : nullptr;
    // Returns null when the builder is not loaded or not shown.
    return b && b->IsShown() ? b : nullptr;
}

// The tool window the kind wants beside the editor; the others hidden.
void frmEvents::applyToolWindows() {
    if (!ctx_.windows) return;
    if (form_.tool == ToolWindow::Builder) {
        // cmdListClick gives the builder the event editor list and the selected box's command
        // before the builder is shown without taking the focus.
        cmdListClick();
        if (CommandBuilderWindow* b = ctx_.windows->builder()) {
            b->ShowInactive();
            b->SetPosition();  // its frame is known once shown
        }
    } else if (CommandBuilderWindow* b = ctx_.windows->frmCommand.loaded()) {
        b->Hide();
    }
    if (form_.tool == ToolWindow::ReturnDialog) {
        cmdOriginClick();
    } else if (ReturnDialogWindow* rd = ctx_.windows->frmOrigin.loaded()) {
        rd->Hide();
    }
}

void frmEvents::hideToolWindows() {
    if (!ctx_.windows) return;
    if (CommandBuilderWindow* b = ctx_.windows->frmCommand.loaded()) b->Hide();
    if (ReturnDialogWindow* rd = ctx_.windows->frmOrigin.loaded()) rd->Hide();
}

void frmEvents::hideAll() {
    hideToolWindows();
    hide();
}

void frmEvents::ReadEvent(int eventNo) {
    // gintEventNo is set first because lintor::ReadEvent reads the number from the state.
    ctx_.state.gintEventNo = eventNo;
    // Collects first: on an invalid number or category, SetNoData keeps the comment and the check
    // boxes, which then come from the controls.
    collect();
    lintor::ReadEvent(form_, ctx_.state);
    display();
    markLoaded();
    applyToolWindows();
}

// The form as shown now is the event as loaded (or stored).
void frmEvents::markLoaded() {
    collect();
    // loaded_ is what StepEvent compares the form against; loadedRecord_ is what EventsChanged
    // compares the table against. A number outside 1..MaxEventNo keeps a default record.
    loaded_ = form_;
    const int n = ctx_.state.gintEventNo;
    loadedRecord_ = n >= 1 && n <= MaxEventNo ? ctx_.state.gtypEvents[n] : EventRecord{};
}

void frmEvents::EventsChanged() {
    const int n = ctx_.state.gintEventNo;
    if (!isVisible() || n < 1 || n > MaxEventNo) return;
    // The form is reloaded only when the table's record differs from what was loaded; changes to
    // other events leave edits in progress alone, but a changed record replaces edits that were
    // not stored.
    if (ctx_.state.gtypEvents[n] == loadedRecord_) return;
    ReadEvent(n);
}

void frmEvents::SetNoData() {
    collect();
    lintor::SetNoData(form_);
    display();
    markLoaded();
}

void frmEvents::WriteEvent() {
    collect();
    // Nothing is stored, snapshot or reported when gintEventNo is not an event.
    if (!lintor::WriteEvent(form_, ctx_.state)) return;
    markLoaded();
    eventStored(ctx_.state.gintEventNo);
}

// The event list renders the stored event's row again.
void frmEvents::eventStored(int eventNo) {
    // Only an event list that is already loaded is told.
    if (EventListWindow* list = ctx_.windows ? ctx_.windows->frmRegist.loaded() : nullptr) {
        list->ReadEvent(eventNo);
    }
}

void frmEvents::ControlsEnabled(bool on) {
    // Register and run switch these off around their actions, so the form cannot be edited while
    // the action works.
    for (QRadioButton* o : optKind_) o->setEnabled(on);
    for (QCheckBox* c : {chkPosition_, chkOverride_, chkInitialize_, chkClear_}) c->setEnabled(on);
    for (QRadioButton* o : optWorking_) o->setEnabled(on);
    for (QRadioButton* o : optDirection_) o->setEnabled(on);
    for (QLineEdit* t : {txtParameter_, txtNextEvent_, txtComment_}) t->setEnabled(on);
    for (QLineEdit* t : txtCommand_) t->setEnabled(on);
    for (QRadioButton* o : optCommand_) o->setEnabled(on);
    for (QPushButton* b :
         {cmdBack_, cmdNext_, cmdList_, cmdRegist_, cmdRun_, cmdOK_, cmdApply_, cmdCancel_}) {
        b->setEnabled(on);
    }
}

void frmEvents::SelectCommandBox(int index) {
    if (index >= 0 && index < 4) {
        optCommand_[index]->setChecked(true);
        // Sets the selection without calling optCommandClick, so the builder is not given the
        // box's command.
        form_.optCommand = index;
    }
}

void frmEvents::FocusOk() {
    cmdOK_->setFocus();
}

void frmEvents::SetSelectedCommand(const std::string& command) {
    for (int i = 0; i < 4; ++i) {
        // Writes into whichever box is checked; nothing changes when none is.
        if (optCommand_[i]->isChecked()) txtCommand_[i]->setText(toQt(command));
    }
}

void frmEvents::SetParameterText(const std::string& text) {
    txtParameter_->setText(toQt(text));
}

bool frmEvents::IsPositionRelative() const {
    return chkPosition_->isChecked();
}

void frmEvents::cmdApplyClick() {
    WriteEvent();
}

void frmEvents::cmdOKClick() {
    // OK hides the window even when WriteEvent stored nothing.
    WriteEvent();
    hideAll();
}

void frmEvents::cmdCancelClick() {
    // Cancel only hides the window: the form keeps its edits until the next load replaces them.
    hideAll();
}

void frmEvents::closeEvent(QCloseEvent* event) {
    // Nothing is stored; the window is discarded and built afresh on its next use.
    hideToolWindows();
    QWidget::closeEvent(event);
}

// Back and Next store the form only when the operator changed something.
void frmEvents::step(int direction) {
    collect();
    // StepEvent stores the form only when it differs from loaded_, then loads the previous or next
    // event, with wrap-around, into form_.
    const int stored = StepEvent(form_, ctx_.state, direction, loaded_);
    display();
    markLoaded();
    // A nonzero result is the event that was left and stored; its list row is rendered again.
    if (stored) eventStored(stored);
    applyToolWindows();
    // A shown builder gets the new event's selected command.
    optCommandClick(form_.optCommand);
}

// After the message, the focus is back on the button that was pressed.
void frmEvents::cmdRegistClick() {
    ControlsEnabled(false);
    collect();
    const int n = ctx_.state.gintEventNo;
    if (ctx_.actions && n >= 1 && n <= MaxEventNo) {
        lastOutcome_ =
            ctx_.actions->RegistEditedEvent(n, FormToRecord(form_, ctx_.state.gtypConfig));
        lintor::ReadEvent(form_, ctx_.state.gtypEvents, n);
    }
    ControlsEnabled(true);
    display();
    markLoaded();
    eventStored(n);
    applyToolWindows();
    cmdRegist_->setFocus();
}

void frmEvents::cmdRunClick() {
    ControlsEnabled(false);
    collect();
    const int n = ctx_.state.gintEventNo;
    if (ctx_.actions && n >= 1 && n <= MaxEventNo) {
        lastOutcome_ = ctx_.actions->RunEditedEvent(n);
        lintor::ReadEvent(form_, ctx_.state.gtypEvents, n);  // edits not stored are dropped
    }
    ControlsEnabled(true);
    display();
    markLoaded();
    applyToolWindows();
    cmdRun_->setFocus();
}

void frmEvents::cmdListClick() {
    // builder() is used without visibleBuilder's shown check; without a builder the click does
    // nothing.
    CommandBuilderWindow* b = ctx_.windows ? ctx_.windows->builder() : nullptr;
    if (!b) return;
    collect();
    b->SetCommandList(CommandBuilderWindow::kEventEditor);
    // optCommand and the command text come from the collect just above.
    b->SetParameter(form_.txtCommand[form_.optCommand]);
    b->SetPosition();
}

void frmEvents::cmdOriginClick() {
    ReturnDialogWindow* rd = ctx_.windows ? ctx_.windows->returnDialog() : nullptr;
    if (!rd) return;
    // The dialog reads its setting from the parameter text as typed, then is placed and shown
    // without taking the focus.
    rd->ReadSetting(fromQt(txtParameter_->text()));
    rd->SetPosition();
    rd->ShowInactive();
}

// Choosing another kind lays the form out afresh; a click on the kind
// already chosen changes nothing.
void frmEvents::optKindClick(int kind) {
    if (updating_ || kind == shownKind_) return;
    collect();
    SelectKind(form_, kind);
    display();
    applyToolWindows();
}

// Hands the builder (when shown) the command of box `index`, in front
// without taking the focus.
void frmEvents::optCommandClick(int index) {
    // Indexes outside 0..3 are ignored; form_.optCommand is set even when no builder is shown.
    if (index < 0 || index > 3) return;
    form_.optCommand = index;
    CommandBuilderWindow* b = visibleBuilder();
    if (!b) return;
    b->SetCommandList(CommandBuilderWindow::kEventEditor);
    // The text is read from the box itself, so typing that has not been collected yet is included.
    b->SetParameter(fromQt(txtCommand_[index]->text()));
    b->widget()->raise();
}

void frmEvents::commandBoxFocused(int index) {
    // Entering a box also selects its row before its command goes to the builder.
    optCommand_[index]->setChecked(true);
    optCommandClick(index);
}

}  // namespace lintor
