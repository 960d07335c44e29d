/*
 * Paints a return-operation picture (axis ends, rail, limit and origin sensors, one arrow row per
 * leg of motion, and the stop point) from a 400 by 160 unit layout scaled into any rectangle, and
 * hosts it in a tool dialog under a list of return types. Choosing a list item updates choice_ and
 * then the picture through showChoice, which also pushes choice_.item back into the list without
 * re-entering the handler. ReadSetting fills choice_ from an event's parameter text. OK turns
 * choice_ back into text and hands it to the loaded event editor.
 */
#include "events/frm_origin.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "events/return_pictures.h"
#include "ui/ui_setup.h"
#include "ui/window_place.h"

namespace lintor {

namespace {

// Picture units (400 x 160).
constexpr qreal kRows[] = {30, 56, 82};  // one row per leg, in running order
// The rail runs from y 107 to 113, so kRailY is 107 + 6 / 2 = 110 and the sensor blocks start one
// unit below the rail at 114.
constexpr qreal kRailTop = 107, kRailHeight = 6;
constexpr qreal kRailY = kRailTop + kRailHeight / 2;
constexpr qreal kSensorTop = kRailTop + kRailHeight + 1;
constexpr qreal kLabelY = 134;  // baseline of the sensor names
constexpr qreal kWallLeft = 16, kWallRight = 384;

const QColor kFastColor(0x1B, 0x4F, 0xD8);
const QColor kCreepColor(0xE0, 0x70, 0x00);
const QColor kStopColor(0xD0, 0x18, 0x18);
const QColor kUsedSensor(0x2E, 0x8B, 0x2E);
const QColor kIdleSensor(0x9A, 0x9A, 0x9A);
const QColor kInk(0x20, 0x20, 0x20);

// Each call builds a fresh font with the size rounded to whole pixels, so a caller can switch size
// and weight between labels.
QFont pictureFont(qreal pixels, bool bold = false) {
    QFont f("ＭＳ ゴシック");
    f.setPixelSize(qRound(pixels));
    f.setBold(bold);
    return f;
}

// Text centred on x, or starting (align < 0) or ending (align > 0) at x.
void text(QPainter& p, qreal x, qreal baseline, const QString& s, int align = 0) {
    // The offset is taken from the painter's current font, so the font must be set before calling.
    // For a 30-unit-wide string at x 100, the text starts at 85 when centred, at 100 with align <
    // 0, and at 70 with align > 0.
    const qreal w = p.fontMetrics().horizontalAdvance(s);
    const qreal left = align < 0 ? x : align > 0 ? x - w : x - w / 2;
    p.drawText(QPointF(left, baseline), s);
}

// A vertical stroke from y 96 to 124 with hatch strokes starting at y 97, 102, 107, 112, 117 and
// 122, each slanting 5 units down and outward (-1 leftward, +1 rightward).
void drawWall(QPainter& p, qreal x, int outward) {
    p.setPen(QPen(kInk, 1.5));
    p.drawLine(QPointF(x, 96), QPointF(x, 124));
    p.setPen(QPen(kInk, 0.8));
    for (qreal y = 97; y < 124; y += 5) p.drawLine(QPointF(x, y), QPointF(x + 5 * outward, y + 5));
}

// A limit sensor below the rail: a small block with its name.
void drawLimit(QPainter& p, qreal x, const QString& name, bool used) {
    // A used sensor is drawn green with a bold label; an idle one is grey with a plain, slightly
    // darker grey label.
    const QColor c = used ? kUsedSensor : kIdleSensor;
    p.setPen(QPen(c.darker(140), 0.8));
    p.setBrush(c);
    p.drawRect(QRectF(x - 5, kSensorTop, 10, 9));
    p.setPen(used ? kInk : kIdleSensor.darker(130));
    p.setFont(pictureFont(10, used));
    text(p, x, kLabelY, name);
}

void drawZone(QPainter& p, qreal from, qreal to, qreal top, qreal height, const QColor& c) {
    p.setPen(QPen(c.darker(150), 0.8));
    p.setBrush(c);
    p.drawRect(QRectF(from, top, to - from, height));
}

void drawArrow(QPainter& p, const PictureLeg& leg, qreal y) {
    const bool fast = leg.speed == LegSpeed::Fast;
    const QColor c = fast ? kFastColor : kCreepColor;
    const qreal width = fast ? 3.0 : 2.0;
    // The line stops one arrowhead length short of leg.to, so the flat-capped stroke ends where
    // the triangle begins instead of poking through its point.
    const qreal head = fast ? 9 : 8, half = fast ? 5 : 4.2;
    // dir is +1 for rightward legs and -1 for leftward ones; a leg with equal from and to counts
    // as leftward.
    const qreal dir = leg.to > leg.from ? 1 : -1;
    QPen pen(c, width, leg.alternative ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(QPointF(leg.from, y), QPointF(leg.to - dir * head, y));
    QPolygonF tip;
    tip << QPointF(leg.to, y) << QPointF(leg.to - dir * head, y - half)
        << QPointF(leg.to - dir * head, y + half);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(tip);
    p.setPen(c);
    p.setFont(pictureFont(10, true));
    // The speed label sits centred over the leg, 5 units above its row.
    text(p, (leg.from + leg.to) / 2, y - 5, fast ? "高速" : "定速");
}

// The turn from one leg to the next: a curve bulging the way the motion went.
void drawTurn(QPainter& p, const PictureLeg& leg, qreal y1, qreal y2) {
    // Both control points lie 9 units past the leg's end in its direction of travel, giving a
    // bracket-like curve from row y1 down to row y2.
    const qreal bulge = leg.to > leg.from ? 9 : -9;
    QPainterPath path(QPointF(leg.to, y1));
    path.cubicTo(QPointF(leg.to + bulge, y1), QPointF(leg.to + bulge, y2), QPointF(leg.to, y2));
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.2, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// A filled dot marks an ordinary start; an alternative leg's start is a hollow white dot.
void drawStart(QPainter& p, qreal x, qreal y, bool alternative) {
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(alternative ? QColor(Qt::white) : kInk);
    p.drawEllipse(QPointF(x, y), 3.8, 3.8);
}

void drawStop(QPainter& p, qreal x, qreal fromY) {
    p.setPen(QPen(kStopColor, 1.2, Qt::DashLine));
    p.drawLine(QPointF(x, fromY + 5), QPointF(x, kRailY));
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(kStopColor);
    p.drawEllipse(QPointF(x, kRailY), 4.5, 4.5);
    p.setPen(kStopColor);
    p.setFont(pictureFont(10, true));
    // The label goes to the right of the stop unless the stop lies within 40 units of the forward
    // limit, where it is drawn ending left of it. A stop at kAxisForwardLimit - 20 thus gets its
    // label ending at x - 6.
    const bool right = x < kAxisForwardLimit - 40;
    text(p, right ? x + 6 : x - 6, kRailTop - 4, "停止", right ? -1 : 1);
}

}  // namespace

void PaintReturnPicture(QPainter& p, const QRectF& target, int picture) {
    const ReturnPicture pic = ReturnPictureData(picture);
    // The painter state is saved and restored, so the caller's transform, pen, brush and font come
    // back unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(target.topLeft());
    // Picture units map onto the target; for example, an 800 by 320 target doubles every
    // coordinate and stroke width.
    p.scale(target.width() / kPictureWidth, target.height() / kPictureHeight);
    p.fillRect(QRectF(0, 0, kPictureWidth, kPictureHeight), Qt::white);

    // The axis: the mechanical ends, the rail, the directions.
    drawWall(p, kWallLeft, -1);
    drawWall(p, kWallRight, 1);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 0.8));
    p.setBrush(QColor(0xDC, 0xDC, 0xDC));
    p.drawRect(QRectF(kWallLeft, kRailTop, kWallRight - kWallLeft, kRailHeight));
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.setFont(pictureFont(10));
    text(p, kWallLeft, 153, "← CCW", -1);
    text(p, kWallRight, 153, "CW →", 1);

