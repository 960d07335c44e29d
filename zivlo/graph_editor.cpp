/*
 * Builds the motion-design dialog. Radio pairs and number boxes are read into a MotionDesign,
 * which the lintor functions check and turn into a profile, commands and rate hints; the results
 * are shown as figures, a marked box and three plots. Every edit goes through refresh(), which
 * reads the entries, checks them, computes the profile and then updates the summary, the unit
 * figures and the plots, in that order. The loading_ flag holds refresh back while the controls
 * are built and while showDesign fills them. PlotView keeps hidden chart axes only for the plot
 * area's geometry and paints its own grid, ramp shading, curves, ticks, labels and legend, with
 * AxisScale choosing the tick values. The plots and the mouse readout keep showing the last valid
 * motion, held in shownDesign_ and shownProfile_, while the entries are invalid.
 */
#include "zivlo/graph_editor.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QFontDatabase>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

namespace zivlo {

using lintor::MotionCurve;
using lintor::MotionDesign;
using lintor::MotionField;

namespace {

// Number of points asked of SampleProfile for each plot; a linear ramp's acceleration curve
// replaces its samples with six step points.
constexpr int kSamples = 160;
const QColor kVelocityColour(0x1f, 0x5f, 0xbf);
const QColor kPositionColour(0x20, 0x90, 0x40);
const QColor kTopRateColour(0xc0, 0x40, 0x40);
// A thin dashed pen for the unreached top-rate line; setPlotStale builds it again in grey.
QPen TopRatePen(const QColor& colour) {
    return QPen(colour, 1, Qt::DashLine);
}
const QColor kAccelerationColour(0x80, 0x40, 0xa0);

// Turns the byte strings returned by the lintor calls (messages, unit names, commands) into
// QString, read as UTF-8.
QString Utf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// The English locale is fixed, so grouping always uses commas and the decimal point is '.',
// whatever the system locale; Figure depends on that '.'. Example: 1234567 with no decimals gives
// "1,234,567".
QString Grouped(double v, int decimals = 0) {
    return QLocale(QLocale::English).toString(v, 'f', decimals);
}

// A figure with up to `decimals` decimals, trailing zeros left off.
QString Figure(double v, int decimals) {
    // Example: Figure(1234.5, 4) gives "1,234.5000" here, then loses its trailing zeros to
    // "1,234.5"; Figure(3, 4) ends as "3" once the bare point is chopped.
    QString s = Grouped(v, decimals);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // A small negative value rounds to "-0.000", which is chopped to "-0"; it is shown as "0".
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

// A tick step of 1, 2 or 5 times a power of ten giving about five ticks.
double NiceStep(double span) {
    // A zero, negative or NaN span fails this test and gets a step of 1.
    if (!(span > 0)) return 1;
    // Example: span 7.3 gives raw 1.46 and p = 1; 1 is too small, so 2 is returned and the axis
    // gets about four steps.
    const double raw = span / 5;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * p >= raw) return m * p;
    // Reached when raw lies between 5p and 10p. Example: span 35 gives raw 7 and p = 1, so the
    // step is 10.
    return 10 * p;
}

// An amount as the boxes take it: up to four decimals, no trailing zeros.
QString AmountText(double v) {
    // Example: 12.5 becomes "12.5000", and the pattern removes "000" to leave "12.5"; 3 becomes
    // "3.0000" and loses ".0000" to leave "3".
    QString t = QString::number(v, 'f', 4);
    if (t.contains(QLatin1Char('.'))) t.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    // As in Figure: a tiny negative amount would read "-0" and is shown as "0".
    return t == QStringLiteral("-0") ? QStringLiteral("0") : t;
}

// A value axis that only holds a range: hidden, with no ticks or labels
// of its own to lay out when its range changes.
QValueAxis* MakeAxis() {
    // The chart takes this axis in addAxis; the view paints its own grid and ticks from AxisScale,
    // so the axis is kept only for its range.
    auto* a = new QValueAxis;
    a->setTickType(QValueAxis::TicksFixed);
    a->setTickCount(2);
    a->setMinorTickCount(0);
    a->setLabelsVisible(false);
    // One text for every (hidden) label: a new range then leaves the
    // axis' size, and so the chart's layout, as they were.
    a->setLabelFormat(QStringLiteral("-"));
    a->setGridLineVisible(false);
    a->setLineVisible(false);
    a->setTitleVisible(false);
    a->setVisible(false);
    a->setRange(0, 1);
    return a;
}

// A word-wrapped label whose size is cheap to ask for: it asks for the room
// of a few words across and the height its text takes at the width it is
// given, worked out once per text and width. A plain wrapped label lays its
// text out again for each of the layout's questions after every change.
class WrapLabel : public QLabel {
public:
    explicit WrapLabel(QWidget* parent) : QLabel(parent) { setWordWrap(true); }
    // Asks for 24 average characters across and the height at the current width when that is
    // wider. Example: with a 7-pixel average character the hint is 168 wide, and its height is
    // worked out at 168 or at the wider current width.
    QSize sizeHint() const override {
        const int w = hintWidth();
        return {w, heightForWidth(width() > w ? width() : w)};
    }
    // The minimum equals the hint, so the layout never squeezes the label below the height its
    // text needs.
    QSize minimumSizeHint() const override { return sizeHint(); }
    int heightForWidth(int w) const override {
        // Only a new width or text lays the text out again; repeated questions at the same width
        // reuse cachedHeight_.
        if (w != cachedWidth_ || text() != cachedText_) {
            cachedWidth_ = w;
            cachedText_ = text();
            cachedHeight_ = QLabel::heightForWidth(w);
        }
        return cachedHeight_;
    }

private:
    // The width for 24 average characters of the current font.
    int hintWidth() const { return fontMetrics().averageCharWidth() * 24; }
    // Starts at -1, so the first heightForWidth call always measures.
    mutable int cachedWidth_ = -1;
    mutable QString cachedText_;
    mutable int cachedHeight_ = 0;
};

// A label for figures that change with every edit: plain text on one line
// or a few, whose size is worked out once per text from the font's advances
// (a plain label lays its text out three times over for the layout).
class FigureLabel : public QLabel {
public:
    explicit FigureLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    QSize sizeHint() const override {
        // Recomputed only when the text or font changed since the last call, or before the first
        // call.
        if (!valid_ || text() != cachedText_ || font() != cachedFont_) {
            cachedText_ = text();
            cachedFont_ = font();
            const QFontMetrics fm(font());
            // A line as high as the tallest glyphs it may show (kana and
            // kanji come from a fallback font).
            const int lineHeight = std::max(
                fm.height(), fm.boundingRect(QStringLiteral("動作パルス速度（）")).height());
            // Each '\n' starts a line, so "コマンド1: -\nコマンド2: -" counts as two lines.
            const QStringList lines = cachedText_.split(QLatin1Char('\n'));
            int w = 0;
            // The width is that of the widest line.
            for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
            // Example: three lines with a lineHeight of 18 and a lineSpacing of 16 give 18 + 2 ×
            // 18 = 54 pixels.
            const int h = lineHeight + static_cast<int>(lines.size() - 1) *
                                           std::max(fm.lineSpacing(), lineHeight);
            const QMargins m = contentsMargins();
            // Margins on both sides, plus one spare pixel of width.
            cached_ = QSize(w + 2 * margin() + m.left() + m.right() + 1,
                            h + 2 * margin() + m.top() + m.bottom());
            valid_ = true;
        }
        return cached_;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Keeps room for a figure as wide as the sample: figures up to that
    // width change nothing around the label.
    void reserve(const QString& sample) {
        // Only the minimum width is raised, two pixels wider than the sample; a wider figure can
        // still widen the label.
        setMinimumWidth(QFontMetrics(font()).horizontalAdvance(sample) + 2);
    }

private:
    mutable bool valid_ = false;
    mutable QString cachedText_;
    mutable QFont cachedFont_;
    mutable QSize cached_;
};

// A room for one label that comes and goes (shown only while it has
// something to say). The room keeps at least its height, grows with a long
// text, and has no layout of its own: showing or hiding the label lays out
// nothing else (a layout would be activated up to the window).
class LabelRoom : public QWidget {
public:
    // Reparents the label, gives it no layout, and marks the room as height-for-width, so the
    // parent layout asks heightForWidth below.
    LabelRoom(QLabel* label, int height, QWidget* parent)
        : QWidget(parent), label_(label), height_(height) {
        label->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        // A hidden label counts as nothing, so the room keeps exactly height_; a shown label
        // taller than height_ makes the room grow.
        return std::max(height_, label_->isHidden() ? 0 : label_->heightForWidth(w));
    }
    // As wide as the label asks to be, with its kept height.
    QSize sizeHint() const override { return {label_->sizeHint().width(), height_}; }
    // No minimum width, so the room never widens the window.
    QSize minimumSizeHint() const override { return {0, height_}; }

protected:
    bool event(QEvent* e) override {
        // The label's text changed its size: the room's size follows.
        if (e->type() == QEvent::LayoutRequest) updateGeometry();
        return QWidget::event(e);
    }
    // The label always covers the whole room; its own alignment decides where the text sits.
    void resizeEvent(QResizeEvent*) override { label_->setGeometry(rect()); }

private:
    QLabel* label_;
    int height_;
};

// A label's text colour (a palette: cheaper to change than a style sheet).
void SetTextColour(QLabel* l, const QColor& c) {
    // The copy is changed and set back, so only WindowText changes and the rest of the label's
    // palette stays.
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

const QColor kGridColour(0xe4, 0xe4, 0xe4);
const QColor kMarkedBox(0xff, 0xe0, 0xe0);
const QColor kAxisColour(0x60, 0x60, 0x60);
const QColor kTextColour(0x30, 0x30, 0x30);
constexpr int kTickLength = 4;
constexpr int kPad = 4;

}  // namespace

// Chooses axis ends and ticks on a 1-2-5 step that cover min..max; in bad or degenerate cases it
// falls back to the given ends.
AxisScale AxisScale::For(double min, double max) {
    AxisScale s;
    // Taken for NaN or infinite ends and for max ≤ min. Example: For(5, 5) gives min 5, max 6,
    // ticks {5, 6}; For(NaN, 3) starts from 3.
    if (!std::isfinite(min) || !std::isfinite(max) || !(max > min)) {
        // Nothing to scale: one unit from the value (or from 0).
        const double from = std::isfinite(min) ? min : (std::isfinite(max) ? max : 0);
        s.min = from;
        s.max = from + 1;
        // For huge values from + 1 equals from; nextafter then gives the next representable double
        // above, so max stays above min.
        if (!(s.max > s.min)) s.max = std::nextafter(s.min, HUGE_VAL);
        s.ticks = {s.min, s.max};
        return s;
    }
    // Example: For(0, 2.35) takes a step of 0.5, lo 0, hi 2.5 and count 5, giving ticks 0, 0.5, 1,
    // 1.5, 2, 2.5 (if kMostTicks allows six).
    const double step = NiceStep(max - min);
    // The 1e-9 nudges keep an end that lies a rounding error past a multiple of the step from
    // adding a whole step.
    const double lo = std::floor(min / step + 1e-9) * step;
    const double hi = std::ceil(max / step - 1e-9) * step;
    const double count = std::round((hi - lo) / step);
    // Also taken when the step is too small to change lo or hi in double precision, or when the
    // tick count would pass kMostTicks - 1.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || !(count >= 1) ||
        count > kMostTicks - 1 || lo + step == lo || hi - step == hi) {
        // Too fine a span for the figures: its ends only.
        s.min = min;
        s.max = max;
        s.ticks = {min, max};
        return s;
    }
    s.min = lo;
    s.max = hi;
    const int n = static_cast<int>(count);
    s.ticks.reserve(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // The last tick is hi itself, not lo + n × step, so it matches the axis end exactly and no
        // drift piles up.
        const double v = i == n ? hi : lo + i * step;
        // No "-0" or rounding dust where a tick means zero.
        s.ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
    }
    return s;
}

// Puts in the hidden axes, sets up caching and fixes the initial 0..1 scales and margins; the
// chart is created here and handed to QChartView.
PlotView::PlotView(const QString& title, const QString& timeTitle, const QString& valueTitle,
                   QWidget* parent)
    : QChartView(new QChart, parent),
      title_(title),
      timeTitle_(timeTitle),
      valueTitle_(valueTitle) {
    QChart* c = chart();
    // The view draws its own legend line: the chart's legend is kept out of
    // its layout, so that a change of series lays out nothing.
    c->legend()->detachFromChart();
    c->legend()->hide();
    c->setBackgroundVisible(false);
    c->setAnimationOptions(QChart::NoAnimation);
    // Both axes come from MakeAxis: hidden, with only a range.
    time_ = MakeAxis();
    value_ = MakeAxis();
    c->addAxis(time_, Qt::AlignBottom);
    c->addAxis(value_, Qt::AlignLeft);
    // Plain text, so a title or label holding markup-like characters is shown as typed.
    for (QStaticText* t : {&title_, &timeTitle_, &valueTitle_, &legend_})
        t->setTextFormat(Qt::PlainText);
    // Antialiasing is off: the grid, axes and ticks are filled one-pixel rectangles at whole
    // pixels.
    setRenderHint(QPainter::Antialiasing, false);
    setBackgroundBrush(Qt::white);
    // The background (the grid and the ramps) is drawn again only when it
    // changes; an edit that leaves the scales as they were reuses it.
    setCacheMode(QGraphicsView::CacheBackground);
    // A new plot area moves every grid line and ramp, so the cached background is dropped.
    connect(c, &QChart::plotAreaChanged, this, [this] { resetCachedContent(); });
    timeScale_ = AxisScale::For(0, 1);
    valueScale_ = AxisScale::For(0, 1);
    timeLabels_ = Labels(timeScale_);
    valueLabels_ = Labels(valueScale_);
    // Sets the first margins from the font, the initial value labels and the time-label flag.
    applyMargins();
}

// Builds one static text per tick in 'g' format with six significant digits. Example: 0.25 reads
// "0.25" and 1e7 reads "1e+07".
std::vector<PlotView::Label> PlotView::Labels(const AxisScale& s) {
    std::vector<Label> out;
    out.reserve(s.ticks.size());
    for (double v : s.ticks) {
        QStaticText t(QString::number(v, 'g', 6));
        t.setTextFormat(Qt::PlainText);
        out.push_back({v, t});
    }
    return out;
}

void PlotView::setRanges(double tMin, double tMax, double vMin, double vMax) {
    const AxisScale t = AxisScale::For(tMin, tMax), v = AxisScale::For(vMin, vMax);
    // Whenever a tick set changes, the grid drawn in the cached background no longer matches and
    // is redrawn.
    if (t.ticks != timeScale_.ticks || v.ticks != valueScale_.ticks) resetCachedContent();
    if (t.ticks != timeScale_.ticks) {
        timeScale_ = t;
        timeLabels_ = Labels(t);
    }
    if (v.ticks != valueScale_.ticks) {
        valueScale_ = v;
        valueLabels_ = Labels(v);
        // The widest value label is only stored here: the margins change when the caller passes a
        // left room via setLeftRoom, which updatePlot does after every setRanges.
        const QFontMetrics fm(font());
        int widest = 0;
        for (const Label& l : valueLabels_)
            widest = std::max(widest, fm.horizontalAdvance(l.text.text()));
        valueLabelsWidth_ = widest;
    }
    // The axis is touched only when its range really changed.
    if (time_->min() != timeScale_.min || time_->max() != timeScale_.max)
        time_->setRange(timeScale_.min, timeScale_.max);
    if (value_->min() != valueScale_.min || value_->max() != valueScale_.max)
        value_->setRange(valueScale_.min, valueScale_.max);
    // The curves, ticks and labels are painted in the foreground, so every call repaints.
    viewport()->update();
}

void PlotView::setTitle(const QString& title) {
    // The same title causes no repaint.
    if (title_.text() == title) return;
    title_.setText(title);
    viewport()->update();
}

void PlotView::setValueTitle(const QString& title) {
    if (valueTitle_.text() == title) return;
    valueTitle_.setText(title);
    viewport()->update();
}

void PlotView::setTimeLabelsShown(bool shown) {
    // The bottom margin depends on this flag, so the margins are worked out again.
    timeLabelsShown_ = shown;
    applyMargins();
}

void PlotView::setLegend(const QString& text, const QPen& pen) {
    // The same text and pen cause no repaint; an empty text hides the legend line in
    // drawForeground.
    if (legend_.text() == text && legendPen_ == pen) return;
    legend_.setText(text);
    legendPen_ = pen;
    viewport()->update();
}

void PlotView::setLeftRoom(int width) {
    // The same width changes no margins.
    if (width == leftRoom_) return;
    leftRoom_ = width;
    applyMargins();
}

// The room around the plot: the title above, the value labels and title to
// the left, the time labels and title below (when shown).
void PlotView::applyMargins() {
    // Example with a 16-pixel line and a left room of 40: left = 4 + 16 + 4 + 40 + 4 + 2 = 70, top
    // = 24, bottom = 46 with time labels or 6 without, right = half the width of "00000" plus 4.
    const QFontMetrics fm(font());
    const int line = fm.height();
    // The larger of the shared left room and this view's own widest value label.
    const int left = kPad + line + kPad + std::max(leftRoom_, valueLabelsWidth_) + kTickLength + 2;
    const int top = kPad + line + kPad;
    const int bottom = timeLabelsShown_ ? kTickLength + 2 + line + kPad + line + kPad : kPad + 2;
    const int right = fm.horizontalAdvance(QStringLiteral("00000")) / 2 + kPad;
    const QMargins m(left, top, right, bottom);
    // The chart's content is the whole of it less these margins.
    chart()->setMargins(m);
    // Zero layout margins, so the plot area is the chart less exactly the margins above, which
    // drawForeground relies on when it places text.
    chart()->layout()->setContentsMargins(0, 0, 0, 0);
    viewport()->update();
}

void PlotView::setPhases(double accelEnd, double cruiseEnd, double end) {
    // Two shaded spans: the acceleration ramp from 0 to accelEnd and the deceleration ramp from
    // cruiseEnd to end.
    const std::array<std::pair<double, double>, 2> phases = {{{0, accelEnd}, {cruiseEnd, end}}};
    if (phases == phases_) return;
    phases_ = phases;
    // The shading is part of the cached background.
    resetCachedContent();
    viewport()->update();
}

void PlotView::setCurve(std::size_t index, QList<QPointF> points, const QPen& pen) {
    // A new index grows the list; the curves in between stay empty and are skipped when drawn.
    if (index >= curves_.size()) curves_.resize(index + 1);
    curves_[index] = {std::move(points), pen};
    viewport()->update();
}

void PlotView::setCurvePen(std::size_t index, const QPen& pen) {
    if (index >= curves_.size()) curves_.resize(index + 1);
    // Repeating the same pen causes no repaint.
    if (curves_[index].pen == pen) return;
    curves_[index].pen = pen;
    viewport()->update();
}

const QList<QPointF>& PlotView::curve(std::size_t index) const {
    // An out-of-range index gets this shared empty list rather than a reference into curves_.
    static const QList<QPointF> none;
    return index < curves_.size() ? curves_[index].points : none;
}

QPen PlotView::curvePen(std::size_t index) const {
    return index < curves_.size() ? curves_[index].pen : QPen();
}

// Maps a viewport x to a time on the current scale. Example: plot left 100 and width 400, scale
// 0..2 s, x = 300 gives 1.0 s. Points outside the plot give times outside the scale.
double PlotView::timeAt(QPointF viewportPos) const {
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    // A plot of no width would divide by zero; the scale's start is returned instead.
    if (!(plot.width() > 0)) return timeScale_.min;
    const QPointF scene = mapToScene(viewportPos.toPoint());
    return timeScale_.min +
           (scene.x() - plot.left()) / plot.width() * (timeScale_.max - timeScale_.min);
}

// Paints white, the ramp shading and the grid; CacheBackground keeps the result until
// resetCachedContent is called.
void PlotView::drawBackground(QPainter* painter, const QRectF& rect) {
    painter->fillRect(rect, Qt::white);
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    // Nothing but white before the chart has a valid plot area.
    if (!plot.isValid()) return;
    // The ramps: shaded while accelerating and while decelerating; the
    // cruise between them is left clear.
    const double tSpan0 = timeScale_.max - timeScale_.min;
    // The shades are a light tint of blue and of orange over the white,
    // given opaque: a plain fill, with no blending per pixel.
    auto tint = [](int r, int g, int b) {
        // Takes about 11 % of the colour over white. Example: a channel of 0x1f (31) gives 255 −
        // 224 × 28 / 255 = 255 − 24 = 231.
        auto over = [](int c) { return 255 - (255 - c) * 28 / 255; };
        return QColor(over(r), over(g), over(b));
    };
    // The first shade goes with phases_[0] (the acceleration ramp), the second with phases_[1]
    // (the deceleration ramp).
    const QColor shades[2] = {tint(0x1f, 0x5f, 0xbf), tint(0xc0, 0x60, 0x20)};
    for (std::size_t i = 0; i < phases_.size(); ++i) {
        const auto [from, to] = phases_[i];
        // An empty span is skipped, which is how every phase is skipped when setPhases got zeros.
        if (!(to > from)) continue;
        const double x0 = plot.left() + (from - timeScale_.min) / tSpan0 * plot.width();
        const double x1 = plot.left() + (to - timeScale_.min) / tSpan0 * plot.width();
        // Clamped to the plot, so a span past the time scale does not shade the margins.
        painter->fillRect(QRectF(QPointF(std::max(x0, plot.left()), plot.top()),
                                 QPointF(std::min(x1, plot.right()), plot.bottom())),
                          shades[i]);
    }
    // The grid: lines one pixel wide, filled (far cheaper than stroked).
    const double tSpan = timeScale_.max - timeScale_.min;
    const double vSpan = valueScale_.max - valueScale_.min;
    const QRect area = plot.toAlignedRect();
    for (double t : timeScale_.ticks) {
        // Rounded to a whole pixel so the filled one-pixel line is crisp.
        const int x = static_cast<int>(
            std::lround(plot.left() + (t - timeScale_.min) / tSpan * plot.width()));
        painter->fillRect(QRect(x, area.top(), 1, area.height()), kGridColour);
    }
    for (double v : valueScale_.ticks) {
        // The value axis grows upwards: the scale's min sits at the plot's bottom.
        const int y = static_cast<int>(
            std::lround(plot.bottom() - (v - valueScale_.min) / vSpan * plot.height()));
        painter->fillRect(QRect(area.left(), y, area.width(), 1), kGridColour);
    }
}

// Paints the curves clipped to the plot, then the axes, ticks, labels, titles and legend over
// them; the painter's state is saved and restored around the whole of it.
void PlotView::drawForeground(QPainter* painter, const QRectF&) {
    const QRectF plot = chart()->mapRectToScene(chart()->plotArea());
    if (!plot.isValid()) return;
    const QFontMetrics fm(font());
    const int line = fm.height();
    painter->save();
    painter->setFont(font());
    const double tSpan = timeScale_.max - timeScale_.min;
    const double vSpan = valueScale_.max - valueScale_.min;
    // The curves: drawn as their segments, which the painter rasterizes one
    // by one (a polyline of a wide pen goes through the stroker's joins,
    // several times dearer); the square caps close the joins. Clipped to the
    // plot, a little wider so that a line on the edge keeps its width.
    painter->save();
    // Two pixels of slack each way, so a two-pixel curve lying on an edge is not half cut.
    painter->setClipRect(plot.adjusted(-2, -2, 2, 2));
    // One buffer is reused and resized for each curve.
    QList<QLineF> segments;
    for (const Curve& c : curves_) {
        // An empty or one-point curve draws nothing, so an unset or cleared curve leaves no mark.
        if (c.points.size() < 2) continue;
        segments.resize(c.points.size() - 1);
        // Maps a curve point from time and value to scene pixels, the same way as the grid.
        auto at = [&](qsizetype i) {
            return QPointF(
                plot.left() + (c.points[i].x() - timeScale_.min) / tSpan * plot.width(),
                plot.bottom() - (c.points[i].y() - valueScale_.min) / vSpan * plot.height());
        };
        QPointF from = at(0);
        for (qsizetype i = 1; i < c.points.size(); ++i) {
            const QPointF to = at(i);
            segments[i - 1] = QLineF(from, to);
            from = to;
        }
        painter->setPen(c.pen);
        // Each curve's segments are drawn in one call with that curve's pen, in the order of
        // curves_, so a later curve lies over an earlier one.
        painter->drawLines(segments);
    }
    painter->restore();
    // The axes and their ticks: lines one pixel wide, filled.
    const QRect area = plot.toAlignedRect();
    // The left axis line is one pixel taller, so it meets the bottom line that lies just below the
    // plot.
    painter->fillRect(QRect(area.left(), area.top(), 1, area.height() + 1), kAxisColour);
    painter->fillRect(QRect(area.left(), area.bottom() + 1, area.width(), 1), kAxisColour);
    // The value ticks stick out to the left of the axis, the time ticks (below) downwards.
    for (const Label& l : valueLabels_) {
        const int y = static_cast<int>(
            std::lround(plot.bottom() - (l.value - valueScale_.min) / vSpan * plot.height()));
        painter->fillRect(QRect(area.left() - kTickLength, y, kTickLength, 1), kAxisColour);
    }
    for (const Label& l : timeLabels_) {
        const int x = static_cast<int>(
            std::lround(plot.left() + (l.value - timeScale_.min) / tSpan * plot.width()));
        painter->fillRect(QRect(x, area.bottom() + 1, 1, kTickLength), kAxisColour);
    }
    // The value labels right-aligned to their ticks, the value axis' title
    // turned upright along the left edge.
    painter->setPen(kTextColour);
    for (const Label& l : valueLabels_) {
        const double y = plot.bottom() - (l.value - valueScale_.min) / vSpan * plot.height();
        const QSizeF size = l.text.size();
        // Right edge two pixels left of the tick, centred on the tick's height.
        painter->drawStaticText(
            QPointF(plot.left() - kTickLength - 2 - size.width(), y - size.height() / 2), l.text);
    }
    painter->save();
    // After rotating by −90° the text runs upwards from this origin; starting half its width below
    // the centre centres it on the plot's height.
    painter->translate(kPad, plot.center().y() + valueTitle_.size().width() / 2);
    painter->rotate(-90);
    painter->drawStaticText(QPointF(0, 0), valueTitle_);
    painter->restore();
    // The time labels and title where shown.
    if (timeLabelsShown_) {
        // Each time label is centred under its tick.
        for (const Label& l : timeLabels_) {
            const double x = plot.left() + (l.value - timeScale_.min) / tSpan * plot.width();
            const QSizeF size = l.text.size();
            painter->drawStaticText(QPointF(x - size.width() / 2, plot.bottom() + kTickLength + 2),
                                    l.text);
        }
        // The time title is centred below the labels, one line and a pad lower.
        painter->drawStaticText(QPointF(plot.center().x() - timeTitle_.size().width() / 2,
                                        plot.bottom() + kTickLength + 2 + line + kPad),
                                timeTitle_);
    }
    // The title above the plot, the legend line at its right.
    QFont bold = font();
    bold.setBold(true);
    painter->setFont(bold);
    // The title is bold and starts at the plot's left edge.
    painter->drawStaticText(QPointF(plot.left(), kPad), title_);
    painter->setFont(font());
    // An empty legend draws neither the line nor the text.
    if (!legend_.text().isEmpty()) {
        const double w = legend_.size().width();
        // The legend text ends at the plot's right edge; its pen sample runs from 30 to 6 pixels
        // before it, at mid-height of the title line.
        const double x = plot.right() - w;
        const double y = kPad + line / 2.0;
        painter->setPen(legendPen_);
        painter->drawLine(QPointF(x - 30, y), QPointF(x - 6, y));
        painter->setPen(kTextColour);
        painter->drawStaticText(QPointF(x, kPad), legend_);
    }
    // Matches the first save, so the view gets its painter back unchanged.
    painter->restore();
}

// Builds the controls column (left) and the plots column (right); refresh stays blocked until
// every control exists, then the default design is loaded.
GraphEditor::GraphEditor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmGraph"));
    setWindowTitle(QStringLiteral("ZIVLO 簡易動作登録 - 動作設計"));
    setModal(false);
    loading_ = true;  // no refresh before every control exists

