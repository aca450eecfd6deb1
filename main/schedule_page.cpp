#include "main/schedule_page.h"
#include "main/sample_interval.h"

#include "database/number_syntax.h"
#include "kvt/kvt.h"
#include "main/action_binding.h"
#include "main/charts/chart_readout.h"
#include "main/charts/chart_view.h"
#include "main/charts/series_values.h"
#include "main/main_window.h"
#include "main/message_text.h"
#include "main/page_rules.h"
#include "numeric/cm.h"
#include "numeric/lsm.h"
#include "project/history.h"
#include "ui_schedule_page.h"

#include <QAction>
#include <QMenu>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace velmora {

namespace {

// Spline sub-points drawn by one animation step: the interval's last one lies
// on the next sample and is left out of the animated curve.
constexpr std::size_t kAnimatedSplinePoints = 49;

constexpr int kGroupBox2Height = 102;
constexpr int kGroupBox2AnimatedHeight = 149;
constexpr int kGroupBox3Shift = 48;

// Places the smoothing choices side by side across their group box, each as
// wide as its text needs and the room left over shared out, so that longer
// translated texts are not cut off.
void packRadioRow(QGroupBox *box, const std::initializer_list<QRadioButton *> &buttons)
{
    const int left = 3;
    const int right = box->width() - 1;
    std::vector<int> need;
    int total = 0;
    for (QRadioButton *b : buttons) {
        const int w = b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                      b->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b) +
                      b->fontMetrics().horizontalAdvance(b->text());
        need.push_back(w);
        total += w;
    }
    const int n = int(need.size());
    const int slack = std::max(0, right - left - total);
    int x = left;
    for (int i = 0; i < n; ++i) {
        QRadioButton *b = std::data(buttons)[i];
        const int w = need[std::size_t(i)] + slack / n + (i < slack % n ? 1 : 0);
        b->setGeometry(x, b->y(), i == n - 1 ? std::max(w, right - x) : w, b->height());
        x += w;
    }
}

} // namespace

SchedulePage::SchedulePage(TForm1 &form, QWidget *parent)
    : Page(form, parent), m_ui(std::make_unique<Ui::SchedulePage>()),
      m_run(*this, RunControl::Page::Schedule, {"Timer1"})
{
    m_ui->setupUi(this);
    Timer1 = m_run.timer();
    m_run.setSpeed(m_ui->TrackBar1->value());
    m_run.setSteps([this] { Timer1Timer(); }, [this] { m_ui->Chart1->requestReplot(); });

    bindButton(m_ui->BClear, form.ClearAction);
    bindButton(m_ui->Button1, form.AbortAction);
    bindButton(m_ui->BStartStop, form.SSAction);
    // The run buttons stay out of the tab order.
    for (QWidget *w : {static_cast<QWidget *>(m_ui->BClear), static_cast<QWidget *>(m_ui->Button1),
                       static_cast<QWidget *>(m_ui->BStartStop)})
        w->setFocusPolicy(Qt::ClickFocus);
    m_run.connectControls(
        form.SSAction, form.AbortAction, [this] { SSActionExecute(); }, [this] { AbortActionExecute(); });
    connect(form.ClearAction, &QAction::triggered, this, [this] { ClearActionExecute(); });

    connect(m_ui->consGraph, &QPushButton::clicked, this, [this] { consGraphClick(); });
    // Radio buttons run their handler when they become the selected one,
    // whether by a click or from code.
    onChosen(m_ui->RadioButton1, [this] { RadioButton1Click(); });
    onChosen(m_ui->RadioButton2, [this] { RadioButton2Click(); });
    onChosen(m_ui->RadioButton3, [this] { RadioButton3Click(); });
    connect(m_ui->CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(m_ui->CheckBox12, &QCheckBox::toggled, this, [this] { CheckBox12Click(); });
    // The degree label always shows the spinner's position, however it got
    // there, so the title, the history record and the fit agree.
    connect(m_ui->UpDown2, &UpDown::positionChanged, this, [this] { UpDown2MouseDown(); });
    connect(m_ui->UpDown2, &UpDown::mousePressed, this, [this] { UpDown2MouseDown(); });
    connect(m_ui->TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });

    m_groupBox3Top = m_ui->GroupBox3->y();

    configureChart();
    connect(m_ui->Chart1, &ChartView::zoomed, this, &SchedulePage::Chart1Zoom);
    connect(m_ui->Chart1, &ChartView::undoZoomed, this, &SchedulePage::Chart1UndoZoom);
    connect(m_ui->Chart1, &ChartView::contextMenuRequested, this,
            [this](const QPoint &globalPos) { this->form().PopupMenu1->popup(globalPos); });
}

