#pragma once
// PortraitPage: everything the two portrait pages do.  Configured with one
// column it is the phase portrait (the column's smoothed value against its
// derivative); with two, the pseudo-phase portrait (the X column's smoothed
// value against the Y column's).  Above stands the portrait, beneath it the
// strip chart of the same two quantities against the point number, red and
// blue.
//
// Where the two pages differ, the column count decides:
//  - one column: a construction that fails keeps the previous drawing and
//    labels, and the degree spinner comes back at the end of every run
//    (else it follows the smoothing choice); the progress bar counts
//    samples (the cursor);
//  - two columns: a failed construction leaves the charts empty and shows
//    what was read (a Cancel in the progress dialog leaves them as they were),
//    the degree spinner comes back only for "LSM"; the progress bar counts
//    ticks over the table rows.
#include "main/page.h"
#include "main/page_run.h"
#include "main/page_settings.h"
#include "main/portrait_charts.h"
#include "numeric/smoothing.h"
#include "numeric/spline.h"

#include "main/dialog_service.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;

namespace velmora {

class ChartView;
class UpDown;

// The controls of a portrait page, from its generated form.
struct PortraitControls {
    QComboBox *columnX = nullptr; // the column, or the X column
    QComboBox *columnY = nullptr; // the Y column; none for the phase portrait
    QRadioButton *lsm = nullptr;
    QRadioButton *spline = nullptr;
    UpDown *degree = nullptr;
    QLabel *degreeValue = nullptr;   // shows the degree
    QLabel *degreeCaption = nullptr; // "LSM degree"
    QPushButton *construct = nullptr;
    QPushButton *stop = nullptr;
    QPushButton *abort = nullptr;
    QCheckBox *animate = nullptr;
    QGroupBox *runBox = nullptr; // grows while "Animate" is ticked
    int runBoxHeight = 0;
    int runBoxAnimatedHeight = 0;
    QSlider *speed = nullptr;
    QLabel *speedLabel = nullptr;
    QProgressBar *progress = nullptr;
    QLabel *timeLabel = nullptr;
    ChartView *portrait = nullptr;
    ChartView *strip = nullptr;
    QLabel *redLabel = nullptr;   // the X quantity: its column's maximum
    QLabel *blueLabel = nullptr;  // the Y quantity: "d(<column>)" or its column's maximum
    QGroupBox *lineBox = nullptr; // the line-width boxes beside the portrait
    QCheckBox *fatPortrait = nullptr;
    QCheckBox *fatRed = nullptr;
    QCheckBox *fatBlue = nullptr;
};

// Where a construction is recorded for the project file.
struct PortraitRecord {
    bool *built = nullptr;
    int *columnX = nullptr;
    int *columnY = nullptr; // none for the phase portrait
    Smoothing *smoothing = nullptr;
    int *degree = nullptr; // the number the degree label shows
};

class PortraitPage : public Page {
    Q_OBJECT
public:
    // A run is going on or paused.
    bool running() const { return m_run.active(); }
    QPushButton *constructButton() const { return m_c.construct; }
    QPushButton *abortButton() const { return m_c.abort; }
    ChartView *portraitChart() const { return m_c.portrait; }
    ChartView *stripChart() const { return m_c.strip; }
    AnimationClock &clock() { return m_run.clock(); }

    // Empties both charts, the series title and the maximum labels, sets
    // the time label to "T= 0 s." and redraws at once (a new table was
    // opened).
    void clearCharts();

    // Sets the page's controls as a user would (their handlers run), then
    // construct() presses Construct.  Used by the project replay and the
    // demonstration.
    void applySettings(const PortraitSettings &settings);
    void construct();
    void setAnimated(bool animate);
    // Each column selector at its second item, where it has one (the
    // replay's choice when the project holds no such portrait).
    void selectSecondColumns();
    // The speed slider's milliseconds per point, as a user would set it.
    void setSpeed(int msPerPoint);

    void layoutPage() override;