    // The plots' column takes all the extra width (stretch 1), the controls' column none.
    auto* root = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    root->addLayout(left, 0);

    // The curve and the tables.
    auto* fraCurve = new QGroupBox(QStringLiteral("加減速方式"), this);
    fraCurve->setObjectName(QStringLiteral("fraCurve"));
    auto* curveRow = new QHBoxLayout(fraCurve);
    auto* fraTable = new QGroupBox(QStringLiteral("加減速テーブル"), this);
    fraTable->setObjectName(QStringLiteral("fraTable"));
    auto* tableRow = new QHBoxLayout(fraTable);
    // Makes two exclusive radio buttons in a button group, named name_0 and name_1, with the first
    // checked; only the button turning on calls refresh, so one switch refreshes once.
    auto addPair = [this](std::array<QRadioButton*, 2>& pair, const char* name, QWidget* frame,
                          QHBoxLayout* row, const char* a, const char* b) {
        auto* group = new QButtonGroup(frame);
        for (int i = 0; i < 2; ++i) {
            auto* o = new QRadioButton(QString::fromUtf8(i == 0 ? a : b), frame);
            o->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
            group->addButton(o, i);
            row->addWidget(o);
            pair[static_cast<std::size_t>(i)] = o;
            connect(o, &QRadioButton::toggled, this, [this](bool on) {
                if (on) refresh();
            });
        }
        // Checking the first button fires toggled, but refresh returns early because loading_ is
        // still set.
        pair[0]->setChecked(true);
    };
    addPair(optCurve_, "optCurve", fraCurve, curveRow, "直線", "Ｓ字");
    addPair(optTable_, "optTable", fraTable, tableRow, "加減速共通", "加減速別々");
    left->addWidget(fraCurve);
    left->addWidget(fraTable);

