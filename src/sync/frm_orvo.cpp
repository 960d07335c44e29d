#include "sync/frm_orvo.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QValidator>

#include "commands/key_filters.h"
#include "ui/line_filter.h"
#include "ui/ui_setup.h"
#include "ui/window_place.h"

namespace lintor {

namespace {

// The edit rule of a settings box, for typed keys and for pasted or dropped
// text alike. Only what an edit inserts is judged, so that a loaded value
// longer than the box's limit is shown whole and can still be corrected:
// - inserted text loses its surrounding spaces and line ends (a pasted
//   "300\n" gives 300); a single typed key is taken as it is;
// - text with a character the filter refuses, or with a control character
//   left inside it, is refused as a whole;
// - an edit that makes the text longer than the limit is refused as a whole.
// Nothing is changed in letter case. The boxes' own texts are set with
// setBoxText, which leaves the rule out: what is loaded is shown unchanged.
class SettingsBoxValidator : public QValidator {
public:
    SettingsBoxValidator(QLineEdit* edit, int (*filter)(int), int limit)
        : QValidator(edit), filter_(filter), limit_(limit), old_(edit->text()) {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { old_ = t; });
    }

    State validate(QString& input, int& pos) const override {
        const auto [prefix, suffix] = EditedSpan(old_, input);
        QString inserted = input.mid(prefix, input.size() - prefix - suffix);
        if (inserted.size() > 1) {
            const qsizetype before = inserted.size();
            qsizetype start = 0;
            while (start < inserted.size() && isBlank(inserted[start])) ++start;
            qsizetype end = inserted.size();
            while (end > start && isBlank(inserted[end - 1])) --end;
            inserted = inserted.mid(start, end - start);
            if (inserted.size() != before) {
                input = input.left(prefix) + inserted + input.right(suffix);
                pos = int(prefix + inserted.size());
            }
        }
        for (QChar c : inserted) {
            const char16_t u = c.unicode();
            if (u < 0x20 || u == 0x7F) return Invalid;
            if (filter_ && (u >= 0x80 || filter_(u) == 0)) return Invalid;
        }
        if (input.size() > limit_ && input.size() > old_.size()) return Invalid;
        return Acceptable;
    }

private:
    static bool isBlank(QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\n');
    }