    // The reading and smoothing of a construction that runs longer than
    // this shows the progress dialog, whose Cancel leaves the page as it was
    // before the press; 333 ms unless set.
    void setProgressDelay(int milliseconds) { m_progressDelayMs = milliseconds; }
    // The pseudo-phase page reads and smooths its two columns at the same
    // time for tables of this many rows or more (a thread costs more than
    // reading a short column) and fewer than 100 000 (a longer one is read
    // column after column: the state lets each column's old arrays go as it
    // takes the new ones, one column's working memory held at a time);
    // 8192 unless set.
    void setParallelRows(std::size_t rows) { m_parallelRows = rows; }
    // Tables of this many rows or more are long: read and smoothed off the
    // window's thread (as is everything when the progress delay is 0), their
    // columns one after the other, and a spline portrait drawn at once has
    // its curve prepared there too before the page changes, one more step
    // of the progress whose Cancel leaves the page as it was; 100 000
    // unless set.
    void setLongRows(std::size_t rows) { m_longRows = rows; }

protected:
    PortraitPage(TForm1 &form, RunControl::Page owner, const char *timerName, QWidget *parent);
    // Takes the page's controls; called once the form is set up.
    void configure(const PortraitControls &controls, const PortraitRecord &record);
    QTimer *runTimer() const { return m_run.timer(); }

    // What the page's handlers do.
    void constructPortrait();
    void step(); // one tick of a run
    void pauseOrResume();
    void abortRun();
    // Puts the controls back after a construction, a failed one, the end of
    // a run (`runEnded`) or an abort.
    void giveControlsBack(bool runEnded = false);
    void lsmChosen();
    void splineChosen();
    void degreePressed();
    void animateToggled();
    void lineWidthsChanged();
    void speedChanged();
    void zoomChanged(bool zoomed);

    void resizeEvent(QResizeEvent *event) override;

private:
    bool twoColumns() const { return m_c.columnY != nullptr; }
    // Extracts and smooths one column, its maximum label shown; false with
    // the message shown when it cannot be drawn.
    // `cancelled` tells a Cancel in the progress dialog from a failure.
    // A spline's coefficients come back in `splined` (its samples are
    // computed where drawn); the state keeps its count and maxima.
    bool readColumn(int index, const QString &name, QLabel *maximumLabel, bool lsm, bool &cancelled,
                    std::shared_ptr<const SplineResult> &splined);
    // Runs `work` (no widgets, no messages) off the window's thread while
    // the window waits; past the progress delay the progress dialog shows
    // the construction's steps.  False when Cancel was pressed: the work is
    // left to end and what it made is not used.  The work's exception is
    // thrown here.
    // With `parts`, the work counts the parts it has finished there and
    // every one of them is shown as a step of the progress (the last ones
    // once the work has ended); they are added to the steps done.
    bool runLong(const std::function<void()> &work, const std::atomic<std::uint64_t> *parts = nullptr);
    // The table is long (see setLongRows) or the progress shows at once:
    // runLong works off the window's thread.
    bool longConstruction() const;
    // One column read and smoothed off the window's thread, and the
    // window's thread taking it: its message, label and state fields as
    // readColumn gives them.
    struct ColumnWork;
    bool takeColumnWork(ColumnWork &work, const QString &name, QLabel *maximumLabel, bool lsm,
                        std::shared_ptr<const SplineResult> &splined);
    // The two columns of the pseudo-phase portrait read and smoothed at the
    // same time, then taken X first: false with `cancelled` or the message
    // shown as when they are read one after the other.
    bool readBothColumns(int columnX, const QString &nameX, int columnY, const QString &nameY, bool lsm,
                         bool &cancelled, std::shared_ptr<const SplineResult> &splineX,
                         std::shared_ptr<const SplineResult> &splineY, std::size_t &rows);
    // The smoothed values of the column just read, copied for the pseudo
    // portrait (PseudoX, PseudoY) with their normaliser; of a spline
    // (`splined`) only the normaliser, the array left empty.
    void keepColumn(const SplineResult *splined, std::vector<double> &into, double &max);
    // A label text of the construction: shown once the construction has
    // succeeded (or, with two columns, failed).
    void show(QLabel *label, const QString &text);
    void emptyCharts();
    void finishRun();
    void replot();

    PortraitControls m_c;
    PortraitRecord m_record;
    PageRun m_run;
    // The run's points, its own copy: nothing done elsewhere during a run
    // changes what it draws.
    PortraitPoints m_points;
    bool m_runSpline = false;
    std::vector<std::pair<QLabel *, QString>> m_pendingLabels;
    // The progress of the construction going on.
    int m_progressDelayMs = 333;
    std::size_t m_parallelRows = 8192;
    std::size_t m_longRows = 100'000;
    QElapsedTimer m_progressClock;
    std::unique_ptr<ProgressDialog> m_progress;
    std::uint64_t m_progressStep = 0, m_progressSteps = 0;
};

} // namespace velmora