    // Rates and ramps.
    auto* fraSpeed = new QGroupBox(QStringLiteral("速度と加減速"), this);
    fraSpeed->setObjectName(QStringLiteral("fraSpeed"));
    auto* speed = new QGridLayout(fraSpeed);
    int row = 0;
    // Adds a caption, its box and an optional figure on the current grid row, then moves row on;
    // row is captured by reference, so the calls fill rows in order.
    auto addRow = [&](const char* caption, QLineEdit* box, QLabel** label, QLabel* info) {
        auto* l = new QLabel(QString::fromUtf8(caption), fraSpeed);
        if (label) *label = l;
        l->setBuddy(box);
        speed->addWidget(l, row, 0);
        speed->addWidget(box, row, 1);
        if (info) speed->addWidget(info, row, 2);
        ++row;
    };
    // The digit counts bound what each box takes: seven digits for rates, eight for pulse counts.
    txtStartRate_ = addNumberBox("txtStartRate", 7);
    txtTopRate_ = addNumberBox("txtTopRate", 7);
    txtStopRate_ = addNumberBox("txtStopRate", 7);
    txtAccel_ = addNumberBox("txtAccel", 8);
    txtDecel_ = addNumberBox("txtDecel", 8);
    // The ramps' figures, the widest beside the boxes, keep room for their
    // usual width (an S-curve's adds its peak).
    const QString rampSample =
        QStringLiteral("9,999.9 ms, 99,999 pps/s = 9,999.999 回転/s²（最大 9,999.999 回転/s²）");
    auto* accelInfo = new FigureLabel(fraSpeed);
    // Both ramp labels reserve the width of the long sample, so a typical figure does not move the
    // columns.
    accelInfo->reserve(rampSample);
    lblAccelInfo_ = accelInfo;
    lblAccelInfo_->setObjectName(QStringLiteral("lblAccelInfo"));
    auto* decelInfo = new FigureLabel(fraSpeed);
    decelInfo->reserve(rampSample);
    lblDecelInfo_ = decelInfo;
    lblDecelInfo_->setObjectName(QStringLiteral("lblDecelInfo"));
    // The labels showing each rate converted to the travel unit, filled by updateUnits.
    auto unitsLabel = [fraSpeed](const char* name) {
        auto* l = new FigureLabel(fraSpeed);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblStartRateUnits_ = unitsLabel("lblStartRateUnits");
    lblTopRateUnits_ = unitsLabel("lblTopRateUnits");
    lblStopRateUnits_ = unitsLabel("lblStopRateUnits");
    addRow("起動パルス速度(pps)", txtStartRate_, nullptr, lblStartRateUnits_);
    addRow("高速パルス速度(pps)", txtTopRate_, nullptr, lblTopRateUnits_);
    // The stop-rate and deceleration captions are kept so that updateSummary can disable them when
    // one table is used.
    addRow("停止パルス速度(pps)", txtStopRate_, &lblStopRate_, lblStopRateUnits_);
    addRow("加速パルス数", txtAccel_, nullptr, lblAccelInfo_);
    addRow("減速パルス数", txtDecel_, &lblDecel_, lblDecelInfo_);
    // What the rate registers allow around these rates.
    lblRateHints_ = new WrapLabel(fraSpeed);
    // Filled by updateUnits with the notes on the rate registers.
    lblRateHints_->setObjectName(QStringLiteral("lblRateHints"));
    // Room kept for the hints (and the other figures below that come and
    // go with the values): the window keeps its size while typing, so an
    // edit repaints what changed, not the whole window.
    lblRateHints_->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    SetTextColour(lblRateHints_, QColor(0x50, 0x50, 0x50));
    // The hints span all three columns below the rows.
    speed->addWidget(lblRateHints_, row++, 0, 1, 3);
    // The figures beside the boxes take the room that is left: the boxes
    // keep their width whether or not a figure is shown.
    speed->setColumnStretch(2, 1);
    left->addWidget(fraSpeed);

    // Travel.
    auto* fraTravel = new QGroupBox(QStringLiteral("移動"), this);
    fraTravel->setObjectName(QStringLiteral("fraTravel"));
    auto* travel = new QGridLayout(fraTravel);
    auto* positionRow = new QHBoxLayout;
    auto* directionRow = new QHBoxLayout;
    addPair(optPosition_, "optPosition", fraTravel, positionRow, "相対位置（移動量）",
            "絶対位置（目標位置）");
    addPair(optDirection_, "optDirection", fraTravel, directionRow, "CW", "CCW");
    travel->addWidget(new QLabel(QStringLiteral("位置指定"), fraTravel), 0, 0);
    travel->addLayout(positionRow, 0, 1, 1, 2);
    travel->addWidget(new QLabel(QStringLiteral("回転方向"), fraTravel), 1, 0);
    travel->addLayout(directionRow, 1, 1, 1, 2);
    // A signed decimal box in the travel unit, with its label.
    auto positionBox = [this, fraTravel](const char* boxName, QLineEdit*& box,
                                         const char* labelName, QLabel*& label) {
        // Both position boxes take an optional minus, up to eleven whole digits and up to four
        // decimals, and refresh on every change.
        box = new QLineEdit(fraTravel);
        box->setObjectName(QString::fromLatin1(boxName));
        // The pattern bounds what is typed; a value loaded from a block is
        // shown whole, never cut to a length.
        box->setAlignment(Qt::AlignRight);
        box->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]{0,11}(\\.[0-9]{0,4})?")), box));
        connect(box, &QLineEdit::textChanged, this, [this] { refresh(); });
        label = new QLabel(fraTravel);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(box);
    };
    // The travel box, its caption and a figure of the travel in pulses go on row 2.
    positionBox("txtTravel", txtTravel_, "lblTravel", lblTravel_);
    auto* travelPulses = new FigureLabel(fraTravel);
    // Room for a figure as wide as a signed ten-digit count with grouping.
    travelPulses->reserve(QStringLiteral("= -9,999,999,999 パルス"));
    lblTravelPulses_ = travelPulses;
    lblTravelPulses_->setObjectName(QStringLiteral("lblTravelPulses"));
    travel->addWidget(lblTravel_, 2, 0);
    travel->addWidget(txtTravel_, 2, 1);
    travel->addWidget(lblTravelPulses_, 2, 2);
    // An absolute target runs from a start position (not in the commands:
    // the time and the plot use it).
    positionBox("txtStartPosition", txtStartPosition_, "lblStartPosition", lblStartPosition_);
    // The start position row; updateSummary enables it only for an absolute target.
    travel->addWidget(lblStartPosition_, 3, 0);
    travel->addWidget(txtStartPosition_, 3, 1);
    lblMoveUnit_ = new FigureLabel(fraTravel);
    lblMoveUnit_->setObjectName(QStringLiteral("lblMoveUnit"));
    travel->addWidget(lblMoveUnit_, 4, 0, 1, 3);
    travel->setColumnStretch(2, 1);
    left->addWidget(fraTravel);