    // The sensors: both limits always, ORG or ORG1 and ORG2 where used.
    const bool neutral = pic.stop < 0;
    // A limit is highlighted only when the picture has legs and its stop is exactly that limit's
    // position.
    const bool limitsUsed =
        !pic.legs.empty() && (pic.stop == kAxisForwardLimit || pic.stop == kAxisBackwardLimit);
    drawLimit(p, kAxisBackwardLimit, "BL", limitsUsed && pic.stop == kAxisBackwardLimit);
    drawLimit(p, kAxisForwardLimit, "FL", limitsUsed && pic.stop == kAxisForwardLimit);
    if (pic.showOrg) {
        const QColor c = neutral ? kIdleSensor : kUsedSensor;
        drawZone(p, kOrgFrom, kOrgTo, kSensorTop, 9, c);
        p.setPen(neutral ? kIdleSensor.darker(130) : kInk);
        p.setFont(pictureFont(10, !neutral));
        text(p, (kOrgFrom + kOrgTo) / 2.0, kLabelY, "ORG");
    }
    if (pic.showOrg1And2) {
        drawZone(p, kOrg1From, kOrg1To, kSensorTop, 7, kUsedSensor.lighter(170));
        drawZone(p, kOrg2From, kOrg2To, kSensorTop, 14, kUsedSensor);
        p.setPen(kInk);
        p.setFont(pictureFont(10, true));
        text(p, kOrg1From - 3, kLabelY - 3, "ORG1", 1);
        text(p, (kOrg2From + kOrg2To) / 2.0, kLabelY + 9, "ORG2");
    }
    if (pic.showZero) {
        p.setPen(QPen(kInk, 1.5));
        p.drawLine(QPointF(kAxisZero, kRailTop - 5), QPointF(kAxisZero, kSensorTop + 8));
        p.setFont(pictureFont(10, true));
        text(p, kAxisZero, kLabelY, "座標0");
    }