SchedulePage::~SchedulePage() = default;

QComboBox *SchedulePage::ComboBox1() const { return m_ui->ComboBox1; }
QPushButton *SchedulePage::consGraphButton() const { return m_ui->consGraph; }
ChartView *SchedulePage::Chart1() const { return m_ui->Chart1; }

void SchedulePage::configureChart()
{
    ChartView *c = m_ui->Chart1;
    c->setBackgroundColor(Qt::black);
    c->setTitleVisible(false);
    c->setLegendVisible(true);
    c->setValueRange(-1.01, 1.01);
    c->setTimeRange(0.0, 1.0);
    c->setGridStyle(ChartView::Axis::Left, Qt::DashDotLine);
    c->setAxisLabelsVisible(ChartView::Axis::Bottom, false);
    c->setAxisTicksVisible(ChartView::Axis::Bottom, false);
    c->setAxisCentered(ChartView::Axis::Bottom, true);
    c->setAxisLineColor(Qt::yellow);
    c->setAxisLabelStyle(ChartView::Axis::Left, Qt::yellow, true);
    c->setZoomAllowed(true);
    c->setZoomAnimationSteps(100);
    c->setPanAllowed(true);
    // Series1, Series7, Series2, Series3, Series4, Series5
    const QColor colors[kSeriesCount] = {Qt::red, Qt::white, Qt::green, QColor(205, 200, 7), Qt::blue, Qt::magenta};
    for (const QColor &color : colors)
        c->addTimeSeries(color, QStringLiteral(" "));
    new ChartReadout(c);

    QPalette p = m_ui->Label36->palette();
    p.setColor(QPalette::WindowText, Qt::yellow);
    m_ui->Label36->setPalette(p);
    QFont f = m_ui->Label36->font();
    f.setItalic(true);
    m_ui->Label36->setFont(f);
    m_ui->Label36->raise();
}

void SchedulePage::pagePolished()
{
    // Narrower gaps between the circles and the texts leave room for the
    // three choices in the column.
    m_ui->GroupBox5->setStyleSheet(m_ui->GroupBox5->styleSheet() + QStringLiteral("QRadioButton { spacing: 3px; }"));
    packRadioRow(m_ui->GroupBox5, {m_ui->RadioButton3, m_ui->RadioButton1, m_ui->RadioButton2});
}

void SchedulePage::layoutPage()
{
    ChartView *chart = m_ui->Chart1;
    chart->setGeometry(chart->x(), chart->y(), std::max(0, width() - 140), height());
    m_ui->Label36->move(chart->width() - 100, chart->height() / 2 - 20);
}

void SchedulePage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutPage();
}

Smoothing SchedulePage::selectedSmoothing() const
{
    if (m_ui->RadioButton2->isChecked())
        return Smoothing::Spline;
    if (m_ui->RadioButton3->isChecked())
        return Smoothing::No;
    return Smoothing::Lsm;
}

// --- construction ---------------------------------------------------------------

void SchedulePage::giveControlsBack()
{
    const Smoothing smoothing = selectedSmoothing();
    m_ui->RadioButton1->setEnabled(true);
    m_ui->RadioButton2->setEnabled(true);
    m_ui->RadioButton3->setEnabled(true);
    m_ui->UpDown2->setEnabled(smoothing == Smoothing::Lsm);
    m_ui->CheckBox5->setEnabled(smoothing != Smoothing::No);
}

