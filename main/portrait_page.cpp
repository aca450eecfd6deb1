#include "main/portrait_page.h"
#include "main/sample_interval.h"

#include "kvt/kvt.h"
#include "main/charts/chart_readout.h"
#include "main/charts/chart_view.h"
#include "main/charts/portrait_curve.h"
#include "main/charts/series_values.h"
#include "main/main_window.h"
#include "main/message_text.h"
#include "main/page_rules.h"
#include "main/up_down.h"
#include "numeric/cm.h"
#include "numeric/graphspostr.h"
#include "numeric/lsm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <optional>

namespace velmora {

namespace {

constexpr int kSeries = 0;         // the portrait's one series
constexpr int kRed = 0, kBlue = 1; // the strip chart's two
// Spline samples one tick draws: the interval's 50th, on the data node, is
// passed over.
constexpr int kAnimatedSplinePoints = 49;
constexpr int kLabelPixels = 19;

} // namespace

PortraitPage::PortraitPage(TForm1 &form, RunControl::Page owner, const char *timerName, QWidget *parent)
    : Page(form, parent), m_run(*this, owner, {timerName})
{
    m_run.setSteps([this] { step(); }, [this] { replot(); });
}

void PortraitPage::configure(const PortraitControls &controls, const PortraitRecord &record)
{
    m_c = controls;
    m_record = record;
    m_run.setSpeed(m_c.speed->value());

    configurePortraitChart(m_c.portrait);
    configureStripChart(m_c.strip);
    new ChartReadout(m_c.portrait);
    new ChartReadout(m_c.strip);
    for (QLabel *label : {m_c.redLabel, m_c.blueLabel, m_c.timeLabel}) {
        QFont f = label->font();
        f.setPixelSize(kLabelPixels);
        label->setFont(f);
    }
    setLabelColor(m_c.redLabel, Qt::red);
    setLabelColor(m_c.blueLabel, Qt::blue);

    // The degree label always shows the spinner's position.
    connect(m_c.degree, &UpDown::positionChanged, m_c.degreeValue,
            [this](int position) { m_c.degreeValue->setText(QString::number(position)); });
    connect(m_c.degree, &UpDown::mousePressed, this, &PortraitPage::degreePressed);

    connect(m_c.construct, &QPushButton::clicked, this, &PortraitPage::constructPortrait);
    m_run.connectControls(
        m_c.stop, m_c.abort, [this] { pauseOrResume(); }, [this] { abortRun(); });
    onChosen(m_c.lsm, [this] { lsmChosen(); });
    onChosen(m_c.spline, [this] { splineChosen(); });
    connect(m_c.animate, &QCheckBox::toggled, this, &PortraitPage::animateToggled);
    for (QCheckBox *box : {m_c.fatPortrait, m_c.fatRed, m_c.fatBlue})
        connect(box, &QCheckBox::toggled, this, &PortraitPage::lineWidthsChanged);
    connect(m_c.speed, &QSlider::valueChanged, this, &PortraitPage::speedChanged);
    connect(m_c.portrait, &ChartView::zoomed, this, [this] { zoomChanged(true); });
    connect(m_c.portrait, &ChartView::undoZoomed, this, [this] { zoomChanged(false); });
}

// --- construction -------------------------------------------------------------

void PortraitPage::show(QLabel *label, const QString &text) { m_pendingLabels.emplace_back(label, text); }

bool PortraitPage::longConstruction() const { return m_progressDelayMs <= 0 || state().TableRows >= m_longRows; }

bool PortraitPage::runLong(const std::function<void()> &work, const std::atomic<std::uint64_t> *parts)
{
    // A short table is read and smoothed well within the delay: at once,
    // without a thread.
    if (!longConstruction()) {
        work();
        m_progressStep += parts ? parts->load() : 1;
        return true;
    }
    auto done = std::async(std::launch::async, [&work] { work(); });
    bool cancelled = false;
    bool finished = false;
    std::uint64_t shown = 0; // parts shown as steps
    for (;;) {
        if (!m_progress && m_progressClock.elapsed() >= m_progressDelayMs)
            m_progress = form().dialogs().progress(this, tr("Construction"), tr("Reading and smoothing ..."));
        const std::uint64_t partsDone = parts ? parts->load() : 0;
        if (m_progress && !cancelled) {
            bool go = m_progress->update(m_progressStep + shown, m_progressSteps);
            while (go && shown < partsDone)
                go = m_progress->update(m_progressStep + ++shown, m_progressSteps);
            cancelled = !go;
        }
        if (finished)
            break;
        if (done.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) {
            if (!parts)
                break;
            finished = true; // one more pass shows the last parts
        }
    }
    m_progressStep += parts ? parts->load() : 1;
    done.get(); // the work's exception, if any
    return !cancelled;
}

bool PortraitPage::readColumn(int index, const QString &name, QLabel *maximumLabel, bool lsm, bool &cancelled,
                              std::shared_ptr<const SplineResult> &splined)
{
    MainState &st = state();
    CmResult column;
    if (!runLong([&] { column = columnNumbers(st, index); })) {
        cancelled = true;
        return false;
    }
    if (!takeColumn(*this, std::move(column)))
        return false;
    show(maximumLabel, maximumLabelText(name, kvt::Maxm(st.Values, st.PointCount)));
    const int degree = m_c.degree->position();
    if (lsm) {
        if (!runLong([&] { smoothValues(st, false, degree); })) {
            cancelled = true;
            return false;
        }
        return true;
    }
    if (st.Values.size() < 2) {
        form().dialogs().error(this, singleValueSplineMessage(st.PointCount));
        return false;
    }
    // The spline's samples are computed where the charts draw them: the
    // page keeps its coefficients, the state its count and maxima.
    std::shared_ptr<SplineResult> made;
    if (!runLong([&] { made = std::make_shared<SplineResult>(spline(st.Values, false)); })) {
        cancelled = true;
        return false;
    }
    SplineResult kept;
    kept.SplineCount = made->SplineCount;
    kept.SplineMax = made->SplineMax;
    kept.SplineDerivMax = made->SplineDerivMax;
    storeSplineResult(st, std::move(kept));
    splined = std::move(made);
    return true;
}

// What one column's reading and smoothing made off the window's thread; the
// exceptions are thrown where reading the columns one after the other would
// throw them.
struct PortraitPage::ColumnWork {
    CmResult column;
    std::exception_ptr readError;
    std::optional<LsmResult> fit;
    std::shared_ptr<SplineResult> splined;
    std::exception_ptr smoothError;

