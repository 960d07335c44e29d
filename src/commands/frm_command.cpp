/*
 * A tool window that composes one controller command and hands it to the window that opened it.
 * The controls and the core's CommandDialog are kept in step by two calls. collect() copies every
 * control into dialog_.form, and display() writes dialog_ back into the controls. Each handler
 * calls collect(), then a core function that changes dialog_, then display(). gblnIsUpdating is
 * raised while display() or dataChanged() set controls, so that the signals those settings fire do
 * not run the handlers again. cmdRegistClick() builds the text through MakeCommand() and writes it
 * to the editor, the detailed settings or the console, chosen by the link's mode.
 */
#include "commands/frm_command.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>

#include "ui/line_filter.h"
#include "ui/ui_setup.h"
#include "ui/window_place.h"

namespace lintor {

namespace {

// Each of the four twip values is converted on its own, so the rectangle's size is not derived
// from converted corners.
QRect twips(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

// Used when a box layout gives no positive maximum length. It equals QLineEdit's default maximum
// length.
constexpr int kNoLimit = 32767;

}  // namespace

frmCommand::frmCommand(WindowContext& context)
    : QWidget(context.parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ctx_(context) {
    setObjectName("frmCommand");
    setWindowTitle("コマンド一覧");
    // Showing the builder leaves the focus in the window that opened it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(TwipsToPixels(6000), TwipsToPixels(4680));
    OfferNoMinimiseMaximise(this, FrameSize::Fixed);

    // Left column: the list, the direction and the option frames.
    lblCommand_ = makeControl<QLabel>(this, "lblCommand", "コマンド", twips(120, 120, 2880, 255));
    cboCommand_ = new QComboBox(this);
    cboCommand_->setObjectName("cboCommand");
    cboCommand_->setGeometry(twips(120, 390, 2880, 330));
    cboCommand_->setMaxVisibleItems(25);
    fraDirection_ =
        makeControl<QGroupBox>(this, "fraDirection", "回転方向", twips(120, 840, 2880, 660));
    const char* const dirs[2] = {"CW", "CCW"};
    for (int i = 0; i < 2; ++i) {
        optDirection_[i] =
            makeControl<QRadioButton>(fraDirection_, indexedName("optDirection", i), dirs[i],
                                      twips(240 + 1320 * i, 300, 1200, 300));
    }
    // The option frames stack down the left column 720 twips apart. Frame 0 sits at 1560 and frame
    // 1 at 2280.
    for (int f = 0; f < OptionFrameCount; ++f) {
        fraCommon_[f] = makeControl<QGroupBox>(this, QString("fraCommon%1").arg(f + 1), "Common",
                                               twips(120, 1560 + 720 * f, 2880, 660));
        for (int i = 0; i < 2; ++i) {
            optCommon_[f][i] = makeControl<QRadioButton>(
                fraCommon_[f], QString("optCommon%1_%2").arg(f + 1).arg(i),
                QString("Option%1").arg(i), twips(240 + 1320 * i, 300, 1320, 300));
        }
    }

    // Right column: the override entry and the parameter boxes.
    chkOverride_ =
        makeControl<QCheckBox>(this, "chkOverride", "オーバーライド", twips(3240, 120, 2640, 300));
    lblOverride_ =
        makeControl<QLabel>(this, "lblOverride", "オーバーライド位置", twips(3240, 480, 2640, 255));
    txtOverride_ = makeControl<QLineEdit>(this, "txtOverride", OverrideInitialText,
                                          twips(3240, 720, 2640, 300));
    // Each caption ends in a fullwidth digit, U+FF11 plus i, so box 0 reads パラメータ１ and box 1 reads
    // パラメータ２.
    for (int i = 0; i < DataBoxCount; ++i) {
        lblData_[i] = makeControl<QLabel>(this, indexedName("lblData", i),
                                          QString::fromUtf8("パラメータ") + QChar(0xFF11 + i),
                                          twips(3240, 1080 + 600 * i, 2640, 255));
        txtData_[i] = makeControl<QLineEdit>(this, indexedName("txtData", i), "",
                                             twips(3240, 1320 + 600 * i, 2640, 300));
    }
    cmdRegist_ = makeControl<QPushButton>(this, "cmdRegist", "登録", twips(4545, 4200, 1335, 375));
    cmdRegist_->setAutoDefault(true);

    // Key filters: Enter moves on to "登録"; the rest as the kind wants.
    auto toRegist = [this] { cmdRegist_->setFocus(); };
    // The override box takes its key rule from the core for CommandBox::Override. Enter moves the
    // focus to the register button instead of being typed.
    LineFilter::install(
        txtOverride_,
        {[this](int key) { return FilterBuilderKey(dialog_, CommandBox::Override, key).key; },
         toRegist,
         true,
         {}});
    for (int i = 0; i < DataBoxCount; ++i) {
        LineFilter::install(
            txtData_[i],
            {[this, i](int key) { return FilterBuilderKey(dialog_, CommandBox(i), key).key; },
             toRegist,
             true,
             {}});
        // Editing a data box may also rewrite its linked travel box; see dataChanged.
        connect(txtData_[i], &QLineEdit::textChanged, this, [this, i] { dataChanged(i); });
    }

    // display() clears and refills the combo box, which fires this signal. The guard keeps those
    // programmatic changes from being taken as a choice by the operator.
    connect(cboCommand_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (gblnIsUpdating) return;
        collect();
        SelectEntry(dialog_, index, moveUnit());
        display();
    });
    connect(chkOverride_, &QCheckBox::toggled, this, [this](bool on) {
        if (gblnIsUpdating) return;
        collect();
        SetOverrideChecked(dialog_, on);
        display();
    });
    for (int f = 0; f < OptionFrameCount; ++f) {
        for (int i = 0; i < 2; ++i) {
            connect(optCommon_[f][i], &QRadioButton::toggled, this, [this, f, i](bool on) {
                // Checking one radio button unchecks its partner, and both emit toggled. Only the
                // newly checked button acts, so each switch changes dialog_ once.
                if (gblnIsUpdating || !on) return;
                collect();
                SetFrameOption(dialog_, f, i);
                display();
            });
        }
    }
    connect(cmdRegist_, &QPushButton::clicked, this, &frmCommand::cmdRegistClick);

    // Load.
    gblnIsUpdating = false;
    // The first display() fills the list and all the boxes from the empty dialog before the window
    // is placed.
    display();
    SetPosition();
}

int16_t frmCommand::moveUnit() const {
    return ctx_.state.gtypConfig.MoveUnit;
}

// Both the direction and each option frame are stored as 1 when the second radio button is
// checked, and 0 otherwise.
void frmCommand::collect() {
    CommandForm& f = dialog_.form;
    for (int i = 0; i < DataBoxCount; ++i) f.data[i] = fromQt(txtData_[i]->text());
    f.overrideText = fromQt(txtOverride_->text());
    f.overrideChecked = chkOverride_->isChecked();
    f.direction = optDirection_[1]->isChecked() ? 1 : 0;
    for (int k = 0; k < OptionFrameCount; ++k) f.options[k] = optCommon_[k][1]->isChecked() ? 1 : 0;
}

void frmCommand::display() {
    gblnIsUpdating = true;
    // The combo box is rebuilt only when the entry list changed since it was last shown. Refilling
    // it every time would reset its items without need.
    if (shownEntries_ != dialog_.entries) {
        cboCommand_->clear();
        for (const CommandEntry& e : dialog_.entries)
            cboCommand_->addItem(toQt(e.caption), e.value);
        shownEntries_ = dialog_.entries;
    }
    cboCommand_->setCurrentIndex(dialog_.listIndex);
    const KindLayout& l = dialog_.layout;
    const CommandForm& f = dialog_.form;
    chkOverride_->setVisible(l.overrideShown);
    chkOverride_->setChecked(f.overrideChecked);
    lblOverride_->setVisible(dialog_.overrideBoxShown);
    txtOverride_->setVisible(dialog_.overrideBoxShown);
    // Eleven characters fit the longest position text, "-2147483648".
    txtOverride_->setMaxLength(11);
    txtOverride_->setText(toQt(f.overrideText));
    fraDirection_->setVisible(l.directionShown);
    // Any direction value other than 1 shows CW.
    optDirection_[f.direction == 1 ? 1 : 0]->setChecked(true);
    for (int i = 0; i < DataBoxCount; ++i) {
        const BoxLayout& b = l.boxes[i];
        lblData_[i]->setText(toQt(b.caption));
        lblData_[i]->setVisible(b.shown);
        txtData_[i]->setVisible(b.shown);
        // A zero or negative maximum length from the layout means no limit of its own, so 32767 is
        // used.
        txtData_[i]->setMaxLength(b.maxLength > 0 ? b.maxLength : kNoLimit);
        txtData_[i]->setText(toQt(f.data[i]));
    }
    for (int k = 0; k < OptionFrameCount; ++k) {
        const FrameLayout& fr = l.frames[k];
        fraCommon_[k]->setTitle(toQt(fr.caption));
        fraCommon_[k]->setVisible(fr.shown);
        for (int i = 0; i < 2; ++i) optCommon_[k][i]->setText(toQt(fr.options[i]));
        // Any option value other than 1 selects the first radio button of the frame.
        optCommon_[k][f.options[k] == 1 ? 1 : 0]->setChecked(true);
    }
    // The flag is cleared unconditionally, even if a caller had raised it before calling
    // display().
    gblnIsUpdating = false;
}

const CommandDialog& frmCommand::dialog() {
    // collect() runs first, so the returned dialog includes text typed since the last handler ran.
    collect();
    return dialog_;
}

// Change of txtData(box): the linked travel box follows.
void frmCommand::dataChanged(int box) {
    // Setting the linked box's text below fires textChanged for that box too. The raised flag
    // stops that from calling dataChanged again, so the two boxes cannot keep rewriting each
    // other.
    if (gblnIsUpdating) return;
    gblnIsUpdating = true;
    collect();
    // The core updates dialog_ and names the box it changed. Only that box's text is rewritten;
    // when no box is named, nothing is.
    const CommandBox other = LinkTravelBoxes(dialog_, box, moveUnit());
    if (other != CommandBox::None) {
        const int o = static_cast<int>(other);
        txtData_[o]->setText(toQt(dialog_.form.data[o]));
    }
    gblnIsUpdating = false;
}

void frmCommand::SetCommandList(int context) {
    // collect() first, so the core starts from what is currently typed.
    collect();
    lintor::SetCommandList(dialog_, context, moveUnit());
    display();
}

// Travel pulses are a distance in DIRECT mode and for an event whose
// position is relative; otherwise a signed target.
bool frmCommand::relativeTravel() const {
    if (ctx_.link.mode() == Mode::Direct) return true;
    // Outside DIRECT mode, travel is relative only when an event editor is loaded and reports a
    // relative position. Without the window registry, or without an editor, it counts as a target.
    if (!ctx_.windows) return false;
    EventEditorWindow* ed = ctx_.windows->frmEvents.loaded();
    return ed && ed->IsPositionRelative();
}

void frmCommand::SetParameter(const std::string& command) {
    // The text is read with the same relativeTravel() flag that build() uses.
    lintor::SetParameter(dialog_, command, moveUnit(), relativeTravel());
    display();
}

bool frmCommand::SelectCommand(int code) {
    const bool found = lintor::SelectCommand(dialog_, code, moveUnit());
    // The controls are refreshed whether or not the code was found.
    display();
    return found;
}

void frmCommand::SetPosition() {
    // The builder stays where it is when there is no window to place it beside.
    if (!ctx_.windows || !besideWindow()) return;
    PlaceWindow(
        this,
        [this](QSize frame) {
            // The beside window is looked up again when the position is computed. If it has gone
            // by then, the builder keeps its own current top-left corner.
            const QWidget* beside = besideWindow();
            if (!beside) return OuterFrame(this).topLeft();
            const QRect e = OuterFrame(beside);
            const DialogPlace p =
                PlaceBesideEditor(e.x(), e.y(), e.width(), e.height(), frame.height());
            return QPoint(p.left, p.top);
        },
        ctx_.parent);
}

// The window the builder is placed beside in the current mode.
QWidget* frmCommand::besideWindow() const {
    if (!ctx_.windows) return nullptr;
    if (ctx_.link.mode() == Mode::Set) {
        DetailedSettingsWindow* settings = ctx_.windows->frmORVO.loaded();
        EventEditorWindow* editor = ctx_.windows->frmEvents.loaded();
        // In SET mode the detailed settings window is chosen only for the initial-setting list,
        // and only while it is shown. Otherwise the event editor is used, if loaded. Modes other
        // than SET and DIRECT have no beside window.
        if (IsInitialSettingList(dialog_.entries) && settings && settings->IsShown()) {
            return settings->widget();
        }
        if (editor) return editor->widget();
    } else if (ctx_.link.mode() == Mode::Direct) {
        if (ConsoleWindow* console = ctx_.windows->frmDirect.loaded()) return console->widget();
    }
    return nullptr;
}

void frmCommand::focusBox(CommandBox box) {
    // Override selects the override box, and any non-negative value selects that data box. A
    // negative value focuses nothing.
    QLineEdit* edit = box == CommandBox::Override  ? txtOverride_
                      : static_cast<int>(box) >= 0 ? txtData_[static_cast<int>(box)]
                                                   : nullptr;
    if (!edit) return;
    edit->setFocus();
    edit->selectAll();
}

std::optional<std::string> frmCommand::build() {
    // The form is refreshed from the controls, so the check covers exactly what is on screen.
    collect();
    const MakeResult r = lintor::MakeCommand(dialog_.form, relativeTravel());
    if (r.failed()) {
        ctx_.op.Show(Info(r.message));
        focusBox(r.focus);
        return std::nullopt;
    }
    return r.command;
}

std::string frmCommand::MakeCommand() {
    // A failed check gives an empty string. Its message has already been shown and its box focused
    // by build().
    return build().value_or(std::string());
}

// A failed check writes nothing anywhere: the box of the opener keeps the
// command it held while the operator corrects the entry.
void frmCommand::cmdRegistClick() {
    const Mode mode = ctx_.link.mode();
    // Registering does nothing outside SET and DIRECT mode, or without the window registry.
    if (!ctx_.windows || (mode != Mode::Set && mode != Mode::Direct)) return;
    const std::optional<std::string> command = build();
    if (!command) return;
    if (mode == Mode::Direct) {
        // The empty text of a separator line empties the console's command.
        if (ConsoleWindow* console = ctx_.windows->frmDirect.loaded())
            console->SetCommandFromBuilder(*command);
    } else if (IsInitialSettingList(dialog_.entries)) {
        DetailedSettingsWindow* settings = ctx_.windows->frmORVO.loaded();
        // An empty command is never written into the initial setting; the settings keep their
        // current value.
        if (settings && !command->empty()) settings->SetInitialSetting(*command);
    } else {
        // A separator line removes the command of the selected box.
        if (EventEditorWindow* editor = ctx_.windows->frmEvents.loaded())
            editor->SetSelectedCommand(*command);
    }
}

// It has no close box of its own, and its openers hide it. A window manager
// that draws one anyway gets the same: the builder is hidden, nothing written.
void frmCommand::closeEvent(QCloseEvent* event) {
    // Closing is refused and the window is only hidden, so the builder object and its entries stay
    // alive for the next opening.
    event->ignore();
    hide();
}

}  // namespace lintor