    // The travel unit from the mechanics.
    auto* fraUnitCalc = new QGroupBox(QStringLiteral("移動単位の計算"), this);
    fraUnitCalc->setObjectName(QStringLiteral("fraUnitCalc"));
    auto* calc = new QGridLayout(fraUnitCalc);
    // The calculator boxes refresh only the unit figures (updateUnits), not the design, the checks
    // or the plots.
    auto calcBox = [this, fraUnitCalc](const char* name, const char* pattern) {
        auto* box = new QLineEdit(fraUnitCalc);
        box->setObjectName(QString::fromLatin1(name));
        box->setAlignment(Qt::AlignRight);
        // At most ten characters, as well as the pattern's digit limits.
        box->setMaxLength(10);
        box->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), box));
        connect(box, &QLineEdit::textChanged, this, [this] { updateUnits(); });
        return box;
    };
    txtMotorSteps_ = calcBox("txtMotorSteps", "[0-9]{0,6}");
    txtGearRatio_ = calcBox("txtGearRatio", "[0-9]{0,5}(\\.[0-9]{0,4})?");
    txtLead_ = calcBox("txtLead", "[0-9]{0,5}(\\.[0-9]{0,4})?");
    // Default mechanics; these setText calls fire updateUnits, which returns while loading_ is
    // set.
    txtMotorSteps_->setText(QStringLiteral("200"));
    txtGearRatio_->setText(QStringLiteral("1"));
    txtLead_->setText(QStringLiteral("10"));
    auto* stepRow = new QHBoxLayout;
    // Full or half step, exclusive like the pairs above; only the button turning on recalculates.
    auto* stepGroup = new QButtonGroup(fraUnitCalc);
    for (int i = 0; i < 2; ++i) {
        auto* o = new QRadioButton(
            i == 0 ? QStringLiteral("フルステップ") : QStringLiteral("ハーフステップ"),
            fraUnitCalc);
        o->setObjectName(QStringLiteral("optStep_%1").arg(i));
        stepGroup->addButton(o, i);
        stepRow->addWidget(o);
        optStep_[static_cast<std::size_t>(i)] = o;
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on) updateUnits();
        });
    }
    // Full step is the starting choice; setFullStep changes it later.
    optStep_[0]->setChecked(true);
    lblLead_ = new QLabel(QStringLiteral("1回転の送り量(mm)"), fraUnitCalc);
    lblLead_->setObjectName(QStringLiteral("lblLead"));
    lblLead_->setToolTip(QStringLiteral("ボールねじのリード、またはプーリ1回転の周長"));
    calc->addWidget(new QLabel(QStringLiteral("モータ1回転のステップ数"), fraUnitCalc), 0, 0);
    calc->addWidget(txtMotorSteps_, 0, 1);
    calc->addLayout(stepRow, 0, 2);
    calc->addWidget(new QLabel(QStringLiteral("減速比（モータ回転数／出力1回転）"), fraUnitCalc), 1,
                    0);
    calc->addWidget(txtGearRatio_, 1, 1);
    calc->addWidget(lblLead_, 2, 0);
    calc->addWidget(txtLead_, 2, 1);
    // The calculator's result, kept at least two lines high.
    lblUnitCalc_ = new WrapLabel(fraUnitCalc);
    lblUnitCalc_->setObjectName(QStringLiteral("lblUnitCalc"));
    lblUnitCalc_->setMinimumHeight(fontMetrics().lineSpacing() * 2);
    calc->addWidget(lblUnitCalc_, 3, 0, 1, 3);
    left->addWidget(fraUnitCalc);

    // What the motion comes to.
    auto* fraResult = new QGroupBox(QStringLiteral("結果"), this);
    fraResult->setObjectName(QStringLiteral("fraResult"));
    auto* result = new QVBoxLayout(fraResult);
    lblTotalTime_ = new FigureLabel(fraResult);
    lblTotalTime_->setObjectName(QStringLiteral("lblTotalTime"));
    lblReachedRate_ = new WrapLabel(fraResult);
    lblReachedRate_->setObjectName(QStringLiteral("lblReachedRate"));
    lblReachedRate_->setMinimumHeight(fontMetrics().lineSpacing() * 2);
    lblCommands_ = new FigureLabel(fraResult);
    lblCommands_->setObjectName(QStringLiteral("lblCommands"));
    // The commands can be selected with the mouse for copying; they are shown in the system's
    // fixed-width font.
    lblCommands_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblCommands_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // As high with the commands as without them.
    int commandsHeight = 0;
    // Measures an empty and a filled sample and keeps the taller, so the label's height does not
    // change when commands appear or go.
    for (const char* sample : {"コマンド1: -\nコマンド2: -",
                               "コマンド1: 0123456789ABCDEF\nコマンド2: 0123456789ABCDEF"}) {
        lblCommands_->setText(QString::fromUtf8(sample));
        commandsHeight = std::max(commandsHeight, lblCommands_->sizeHint().height());
    }
    // The samples served only for measuring.
    lblCommands_->clear();
    lblCommands_->setMinimumHeight(commandsHeight + 1);
    result->addWidget(lblTotalTime_);
    result->addWidget(lblReachedRate_);
    result->addWidget(lblCommands_);
    left->addWidget(fraResult);

    // At least three lines tall, so an error coming or going does not resize the window.
    lblError_ = new WrapLabel(this);
    lblError_->setObjectName(QStringLiteral("lblError"));
    SetTextColour(lblError_, QColor(0xc0, 0, 0));
    lblError_->setMinimumHeight(fontMetrics().height() * 3);
    lblError_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    left->addWidget(lblError_);
    // The warnings' label sits in a LabelRoom two lines high; updateSummary shows it only when
    // there are warnings.
    lblWarning_ = new WrapLabel(this);
    lblWarning_->setObjectName(QStringLiteral("lblWarning"));
    SetTextColour(lblWarning_, QColor(0xa0, 0x5a, 0));
    lblWarning_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    left->addWidget(new LabelRoom(lblWarning_, fontMetrics().lineSpacing() * 2, this));
    // A bold red note that setBlockProblem shows; hidden while there is no problem.
    lblBlock_ = new WrapLabel(this);
    lblBlock_->setObjectName(QStringLiteral("lblBlock"));
    SetTextColour(lblBlock_, QColor(0xc0, 0, 0));
    QFont blockFont = lblBlock_->font();
    blockFont.setBold(true);
    lblBlock_->setFont(blockFont);
    lblBlock_->hide();
    left->addWidget(lblBlock_);
    // The stretch keeps the controls at the top of the column.
    left->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    // Return in a box presses OK.
    cmdOK_->setDefault(true);
    cmdCancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    left->addLayout(buttons);
    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        // refresh first, so the check uses the boxes' current text.
        refresh();
        // An invalid design or a pending block problem keeps the dialog open.
        if (!valid() || !blockProblem_.isEmpty()) return;
        // When handOver is set, it is called; a non-empty text it returns is shown as a block
        // problem, and the dialog stays open with OK disabled.
        if (handOver) {
            const QString problem = handOver();
            if (!problem.isEmpty()) {
                setBlockProblem(problem);
                return;
            }
        }
        accept();
    });
    // Cancel goes straight to reject; done below reports it as not accepted.
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

    // The plot: velocity and position over time.
    auto* plots = new QVBoxLayout;
    root->addLayout(plots, 1);
    // Each plot view gets the same time title, a square chart background and a minimum size of 520
    // × 190.
    auto makeChart = [this](const QString& title, const QString& valueTitle, const char* name) {
        auto* view = new PlotView(title, QStringLiteral("時間 (s)"), valueTitle, this);
        view->setObjectName(QString::fromLatin1(name));
        view->chart()->setBackgroundRoundness(0);
        view->setMinimumSize(520, 190);
        return view;
    };
    chtVelocity_ =
        makeChart(QStringLiteral("速度 − 時間"), QStringLiteral("速度 (pps)"), "chtVelocity");
    chtPosition_ = makeChart(QStringLiteral("位置 − 時間"), QStringLiteral("位置"), "chtPosition");
    chtAcceleration_ = makeChart(QStringLiteral("加速度 − 時間"), QStringLiteral("加速度 (pps/s)"),
                                 "chtAcceleration");
    // The curves start empty, with their pens; later calls pass curvePen back so that the pen
    // chosen by setPlotStale is kept.
    chtVelocity_->setCurve(kTopRateCurve, {}, TopRatePen(kTopRateColour));
    chtVelocity_->setCurve(kVelocityCurve, {}, QPen(kVelocityColour, 2));
    chtPosition_->setCurve(0, {}, QPen(kPositionColour, 2));
    chtAcceleration_->setCurve(0, {}, QPen(kAccelerationColour, 2));
    // The three plots share their time scale: it is written under the
    // last one only.
    chtVelocity_->setTimeLabelsShown(false);
    chtPosition_->setTimeLabelsShown(false);
    // The readout line under the plots, one line high plus four pixels, so text coming and going
    // does not resize.
    lblReadout_ = new FigureLabel(this);
    lblReadout_->setObjectName(QStringLiteral("lblReadout"));
    lblReadout_->setMinimumHeight(fontMetrics().height() + 4);
    // Tracking on both the view and its viewport makes moves without a pressed button reach the
    // event filter.
    for (QChartView* view : {chtVelocity_, chtPosition_, chtAcceleration_}) {
        view->setMouseTracking(true);
        view->viewport()->setMouseTracking(true);
        view->viewport()->installEventFilter(this);
    }
    lblPlotNote_ = new WrapLabel(this);
    lblPlotNote_->setObjectName(QStringLiteral("lblPlotNote"));
    SetTextColour(lblPlotNote_, QColor(0xc0, 0, 0));
    lblPlotNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Hidden until setPlotStale shows an error above the plots.
    lblPlotNote_->hide();
    // The note has its room kept above the plots, so that showing it never
    // resizes them (a resize lays the three plots out again).
    plots->addWidget(new LabelRoom(lblPlotNote_, fontMetrics().lineSpacing() * 2 + 2, this));
    // The three plots share the column's height equally.
    plots->addWidget(chtVelocity_, 1);
    plots->addWidget(chtPosition_, 1);
    plots->addWidget(chtAcceleration_, 1);
    plots->addWidget(lblReadout_);

    // Every control now exists; load calls showDesign, which runs the first full refresh.
    loading_ = false;
    load(lintor::GraphShare{lintor::GraphParams::Defaults(), 1});
}

