/*
 * Runs the page that draws up to five table columns in five charts, one step at a time on a shared
 * clock. Button9Click() locks the controls, turns each chosen column into a lane of raw,
 * least-squares or spline values, gives the chart the whole lane with no points shown, and starts
 * m_run. Each due step then calls Timer4Timer() for rows or Timer5Timer() for spline samples,
 * which reveal more points through appendStep(). Every run, finished, aborted or failed, ends in
 * t45e(), which stops the timer and gives the controls back. Charts, selectors, labels and lanes
 * are matched by a number k from 1 to 5.
 */
#include "main/five_schedules_page.h"
#include "main/sample_interval.h"

#include "kvt/kvt.h"
#include "main/charts/chart_readout.h"
#include "main/charts/chart_view.h"
#include "main/charts/series_values.h"
#include "main/main_window.h"
#include "main/message_text.h"
#include "main/page_rules.h"
#include "numeric/cm.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"
#include "ui_five_schedules_page.h"

#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace velmora {

namespace {

// A number as the maximum labels show it: up to 15 significant digits,
// no trailing zeros.
QString numberText(double value) { return QString::number(value, 'g', 15); }

} // namespace

FiveSchedulesPage::FiveSchedulesPage(TForm1 &form, QWidget *parent)
    : Page(form, parent), m_ui(std::make_unique<Ui::FiveSchedulesPage>()),
      m_run(*this, RunControl::Page::Five, {"Timer4", "Timer5"})
{
    m_ui->setupUi(this);
    // The order of the names given to m_run fixes these indexes, and start() is given the same
    // ones: 0 for rows, 1 for a spline.
    Timer4 = m_run.timer(0);
    Timer5 = m_run.timer(1);
    m_run.setSpeed(m_ui->TrackBar4->value());
    // Each timeout performs the steps the clock says are due, then one redraw.
    m_run.setSteps([this] { m_splineRun ? Timer5Timer() : Timer4Timer(); }, [this] { replotCharts(); });

    QFont timeFont = m_ui->Label20->font();
    timeFont.setPixelSize(19);
    m_ui->Label20->setFont(timeFont);

    // The degree label always shows the spinner's position.
    connect(m_ui->UpDown4, &UpDown::positionChanged, m_ui->Label19,
            [this](int position) { m_ui->Label19->setText(QString::number(position)); });
    connect(m_ui->UpDown4, &UpDown::mousePressed, this, &FiveSchedulesPage::UpDown4MouseDown);

    connect(m_ui->Button9, &QPushButton::clicked, this, &FiveSchedulesPage::Button9Click);
    m_run.connectControls(
        m_ui->Button10, m_ui->Button11, [this] { Button10Click(); }, [this] { Button11Click(); });
    onChosen(m_ui->RadioButton8, [this] { RadioButton8Click(); });
    onChosen(m_ui->RadioButton9, [this] { RadioButton9Click(); });
    onChosen(m_ui->RadioButton10, [this] { RadioButton10Click(); });
    connect(m_ui->CheckBox11, &QCheckBox::toggled, this, &FiveSchedulesPage::CheckBox11Click);
    connect(m_ui->TrackBar4, &QSlider::valueChanged, this, &FiveSchedulesPage::TrackBar4Change);

    configureCharts();
    // The labels are watched through eventFilter(), since a QLabel has no clicked signal.
    for (int k = 1; k <= 5; ++k) {
        nameLabel(k)->installEventFilter(this);
        maximumLabel(k)->installEventFilter(this);
    }
    setLabelColor(m_ui->Label17, Qt::black);
    setLabelColor(m_ui->Label19, Qt::black);
}

FiveSchedulesPage::~FiveSchedulesPage() = default;

// Like chart(), nameLabel() and maximumLabel(), gives nullptr for a k outside 1 .. 5.
QComboBox *FiveSchedulesPage::selector(int k) const
{
    QComboBox *boxes[] = {m_ui->ComboBox5, m_ui->ComboBox6, m_ui->ComboBox7, m_ui->ComboBox8, m_ui->ComboBox9};
    return k >= 1 && k <= 5 ? boxes[k - 1] : nullptr;
}