    int (*filter_)(int);
    int limit_;
    QString old_;
};

// A box's text set by the window itself: shown exactly as given.
void setBoxText(QLineEdit* edit, const QString& text) {
    const QValidator* rule = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(text);
    edit->setValidator(rule);
}

QRect twips(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

template <class W>
W* place(W* w, const char* name, const QRect& r) {
    w->setObjectName(name);
    w->setGeometry(r);
    return w;
}

constexpr const char* kLimitTexts[4] = {"FLimit", "ORG2", "ORG1", "BLimit"};

}  // namespace

frmORVO::frmORVO(WindowContext& context)
    : QWidget(context.parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint),
      ctx_(context) {
    setObjectName("frmORVO");
    setWindowTitle("ORVO-7000詳細設定");
    // The close box discards the window; it is built afresh on its next use.
    setAttribute(Qt::WA_DeleteOnClose);

    chkAuto_ = place(new QCheckBox("自動実行を行う", this), "chkAuto", twips(240, 120, 3495, 255));
    place(new QLabel("自動実行を行うイベント番号", this), "lblAuto", twips(480, 525, 2535, 255));
    txtAuto_ = place(new QLineEdit(this), "txtAuto", twips(3120, 480, 495, 300));
    txtAuto_->setValidator(new SettingsBoxValidator(txtAuto_, FilterDigitKey, 2));
    chkIsEventNo_ = place(new QCheckBox("イベント番号指定による動作", this), "chkIsEventNo",
                          twips(240, 900, 3495, 255));

    place(new QLabel("デフォルト初期設定", this), "lblInitialize", twips(240, 1365, 1575, 255));
    txtInitialize_ = place(new QLineEdit(this), "txtInitialize", twips(1920, 1320, 3255, 300));
    // A plain box: the text is kept as typed, neither filtered nor upper-cased.
    txtInitialize_->setValidator(new SettingsBoxValidator(txtInitialize_, nullptr, 32));
    cmdInitialize_ =
        place(new QPushButton("...", this), "cmdInitialize", twips(5280, 1320, 375, 300));

    place(new QLabel("移動量", this), "lblUnit", twips(240, 1785, 735, 255));
    cboUnit_ = place(new QComboBox(this), "cboUnit", twips(1920, 1740, 1095, 300));
    cboUnit_->setEditable(false);
    place(new QLabel("＝", this), "lblEqual", twips(3090, 1785, 255, 255));
    txtUnit_ = place(new QLineEdit(this), "txtUnit", twips(3420, 1740, 735, 300));
    txtUnit_->setValidator(new SettingsBoxValidator(txtUnit_, FilterDigitKey, 4));
    place(new QLabel("パルス", this), "lblPulse", twips(4230, 1785, 735, 255));

    auto* fraLimitEnable = place(new QGroupBox("リミットイネーブル", this), "fraLimitEnable",
                                 twips(240, 2220, 5415, 615));
    auto* fraLimitLogic = place(new QGroupBox("リミット論理（チェックのあるとき正論理）", this),
                                "fraLimitLogic", twips(240, 2955, 5415, 615));
    for (int i = 0; i < 4; ++i) {
        const QRect r = twips(120 + i * 1320, 270, 1215, 255);
        chkLimitEnable_[i] = place(new QCheckBox(kLimitTexts[i], fraLimitEnable),
                                   qPrintable(QString("chkLimitEnable_%1").arg(i)), r);
        chkLimitLogic_[i] = place(new QCheckBox(kLimitTexts[i], fraLimitLogic),
                                  qPrintable(QString("chkLimitLogic_%1").arg(i)), r);
    }
    auto* fraStep = place(new QGroupBox("フルステップ／ハーフステップ", this), "fraStep",
                          twips(240, 3690, 5415, 615));
    optStep_[0] =
        place(new QRadioButton("フルステップ", fraStep), "optStep_0", twips(120, 270, 2055, 255));
    optStep_[1] = place(new QRadioButton("ハーフステップ", fraStep), "optStep_1",
                        twips(2400, 270, 2055, 255));
    chkCD_ = place(new QCheckBox("自動電流低減制御を有効にする", this), "chkCD",
                   twips(240, 4425, 4095, 255));

    cmdRegist_ =
        place(new QPushButton("ORVO-7000へ登録", this), "cmdRegist", twips(240, 4860, 2175, 375));
    cmdOK_ = place(new QPushButton("OK", this), "cmdOK", twips(2640, 4860, 1395, 375));
    cmdCancel_ =
        place(new QPushButton("キャンセル", this), "cmdCancel", twips(4260, 4860, 1395, 375));

    connect(chkAuto_, &QCheckBox::toggled, txtAuto_, &QWidget::setEnabled);
    connect(cmdOK_, &QPushButton::clicked, this, &frmORVO::cmdOKClick);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmORVO::cmdCancelClick);
    connect(cmdRegist_, &QPushButton::clicked, this, &frmORVO::cmdRegistClick);
    connect(cmdInitialize_, &QPushButton::clicked, this, &frmORVO::cmdInitializeClick);
    // Enter presses the focused button.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(true);
    txtAuto_->installEventFilter(this);
    txtInitialize_->installEventFilter(this);
    cmdInitialize_->setEnabled(ctx_.windows && ctx_.windows->frmCommand.available());

    setFixedSize(TwipsToPixels(5895), TwipsToPixels(5400));
    OfferNoMinimiseMaximise(this, FrameSize::Fixed);

    // Loading: below the main window, the units with the first chosen, and
    // the settings held now taken as differing from the device's.
    placeBelowMain();
    for (const std::string& unit : kUnitEntries) cboUnit_->addItem(toQt(unit));
    cboUnit_->setCurrentIndex(0);
    txtAuto_->setEnabled(false);
    optStep_[1]->setChecked(true);
    ctx_.state.gblnIsConfigChanged = true;
}

void frmORVO::placeBelowMain() {
    if (ctx_.parent) PlaceBelow(ctx_.parent);
}

void frmORVO::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
}

void frmORVO::ReadObjectData() {
    const ConfigForm f = lintor::ReadObjectData(ctx_.state.gtypConfig);
    chkAuto_->setChecked(f.chkAuto);
    setBoxText(txtAuto_, QString::fromStdString(f.txtAuto));
    txtAuto_->setEnabled(f.txtAutoEnabled);
    chkIsEventNo_->setChecked(f.chkIsEventNo);
    for (int i = 0; i < 4; ++i) {
        chkLimitEnable_[i]->setChecked(f.chkLimitEnable[i]);
        chkLimitLogic_[i]->setChecked(f.chkLimitLogic[i]);
    }
    optStep_[f.optStep == 0 ? 0 : 1]->setChecked(true);
    chkCD_->setChecked(f.chkCD);
    setBoxText(txtInitialize_, toQt(f.txtInitialize));
    cboUnit_->setCurrentIndex(f.cboUnit);
    setBoxText(txtUnit_, QString::fromStdString(f.txtUnit));
}