// A right-aligned box of digits only, up to `digits` of them, that refreshes on every change.
QLineEdit* GraphEditor::addNumberBox(const char* name, int digits) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignRight);
    // Room for every digit the box takes, however wide the figures beside it.
    box->setMinimumWidth(
        box->fontMetrics().horizontalAdvance(QString(digits + 2, QLatin1Char('0'))));
    // The pattern bounds what is typed; a value loaded from a block is shown
    // whole, never cut to a length.
    box->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), box));
    connect(box, &QLineEdit::textChanged, this, [this] { refresh(); });
    return box;
}

// Keeps the share (its unit and the parameters StoreMotion starts from) and shows the design read
// from it.
void GraphEditor::load(const lintor::GraphShare& share) {
    loaded_ = share;
    auto design = lintor::LoadMotion(share.Params, share.MoveUnit);
    // When the parameters can't be read into a design, the default motion for the share's unit is
    // shown.
    showDesign(design ? *design : lintor::DefaultMotion(share.MoveUnit));
}

void GraphEditor::showDesign(const MotionDesign& d) {
    // Blocks refresh while the controls are set: each setChecked and setText would otherwise
    // refresh with a half-filled design.
    loading_ = true;
    optCurve_[d.curve == MotionCurve::SCurve ? 1 : 0]->setChecked(true);
    optTable_[d.separateTables ? 1 : 0]->setChecked(true);
    optPosition_[d.absolute ? 1 : 0]->setChecked(true);
    optDirection_[d.ccw ? 1 : 0]->setChecked(true);
    txtStartRate_->setText(QString::number(d.startRate));
    txtTopRate_->setText(QString::number(d.topRate));
    txtStopRate_->setText(QString::number(d.stopRate));
    txtAccel_->setText(QString::number(d.accelPulses));
    txtDecel_->setText(QString::number(d.decelPulses));
    // Amounts appear with up to four decimals and no trailing zeros, which the position boxes'
    // pattern accepts.
    txtTravel_->setText(AmountText(d.travelAmount));
    txtStartPosition_->setText(AmountText(d.startAmount));
    design_.moveUnit = d.moveUnit;
    loading_ = false;
    // One refresh for the whole design, now that every control holds its value.
    refresh();
}

