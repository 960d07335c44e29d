// zivlo's editing window: a motion designer. The operator sets the rates,
// the ramps, the curve and the travel; the window plots velocity and
// position over time as the values change, checks them, and on OK hands
// back the controller's commands and the design kept in the block.
#pragma once

#include <QChartView>
#include <QDialog>
#include <QPen>
#include <QStaticText>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "model/graph_params.h"
#include "zivlo/motion_design.h"

class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QValueAxis;

namespace zivlo {

// An axis scale: round ends and ticks at 1, 2 or 5 times a power of ten,
// about five of them, never more than kMostTicks (a span that cannot be
// divided so, or is not finite, gets its two ends only).
struct AxisScale {
    static constexpr int kMostTicks = 24;
    double min = 0;
    double max = 1;
    std::vector<double> ticks;
    static AxisScale For(double min, double max);
};

// A plot: the chart only lays out the plot area, and the view draws
// everything in and around it itself, which costs a few text draws and one
// line per curve segment instead of the chart's axis layout and series
// items on every change: the grid, the curves, the axes' ticks, labels and
// titles, the plot's title and a legend line. The chart's own value axes
// hold the scales' ranges; they are never shown.
class PlotView : public QChartView {
    Q_OBJECT
public:
    PlotView(const QString& title, const QString& timeTitle, const QString& valueTitle,
             QWidget* parent);
    QValueAxis* timeAxis() const { return time_; }
    QValueAxis* valueAxis() const { return value_; }
    // Both axes at once: round ends that hold the given spans.
    void setRanges(double tMin, double tMax, double vMin, double vMax);
    const AxisScale& timeScale() const { return timeScale_; }
    const AxisScale& valueScale() const { return valueScale_; }
    void setTitle(const QString& title);
    void setValueTitle(const QString& title);
    // The time axis' labels and title (shared plots label it once).
    void setTimeLabelsShown(bool shown);
    // One legend line at the top right ("" for none).
    void setLegend(const QString& text, const QPen& pen);
    // The ramps, shaded: accelerating from 0 to accelEnd, decelerating from
    // cruiseEnd to end (an empty span for none).
    void setPhases(double accelEnd, double cruiseEnd, double end);
    const std::array<std::pair<double, double>, 2>& phases() const { return phases_; }
    // The curves, drawn by the view itself over the grid, one polyline each
    // in the axes' scales (the points in time and value).
    void setCurve(std::size_t index, QList<QPointF> points, const QPen& pen);
    void setCurvePen(std::size_t index, const QPen& pen);
    const QList<QPointF>& curve(std::size_t index) const;
    QPen curvePen(std::size_t index) const;
    // The time under a point of the viewport, in the time scale.
    double timeAt(QPointF viewportPos) const;
    // The room the value labels need left of the plot, and the room given.
    int valueLabelsWidth() const { return valueLabelsWidth_; }
    void setLeftRoom(int width);
    int leftRoom() const { return leftRoom_; }

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    struct Label {
        double value;
        QStaticText text;
    };
    static std::vector<Label> Labels(const AxisScale& s);
    void applyMargins();

    QValueAxis* time_ = nullptr;
    QValueAxis* value_ = nullptr;
    AxisScale timeScale_;
    AxisScale valueScale_;
    std::vector<Label> timeLabels_;
    std::vector<Label> valueLabels_;
    struct Curve {
        QList<QPointF> points;
        QPen pen;
    };
    std::vector<Curve> curves_;
    QStaticText title_;
    QStaticText timeTitle_;
    QStaticText valueTitle_;
    QStaticText legend_;
    QPen legendPen_;
    std::array<std::pair<double, double>, 2> phases_{};
    bool timeLabelsShown_ = true;
    int valueLabelsWidth_ = 0;
    int leftRoom_ = 0;
};

class GraphEditor : public QDialog {
    Q_OBJECT
public:
    explicit GraphEditor(QWidget* parent = nullptr);

    // Fills the window from a block: the design a graph event holds, or a
    // default motion in the block's unit.
    void load(const lintor::GraphShare& share);
    // Valid only while valid(): the block with the design (other elements
    // as loaded) and the commands (Command1, Command2, two empty).
    lintor::GraphShare editedShare() const;
    std::array<QString, 4> editedCommands() const;

    // The design as the entries give it, and whether every value is valid.
    const lintor::MotionDesign& design() const { return design_; }
    bool valid() const { return check_.ok() && parsed_; }
    QString errorText() const;
    // The profile shown.
    const lintor::MotionProfile& profile() const { return profile_; }

