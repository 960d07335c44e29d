/*
 * Builds the log window and fills it with the analysed device log. The constructor places a
 * read-only text box and two buttons with TwipsToPixels, then records that layout so resizeEvent
 * can grow the box and move the buttons by how far the window has outgrown it. SetLog asks
 * readLogText for the text over the context's link; the refresh button runs it again and OK only
 * hides the window. An event filter on the text box selects all of its text whenever it gets
 * focus.
 */
#include "log/frm_log.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "log/log_analysis.h"
#include "ui/ui_setup.h"
#include "ui/window_place.h"

namespace lintor {

frmLog::frmLog(WindowContext& context)
    : QWidget(context.parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowCloseButtonHint),
      ctx_(context) {
    setObjectName("frmLog");
    setWindowTitle(QStringLiteral("ログウィンドウ"));
    resize(TwipsToPixels(7680), TwipsToPixels(5400));
    OfferNoMinimiseMaximise(this, FrameSize::Sizeable);

    txtLog_ = new QPlainTextEdit(this);
    txtLog_->setObjectName("txtLog");
    txtLog_->setReadOnly(true);
    txtLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtLog_->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(7440),
                         TwipsToPixels(4560));
    txtLog_->installEventFilter(this);

    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName("cmdOK");
    cmdOK_->setGeometry(TwipsToPixels(120), TwipsToPixels(4860), TwipsToPixels(1935),
                        TwipsToPixels(375));
    cmdOK_->setAutoDefault(true);
    cmdRefresh_ = new QPushButton(QStringLiteral("最新の情報に更新"), this);
    cmdRefresh_->setObjectName("cmdRefresh");
    cmdRefresh_->setGeometry(TwipsToPixels(5625), TwipsToPixels(4860), TwipsToPixels(1935),
                             TwipsToPixels(375));
    cmdRefresh_->setAutoDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &frmLog::cmdOKClick);
    connect(cmdRefresh_, &QPushButton::clicked, this, &frmLog::cmdRefreshClick);

    // These are recorded after every setGeometry call, so resizeEvent measures growth from the
    // finished layout. For example, a window 100 px wider than designed gives a box 100 px wider
    // and moves cmdRefresh 100 px to the right.
    designSize_ = size();
    designLogSize_ = txtLog_->size();
    designButtonTop_ = cmdOK_->y();
    designRefreshLeft_ = cmdRefresh_->x();
    // Never smaller than designed: the buttons stay in view.
    setMinimumSize(designSize_);
}

void frmLog::SetLog() {
    // The box is hidden and cleared first, so the old log is gone while the device is read; show()
    // at the end brings back the new text.
    txtLog_->hide();
    txtLog_->clear();
    // The message is used whether the outcome succeeded or failed, so a failure shows its single
    // "Error:" text in the box.
    const Outcome log = readLogText(ctx_.link);
    QString text = toQt(log.message);
    // AnalyzeErrorLog ends every entry with CR LF; reducing that to LF gives exactly one line
    // break per entry in the plain text box.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    txtLog_->setPlainText(text);
    txtLog_->show();
}

bool frmLog::eventFilter(QObject* watched, QEvent* event) {
    // The base filter's result is still returned, so the focus event goes on to the box and
    // selecting all does not swallow it.
    if (watched == txtLog_ && event->type() == QEvent::FocusIn) txtLog_->selectAll();
    return QWidget::eventFilter(watched, event);
}

// The text box grows with the window and never gets smaller than designed;
// the buttons move down with its growth, cmdRefresh stays at the right edge.
void frmLog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // std::max keeps the growth at zero or more, so a window at its minimum size leaves every
    // widget where it was designed.
    const int dw = std::max(0, width() - designSize_.width());
    const int dh = std::max(0, height() - designSize_.height());
    txtLog_->resize(designLogSize_.width() + dw, designLogSize_.height() + dh);
    // cmdOK keeps its x and only moves down; for example, a window 30 px taller puts both buttons
    // at designButtonTop_ + 30.
    cmdOK_->move(cmdOK_->x(), designButtonTop_ + dh);
    cmdRefresh_->move(designRefreshLeft_ + dw, designButtonTop_ + dh);
}

}  // namespace lintor