    // The motion: one row per leg, turns between them, start and stop.
    const std::size_t rows = std::min(pic.legs.size(), std::size(kRows));
    for (std::size_t i = 0; i + 1 < rows; ++i) {
        // A turn joins two rows only when the next leg is not an alternative and starts where the
        // previous one ended.
        if (!pic.legs[i + 1].alternative && pic.legs[i].to == pic.legs[i + 1].from) {
            drawTurn(p, pic.legs[i], kRows[i], kRows[i + 1]);
        }
    }
    for (std::size_t i = 0; i < rows; ++i) {
        drawArrow(p, pic.legs[i], kRows[i]);
        // The first leg and every alternative leg get a start dot; other legs continue from the
        // turn above them.
        if (i == 0 || pic.legs[i].alternative) {
            drawStart(p, pic.legs[i].from, kRows[i], pic.legs[i].alternative);
        }
    }
    if (!neutral && rows > 0) {
        // From the lowest row that ends at the stop.
        qreal from = kRows[0];
        for (std::size_t i = 0; i < rows; ++i) {
            if (pic.legs[i].to == pic.stop) from = kRows[i];
        }
        drawStop(p, pic.stop, from);
    }
    p.restore();
}

ReturnPictureBox::ReturnPictureBox(QWidget* parent) : QWidget(parent) {}

void ReturnPictureBox::setPicture(int picture) {
    // Setting the same picture again skips the repaint.
    if (picture == picture_) return;
    picture_ = picture;
    update();
}

void ReturnPictureBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintReturnPicture(p, QRectF(rect()), picture_);
}