ChartView *FiveSchedulesPage::chart(int k) const
{
    ChartView *charts[] = {m_ui->Chart4, m_ui->Chart5, m_ui->Chart6, m_ui->Chart7, m_ui->Chart8};
    return k >= 1 && k <= 5 ? charts[k - 1] : nullptr;
}

QLabel *FiveSchedulesPage::nameLabel(int k) const
{
    QLabel *labels[] = {m_ui->Label6, m_ui->Label24, m_ui->Label26, m_ui->Label28, m_ui->Label30};
    return k >= 1 && k <= 5 ? labels[k - 1] : nullptr;
}

QLabel *FiveSchedulesPage::maximumLabel(int k) const
{
    QLabel *labels[] = {m_ui->Label7, m_ui->Label25, m_ui->Label27, m_ui->Label29, m_ui->Label31};
    return k >= 1 && k <= 5 ? labels[k - 1] : nullptr;
}

QPushButton *FiveSchedulesPage::constructButton() const { return m_ui->Button9; }
QPushButton *FiveSchedulesPage::stopButton() const { return m_ui->Button10; }
QPushButton *FiveSchedulesPage::abortButton() const { return m_ui->Button11; }

bool FiveSchedulesPage::runPaused() const { return m_ui->Button11->isEnabled(); }

// Refers to the state's own vector, so writing to it changes the state. Unlike the lookups above
// it does not check k, which must be 1 .. 5.
std::vector<double> &FiveSchedulesPage::channel(int k)
{
    MainState &st = state();
    std::vector<double> *arrays[] = {&st.Channel1, &st.Channel2, &st.Channel3, &st.Channel4, &st.Channel5};
    return *arrays[k - 1];
}

// Called once, from the constructor: it adds series to the charts, so a second call would add them
// again. Each chart gets six, of which a run on this page draws only kFirstSeries.
void FiveSchedulesPage::configureCharts()
{
    const QColor further[] = {QColor(255, 128, 0), Qt::green, Qt::black, Qt::blue, Qt::magenta};
    for (int k = 1; k <= 5; ++k) {
        ChartView *c = chart(k);
        const bool dark = k == 1 || k == 3; // Chart4 and Chart6
        c->setBackgroundColor(dark ? QColor(Qt::black) : QColor(Qt::white));
        c->setLegendVisible(false);
        c->setTitleVisible(false);
        c->setZoomAllowed(false);
        c->setPanAllowed(false);
        // The range leaves a margin of 0.02 beyond -1 and 1, so a curve touching either is not
        // drawn on the border.
        c->setValueRange(-1.02, 1.02);
        c->setTimeRange(0.0, 24.0);
        c->setAxisLabelsVisible(ChartView::Axis::Left, false);
        c->setGridStyle(ChartView::Axis::Left, Qt::DashLine);
        c->setAxisLabelsVisible(ChartView::Axis::Bottom, false);
        c->setGridStyle(ChartView::Axis::Bottom, Qt::NoPen);
        c->setAxisLineColor(Qt::red);
        c->addTimeSeries(Qt::yellow, QStringLiteral(" "));
        for (const QColor &color : further)
            c->addTimeSeries(color, QStringLiteral(" "));

        // The name and maximum labels stand over the chart's left edge.
        for (QLabel *label : {nameLabel(k), maximumLabel(k)}) {
            QFont f = label->font();
            f.setPixelSize(17);
            label->setFont(f);
            setLabelColor(label, dark ? Qt::white : Qt::black);
            label->raise();
        }
    }
    // One cursor line across the five charts, each with its own value.
    std::vector<ChartReadout *> readouts;
    for (int k = 1; k <= 5; ++k)
        readouts.push_back(new ChartReadout(chart(k)));
    ChartReadout::link(readouts);
}

