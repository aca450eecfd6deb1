#pragma once
// The "5 Schedules" page: five stacked strip charts drawn in step, with
// their selectors, name and maximum labels and the run controls.
//
// A construction reads the chosen columns, smooths each the same way (none,
// least squares or spline) and animates them together: Timer4 draws one point
// per step, Timer5 one spline interval (50 points) per step.  The page keeps
// its own copies of the five arrays it draws, so nothing done elsewhere while
// the run lasts can change what it reads, and no chart is ever read past the
// end of its own array.
#include "main/page.h"
#include "main/page_run.h"
#include "main/page_settings.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
namespace Ui {
class FiveSchedulesPage;
}

namespace velmora {

class ChartView;
class SeriesValues;

class FiveSchedulesPage : public Page {
    Q_OBJECT
public:
    explicit FiveSchedulesPage(TForm1 &form, QWidget *parent = nullptr);
    ~FiveSchedulesPage() override;

    Ui::FiveSchedulesPage *ui() const { return m_ui.get(); }

    // Chart K = 1 .. 5: selector ComboBox5 .. ComboBox9, chart Chart4 ..
    // Chart8 (its first series LineSeries2/8/14/20/26 has index 0), name
    // label Label6/24/26/28/30, maximum label Label7/25/27/29/31.
    QComboBox *selector(int k) const;
    ChartView *chart(int k) const;
    QLabel *nameLabel(int k) const;
    QLabel *maximumLabel(int k) const;
    static constexpr int kFirstSeries = 0;

    QPushButton *constructButton() const; // Button9
    QPushButton *stopButton() const;      // Button10
    QPushButton *abortButton() const;     // Button11
    QTimer *Timer4 = nullptr;             // one point per step
    QTimer *Timer5 = nullptr;             // one spline interval per step

    // Enabled Abort means a run is going on or paused.
    bool runPaused() const;
    // A run was started and has neither ended nor been aborted.
    bool runActive() const { return m_run.active(); }
    // The run's length in points (the last chosen column's count) and the
    // index of the next point to draw.
    std::size_t runLength() const { return m_run.limit(); }
    std::size_t cursor() const { return m_run.cursor(); }
    // The clock that times the animation (tests give it a time source).
    AnimationClock &clock() { return m_run.clock(); }

    // Empties the five charts and their name and maximum labels, sets the
    // time label to "T= 0 s." and redraws at once (a new table was opened).
    void clearCharts();

    // Sets the page's controls as a user would (their handlers run), then
    // construct() presses Construct.  Used by the demonstration.
    void applySettings(const FiveSettings &settings);
    void construct();
    // The speed slider's milliseconds per point, as a user would set it.
    void setSpeed(int msPerPoint);
    // A smoothing lasting longer than this shows its progress with Cancel.
    void setProgressDelay(int milliseconds) { m_progressDelayMs = milliseconds; }

    // --- handlers -----------------------------------------------------------
    void Button9Click();  // Construct
    void Timer4Timer();   // one step of an unsmoothed or least-squares run
    void Timer5Timer();   // one step of a spline run: 50 points
    void Button10Click(); // Stop / Start
    void Button11Click(); // Abort
    // Ends the run driven by `timer` and gives the controls back.
    void t45e(QTimer *timer);
    // Empties the ten name and maximum labels.
    void g5abort();
    // Each serves both labels of its pair.
    void Label7Click();        // Label6 / Label7
    void Label25Click();       // Label24 / Label25
    void Label27Click();       // Label26 / Label27
    void Label29Click();       // Label28 / Label29
    void Label30Click();       // Label30 / Label31
    void RadioButton8Click();  // "No"
    void RadioButton9Click();  // "LSM"
    void RadioButton10Click(); // "Spline"
    void CheckBox11Click();    // "Fat lines"
    void TrackBar4Change();    // milliseconds per step
    void UpDown4MouseDown();   // the degree label shows the spinner's position

    void layoutPage() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // One chart of the run: whether a column was chosen for it, the values
    // it draws (read in place by its chart, which shows more of them at each
    // step) and their normaliser.
    struct Lane {
        bool chosen = false;
        std::shared_ptr<const SeriesValues> values;
        std::size_t size = 0;
        double max = 0.0;
    };

    void configureCharts();
    void setChoicesEnabled(bool enabled);
    void appendStep(std::size_t index);
    void applySpeed();
    void showPair(int k);
    void replotCharts();
    std::vector<double> &channel(int k);

    std::unique_ptr<Ui::FiveSchedulesPage> m_ui;
    std::array<Lane, 5> m_lanes;
    PageRun m_run;            // its limit: the points of the run
    bool m_splineRun = false; // Timer5 drives the run
    int m_progressDelayMs = 333;
};

} // namespace velmora
