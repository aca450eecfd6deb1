#pragma once
// The "Schedule" page: up to six time curves on Chart1 and their controls.
#include "main/main_state.h"
#include "main/page.h"
#include "main/page_settings.h"
#include "numeric/construction_points.h"
#include "main/page_run.h"

#include <cstddef>
#include <memory>

class QComboBox;
class QPushButton;
class QTimer;
namespace Ui {
class SchedulePage;
}

namespace velmora {

class ChartView;

class SchedulePage : public Page {
    Q_OBJECT
public:
    explicit SchedulePage(TForm1 &form, QWidget *parent = nullptr);
    ~SchedulePage() override;

    // Every control of the page by its own name: ui()->ComboBox1, ui()->UpDown2 ...
    Ui::SchedulePage *ui() const { return m_ui.get(); }
    QComboBox *ComboBox1() const;
    QPushButton *consGraphButton() const;
    ChartView *Chart1() const;
    QTimer *Timer1 = nullptr;

    // Series of Chart1 in the order of SeriesNo: Series1, Series7, Series2,
    // Series3, Series4, Series5.
    static constexpr int kSeriesCount = 6;

    void layoutPage() override;

    // --- construction --------------------------------------------------------
    // The Construct button.  Redo and the project replay press it after
    // setting the page's controls.
    void consGraphClick();
    // Titles series SeriesNo and draws the construction's points at once, or
    // starts their animation.
    void graph(const std::shared_ptr<ConstructionPoints> &points);
    // Adds point i of mass to series SeriesNo at x = i / (n - 1) (x = 0 for
    // a single value), y = mass[i] / obmax.
    void postroenie(const TArray &mass, double obmax, std::size_t i, std::size_t n);

    // --- animation and run control -------------------------------------------
    // Exactly one step of a run: one point, or one spline interval (49 points).
    void Timer1Timer();
    // Ends a run (also the first step of Abort).
    void timerend();
    void SSActionExecute();    // pause / resume
    void AbortActionExecute(); // cancel the run and its series
    void ClearActionExecute(); // empty the whole chart and the history
    void TrackBar1Change();    // the speed slider: ms per step

    // The slot of Timer1's timeout: performs as many steps as the clock says
    // are due (stopping when the run ends), then asks for one redraw.
    void animationTick();
    AnimationClock &animationClock() { return m_run.clock(); }
    // An animated run is going or paused.
    bool runActive() const { return m_run.active(); }

    // Empties Chart1's six series, their titles and the name and time
    // labels, and redraws at once (a new table was opened).  SeriesNo and
    // the history are Clear's.
    void clearCharts();

    // Sets the page's controls as a user would (their handlers run), then
    // construct() presses Construct.  Used by the project replay and Redo.
    void applySettings(const ScheduleSettings &settings);
    void construct();
    void setAnimated(bool animate);
    // A smoothing lasting longer than this shows its progress with Cancel.
    void setProgressDelay(int milliseconds) { m_progressDelayMs = milliseconds; }

    // --- options ---------------------------------------------------------------
    void RadioButton1Click(); // "LSM"
    void RadioButton2Click(); // "Spline"
    void RadioButton3Click(); // "No"
    void UpDown2MouseDown();  // the degree label follows the spinner
    void CheckBox1Click();    // "Animate:"
    void CheckBox12Click();   // "Fat schedules"
    void Chart1Zoom();
    void Chart1UndoZoom();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void pagePolished() override;

private:
    // What an animated run draws, held by the run (shared with the chart,
    // never copied) so that nothing else can change it under the animation.
    struct Drawn {
        Smoothing smoothing = Smoothing::No;
        std::shared_ptr<const TArray> values;       // the array drawn (No, LSM)
        std::shared_ptr<const SplineResult> spline; // the spline's coefficients (Spline)
        bool derivative = false;
        double obmax = 0.0;    // its normaliser
        std::size_t count = 0; // PointCount, or SplineCount for a spline run
        bool recorded = false; // the construction appended a history record
    };

    void configureChart();
    Smoothing selectedSmoothing() const;
    // Gives back the controls that a construction takes at its start.
    void giveControlsBack();
    void failConstruction(const QString &message, bool clearWasEnabled);
    // The construction's arrays as the chart reads them in place: the drawn
    // array of No and LSM, the spline's coefficients.
    void shareDrawn(const std::shared_ptr<ConstructionPoints> &points);
    void drawAtOnce();
    void setSpeedLabel();

    std::unique_ptr<Ui::SchedulePage> m_ui;
    PageRun m_run;
    Drawn m_drawn;
    int m_groupBox3Top = 0; // GroupBox3's top while "Animate:" is unticked
    int m_progressDelayMs = 333;
};

} // namespace velmora