// The degree spinner is not covered here. Button9Click() reads its position once before the run
// starts, so turning it later changes only the label.
void FiveSchedulesPage::setChoicesEnabled(bool enabled)
{
    for (int k = 1; k <= 5; ++k)
        selector(k)->setEnabled(enabled);
    m_ui->RadioButton8->setEnabled(enabled);
    m_ui->RadioButton9->setEnabled(enabled);
    m_ui->RadioButton10->setEnabled(enabled);
}

void FiveSchedulesPage::replotCharts()
{
    for (int k = 1; k <= 5; ++k)
        chart(k)->requestReplot();
}

// --- construction -------------------------------------------------------------

void FiveSchedulesPage::Button9Click()
{
    // One run at a time: neither a run of this page nor of another may be
    // going on or paused.
    if (form().runInProgress() || m_run.active())
        return;

    // 1. Nothing that would change the run may be used while it lasts.
    setChoicesEnabled(false);
    m_ui->Button9->setEnabled(false);
    m_run.lock();

    // 2., 3.
    for (int k = 1; k <= 5; ++k)
        chart(k)->clearSeries(kFirstSeries);
    // Clears the labels of all five charts, so a chart whose column is no longer chosen does not
    // keep the name and maximum of an earlier run.
    g5abort();
    replotCharts();
    for (Lane &lane : m_lanes)
        lane = Lane{};

    // Least squares is the fallback when neither RadioButton8 nor RadioButton10 is checked.
    const Smoothing smoothing = m_ui->RadioButton8->isChecked()    ? Smoothing::No
                                : m_ui->RadioButton10->isChecked() ? Smoothing::Spline
                                                                   : Smoothing::Lsm;
    const int degree = m_ui->UpDown4->position();
    MainState &st = state();

    // A construction that cannot go on shows why and gives every control
    // back; the charts handled before keep their labels and axes, none has
    // points.
    const auto fail = [this](const QString &message) {
        // Lanes and charts are emptied before the message box opens, and the controls come back
        // only after it closes, so no new run can be started from this page behind the message. No
        // timer is running yet; Timer4 is passed to t45e() only to share its clean-up. From
        // m_run.lock() on, each early return of this method has to go through t45e(), or the page
        // stays locked.
        for (Lane &lane : m_lanes)
            lane = Lane{};
        for (int k = 1; k <= 5; ++k)
            chart(k)->clearSeries(kFirstSeries);
        form().dialogs().error(this, message);
        t45e(Timer4);
    };

    // 4. Each chosen column in chart order; the last one sets the run's length.
    bool anyChosen = false;
    std::size_t length = 0, progressMaximum = 0;
    for (int k = 1; k <= 5; ++k) {
        QComboBox *box = selector(k);
        // Item 0 is the empty entry, so the items run one ahead of the table: item 3 reads column
        // 2.
        const int item = box->currentIndex();
        if (item <= 0)
            continue; // the empty item, or no item chosen
        CmResult cm;
        try {
            cm = CM(st.Table.column(std::size_t(item - 1)));
        } catch (const InvalidNumberError &e) {
            fail(errorText(e)); // names the cell
            return;
        }
        // The state's count, values and maximum are overwritten for each column, so after the loop
        // they describe the last one handled. What the charts need is therefore kept in the lanes.
        st.PointCount = cm.PointCount();
        if (cm.NoNumber) {
            st.Values = std::move(cm.Values);
            st.NoNumber = true;
            fail(tr("There is no number in column!"));
            return;
        }
        st.ValuesMax = cm.ValuesMax;
        const std::size_t n = cm.PointCount();
        // Taken while cm.Values still holds the column, because each branch below moves it away.
        // This maximum goes into the label and describes the raw column even when a smoothed curve
        // is drawn; lane.max comes from the drawn values and goes to the chart.
        const double columnMax = kvt::Maxm(cm.Values, n);

        Lane &lane = m_lanes[std::size_t(k - 1)];
        // The chart reads the lane's values in place; the state's channel
        // keeps its own copy of the values drawn (a spline's samples are
        // computed where they are drawn, not stored).
        std::vector<double> &stored = channel(k);
        switch (smoothing) {
        case Smoothing::No: {
            // The lane owns this vector through a shared pointer, while the state's Values and the
            // channel each receive a separate copy. Reusing st.Values for the next column
            // therefore leaves this chart untouched.
            auto values = std::make_shared<std::vector<double>>(std::move(cm.Values));
            values->resize(n);
            st.Values = *values;
            stored = *values;
            lane.max = kvt::Maxa(*values, n);
            lane.values = std::make_shared<const ArrayValues>(std::move(values));
            break;
        }
        case Smoothing::Lsm: {
            // smoothValues() works on the state: it takes the column from st.Values and leaves the
            // fitted curve in st.Lsm.LsmValues.
            st.Values = std::move(cm.Values);
            try {
                smoothValues(st, false, degree);
            } catch (const FitError &e) {
                fail(errorText(e));
                return;
            }
            // A copy, because the fit of the next chosen column replaces the one in the state.
            auto values = std::make_shared<std::vector<double>>(st.Lsm.LsmValues);
            values->resize(n);
            stored = *values;
            lane.max = kvt::Maxa(*values, n);
            lane.values = std::make_shared<const ArrayValues>(std::move(values));
            break;
        }
        case Smoothing::Spline: {
            st.Values = std::move(cm.Values);
            // One value gives no interval to interpolate over, so the whole construction fails
            // with its own message.
            if (st.Values.size() < 2) {
                fail(singleValueSplineMessage(n));
                return;
            }
            std::shared_ptr<SplineResult> sp;
            try {
                // The result is held by a shared pointer because the lane's SplineSamples goes on
                // reading from it during the run. The progress callback lets the user cancel,
                // which arrives here as SmoothingCancelled.
                sp = std::make_shared<SplineResult>(
                    spline(st.Values, false, smoothingProgress(form().dialogs(), this, m_progressDelayMs)));
            } catch (const SmoothingCancelled &) {
                // Cancelled in the progress dialog: back to idle, no message.
                for (Lane &l : m_lanes)
                    l = Lane{};
                for (int c = 1; c <= 5; ++c)
                    chart(c)->clearSeries(kFirstSeries);
                t45e(Timer4);
                return;
            }
            // The state keeps the spline's count and maxima.
            SplineResult kept;
            // Only these three fields are copied. The bulk of the result stays in sp with the lane
            // and is not duplicated in the state.
            kept.SplineCount = sp->SplineCount;
            kept.SplineMax = sp->SplineMax;
            kept.SplineDerivMax = sp->SplineDerivMax;
            storeSplineResult(st, std::move(kept));
            // Drops what an earlier run without a spline stored in this channel, which would no
            // longer match the chart.
            stored.clear();
            // The lane draws the values: their extremes are all it keeps.
            std::vector<SampleRange>().swap(sp->DerivBlocks);
            // Has to be read before sp is moved into SplineSamples in the next statement. The swap
            // above frees the derivative blocks at once, where clear() would keep their capacity.
            lane.max = sp->SplineMax;
            lane.values = std::make_shared<const SplineSamples>(std::move(sp), false);
            break;
        }
        }
        // Counts drawn points: rows for raw and least-squares values, samples for a spline.
        lane.size = lane.values->size();
        lane.chosen = true;
        // The suffix tells the smoothing: a column "P" is described as "P" when raw, "P-L3" for
        // least squares of degree 3 and "P-S" for a spline. For a spline the step between points
        // is a fraction of a row, 1 / kSplineSubPoints.
        describeTimeSeries(chart(k), kFirstSeries,
                           box->itemText(item) + (smoothing == Smoothing::Lsm      ? QStringLiteral("-L%1").arg(degree)
                                                  : smoothing == Smoothing::Spline ? QStringLiteral("-S")
                                                                                   : QString()),
                           lane.max, smoothing == Smoothing::Spline ? 1.0 / kSplineSubPoints : 1.0);
        // The run shows the lane's values one step at a time.
        chart(k)->setSeriesValues(kFirstSeries, lane.values, lane.max, 0.0, 1.0, 0);

        nameLabel(k)->setText(box->itemText(item));
        maximumLabel(k)->setText(numberText(columnMax));
        const std::size_t points = lane.size;
        // Without a spline the axis ends at the index of the last point, so 100 rows give 0 .. 99.
        // With a spline it ends at the number of samples.
        chart(k)->setAxisMaximum(ChartView::Axis::Bottom,
                                 smoothing == Smoothing::Spline ? double(points) : double(points) - 1.0);
        anyChosen = true;
        length = points;
        // Kept in rows even for a spline, because the progress bar counts rows in both kinds of
        // run.
        progressMaximum = n;
    }

    // 5. No column chosen: back to idle at once.
    if (!anyChosen) {
        t45e(Timer4);
        return;
    }

    // 6., 7.
    m_ui->ProgressBar4->setMaximum(progressValue(progressMaximum));
    // Set before the run starts, since the step callback given to setSteps() picks Timer4Timer()
    // or Timer5Timer() by this flag, and each of the two returns at once when the flag is not its
    // own.
    m_splineRun = smoothing == Smoothing::Spline;
    st.FiveSplineRun = m_splineRun;
    m_run.start(length, m_ui->TrackBar4->value(), m_splineRun ? 1 : 0);

    // 8.
    m_ui->Button10->setEnabled(true);
    m_ui->Button11->setEnabled(true);
}