// Builds design_ from the controls. Parsing stops being trusted at the first box that is not a
// number: that box's message and field are kept, and a later bad box does not overwrite them.
void GraphEditor::readEntries() {
    MotionDesign d;
    // The unit always comes from the loaded share.
    d.moveUnit = loaded_.MoveUnit;
    d.curve = optCurve_[1]->isChecked() ? MotionCurve::SCurve : MotionCurve::Linear;
    d.separateTables = optTable_[1]->isChecked();
    d.absolute = optPosition_[1]->isChecked();
    // The direction counts only for a relative travel; an absolute move takes its direction from
    // the start and target positions.
    d.ccw = !d.absolute && optDirection_[1]->isChecked();
    parsed_ = true;
    parseError_.clear();
    parseField_ = MotionField::None;
    // An empty box fails toLongLong as well, so a cleared box is reported as not a number, and its
    // field in d keeps MotionDesign's default.
    auto number = [this](QLineEdit* box, const char* what, MotionField f, int64_t& out) {
        bool ok = false;
        const qlonglong v = box->text().toLongLong(&ok);
        if (ok) {
            out = v;
        } else if (parsed_) {
            // Only the first failure is recorded, so the error names the topmost bad box in
            // reading order.
            parsed_ = false;
            parseError_ = QString::fromUtf8(what) + QStringLiteral("異常。数値と認識できません。");
            parseField_ = f;
        }
    };
    number(txtStartRate_, "起動パルス速度", MotionField::StartRate, d.startRate);
    number(txtTopRate_, "高速パルス速度", MotionField::TopRate, d.topRate);
    number(txtAccel_, "加速パルス数", MotionField::AccelPulses, d.accelPulses);
    // With one table the stop rate and deceleration boxes are not read: they copy the start rate
    // and the acceleration.
    if (d.separateTables) {
        number(txtStopRate_, "停止パルス速度", MotionField::StopRate, d.stopRate);
        number(txtDecel_, "減速パルス数", MotionField::DecelPulses, d.decelPulses);
    } else {
        d.stopRate = d.startRate;
        d.decelPulses = d.accelPulses;
    }
    auto amount = [this](QLineEdit* box, const QString& what, MotionField f, double& out) {
        bool ok = false;
        const double v = box->text().toDouble(&ok);
        if (ok) {
            out = v;
        } else if (parsed_) {
            parsed_ = false;
            parseError_ = what + QStringLiteral("異常。数値と認識できません。");
            parseField_ = f;
        }
    };
    // The message names the target position or the travel, to match the box's caption.
    amount(txtTravel_, d.absolute ? QStringLiteral("目標位置") : QStringLiteral("移動量"),
           MotionField::Travel, d.travelAmount);
    // The start position is read only for an absolute target; otherwise d keeps its default.
    if (d.absolute)
        amount(txtStartPosition_, QStringLiteral("開始位置"), MotionField::StartPosition,
               d.startAmount);
    design_ = d;
}

void GraphEditor::refresh() {
    // Does nothing while controls are being built or loaded.
    if (loading_) return;
    readEntries();
    // A design that didn't parse is not checked: check_ is reset to an empty MotionCheck, and
    // errorText reports the parse error instead.
    check_ = parsed_ ? lintor::CheckMotion(design_) : lintor::MotionCheck{};
    // The profile is computed in every case, from whatever design_ holds.
    profile_ = lintor::ComputeProfile(design_);
    // The summary reads check_ and profile_, the unit figures read design_ and parsed_, and the
    // plot reads all of them, so these three run after the check and profile.
    updateSummary();
    updateUnits();
    updatePlot();
}

QString GraphEditor::errorText() const {
    // The parse error when parsing failed, otherwise the check's message.
    return parsed_ ? Utf8(check_.message) : parseError_;
}

void GraphEditor::markField(MotionField f) {
    // Each box paired with the field that a check or a parse error can name.
    const std::pair<QLineEdit*, MotionField> boxes[] = {
        {txtStartRate_, MotionField::StartRate},         {txtTopRate_, MotionField::TopRate},
        {txtStopRate_, MotionField::StopRate},           {txtAccel_, MotionField::AccelPulses},
        {txtDecel_, MotionField::DecelPulses},           {txtTravel_, MotionField::Travel},
        {txtStartPosition_, MotionField::StartPosition},
    };
    // Setting the same field again changes no palette.
    if (f == markedField_) return;
    markedField_ = f;
    // The box's own background colour (a palette: cheaper to change than a
    // style sheet); the others take the window's again.
    for (const auto& [box, field] : boxes) {
        if (field == f) {
            QPalette p = box->palette();
            p.setColor(QPalette::Base, kMarkedBox);
            box->setPalette(p);
        } else {
            // A default palette resets any box marked before.
            box->setPalette(QPalette());
        }
    }
}

// Brings every figure, caption, enabled state and message beside the boxes into line with design_,
// check_ and profile_.
void GraphEditor::updateSummary() {
    const MotionDesign& d = design_;
    const bool separate = d.separateTables;
    // With one table the stop rate and deceleration boxes are shown but can't be edited.
    txtStopRate_->setEnabled(separate);
    txtDecel_->setEnabled(separate);
    lblStopRate_->setEnabled(separate);
    lblDecel_->setEnabled(separate);
    if (!separate) {
        // One table: the deceleration mirrors the acceleration.
        const QSignalBlocker b1(txtStopRate_), b2(txtDecel_);
        // The signal blocker stops these copies from calling refresh from inside refresh; the copy
        // is made only when the text differs.
        if (txtStopRate_->text() != txtStartRate_->text())
            txtStopRate_->setText(txtStartRate_->text());
        if (txtDecel_->text() != txtAccel_->text()) txtDecel_->setText(txtAccel_->text());
    }
    // Direction buttons are disabled for an absolute target, which matches readEntries ignoring
    // them then.
    for (QRadioButton* o : optDirection_) o->setEnabled(!d.absolute);

    const QString unit = Utf8(lintor::MotionUnitText(d.moveUnit));
    const int ppu = lintor::MotionPulsesPerUnit(d.moveUnit);
    lblTravel_->setText((d.absolute ? QStringLiteral("目標位置(") : QStringLiteral("移動量(")) +
                        unit + QStringLiteral(")"));
    lblMoveUnit_->setText(QStringLiteral("移動単位: 1%1 = %2 パルス").arg(unit).arg(ppu));
    // The pulse figure is shown only for a parsed design whose travel converts to pulses;
    // otherwise the label is cleared.
    const auto pulses = parsed_ ? d.travelPulses() : std::nullopt;
    lblTravelPulses_->setText(
        pulses ? QStringLiteral("= %1 パルス").arg(Grouped(static_cast<double>(*pulses)))
               : QString());
    lblStartPosition_->setText(QStringLiteral("開始位置(") + unit + QStringLiteral(")"));
    lblStartPosition_->setEnabled(d.absolute);
    txtStartPosition_->setEnabled(d.absolute);

    const lintor::MotionProfile& p = profile_;
    // Shows a ramp's time, mean acceleration in pps/s and in units, and for an S-curve its peak;
    // empty when there are no pulses or no rate to average.
    auto rampInfo = [this, &d](double pulses, double v0, double v1) {
        if (pulses <= 0 || v0 + v1 <= 0) return QString();
        // Example: 1000 pulses from 100 to 900 pps take 2 × 1000 / 1000 = 2 s, shown as "2,000.0
        // ms", with a mean of (900 − 100) / 2 = 400 pps/s; an S-curve adds a peak of 600.
        const double t = 2 * pulses / (v0 + v1);
        const double mean = (v1 - v0) / t;
        QString s = QStringLiteral("%1 ms, %2 pps/s = %3")
                        .arg(Grouped(t * 1000, 1), Grouped(mean), accelerationInUnits(mean));
        // Smoothstep: the steepest point, mid-ramp, is 1.5 times the mean.
        if (d.curve == MotionCurve::SCurve)
            s += QStringLiteral("（最大 %1）").arg(accelerationInUnits(1.5 * mean));
        return s;
    };
    // The ramp's end rate is the larger of the profile's peak and the typed top rate.
    const double top = std::max(p.peakRate, static_cast<double>(d.topRate));
    lblAccelInfo_->setText(valid() ? rampInfo(static_cast<double>(d.accelPulses), p.startRate, top)
                                   : QString());
    // The deceleration ramp uses effectiveDecelPulses and ends at the profile's stop rate.
    lblDecelInfo_->setText(
        valid() ? rampInfo(static_cast<double>(d.effectiveDecelPulses()), p.stopRate, top)
                : QString());

    if (valid()) {
        // Marks the time and rate as estimates when the profile says so.
        const QString estimate = p.estimate ? QStringLiteral("（推定）") : QString();
        lblTotalTime_->setText(
            QStringLiteral("動作時間: %1 s%2").arg(Grouped(p.totalTime(), 3), estimate));
        QString reached =
            QStringLiteral("到達速度: %1 pps%2").arg(Grouped(p.reachedRate()), estimate);
        // When the top rate is not reached the note says so; otherwise a reached rate that rounds
        // to something other than the top rate gets a note about the rate register.
        if (p.triangular)
            reached +=
                QStringLiteral("（移動量が短く高速パルス速度 %1 pps に届きません: 三角駆動）")
                    .arg(Grouped(static_cast<double>(d.topRate)));
        else if (std::lround(p.reachedRate()) != d.topRate)
            reached += QStringLiteral("（速度レジスタで近い値になります）");
        lblReachedRate_->setText(reached);
        // The commands are shown only when BuildMotionCommands gives a result; otherwise the label
        // is left empty.
        const auto cmds = lintor::BuildMotionCommands(d);
        lblCommands_->setText(cmds ? QStringLiteral("コマンド1: %1\nコマンド2: %2")
                                         .arg(Utf8(cmds->initial), Utf8(cmds->move))
                                   : QString());
    } else {
        // An invalid design gets dashes, so the lines keep their place and height.
        lblTotalTime_->setText(QStringLiteral("動作時間: -"));
        lblReachedRate_->setText(QStringLiteral("到達速度: -"));
        lblCommands_->setText(QStringLiteral("コマンド1: -\nコマンド2: -"));
    }
    lblError_->setText(errorText());
    QStringList warnings;
    // Warnings come only with a valid design; an invalid one shows its error alone.
    if (valid()) {
        for (const std::string& w : check_.warnings) warnings << Utf8(w);
        if (p.estimate)
            warnings << QStringLiteral(
                "移動量が停止パルス速度までの加減速にも足りないため、動作時間と到達速度は推定です"
                "。");
    }
    lblWarning_->setText(warnings.join(QLatin1Char('\n')));
    // Hiding the label leaves the LabelRoom at its kept height, so nothing else moves.
    lblWarning_->setVisible(!warnings.isEmpty());
    // Marks the box named by the check, or by the parse error when parsing failed.
    markField(parsed_ ? check_.field : parseField_);
    // OK needs a valid design and no block problem; setBlockProblem keeps the same rule.
    cmdOK_->setEnabled(valid() && blockProblem_.isEmpty());
}