    // Reads and smooths column `index` of the table (no widgets, no state
    // written); counts its two parts in `parts`, however it ends.
    void make(const MainState &st, int index, bool lsm, int degree, std::atomic<std::uint64_t> &parts)
    {
        struct Count {
            std::atomic<std::uint64_t> &parts;
            std::uint64_t left = 2;
            void one()
            {
                ++parts;
                --left;
            }
            ~Count() { parts += left; }
        } count{parts};
        try {
            column = columnNumbers(st, index);
        } catch (...) {
            readError = std::current_exception();
            return;
        }
        count.one();
        if (column.NoNumber)
            return;
        try {
            if (lsm)
                fit = mnk(column.Values, degree);
            else if (column.Values.size() >= 2)
                splined = std::make_shared<SplineResult>(spline(column.Values, false));
        } catch (...) {
            smoothError = std::current_exception();
        }
    }
};

bool PortraitPage::takeColumnWork(ColumnWork &work, const QString &name, QLabel *maximumLabel, bool lsm,
                                  std::shared_ptr<const SplineResult> &splined)
{
    MainState &st = state();
    if (work.readError)
        std::rethrow_exception(work.readError);
    if (!takeColumn(*this, std::move(work.column)))
        return false;
    show(maximumLabel, maximumLabelText(name, kvt::Maxm(st.Values, st.PointCount)));
    if (!lsm && st.Values.size() < 2) {
        form().dialogs().error(this, singleValueSplineMessage(st.PointCount));
        return false;
    }
    if (work.smoothError)
        std::rethrow_exception(work.smoothError);
    if (lsm) {
        storeLsmResult(st, std::move(*work.fit));
        return true;
    }
    SplineResult kept;
    kept.SplineCount = work.splined->SplineCount;
    kept.SplineMax = work.splined->SplineMax;
    kept.SplineDerivMax = work.splined->SplineDerivMax;
    storeSplineResult(st, std::move(kept));
    splined = std::move(work.splined);
    return true;
}

bool PortraitPage::readBothColumns(int columnX, const QString &nameX, int columnY, const QString &nameY, bool lsm,
                                   bool &cancelled, std::shared_ptr<const SplineResult> &splineX,
                                   std::shared_ptr<const SplineResult> &splineY, std::size_t &rows)
{
    MainState &st = state();
    const int degree = m_c.degree->position();
    ColumnWork x, y;
    std::atomic<std::uint64_t> parts{0};
    const bool ran = runLong(
        [&] {
            // X on a thread of its own while this one does Y.
            auto other = std::async(std::launch::async, [&] { x.make(st, columnX, lsm, degree, parts); });
            y.make(st, columnY, lsm, degree, parts);
            other.wait();
        },
        &parts);
    if (!ran) {
        cancelled = true;
        return false;
    }
    if (!takeColumnWork(x, nameX, m_c.redLabel, lsm, splineX))
        return false;
    keepColumn(splineX.get(), st.PseudoX, st.PseudoXMax);
    show(m_c.timeLabel, timeLabelText(lsm ? elapsedSeconds(st.PointCount)
                                          : elapsedSeconds(st.Spline.SplineCount, splineSamplesPerRow)));
    rows = st.PointCount;
    if (!takeColumnWork(y, nameY, m_c.blueLabel, lsm, splineY))
        return false;
    keepColumn(splineY.get(), st.PseudoY, st.PseudoYMax);
    rows = std::min(rows, st.PointCount);
    return true;
}

void PortraitPage::keepColumn(const SplineResult *splined, std::vector<double> &into, double &max)
{
    const MainState &st = state();
    if (splined) {
        // No samples are stored: the largest of them is the spline's own.
        TArray().swap(into);
        max = splined->SplineMax;
        return;
    }
    const std::size_t n = st.PointCount;
    into.assign(n, 0.0);
    graphspostr(into, st.Lsm.LsmValues, n);
    max = kvt::Maxa(into, n);
}

void PortraitPage::constructPortrait()
{
    // One run at a time: nothing may change the arrays and the cursor of a
    // run in progress (every Construct button is disabled meanwhile).
    if (form().runInProgress())
        return;
    MainState &st = state();
    const bool lsm = m_c.lsm->isChecked();
    const bool two = twoColumns();
    const int columnX = m_c.columnX->currentIndex();
    const int columnY = two ? m_c.columnY->currentIndex() : columnX;
    const QString nameX = m_c.columnX->itemText(columnX);
    const QString nameY = two ? m_c.columnY->itemText(columnY) : nameX;
    const QString title = two ? nameY + QStringLiteral(" (") + nameX + QStringLiteral(")")
                              : nameX + (lsm ? QStringLiteral("-LSM") : QStringLiteral("-Spline"));

    // Undoing the zoom redraws the chart: only when there is one to undo.
    if (m_c.portrait->isZoomed())
        m_c.portrait->undoZoom();
    m_run.setSpeed(m_c.speed->value());
    m_c.lsm->setEnabled(false);
    m_c.spline->setEnabled(false);
    m_pendingLabels.clear();
    m_progressClock.start();
    m_progressStep = 0;
    // A long spline construction drawn at once prepares its portrait's
    // curve off the window's thread as well, before the page changes: one
    // more step.
    // A least-squares one normalises its fit and prepares its curve there
    // once the page has let the old points go (their arrays take the new
    // ones): a step past the point of return, which a Cancel does not stop.
    const bool prepareCurve = !m_c.animate->isChecked() && longConstruction();
    m_progressSteps = (two ? 4 : 2) + (prepareCurve ? 1 : 0);
    // Either curve is prepared for the view it will be drawn at: the
    // portrait's home view (the zoom is undone above), so the first paint
    // only copies the tiles of its raster.
    const CurveTarget target = prepareCurve ? m_c.portrait->curveTarget(kSeries) : CurveTarget();
    struct ProgressEnd {
        std::unique_ptr<ProgressDialog> &dialog;
        ~ProgressEnd() { dialog.reset(); }
    } progressEnd{m_progress};

    std::size_t rows = 0;
    bool read = false;
    bool cancelled = false;
    // The splines of the X column and of the Y column (the same with one).
    std::shared_ptr<const SplineResult> splineX, splineY;
    // A spline's portrait points, and their curve prepared beforehand.
    std::shared_ptr<const ScaledPoints> splinePoints;
    PreparedCurve prepared;
    try {
        // A long table is read column after column: the state lets each
        // column's old arrays go as it takes the new ones, and one column's
        // working memory is held at a time.
        if (two && st.TableRows >= m_parallelRows && st.TableRows < m_longRows) {
            read = readBothColumns(columnX, nameX, columnY, nameY, lsm, cancelled, splineX, splineY, rows);
        } else {
            read = readColumn(columnX, nameX, m_c.redLabel, lsm, cancelled, splineX);
            if (read) {
                if (two)
                    keepColumn(splineX.get(), st.PseudoX, st.PseudoXMax);
                show(m_c.timeLabel, timeLabelText(lsm ? elapsedSeconds(st.PointCount)
                                                      : elapsedSeconds(st.Spline.SplineCount, splineSamplesPerRow)));
                rows = st.PointCount;
                if (two)
                    read = readColumn(columnY, nameY, m_c.blueLabel, lsm, cancelled, splineY);
                else
                    show(m_c.blueLabel, QStringLiteral("d(") + nameX + QStringLiteral(")"));
            }
            if (read && two) {
                keepColumn(splineY.get(), st.PseudoY, st.PseudoYMax);
                rows = std::min(rows, st.PointCount);
            }
        }
        if (read && !lsm) {
            // The two columns' splines, sampled where drawn (columns of
            // different lengths end with the shorter one), or the column's
            // spline against its derivative.
            const auto samplesX = std::make_shared<const SplineSamples>(splineX, false);
            splinePoints =
                two ? std::make_shared<const ScaledPoints>(
                          samplesX, st.PseudoXMax, std::make_shared<const SplineSamples>(splineY, false), st.PseudoYMax)
                    : std::make_shared<const ScaledPoints>(samplesX, splineX->SplineMax,
                                                           std::make_shared<const SplineSamples>(splineX, true),
                                                           splineX->SplineDerivMax);
            if (prepareCurve &&
                !runLong([&] { prepared = PortraitCurve::prepare(splinePoints, splinePoints->size(), target); })) {
                read = false;
                cancelled = true;
            }
        }
    } catch (const InvalidNumberError &e) {
        form().dialogs().error(this, errorText(e));
        read = false;
    } catch (const FitError &e) {
        form().dialogs().error(this, errorText(e));
        read = false;
    }
    if (!read) {
        // A failed pseudo-phase construction leaves its charts empty under
        // the new title and shows what was read; a cancelled one, like the
        // phase portrait's failure, leaves the page as it was.
        if (two && !cancelled) {
            m_c.portrait->setSeriesTitle(kSeries, title);
            emptyCharts();
            for (const auto &[label, text] : m_pendingLabels)
                label->setText(text);
            replot();
        }
        m_pendingLabels.clear();
        giveControlsBack();
        return;
    }

    for (const auto &[label, text] : m_pendingLabels)
        label->setText(text);
    m_pendingLabels.clear();
    // No run is going on (see above), so the page's points are free.  The
    // charts let the old points go first: their arrays take the new ones.
    emptyCharts();
    m_points.clear();
    {
        // The read-out's names, normalisers and times of the two quantities.
        const QString smoothed = lsm ? QStringLiteral("-LSM") : QStringLiteral("-Spline");
        const QString xName = nameX + smoothed;
        const QString yName = two ? nameY + smoothed : QStringLiteral("d(") + xName + QStringLiteral(")");
        const double xMax = two ? st.PseudoXMax : lsm ? st.Lsm.LsmMax : splineX->SplineMax;
        const double yMax = two ? st.PseudoYMax : lsm ? st.Lsm.LsmDerivMax : splineX->SplineDerivMax;
        const double steps = lsm ? 1.0 : 1.0 / double(kSplineSubPoints);
        describeCurve(m_c.portrait, kSeries, xName, xMax, yName, yMax, steps);
        describeTimeSeries(m_c.strip, kRed, xName, xMax, steps);
        describeTimeSeries(m_c.strip, kBlue, yName, yMax, steps);
    }
    std::size_t count = 0;
    if (lsm) {
        const std::vector<double> *valuesX = nullptr, *valuesY = nullptr;
        double maxX = 0.0, maxY = 0.0;
        if (two) {
            // Columns of different lengths: the portrait ends with the shorter one.
            count = std::min(st.PseudoX.size(), st.PseudoY.size());
            valuesX = &st.PseudoX;
            valuesY = &st.PseudoY;
            maxX = st.PseudoXMax;
            maxY = st.PseudoYMax;
        } else {
            count = st.PointCount;
            valuesX = &st.Lsm.LsmValues;
            valuesY = &st.Lsm.LsmDerivs;
            maxX = st.Lsm.LsmMax;
            maxY = st.Lsm.LsmDerivMax;
        }
        count = std::min({count, valuesX->size(), valuesY->size()});
        m_points.prepare(count);
        const auto fill = [&] {
            normalise(*valuesX, count, maxX, *m_points.x);
            normalise(*valuesY, count, maxY, *m_points.y);
            m_points.setArrays(count);
        };
        if (prepareCurve) {
            runLong([&] {
                fill();
                m_points.prepared =
                    std::make_shared<PreparedCurve>(PortraitCurve::prepare(m_points.curve, m_points.count, target));
            });
        } else {
            fill();
        }
    } else {
        m_points.setPoints(splinePoints);
        if (!prepared.empty())
            m_points.prepared = std::make_shared<PreparedCurve>(std::move(prepared));
    }
    count = m_points.size();
    m_c.progress->setMaximum(progressValue(two ? rows : count));
    m_c.portrait->setSeriesTitle(kSeries, title);
    m_c.strip->setAxisMaximum(ChartView::Axis::Bottom, double(count));

    if (m_c.animate->isChecked()) {
        m_runSpline = !lsm;
        // An animated spline run leaves its sample count in PointCount.
        if (!lsm)
            st.PointCount = count;
        m_c.degree->setEnabled(false);
        m_c.animate->setEnabled(false);
        m_c.stop->setEnabled(true);
        m_c.abort->setEnabled(true);
        m_run.start(count, m_c.speed->value());
    } else {
        drawPortraitPoints(m_c.portrait, m_c.strip, m_points);
        m_points.clear();
        st.CurIndex = count;
        giveControlsBack();
    }
    replot();

    *m_record.built = true;
    *m_record.columnX = columnX;
    if (m_record.columnY)
        *m_record.columnY = columnY;
    *m_record.smoothing = lsm ? Smoothing::Lsm : Smoothing::Spline;
    *m_record.degree = m_c.degreeValue->text().toInt();
    form().workspace().constructed();
}

void PortraitPage::giveControlsBack(bool runEnded)
{
    // The phase portrait's spinner comes back at the end of every run and
    // otherwise keeps what the smoothing choice gave it.
    if (twoColumns())
        m_c.degree->setEnabled(m_c.lsm->isChecked());
    else if (runEnded)
        m_c.degree->setEnabled(true);
    m_c.animate->setEnabled(true);
    m_c.stop->setEnabled(false);
    m_c.abort->setEnabled(false);
    m_c.progress->setValue(0);
    m_c.lsm->setEnabled(true);
    m_c.spline->setEnabled(true);
    // Every Construct button comes back unless a run of another page holds
    // them.
    form().enableConstructButtons();
}

// --- the run ------------------------------------------------------------------------

void PortraitPage::step()
{
    if (!m_run.active())
        return;
    if (m_runSpline) {
        for (int sub = 0; sub < kAnimatedSplinePoints; ++sub) {
            drawPortraitPoint(m_c.portrait, m_c.strip, m_points, m_run.cursor());
            m_run.advance();
        }
        m_c.timeLabel->setText(timeLabelText(elapsedSeconds(m_run.cursor(), splineSamplesPerRow)));
    } else {
        drawPortraitPoint(m_c.portrait, m_c.strip, m_points, m_run.cursor());
        m_c.timeLabel->setText(timeLabelText(elapsedSeconds(m_run.cursor())));
    }
    QProgressBar *bar = m_c.progress;
    const int progress = twoColumns() ? bar->value() + 1 : progressValue(m_run.cursor());
    bar->setValue(std::min(progress, bar->maximum()));
    if (m_run.lastStep())
        finishRun();
    m_run.advance();
}

void PortraitPage::finishRun()
{
    m_run.end();
    m_points.clear();
    giveControlsBack(true);
}

void PortraitPage::pauseOrResume()
{
    m_run.pauseOrResume();
    m_run.toggleCaption();
}

void PortraitPage::abortRun()
{
    m_run.end();
    m_points.clear();
    emptyCharts();
    m_c.portrait->setSeriesTitle(kSeries, QStringLiteral(" "));
    m_c.redLabel->clear();
    m_c.blueLabel->clear();
    m_run.resetCaption();
    m_c.timeLabel->setText(timeLabelText(0));
    giveControlsBack(true);
    replot();
}

void PortraitPage::emptyCharts()
{
    m_c.portrait->clearSeries(kSeries);
    m_c.strip->clearSeries(kRed);
    m_c.strip->clearSeries(kBlue);
}

void PortraitPage::clearCharts()
{
    emptyCharts();
    m_c.portrait->setSeriesTitle(kSeries, QStringLiteral(" "));
    m_c.redLabel->clear();
    m_c.blueLabel->clear();
    m_c.timeLabel->setText(timeLabelText(0));
    m_c.portrait->replotNow();
    m_c.strip->replotNow();
}

void PortraitPage::replot()
{
    // The strip chart first: a long portrait's raster is meanwhile built on
    // the pool (see PortraitCurve::setSource), and its redraw takes it.
    m_c.strip->requestReplot();
    m_c.portrait->requestReplot();
}

// --- options ----------------------------------------------------------------------

void PortraitPage::lsmChosen()
{
    setLabelColor(m_c.degreeValue, Qt::black);
    setLabelColor(m_c.degreeCaption, Qt::black);
    m_c.degree->setEnabled(true);
}

void PortraitPage::splineChosen()
{
    setLabelColor(m_c.degreeValue, greyTextColor());
    setLabelColor(m_c.degreeCaption, greyTextColor());
    m_c.degree->setEnabled(false);
}

void PortraitPage::degreePressed() { m_c.degreeValue->setText(QString::number(m_c.degree->position())); }

void PortraitPage::animateToggled()
{
    // "Animate" uncovers the speed slider and the progress bar, which stand
    // between the time label's two places.
    const bool on = m_c.animate->isChecked();
    const int shift = m_c.runBoxAnimatedHeight - m_c.runBoxHeight;
    m_c.runBox->resize(m_c.runBox->width(), on ? m_c.runBoxAnimatedHeight : m_c.runBoxHeight);
    m_c.timeLabel->move(m_c.timeLabel->x(), m_c.timeLabel->y() + (on ? shift : -shift));
}

void PortraitPage::lineWidthsChanged()
{
    m_c.portrait->setLineWidth(kSeries, m_c.fatPortrait->isChecked() ? 2 : 1);
    m_c.strip->setLineWidth(kRed, m_c.fatRed->isChecked() ? 2 : 1);
    m_c.strip->setLineWidth(kBlue, m_c.fatBlue->isChecked() ? 2 : 1);
    replot();
}

void PortraitPage::speedChanged()
{
    const int ms = m_c.speed->value();
    m_run.setSpeed(ms);
    m_c.speedLabel->setText(tr("%1 ms/p").arg(ms));
}

void PortraitPage::zoomChanged(bool zoomed)
{
    // The axes stand through the middle: hidden while zoomed in.
    m_c.portrait->setAxisVisible(ChartView::Axis::Left, !zoomed);
    m_c.portrait->setAxisVisible(ChartView::Axis::Bottom, !zoomed);
}

// --- layout -------------------------------------------------------------------------

void PortraitPage::layoutPage()
{
    ChartView *portrait = m_c.portrait;
    if (!portrait)
        return; // not configured yet
    const PortraitLayout l = portraitLayout(height(), portrait->x());
    portrait->setGeometry(portrait->x(), portrait->y(), l.portraitWidth, l.portraitHeight);
    // The strip chart stands along the bottom edge, the page's full width.
    m_c.strip->setGeometry(0, height() - l.stripHeight, width(), l.stripHeight);
    m_c.redLabel->move(l.labelLeft, m_c.redLabel->y());
    m_c.blueLabel->move(m_c.redLabel->x(), m_c.blueLabel->y());
    m_c.lineBox->move(l.groupLeft, m_c.lineBox->y());
}

void PortraitPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutPage();
}

void PortraitPage::applySettings(const PortraitSettings &settings)
{
    setAnimated(settings.animate);
    if (settings.smoothing)
        checkSmoothing(*settings.smoothing, nullptr, m_c.lsm, m_c.spline);
    if (settings.degree)
        applyDegree(m_c.degree, m_c.degreeValue, *settings.degree);
    m_c.columnX->setCurrentIndex(settings.columnX);
    if (m_c.columnY)
        m_c.columnY->setCurrentIndex(settings.columnY);
}

// A disabled Construct (during a run) is not pressed.
void PortraitPage::construct() { m_c.construct->click(); }

void PortraitPage::setAnimated(bool animate) { m_c.animate->setChecked(animate); }

void PortraitPage::selectSecondColumns()
{
    for (QComboBox *box : {m_c.columnX, m_c.columnY})
        if (box && box->count() > 1)
            box->setCurrentIndex(1);
}

void PortraitPage::setSpeed(int msPerPoint) { m_c.speed->setValue(msPerPoint); }

} // namespace velmora