// --- animation ----------------------------------------------------------------

void FiveSchedulesPage::appendStep(std::size_t index)
{
    // The chart already holds the whole lane, so a step only raises the number of points shown and
    // copies no values. Index 0 shows one point; a lane of 50 values in a run of 80 steps stays at
    // 50 from index 49 on.
    for (int k = 1; k <= 5; ++k) {
        const Lane &lane = m_lanes[std::size_t(k - 1)];
        // A shorter column's chart stops at its own end.
        if (lane.chosen && index < lane.size)
            chart(k)->setShownPoints(kFirstSeries, index + 1);
    }
}

void FiveSchedulesPage::applySpeed() { m_run.setSpeed(m_ui->TrackBar4->value()); }

// Performs one step of a raw or least-squares run, in which the cursor is a row index.
void FiveSchedulesPage::Timer4Timer()
{
    if (!m_run.active() || m_splineRun)
        return; // a stray tick after the run never draws
    m_ui->ProgressBar4->setValue(progressValue(m_run.cursor()));
    // The slider is read again at each step, so the run follows it while it is moved.
    applySpeed();
    m_ui->Label20->setText(tr("T= %1 s.").arg(elapsedSeconds(m_run.cursor())));
    appendStep(m_run.cursor());
    // The last point has been revealed by now, and the replot inside t45e() brings it to the
    // screen. The progress bar is reset here because t45e() does not touch it.
    if (m_run.lastStep()) {
        t45e(Timer4);
        m_ui->ProgressBar4->setValue(0);
    }
    m_run.advance();
}