void GraphEditor::setEventNo(int eventNo) {
    // A positive event number is put in the title; zero or less gives the plain title.
    setWindowTitle(eventNo > 0
                       ? QStringLiteral("ZIVLO 簡易動作登録 - イベント%1 の動作設計").arg(eventNo)
                       : QStringLiteral("ZIVLO 簡易動作登録 - 動作設計"));
}

// An empty text clears the problem, hides its label and may enable OK again.
void GraphEditor::setBlockProblem(const QString& text) {
    blockProblem_ = text;
    lblBlock_->setText(text);
    lblBlock_->setVisible(!text.isEmpty());
    cmdOK_->setEnabled(valid() && blockProblem_.isEmpty());
}

// Fills the three plots from the current profile; with an invalid design it only greys the plots
// already shown and returns.
void GraphEditor::updatePlot() {
    // An invalid design is not drawn: the plot keeps the last valid motion,
    // greyed, with the reason above it.
    setPlotStale(!valid());
    if (!valid()) return;
    QList<QPointF> v, x, a, top;
    // A profile of no duration draws nothing: the curves go empty and the scales keep the defaults
    // below.
    const bool show = profile_.totalTime() > 0;
    // Defaults when nothing is shown: time 0..1, velocity 0..1.08, position 0..1.06, acceleration
    // −1.16..1.16 once the paddings below are added.
    double tEnd = 1, vMax = 1, xMin = 0, xMax = 1, aMin = -1, aMax = 1;
    if (show) {
        const auto points = lintor::SampleProfile(profile_, kSamples);
        const int ppu = lintor::MotionPulsesPerUnit(design_.moveUnit);
        // Positions in the unit, signed by the direction (absolute: from 0).
        // Absolute: from the start position towards the target.
        const double from =
            design_.absolute ? static_cast<double>(design_.startPulses().value_or(0)) / ppu : 0;
        // Example: an absolute move whose target lies below its start in pulses has sign −1, so
        // the plotted position falls from the start towards the target; a relative move falls only
        // when CCW is chosen.
        const bool negative = design_.absolute ? design_.travelPulses().value_or(0) <
                                                     design_.startPulses().value_or(0)
                                               : design_.ccw;
        const double sign = negative ? -1.0 : 1.0;
        v.reserve(static_cast<qsizetype>(points.size()));
        x.reserve(static_cast<qsizetype>(points.size()));
        // Four points of spare room in the acceleration list.
        a.reserve(static_cast<qsizetype>(points.size()) + 4);
        for (const auto& pt : points) {
            v.append(QPointF(pt.t, pt.v));
            x.append(QPointF(pt.t, from + sign * pt.x / ppu));
            a.append(QPointF(pt.t, pt.a));
            // aMin and aMax start at −1 and 1, so the acceleration range never collapses to a
            // point.
            aMin = std::min(aMin, pt.a);
            aMax = std::max(aMax, pt.a);
        }
        // A linear ramp's acceleration jumps at the ends of the ramps: the
        // samples show the steps where they are.
        if (design_.curve == MotionCurve::Linear) {
            // The samples are replaced by six points that draw the steps.
            a.clear();
            const lintor::MotionProfile& p = profile_;
            const double t1 = p.accelTime, t2 = p.accelTime + p.cruiseTime, t3 = p.totalTime();
            // Each ramp's acceleration is read at its middle, where a linear ramp holds it
            // constant.
            const double up = p.accelerationAt(t1 / 2), down = p.accelerationAt((t2 + t3) / 2);
            // A step up to `up` over the acceleration ramp, zero over the cruise, and `down` over
            // the deceleration ramp.
            a = {QPointF(0, up), QPointF(t1, up),   QPointF(t1, 0),
                 QPointF(t2, 0), QPointF(t2, down), QPointF(t3, down)};
            aMin = std::min({-1.0, up, down});
            aMax = std::max({1.0, up, down});
        }
        tEnd = profile_.totalTime();
        // The velocity scale reaches the top rate even when the profile's peak falls short of it.
        vMax = std::max(profile_.peakRate, static_cast<double>(design_.topRate));
        // The position at the end of the move, in the unit, signed the same way as the samples.
        const double end = from + sign * profile_.totalPulses() / ppu;
        // The position range always includes 0, the start and the end.
        xMin = std::min({0.0, from, end});
        xMax = std::max({0.0, from, end});
        // A triangular profile gets a flat line at the top rate across the whole time, to show the
        // rate not reached.
        if (profile_.triangular)
            top = {QPointF(0, static_cast<double>(design_.topRate)),
                   QPointF(tEnd, static_cast<double>(design_.topRate))};
    }
    // The legend appears only with that line, in the line's own pen.
    chtVelocity_->setLegend(
        top.isEmpty() ? QString() : QStringLiteral("高速パルス速度（到達しない）"),
        chtVelocity_->curvePen(kTopRateCurve));
    // Eight percent headroom above the highest rate.
    chtVelocity_->setRanges(0, tEnd, 0, vMax * 1.08);
    // Example: positions 0..10 give a pad of 0.6 and a range of 0..10.6; all at zero give 0..1;
    // all negative, −10..0, give −10.6..0.
    const double pad = std::max(xMax - xMin, 1e-6) * 0.06;
    chtPosition_->setRanges(0, tEnd, xMin < 0 ? xMin - pad : 0,
                            xMax > 0 ? xMax + pad : (xMin < 0 ? 0 : 1));
    chtPosition_->setValueTitle(
        QStringLiteral("位置 (%1)").arg(Utf8(lintor::MotionUnitText(design_.moveUnit))));
    // Eight percent of the acceleration range on each side.
    const double aPad = (aMax - aMin) * 0.08;
    chtAcceleration_->setRanges(0, tEnd, aMin - aPad, aMax + aPad);
    // One left edge for the three plots, so that their time scales line up.
    // It only moves out, in steps of 8: the plots do not shift sideways
    // while a value is typed.
    int room = chtVelocity_->leftRoom();
    // Each plot's widest value label, rounded up to a multiple of 8. Example: 37 pixels becomes
    // 40. Starting from the current room means it grows but never shrinks.
    for (PlotView* view : {chtVelocity_, chtPosition_, chtAcceleration_})
        room = std::max(room, (view->valueLabelsWidth() + 7) / 8 * 8);
    // setRanges above has just refreshed each view's label width, so the room passed here covers
    // every view.
    for (PlotView* view : {chtVelocity_, chtPosition_, chtAcceleration_}) view->setLeftRoom(room);
    // Each curve keeps the pen it already has.
    chtVelocity_->setCurve(kVelocityCurve, std::move(v), chtVelocity_->curvePen(kVelocityCurve));
    chtPosition_->setCurve(0, std::move(x), chtPosition_->curvePen(0));
    chtAcceleration_->setCurve(0, std::move(a), chtAcceleration_->curvePen(0));
    chtVelocity_->setCurve(kTopRateCurve, std::move(top), chtVelocity_->curvePen(kTopRateCurve));

    // The ramps marked on every plot (drawn by the views under the curves).
    const double t1 = show ? profile_.accelTime : 0;
    // Zeros when nothing is shown, which clears the shading.
    const double t2 = show ? profile_.accelTime + profile_.cruiseTime : 0;
    const double t3 = show ? profile_.totalTime() : 0;
    for (PlotView* view : {chtVelocity_, chtPosition_, chtAcceleration_})
        view->setPhases(t1, t2, t3);
    // Kept for the readout, so that it describes what the plots show.
    shownDesign_ = design_;
    shownProfile_ = profile_;
}

// Watches the three plots' viewports: a move shows the readout at the time under the pointer, and
// leaving clears it.
bool GraphEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        for (PlotView* view : {chtVelocity_, chtPosition_, chtAcceleration_}) {
            // Only the view whose viewport got the event is read.
            if (watched != view->viewport()) continue;
            const auto* move = static_cast<QMouseEvent*>(event);
            showReadout(view->timeAt(move->position()));
        }
    } else if (event->type() == QEvent::Leave) {
        lblReadout_->clear();
    }
    // The event is passed on, so the views still get their mouse events.
    return QDialog::eventFilter(watched, event);
}

// Describes the shown motion at time t: phase, position, velocity and acceleration in pulses and
// in units; empty outside the motion's time.
QString GraphEditor::readoutAt(double t) const {
    const lintor::MotionProfile& p = shownProfile_;
    const lintor::MotionDesign& d = shownDesign_;
    // A time before zero or after the end gives no readout, and neither does a motion of no
    // duration.
    if (!(p.totalTime() > 0) || t < 0 || t > p.totalTime()) return {};
    const int ppu = lintor::MotionPulsesPerUnit(d.moveUnit);
    const QString unit = Utf8(lintor::MotionUnitText(d.moveUnit));
    const double from = d.absolute ? static_cast<double>(d.startPulses().value_or(0)) / ppu : 0;
    const bool negative =
        d.absolute ? d.travelPulses().value_or(0) < d.startPulses().value_or(0) : d.ccw;
    // The position is signed and offset the same way as the position plot.
    const double x = from + (negative ? -1 : 1) * p.positionAt(t) / ppu;
    const double v = p.velocityAt(t), a = p.accelerationAt(t);
    // The ends are inclusive: t at exactly accelTime still counts as accelerating.
    const char* phase = t <= p.accelTime                  ? "加速"
                        : t <= p.accelTime + p.cruiseTime ? "定速"
                                                          : "減速";
    return QStringLiteral("%1  t = %2 s   位置 %3 %4   速度 %5 pps（%6）   加速度 %7 pps/s（%8）")
        .arg(QString::fromUtf8(phase), Figure(t, 4), Figure(x, 4), unit, Grouped(v),
             speedInUnits(v), Grouped(a), accelerationInUnits(a));
}