ConfigForm frmORVO::form() const {
    ConfigForm f;
    f.chkAuto = chkAuto_->isChecked();
    f.txtAuto = fromQt(txtAuto_->text());
    f.txtAutoEnabled = txtAuto_->isEnabled();
    f.chkIsEventNo = chkIsEventNo_->isChecked();
    f.txtInitialize = fromQt(txtInitialize_->text());
    f.cboUnit = cboUnit_->currentIndex();
    f.txtUnit = fromQt(txtUnit_->text());
    for (std::size_t i = 0; i < 4; ++i) {
        f.chkLimitEnable[i] = chkLimitEnable_[i]->isChecked();
        f.chkLimitLogic[i] = chkLimitLogic_[i]->isChecked();
    }
    f.optStep = optStep_[0]->isChecked() ? 0 : 1;
    f.chkCD = chkCD_->isChecked();
    return f;
}

void frmORVO::WriteObjectData() {
    lintor::WriteObjectData(form(), ctx_.state.gtypConfig);
    if (EventListWindow* list = ctx_.windows ? ctx_.windows->frmRegist.loaded() : nullptr) {
        list->ReadAllEvents();
    }
}

void frmORVO::SetInitialSetting(const std::string& command) {
    if (!command.empty()) setBoxText(txtInitialize_, toQt(command));
}

bool frmORVO::checkForm() {
    const std::optional<ConfigFormError> error = CheckConfigForm(form());
    if (!error) return true;
    ctx_.op.Show(Info(error->message));
    QLineEdit* box = error->control == "txtUnit" ? txtUnit_ : txtAuto_;
    box->setFocus();
    box->selectAll();
    return false;
}

// The builder served the initial setting: with the editor shown it goes back
// to the editor (its list, its command, beside it; hidden for the kinds
// without commands), otherwise it is hidden.
void frmORVO::hideBuilderUnlessEditorShown() {
    if (!ctx_.windows) return;
    EventEditorWindow* editor = ctx_.windows->frmEvents.loaded();
    if (editor && editor->IsShown()) {
        editor->RestoreToolWindows();
        return;
    }
    if (CommandBuilderWindow* builder = ctx_.windows->frmCommand.loaded()) {
        builder->Hide();
    }
}

void frmORVO::cmdOKClick() {
    if (!checkForm()) return;
    onConfigOkClicked(ctx_.state, form());
    if (EventListWindow* list = ctx_.windows ? ctx_.windows->frmRegist.loaded() : nullptr) {
        list->ReadAllEvents();
    }
    hideBuilderUnlessEditorShown();
    hide();
}

void frmORVO::cmdCancelClick() {
    hideBuilderUnlessEditorShown();
    hide();
}

void frmORVO::setControlsEnabled(bool on) {
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        w->setEnabled(on);
    }
    if (on) {
        txtAuto_->setEnabled(chkAuto_->isChecked());
        cmdInitialize_->setEnabled(ctx_.windows && ctx_.windows->frmCommand.available());
    }
}

void frmORVO::cmdRegistClick() {
    if (!checkForm()) return;
    setControlsEnabled(false);
    onConfigRegistClicked(ctx_.link, ctx_.op, ctx_.state, form());
    if (EventListWindow* list = ctx_.windows ? ctx_.windows->frmRegist.loaded() : nullptr) {
        list->ReadAllEvents();
    }
    setControlsEnabled(true);
    cmdRegist_->setFocus();
}

void frmORVO::cmdInitializeClick() {
    CommandBuilderWindow* builder = ctx_.windows ? ctx_.windows->builder() : nullptr;
    if (!builder) return;
    builder->SetCommandList(CommandBuilderWindow::kInitialSetting);
    builder->SetParameter(fromQt(txtInitialize_->text()));
    QWidget* w = builder->widget();
    w->show();
    // Beside this dialog, the bottom edges level.
    PlaceWindow(
        w,
        [self = QPointer<frmORVO>(this), w](QSize frame) {
            return self ? BesideFrame(OuterFrame(self), frame) : OuterFrame(w).topLeft();
        },
        ctx_.parent);
    w->raise();
    w->activateWindow();
    w->setFocus();
}

bool frmORVO::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtAuto_) {
            // After the click that brought the focus has placed the caret.
            QTimer::singleShot(0, txtAuto_, &QLineEdit::selectAll);
        } else if (watched == txtInitialize_ && ctx_.windows) {
            if (CommandBuilderWindow* builder = ctx_.windows->builder()) {
                if (builder->IsShown()) {
                    builder->SetCommandList(CommandBuilderWindow::kInitialSetting);
                }
                builder->SetParameter(fromQt(txtInitialize_->text()));
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmORVO::closeEvent(QCloseEvent* event) {
    // The close box: the window goes (WA_DeleteOnClose) and the next use
    // loads it afresh, which takes the settings as changed again.
    hideBuilderUnlessEditorShown();
    ctx_.state.gblnIsConfigChanged = true;
    QWidget::closeEvent(event);
}

}  // namespace lintor