// Performs one step of a spline run. The cursor counts samples, and a step reveals
// kSplineSubPoints of them, one row's worth.
void FiveSchedulesPage::Timer5Timer()
{
    if (!m_run.active() || !m_splineRun)
        return;
    // Integer division turns the sample index into its row, the unit in which the bar's maximum
    // was set.
    m_ui->ProgressBar4->setValue(progressValue(m_run.cursor() / kSplineSubPoints));
    applySpeed();
    m_ui->Label20->setText(tr("T= %1 s.").arg(elapsedSeconds(m_run.cursor(), splineSamplesPerRow)));
    // The inner loop does not look at the run's limit. If a block reaches beyond the samples,
    // appendStep() ignores the indexes past each lane's end.
    for (std::size_t s = 0; s < kSplineSubPoints; ++s) {
        appendStep(m_run.cursor());
        m_run.advance();
    }
    // The cursor moves by whole blocks and may step over the limit, so the test is >= and not
    // equality.
    if (m_run.cursor() >= m_run.limit()) {
        t45e(Timer5);
        m_ui->ProgressBar4->setValue(0);
    }
}

// Returns the page to idle after a run or a failed construction: the timer stops, the run ends,
// and the construct buttons and choices come back while stop and abort go off. Curves and labels
// stay, so a finished run remains readable. The progress bar, the time label and the stop button's
// caption are left to the caller.
void FiveSchedulesPage::t45e(QTimer *timer)
{
    if (timer)
        timer->stop();
    m_run.end();
    // Button9, consGraph (while SeriesNo <= 5), Button5 and Button6 come back
    // unless a run of another page is going on.
    form().enableConstructButtons();
    m_ui->Button10->setEnabled(false);
    m_ui->Button11->setEnabled(false);
    setChoicesEnabled(true);
    replotCharts();
}