void GraphEditor::showReadout(double t) {
    lblReadout_->setText(readoutAt(t));
}

double GraphEditor::pulsesPerRevolution() const {
    const double fromUnit = lintor::UnitPulsesPerRevolution(design_.moveUnit);
    // The unit's own pulses per revolution when it gives one (more than zero); otherwise the
    // figure from the calculator boxes.
    return fromUnit > 0 ? fromUnit : mechanics().pulsesPerRevolution();
}

// Example: 1000 pps with 100 pulses per unit reads "10 unit/s"; with 400 pulses per revolution it
// adds "150 rpm" (1000 / 400 × 60).
QString GraphEditor::speedInUnits(double pps) const {
    const int ppu = lintor::MotionPulsesPerUnit(design_.moveUnit);
    const QString unit = Utf8(lintor::MotionUnitText(design_.moveUnit));
    QString s = QStringLiteral("%1 %2/s").arg(Figure(pps / ppu, 3), unit);
    // The mm unit's revolutions come from the mechanics (lead or pulley).
    if (const double perRev = pulsesPerRevolution(); perRev > 0)
        s += QStringLiteral(", %1 rpm").arg(Figure(pps / perRev * 60, 1));
    return s;
}

// Pulses per second squared divided by the unit's pulses, with up to three decimals.
QString GraphEditor::accelerationInUnits(double ppss) const {
    const int ppu = lintor::MotionPulsesPerUnit(design_.moveUnit);
    return QStringLiteral("%1 %2/s²")
        .arg(Figure(ppss / ppu, 3), Utf8(lintor::MotionUnitText(design_.moveUnit)));
}

lintor::TravelMechanics GraphEditor::mechanics() const {
    lintor::TravelMechanics m;
    // A box that does not parse gives 0 here, as QString::toLongLong returns 0 on failure.
    m.motorSteps = txtMotorSteps_->text().toLongLong();
    m.halfStep = optStep_[1]->isChecked();
    bool ok = false;
    m.gearRatio = txtGearRatio_->text().toDouble(&ok);
    // A ratio or lead that does not parse is also 0.
    if (!ok) m.gearRatio = 0;
    m.travelPerRevolution = txtLead_->text().toDouble(&ok);
    if (!ok) m.travelPerRevolution = 0;
    return m;
}

void GraphEditor::setFullStep(bool fullStep) {
    // Checking the button fires toggled, which recalculates the unit figures.
    optStep_[fullStep ? 0 : 1]->setChecked(true);
}

// The figures in the machine builder's units and the calculator: they
// depend on the entries but never on the plot.
void GraphEditor::updateUnits() {
    // Returns while loading, and before the calculator's label exists.
    if (loading_ || !lblUnitCalc_) return;
    const MotionDesign& d = design_;
    const QString unit = Utf8(lintor::MotionUnitText(d.moveUnit));
    // True when bits 12 to 15 of the unit code are all zero; only then are the lead caption and
    // box enabled.
    const bool mm = ((static_cast<uint32_t>(d.moveUnit) & 0xF000) >> 12) == 0;
    lblLead_->setEnabled(mm);
    txtLead_->setEnabled(mm);
    const lintor::TravelMechanics m = mechanics();
    // The pulses per unit the mechanics give; zero or less when they can't give one, which shows
    // the request for positive values instead.
    const double calc = m.pulsesPerUnit(d.moveUnit);
    const int ppu = lintor::MotionPulsesPerUnit(d.moveUnit);
    QString text;
    if (calc > 0) {
        text = QStringLiteral("= %1 パルス/%2").arg(Figure(calc, 4), unit);
        // Compared to the configured pulses per unit within 1e-9, so rounding dust does not count
        // as a difference.
        if (std::fabs(calc - ppu) > 1e-9)
            text +=
                QStringLiteral("（設定の移動単位 1%1 = %2 パルスと違います）").arg(unit).arg(ppu);
        else
            text += QStringLiteral("（設定の移動単位と同じです）");
    } else {
        text = QStringLiteral("ステップ数・減速比・送り量に正の値を入れてください。");
    }
    unitCalcDiffers_ = calc > 0 && std::fabs(calc - ppu) > 1e-9;
    lblUnitCalc_->setText(text);
    // A differing result is shown in amber; otherwise the label takes the window's text colour.
    SetTextColour(lblUnitCalc_,
                  unitCalcDiffers_ ? QColor(0xa0, 0x5a, 0) : palette().color(QPalette::WindowText));

    // Rates beside pps.
    const bool show = parsed_;
    // A rate's conversion appears only when parsing succeeded, the row is in use and the rate is
    // positive.
    auto rate = [&](QLabel* l, int64_t pps, bool enabled) {
        l->setText(show && enabled && pps > 0 ? speedInUnits(static_cast<double>(pps)) : QString());
    };
    rate(lblStartRateUnits_, d.startRate, true);
    rate(lblTopRateUnits_, d.topRate, true);
    // The stop rate's conversion is shown only with separate tables, since with one table its box
    // is a copy.
    rate(lblStopRateUnits_, d.effectiveStopRate(), d.separateTables);
    const lintor::RateHints h = lintor::RateHintsFor(d.startRate, d.topRate);
    QStringList hints;
    // No hints when parsing failed or when no actual top rate could be found.
    if (show && h.actualTop > 0) {
        // When the register cannot give the typed top rate, the rate it will give is shown, with
        // the exact rates near it.
        if (std::fabs(h.actualTop - static_cast<double>(d.topRate)) > 1e-9) {
            QString exact;
            if (h.exactBelow > 0) exact += Grouped(static_cast<double>(h.exactBelow));
            // The rate above is added only when it differs from the one below, so one exact rate
            // is not listed twice.
            if (h.exactAbove > 0 && h.exactAbove != h.exactBelow)
                exact += (exact.isEmpty() ? QString() : QStringLiteral(" / ")) +
                         Grouped(static_cast<double>(h.exactAbove));
            hints << QStringLiteral(
                         "高速パルス速度は実際には %1 pps（正確に出せる近い速度: %2 pps）")
                         .arg(Grouped(h.actualTop, 1), exact);
        }
        if (h.minTopRate > 0)
            hints << QStringLiteral("起動パルス速度 %1 pps に対する高速パルス速度の下限: %2 pps")
                         .arg(Grouped(static_cast<double>(d.startRate)),
                              Grouped(static_cast<double>(h.minTopRate)));
        // With separate tables the limit's caption says it also holds for the stop rate.
        if (h.maxStartRate > 0)
            hints << QStringLiteral("高速パルス速度 %1 pps に対する起動%2パルス速度の上限: %3 pps")
                         .arg(Grouped(static_cast<double>(d.topRate)),
                              d.separateTables ? QStringLiteral("・停止") : QString(),
                              Grouped(static_cast<double>(h.maxStartRate)));
    }
    lblRateHints_->setText(hints.join(QLatin1Char('\n')));
}

// Greys the curves and marks the titles while the design is invalid, showing the error above the
// plots; restores the colours and titles when it is valid again.
void GraphEditor::setPlotStale(bool stale) {
    const QString note = stale ? errorText() : QString();
    // Nothing changes when both the state and the note are as before, so a valid edit sets no pens
    // or titles.
    if (stale == plotStale_ && note == plotNote_) return;
    plotStale_ = stale;
    plotNote_ = note;
    const QColor grey(0xa0, 0xa0, 0xa0);
    // The pens change but the points stay, so the last valid motion stays drawn.
    chtVelocity_->setCurvePen(kVelocityCurve, QPen(stale ? grey : kVelocityColour, 2));
    chtVelocity_->setCurvePen(kTopRateCurve, TopRatePen(stale ? grey : kTopRateColour));
    chtPosition_->setCurvePen(0, QPen(stale ? grey : kPositionColour, 2));
    chtAcceleration_->setCurvePen(0, QPen(stale ? grey : kAccelerationColour, 2));
    const QString stamp = stale ? QStringLiteral("（前回の有効な動作）") : QString();
    chtVelocity_->setTitle(QStringLiteral("速度 − 時間") + stamp);
    chtPosition_->setTitle(QStringLiteral("位置 − 時間") + stamp);
    chtAcceleration_->setTitle(QStringLiteral("加速度 − 時間") + stamp);
    lblPlotNote_->setText(note);
    // Shown only while stale; the LabelRoom keeps the plots where they are.
    lblPlotNote_->setVisible(stale);
}

lintor::GraphShare GraphEditor::editedShare() const {
    lintor::GraphShare s = loaded_;
    // Only Params changes: StoreMotion writes the design over the loaded parameters, and every
    // other part of the share is kept as loaded.
    s.Params = lintor::StoreMotion(design_, loaded_.Params);
    return s;
}

// Four slots, of which only the first two are ever filled; all of them stay empty when no commands
// can be built.
std::array<QString, 4> GraphEditor::editedCommands() const {
    std::array<QString, 4> out;
    if (const auto cmds = lintor::BuildMotionCommands(design_)) {
        out[0] = Utf8(cmds->initial);
        out[1] = Utf8(cmds->move);
    }
    return out;
}

// Tells the owner when the dialog closes: accepted counts only with a valid design.
void GraphEditor::done(int r) {
    // Taken before QDialog::done hides the dialog, so designFinished is emitted only when the
    // dialog was shown, once per closing.
    const bool wasOpen = isVisible();
    QDialog::done(r);
    if (wasOpen) emit designFinished(r == QDialog::Accepted && valid());
}

}  // namespace zivlo