frmOrigin::frmOrigin(WindowContext& context)
    : QWidget(context.parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ctx_(context) {
    setObjectName("frmOrigin");
    setWindowTitle("復帰動作設定");
    // The editor brings it up beside itself and keeps the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);

    cboGraphType_ = new QComboBox(this);
    cboGraphType_->setObjectName("cboGraphType");
    cboGraphType_->setEditable(false);
    // Each item carries its return type as item data, matching its index.
    for (int t = 0; t < kReturnTypeCount; ++t) cboGraphType_->addItem(kReturnTypeTexts[t], t);
    cboGraphType_->setGeometry(TwipsToPixels(120), TwipsToPixels(120), TwipsToPixels(5415),
                               TwipsToPixels(300));
    // The item texts are longer than the box: the open list shows them whole.
    cboGraphType_->view()->setMinimumWidth(cboGraphType_->view()->sizeHintForColumn(0) +
                                           TwipsToPixels(300));

    imgGraph_ = new ReturnPictureBox(this);
    imgGraph_->setObjectName("imgGraph");
    imgGraph_->setGeometry(TwipsToPixels(120), TwipsToPixels(480), TwipsToPixels(6015),
                           TwipsToPixels(2415));

    // The border around the picture: rectangle 120,480 to 6120,2880.
    const int l = TwipsToPixels(120), t = TwipsToPixels(480), r = TwipsToPixels(6120),
              b = TwipsToPixels(2880);
    // Top, bottom, left and right strips, each one pixel thick; the +1 widths make the
    // bottom-right corner pixel part of both lines.
    const QRect lines[] = {
        {l, t, r - l + 1, 1}, {l, b, r - l + 1, 1}, {l, t, 1, b - t + 1}, {r, t, 1, b - t + 1}};
    for (int i = 0; i < 4; ++i) {
        auto* line = new QFrame(this);
        line->setObjectName(QString("linBorder_%1").arg(i));
        line->setFrameShape(QFrame::NoFrame);
        line->setAutoFillBackground(true);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, Qt::black);
        line->setPalette(pal);
        line->setGeometry(lines[i]);
    }

    cmdOK_ = new QPushButton("OK", this);
    cmdOK_->setObjectName("cmdOK");
    cmdOK_->setAutoDefault(true);  // Enter presses it when it has the focus
    cmdOK_->setGeometry(TwipsToPixels(3240), TwipsToPixels(3000), TwipsToPixels(2895),
                        TwipsToPixels(375));
    connect(cmdOK_, &QPushButton::clicked, this, [this] { WriteSetting(); });
    // The list is connected last, after its items have been added, so building the list does not
    // reach itemChosen.
    connect(cboGraphType_, &QComboBox::currentIndexChanged, this, &frmOrigin::itemChosen);

    setFixedSize(TwipsToPixels(6270), TwipsToPixels(3495));
    OfferNoMinimiseMaximise(this, FrameSize::Fixed);
    // Loading: placed beside the editor, item 0 chosen, the neutral picture.
    SetPosition();
    showChoice();
}

void frmOrigin::itemChosen(int index) {
    // While the dialog is hidden only the item changes, leaving choice_.picture as it was.
    if (isVisible()) {
        choice_.Choose(index);
    } else {
        choice_.item = index;  // the picture follows the list only while shown
    }
    showChoice();
}

void frmOrigin::showChoice() {
    {
        // The blocker keeps setCurrentIndex from emitting currentIndexChanged and calling
        // itemChosen again.
        const QSignalBlocker block(cboGraphType_);
        cboGraphType_->setCurrentIndex(choice_.item);
    }
    imgGraph_->setPicture(choice_.picture);
}

void frmOrigin::ReadSetting(const std::string& parameterText) {
    // The free function parses the parameter text into choice_; showChoice then brings the list
    // and picture in line with it.
    lintor::ReadSetting(choice_, parameterText);
    showChoice();
}

// The result is always true. Without a window registry or a loaded editor the text is built but
// delivered nowhere, and the dialog stays open either way.
bool frmOrigin::WriteSetting() {
    std::string text;
    lintor::WriteSetting(choice_, text);
    if (EventEditorWindow* editor = ctx_.windows ? ctx_.windows->editor() : nullptr) {
        editor->SetParameterText(text);
    }
    return true;
}

void frmOrigin::SetPosition() {
    // With no editor loaded the dialog is left where it is.
    if (!ctx_.windows || !ctx_.windows->frmEvents.loaded()) return;
    PlaceWindow(
        this,
        [this](QSize frame) {
            // The lambda looks the editor up again when placing, and keeps the dialog's own
            // position if the editor is gone by then.
            EventEditorWindow* editor = ctx_.windows->frmEvents.loaded();
            if (!editor) return OuterFrame(this).topLeft();
            return BesideFrame(OuterFrame(editor->widget()), frame);
        },
        ctx_.parent, {}, ScreenEdges::Ignore);
}

// It has no close box of its own, and the editor hides it. A window manager
// that draws one anyway gets the same: the dialog is hidden, nothing written.
void frmOrigin::closeEvent(QCloseEvent* event) {
    event->ignore();
    hide();
}

}  // namespace lintor