void SchedulePage::failConstruction(const QString &message, bool clearWasEnabled)
{
    form().ClearAction->setEnabled(clearWasEnabled);
    giveControlsBack();
    form().dialogs().error(this, message);
}

void SchedulePage::consGraphClick()
{
    MainState &s = state();
    // One run at a time, and there is no seventh series to fill.
    if (m_run.active() || s.SeriesNo >= kSeriesCount)
        return;

    s.NoNumber = false;
    if (m_ui->Chart1->isZoomed())
        m_ui->Chart1->undoZoom();
    m_run.setSpeed(m_ui->TrackBar1->value());

    QAction *clear = form().ClearAction;
    const bool clearWasEnabled = clear->isEnabled();
    clear->setEnabled(false);
    m_ui->UpDown2->setEnabled(false);
    m_ui->RadioButton1->setEnabled(false);
    m_ui->RadioButton2->setEnabled(false);
    m_ui->RadioButton3->setEnabled(false);
    m_ui->CheckBox5->setEnabled(false);

    const int column = m_ui->ComboBox1->currentIndex();
    const Smoothing smoothing = selectedSmoothing();
    auto points = std::make_shared<ConstructionPoints>();
    try {
        CmResult cm = column >= 0 ? CM(s.Table.column(std::size_t(column))) : CmResult{{}, 0.0, true};
        s.NoNumber = cm.NoNumber;
        if (s.NoNumber) {
            s.Values.clear();
            s.PointCount = 0;
            failConstruction(tr("There is no number in column!"), clearWasEnabled);
            return;
        }
        s.Values = std::move(cm.Values);
        s.PointCount = s.Values.size();
        s.ValuesMax = cm.ValuesMax;
        // The points velmora-batch's series gives for the same column; the
        // state keeps the column, a smoothing reads it there; a spline keeps
        // its coefficients, the chart computes its samples.
        if (smoothing == Smoothing::No)
            *points = constructionPoints(s.Values, smoothing, m_ui->UpDown2->position(), false);
        else
            *points = smoothedPoints(s.Values, smoothing, m_ui->UpDown2->position(), m_ui->CheckBox5->isChecked(),
                                     false, smoothingProgress(form().dialogs(), this, m_progressDelayMs));
    } catch (const InvalidNumberError &e) {
        failConstruction(errorText(e), clearWasEnabled); // names the cell
        return;
    } catch (const FitError &e) {
        failConstruction(errorText(e), clearWasEnabled);
        return;
    } catch (const SmoothingCancelled &) {
        // Cancelled in the progress dialog: nothing is drawn or recorded.
        form().ClearAction->setEnabled(clearWasEnabled);
        giveControlsBack();
        return;
    }

    m_ui->ProgressBar1->setMaximum(progressValue(s.PointCount));
    m_ui->Label5->setText(tr("T= %1 s.").arg(elapsedSeconds(s.PointCount - 1)));
    m_ui->Label4->setText(tr("%1 max= %2")
                              .arg(m_ui->ComboBox1->currentText(), QString::fromStdString(currentNumberSyntax().format(
                                                                       kvt::Maxm(s.Values, s.PointCount)))));

    s.LastColumn = column;
    s.LastDegree = m_ui->UpDown2->position();
    s.LastSmoothing = smoothing;
    s.LastDerivative = m_ui->CheckBox5->isChecked();

    graph(points);
    // The state keeps the fit as its routine gave it; of a spline its count
    // and maxima (its coefficients stay with the chart's series).
    if (smoothing == Smoothing::Lsm) {
        storeLsmResult(s, std::move(points->lsm));
    } else if (smoothing == Smoothing::Spline) {
        SplineResult kept;
        kept.SplineCount = points->spline.SplineCount;
        kept.SplineMax = points->spline.SplineMax;
        kept.SplineDerivMax = points->spline.SplineDerivMax;
        storeSplineResult(s, std::move(kept));
    }

    if (s.DataLoaded) {
        HistoryRecord record;
        record.column = column;
        record.smoothing = smoothing;
        record.derivative = m_ui->CheckBox5->isChecked();
        record.degree = m_ui->Label11->text().toStdString();
        appendHistoryRecord(s.History, record);
        m_drawn.recorded = m_run.active();
    }
    // Something to save and to undo (Undo waits for the end of a run).
    form().workspace().constructed();
}