void FiveSchedulesPage::Button10Click()
{
    // One button both pauses and resumes, so its caption is switched at each press.
    m_run.pauseOrResume();
    m_run.toggleCaption();
}

void FiveSchedulesPage::Button11Click()
{
    // Stops the timer that belongs to the current kind of run, by the same flag that chose it at
    // the start.
    t45e(m_splineRun ? Timer5 : Timer4);
    // Abort may be pressed during a pause, when the stop button shows its other caption; the next
    // run has to begin with the normal one.
    m_run.resetCaption();
    m_ui->ProgressBar4->setValue(0);
    for (int k = 1; k <= 5; ++k)
        chart(k)->clearSeries(kFirstSeries);
    m_ui->Label20->setText(tr("T= 0 s."));
    g5abort();
    replotCharts();
}

void FiveSchedulesPage::clearCharts()
{
    // Clears every series of each chart, where starting or aborting a run clears only
    // kFirstSeries. It does not end a run that is going on.
    for (int k = 1; k <= 5; ++k)
        chart(k)->clearAllSeries();
    g5abort();
    m_ui->Label20->setText(tr("T= 0 s."));
    for (int k = 1; k <= 5; ++k)
        chart(k)->replotNow();
}

void FiveSchedulesPage::g5abort()
{
    for (QLabel *label : {m_ui->Label6, m_ui->Label7, m_ui->Label24, m_ui->Label25, m_ui->Label26, m_ui->Label27,
                          m_ui->Label28, m_ui->Label29, m_ui->Label30, m_ui->Label31})
        label->clear();
}

// --- labels and small handlers ------------------------------------------------

void FiveSchedulesPage::showPair(int k)
{
    // Builds the message from the labels as they stand: a name "P" with the maximum 12.5 gives "P"
    // on the first line and "P max = 12.5" below it.
    const QString name = nameLabel(k)->text();
    form().dialogs().information(this, name + QStringLiteral("\n\r") + name + QStringLiteral(" max = ") +
                                           maximumLabel(k)->text());
}

void FiveSchedulesPage::Label7Click() { showPair(1); }
void FiveSchedulesPage::Label25Click() { showPair(2); }
void FiveSchedulesPage::Label27Click() { showPair(3); }
void FiveSchedulesPage::Label29Click() { showPair(4); }
// The fifth handler is named after the chart's name label and the other four after maximum labels,
// but eventFilter() calls each of them for both labels of its chart.
void FiveSchedulesPage::Label30Click() { showPair(5); }

