// zivlo's editing window: a motion designer. The operator sets the rates,
// the ramps, the curve and the travel; the window plots velocity and
// position over time as the values change, checks them, and on OK hands
// back the controller's commands and the design kept in the block.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

#include "model/graph_params.h"
#include "zivlo/motion_design.h"

class QAreaSeries;
class QChart;
class QChartView;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QRadioButton;
class QValueAxis;

namespace zivlo {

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
    // The plotted velocity and position series.
    QLineSeries* velocitySeries() const { return velocitySeries_; }
    QLineSeries* positionSeries() const { return positionSeries_; }
    QLineSeries* accelerationSeries() const { return accelerationSeries_; }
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

    QChart* velocityChart_ = nullptr;
    QChart* positionChart_ = nullptr;
    QChartView* chtVelocity_ = nullptr;
    QChartView* chtPosition_ = nullptr;
    QLineSeries* velocitySeries_ = nullptr;
    QLineSeries* topRateSeries_ = nullptr;
    QLineSeries* positionSeries_ = nullptr;
    QValueAxis* velocityTime_ = nullptr;
    QValueAxis* velocityRate_ = nullptr;
    QValueAxis* positionTime_ = nullptr;
    QValueAxis* positionValue_ = nullptr;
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
    QChart* accelerationChart_ = nullptr;
    QChartView* chtAcceleration_ = nullptr;
    QLineSeries* accelerationSeries_ = nullptr;
    QValueAxis* accelerationTime_ = nullptr;
    QValueAxis* accelerationValue_ = nullptr;
    struct PhaseBand {
        QLineSeries* upper = nullptr;
        QLineSeries* lower = nullptr;
        QAreaSeries* area = nullptr;
        QValueAxis* value = nullptr;
        int phase = 0;  // 0 acceleration, 1 deceleration
    };
    std::vector<PhaseBand> bands_;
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