void SchedulePage::shareDrawn(const std::shared_ptr<ConstructionPoints> &points)
{
    m_drawn = Drawn{};
    m_drawn.smoothing = points->smoothing;
    m_drawn.derivative = points->derivative;
    m_drawn.obmax = points->obmax();
    m_drawn.count = points->count();
    switch (points->smoothing) {
    case Smoothing::No:
        m_drawn.values = std::shared_ptr<const TArray>(points, &points->values);
        break;
    case Smoothing::Lsm:
        // The fit goes to the state whole; the chart keeps its own copy of
        // the one array it draws.
        m_drawn.values =
            std::make_shared<const TArray>(points->derivative ? points->lsm.LsmDerivs : points->lsm.LsmValues);
        break;
    case Smoothing::Spline:
        m_drawn.spline = std::shared_ptr<const SplineResult>(points, &points->spline);
        break;
    }
}

void SchedulePage::graph(const std::shared_ptr<ConstructionPoints> &points)
{
    MainState &s = state();
    const int k = s.SeriesNo;
    const Smoothing smoothing = points->smoothing;
    const bool derivative = m_ui->CheckBox5->isChecked();

    QString title = m_ui->ComboBox1->currentText();
    if (smoothing == Smoothing::Lsm)
        title += QStringLiteral("-L") + m_ui->Label11->text();
    else if (smoothing == Smoothing::Spline)
        title += QStringLiteral("-S");
    if (derivative)
        title = QStringLiteral("d(") + title + QStringLiteral(")");
    m_ui->Chart1->setSeriesTitle(k, title);
    // The read-out names the curve by its title; x runs 0 .. 1 over the
    // samples' intervals.
    describeTimeSeries(m_ui->Chart1, k, title, points->obmax(), s.Values.empty() ? 0.0 : double(s.Values.size() - 1));

    shareDrawn(points);
    if (m_ui->CheckBox1->isChecked()) {
        // A spline run leaves its sample count in PointCount.
        if (smoothing == Smoothing::Spline)
            s.PointCount = m_drawn.count;
        m_ui->consGraph->setEnabled(false);
        QAction *ss = form().SSAction;
        ss->setEnabled(true);
        // A run always starts running, so its caption offers the pause.
        m_run.resetCaption();
        form().AbortAction->setEnabled(true);
        m_ui->CheckBox1->setEnabled(false);
        // The read-out turns the drawn points back into values.
        m_ui->Chart1->setSeriesScale(k, m_drawn.obmax);
        m_run.start(m_drawn.count, m_ui->TrackBar1->value());
        return;
    }

    drawAtOnce();
    s.SeriesNo += 1;
    if (s.SeriesNo > 5)
        m_ui->consGraph->setEnabled(false);
    form().ClearAction->setEnabled(true);
    giveControlsBack();
}

// Point i at x = i / (n - 1) (a single value at 0), a spline's sample k at
// k / SplineCount; y = value / obmax.  The chart reads the arrays in place.
void SchedulePage::drawAtOnce()
{
    ChartView *chart = m_ui->Chart1;
    const int series = state().SeriesNo;
    const std::size_t n = m_drawn.count;
    if (m_drawn.smoothing == Smoothing::Spline) {
        chart->setSeriesValues(series, std::make_shared<const SplineSamples>(m_drawn.spline, m_drawn.derivative),
                               m_drawn.obmax, 0.0, double(n));
    } else {
        chart->setSeriesValues(series, m_drawn.values, m_drawn.obmax, 0.0, n > 1 ? double(n - 1) : 1.0);
    }
    m_drawn = Drawn{};
    chart->requestReplot();
}