bool FiveSchedulesPage::eventFilter(QObject *watched, QEvent *event)
{
    // The event type is tested first, which makes the cast to QMouseEvent valid.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        for (int k = 1; k <= 5; ++k) {
            if (watched != nameLabel(k) && watched != maximumLabel(k))
                continue;
            switch (k) {
            case 1:
                Label7Click();
                break;
            case 2:
                Label25Click();
                break;
            case 3:
                Label27Click();
                break;
            case 4:
                Label29Click();
                break;
            default:
                Label30Click();
                break;
            }
            // Consumes the release on a watched label; other events go on to the base class.
            return true;
        }
    }
    return Page::eventFilter(watched, event);
}

// The degree matters to least squares only, so the spinner is disabled and its two labels greyed
// for raw values, as RadioButton10Click() does for a spline.
void FiveSchedulesPage::RadioButton8Click()
{
    m_ui->UpDown4->setEnabled(false);
    setLabelColor(m_ui->Label17, greyTextColor());
    setLabelColor(m_ui->Label19, greyTextColor());
}

void FiveSchedulesPage::RadioButton9Click()
{
    m_ui->UpDown4->setEnabled(true);
    setLabelColor(m_ui->Label17, Qt::black);
    setLabelColor(m_ui->Label19, Qt::black);
}

void FiveSchedulesPage::RadioButton10Click()
{
    m_ui->UpDown4->setEnabled(false);
    setLabelColor(m_ui->Label17, greyTextColor());
    setLabelColor(m_ui->Label19, greyTextColor());
}

// Brings the label up to date on a press itself, without waiting for positionChanged.
void FiveSchedulesPage::UpDown4MouseDown() { m_ui->Label19->setText(QString::number(m_ui->UpDown4->position())); }

void FiveSchedulesPage::TrackBar4Change()
{
    // Passes the new speed on at once, even between two steps or with no run going on.
    applySpeed();
    m_ui->Label21->setText(tr("%1 ms/p").arg(m_ui->TrackBar4->value()));
}

void FiveSchedulesPage::CheckBox11Click()
{
    const int width = m_ui->CheckBox11->isChecked() ? 2 : 1;
    for (int k = 1; k <= 5; ++k)
        chart(k)->setLineWidth(kFirstSeries, width);
}

// --- layout -------------------------------------------------------------------

void FiveSchedulesPage::layoutPage()
{
    ChartView *first = m_ui->Chart4;
    // 204 pixels of the page's width are kept free of the charts; a page narrower than that gives
    // a width of 0, not a negative one.
    const int w = std::max(0, width() - 204);
    const int h = height() / 5;
    // The first chart keeps its own top and the later ones follow with one pixel between them. A
    // height of 603 gives h = 120 and tops at 120, 241, 362 and 483.
    const int tops[] = {first->y(), h, 2 * h + 1, 3 * h + 2, 4 * h + 3};
    for (int k = 1; k <= 5; ++k) {
        ChartView *c = chart(k);
        c->setGeometry(c->x(), tops[k - 1], w, h);
        nameLabel(k)->move(nameLabel(k)->x(), tops[k - 1]);
        // The maximum stands 25 pixels below the name, over the same chart.
        maximumLabel(k)->move(maximumLabel(k)->x(), tops[k - 1] + 25);
    }
}

void FiveSchedulesPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutPage();
}

void FiveSchedulesPage::applySettings(const FiveSettings &settings)
{
    // Settings without a smoothing leave the current choice as it is, while the five selectors are
    // set in any case. The numbers are selector items, so 0 means no column.
    if (settings.smoothing)
        checkSmoothing(*settings.smoothing, m_ui->RadioButton8, m_ui->RadioButton9, m_ui->RadioButton10);
    for (int k = 1; k <= 5; ++k)
        selector(k)->setCurrentIndex(settings.columns[std::size_t(k - 1)]);
}

// A disabled Construct (during a run) is not pressed.
void FiveSchedulesPage::construct() { m_ui->Button9->click(); }

// Goes through the slider, which keeps the value within its range and, when it changes, updates
// the run's speed and the "ms/p" label through TrackBar4Change().
void FiveSchedulesPage::setSpeed(int msPerPoint) { m_ui->TrackBar4->setValue(msPerPoint); }

} // namespace velmora