    // The plot shows the last valid design, greyed (the entries are invalid).
    bool plotStale() const { return plotStale_; }
    // The plotted velocity, position and acceleration curves (time, value).
    const QList<QPointF>& velocityPoints() const { return chtVelocity_->curve(kVelocityCurve); }
    const QList<QPointF>& positionPoints() const { return chtPosition_->curve(0); }
    const QList<QPointF>& accelerationPoints() const { return chtAcceleration_->curve(0); }
    // The hover read-out for time t of the plotted motion ("" outside it).
    QString readoutAt(double t) const;
    // The settings' step mode, for the travel-unit calculator.
    void setFullStep(bool fullStep);
    // The calculator's pulses per unit differ from the settings' MoveUnit.
    bool unitCalcDiffers() const { return unitCalcDiffers_; }

    // Run by OK with valid entries before the window closes: "" when the
    // design was handed over, else the reason, shown while the window stays.
    std::function<QString()> handOver;
    // A problem outside the entries (the shared block) that keeps OK shut;
    // "" for none.
    void setBlockProblem(const QString& text);

    // The event the design is for (0: none selected): named in the title.
    void setEventNo(int eventNo);

    // Recomputes the profile from the entries and redraws the plot.
    void refresh();

Q_SIGNALS:
    // OK with valid entries (true), Cancel or the close box (false).
    void designFinished(bool accepted);

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* addNumberBox(const char* name, int digits);
    void readEntries();
    void showDesign(const lintor::MotionDesign& d);
    void updatePlot();
    void updateSummary();
    void updateUnits();
    void showReadout(double t);
    double pulsesPerRevolution() const;
    QString speedInUnits(double pps) const;
    QString accelerationInUnits(double ppss) const;
    lintor::TravelMechanics mechanics() const;
    void markField(lintor::MotionField f);
    // Greys the plot (and names the reason) while the entries are invalid.
    void setPlotStale(bool stale);

    lintor::GraphShare loaded_;
    lintor::MotionDesign design_;
    lintor::MotionProfile profile_;
    lintor::MotionCheck check_;
    bool parsed_ = true;
    QString parseError_;
    lintor::MotionField parseField_ = lintor::MotionField::None;
    bool loading_ = false;
    lintor::MotionField markedField_ = lintor::MotionField::None;

    std::array<QRadioButton*, 2> optCurve_{};
    std::array<QRadioButton*, 2> optTable_{};
    std::array<QRadioButton*, 2> optPosition_{};
    std::array<QRadioButton*, 2> optDirection_{};
    QLineEdit* txtStartRate_ = nullptr;
    QLineEdit* txtTopRate_ = nullptr;
    QLineEdit* txtStopRate_ = nullptr;
    QLineEdit* txtAccel_ = nullptr;
    QLineEdit* txtDecel_ = nullptr;
    QLineEdit* txtTravel_ = nullptr;
    QLabel* lblStopRate_ = nullptr;
    QLabel* lblDecel_ = nullptr;
    QLabel* lblTravel_ = nullptr;
    QLabel* lblTravelPulses_ = nullptr;
    QLabel* lblAccelInfo_ = nullptr;
    QLabel* lblDecelInfo_ = nullptr;
    QLabel* lblMoveUnit_ = nullptr;
    QLabel* lblTotalTime_ = nullptr;
    QLabel* lblReachedRate_ = nullptr;
    QLabel* lblCommands_ = nullptr;
    QLabel* lblError_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;

    PlotView* chtVelocity_ = nullptr;
    PlotView* chtPosition_ = nullptr;
    // The velocity plot's curves: the top rate (dashed, when not reached)
    // under the velocity.
    static constexpr std::size_t kTopRateCurve = 0;
    static constexpr std::size_t kVelocityCurve = 1;
    QLabel* lblPlotNote_ = nullptr;
    QLabel* lblStartRateUnits_ = nullptr;
    QLabel* lblTopRateUnits_ = nullptr;
    QLabel* lblStopRateUnits_ = nullptr;
    QLabel* lblRateHints_ = nullptr;
    QLineEdit* txtMotorSteps_ = nullptr;
    QLineEdit* txtGearRatio_ = nullptr;
    QLineEdit* txtLead_ = nullptr;
    QLabel* lblLead_ = nullptr;
    std::array<QRadioButton*, 2> optStep_{};
    QLabel* lblUnitCalc_ = nullptr;
    bool unitCalcDiffers_ = false;
    QLabel* lblReadout_ = nullptr;
    PlotView* chtAcceleration_ = nullptr;
    lintor::MotionDesign shownDesign_;
    lintor::MotionProfile shownProfile_;
    QLabel* lblWarning_ = nullptr;
    QLineEdit* txtStartPosition_ = nullptr;
    QLabel* lblStartPosition_ = nullptr;
    QLabel* lblBlock_ = nullptr;
    QString blockProblem_;
    bool plotStale_ = false;
    QString plotNote_;
    bool finishing_ = false;
};

}  // namespace zivlo