void SchedulePage::postroenie(const TArray &mass, double obmax, std::size_t i, std::size_t n)
{
    if (i >= mass.size())
        return;
    const double x = n > 1 ? double(i) / double(n - 1) : 0.0;
    m_ui->Chart1->addPoint(state().SeriesNo, x, kvt::Normir(mass, i, obmax));
}

// --- animation and run control -------------------------------------------------

void SchedulePage::Timer1Timer()
{
    if (!m_run.active())
        return;
    m_run.setSpeed(m_ui->TrackBar1->value());

    MainState &s = state();
    if (m_drawn.smoothing == Smoothing::Spline) {
        m_ui->Label5->setText(tr("T= %1 s.").arg(elapsedSeconds(m_run.cursor(), splineSamplesPerRow)));
        const int series = s.SeriesNo;
        // The samples drawn are computed from the spline's coefficients.
        const SplineResult &sp = *m_drawn.spline;
        for (std::size_t k = 0; k < kAnimatedSplinePoints; ++k) {
            const std::size_t cur = m_run.cursor();
            if (cur < m_drawn.count) {
                const double v = m_drawn.derivative ? splineDerivSample(sp, cur) : splineSample(sp, cur);
                m_ui->Chart1->addPoint(series, double(cur) / double(m_drawn.count),
                                       m_drawn.obmax == 0.0 ? 0.0 : v / m_drawn.obmax);
            }
            m_run.advance();
        }
    } else {
        m_ui->Label5->setText(tr("T= %1 s.").arg(elapsedSeconds(m_run.cursor())));
        postroenie(*m_drawn.values, m_drawn.obmax, m_run.cursor(), m_drawn.count);
    }
    m_ui->ProgressBar1->setValue(m_ui->ProgressBar1->value() + 1);
    if (m_run.lastStep()) {
        s.SeriesNo += 1;
        timerend();
        if (s.SeriesNo == kSeriesCount)
            m_ui->consGraph->setEnabled(false);
    }
    m_run.advance();
}

void SchedulePage::timerend()
{
    if (!m_run.active())
        return;
    m_run.end();
    m_drawn = Drawn{};

    const Smoothing smoothing = selectedSmoothing();
    m_ui->ProgressBar1->setValue(0);
    m_ui->CheckBox1->setEnabled(true);
    form().SSAction->setEnabled(false);
    form().ClearAction->setEnabled(true);
    form().AbortAction->setEnabled(false);
    giveControlsBack();
    m_ui->UpDown2->setEnabled(smoothing == Smoothing::Lsm);

    // The end of the run gave back every Construct button (Schedule's only
    // below six series); Undo and Redo follow the run's outcome.
    form().enableConstructButtons();
    form().workspace().scheduleRunEnded();
}

void SchedulePage::SSActionExecute()
{
    if (!m_run.active())
        return;
    m_run.pauseOrResume();
    m_run.toggleCaption();
}

void SchedulePage::AbortActionExecute()
{
    if (!m_run.active())
        return;
    const bool recorded = m_drawn.recorded;
    timerend();
    m_ui->Label4->clear();
    m_ui->Label5->clear();
    MainState &s = state();
    m_ui->Chart1->clearSeries(s.SeriesNo);
    m_ui->Chart1->setSeriesTitle(s.SeriesNo, QStringLiteral(" "));
    m_ui->Chart1->requestReplot();

    m_run.resetCaption();

    if (s.SeriesNo == 0)
        form().ClearAction->setEnabled(false);
    if (s.DataLoaded && recorded)
        removeLastHistoryRecord(s.History);
}

void SchedulePage::ClearActionExecute()
{
    // The series of a run stay until it ends or is aborted.
    if (m_run.active())
        return;
    MainState &s = state();
    for (int k = s.SeriesNo; k >= 1; --k) {
        m_ui->Chart1->clearSeries(k - 1);
        m_ui->Chart1->setSeriesTitle(k - 1, QStringLiteral(" "));
    }
    s.SeriesNo = 0;
    m_ui->Chart1->requestReplot();
    if (!form().runInProgress())
        m_ui->consGraph->setEnabled(true);
    form().ClearAction->setEnabled(false);
    s.History.clear();
    m_ui->Label4->clear();
    m_ui->Label5->clear();
    form().workspace().scheduleCleared();
}

void SchedulePage::TrackBar1Change()
{
    const int position = m_ui->TrackBar1->value();
    m_run.setSpeed(position);
    m_ui->Label12->setText(tr("%1 ms/p").arg(position));
}

void SchedulePage::animationTick() { m_run.tick(); }

void SchedulePage::clearCharts()
{
    for (int k = 0; k < kSeriesCount; ++k) {
        m_ui->Chart1->clearSeries(k);
        m_ui->Chart1->setSeriesTitle(k, QStringLiteral(" "));
    }
    m_ui->Label4->clear();
    m_ui->Label5->clear();
    m_ui->Chart1->replotNow();
}

// --- options -----------------------------------------------------------------------

void SchedulePage::RadioButton1Click()
{
    // During a run the choices stay locked; the run's end enables them.
    if (!m_run.active()) {
        m_ui->CheckBox5->setEnabled(true);
        m_ui->UpDown2->setEnabled(true);
    }
    setLabelColor(m_ui->Label11, Qt::black);
}

void SchedulePage::RadioButton2Click()
{
    if (!m_run.active())
        m_ui->CheckBox5->setEnabled(true);
    m_ui->UpDown2->setEnabled(false);
    setLabelColor(m_ui->Label11, greyTextColor());
}

void SchedulePage::RadioButton3Click()
{
    m_ui->CheckBox5->setEnabled(false);
    m_ui->CheckBox5->setChecked(false);
    m_ui->UpDown2->setEnabled(false);
    setLabelColor(m_ui->Label11, greyTextColor());
}

void SchedulePage::UpDown2MouseDown() { m_ui->Label11->setText(QString::number(m_ui->UpDown2->position())); }

void SchedulePage::CheckBox1Click()
{
    const bool animate = m_ui->CheckBox1->isChecked();
    QGroupBox *g2 = m_ui->GroupBox2;
    QGroupBox *g3 = m_ui->GroupBox3;
    g2->resize(g2->width(), animate ? kGroupBox2AnimatedHeight : kGroupBox2Height);
    g3->move(g3->x(), m_groupBox3Top + (animate ? kGroupBox3Shift : 0));
    m_ui->CheckBox12->move(m_ui->CheckBox12->x(), g3->y() + g3->height() + 10);
}

void SchedulePage::CheckBox12Click()
{
    const int width = m_ui->CheckBox12->isChecked() ? 2 : 1;
    for (int k = 0; k < kSeriesCount; ++k)
        m_ui->Chart1->setLineWidth(k, width);
    m_ui->Chart1->requestReplot();
}

void SchedulePage::Chart1Zoom()
{
    // The time axis and its grid stay in view while zoomed: the chart keeps
    // the axis line at the plot's edge when its place is out of view.
    m_ui->Chart1->setAxisVisible(ChartView::Axis::Bottom, true);
    m_ui->Chart1->requestReplot();
}

void SchedulePage::Chart1UndoZoom()
{
    m_ui->Chart1->setAxisVisible(ChartView::Axis::Bottom, true);
    m_ui->Chart1->requestReplot();
}

void SchedulePage::setAnimated(bool animate) { m_ui->CheckBox1->setChecked(animate); }

void SchedulePage::applySettings(const ScheduleSettings &settings)
{
    setAnimated(settings.animate);
    m_ui->CheckBox5->setChecked(false);
    if (settings.degree)
        applyDegree(m_ui->UpDown2, m_ui->Label11, *settings.degree);
    if (settings.smoothing)
        checkSmoothing(*settings.smoothing, m_ui->RadioButton3, m_ui->RadioButton1, m_ui->RadioButton2);
    m_ui->CheckBox5->setChecked(settings.derivative);
    m_ui->ComboBox1->setCurrentIndex(settings.column);
}

// A disabled Construct (during a run, or with six series drawn) is not
// pressed.
void SchedulePage::construct() { m_ui->consGraph->click(); }

} // namespace velmora
