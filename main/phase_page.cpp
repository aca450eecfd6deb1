#include "main/phase_page.h"


#include "kvt/kvt.h"
#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/message_text.h"
#include "numeric/cm.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"
#include "ui_phase_page.h"

#include <QAction>
#include <QTimer>

#include <climits>

namespace velmora {

namespace {

int progressValue(std::size_t n) { return n > std::size_t(INT_MAX) ? INT_MAX : int(n); }

const QColor kGrey(128, 128, 128);

} // namespace

PhasePage::PhasePage(TForm1 &form, QWidget *parent)
    : Page(form, parent), m_ui(std::make_unique<Ui::PhasePage>())
{
    m_ui->setupUi(this);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setTimerType(Qt::PreciseTimer);
    Timer2->setInterval(1000); // each construction sets it from the slider
    m_clock.setMsPerStep(m_ui->TrackBar2->value());

    configurePortraitChart(m_ui->Chart2);
    configureStripChart(m_ui->Chart9);

    for (QLabel *label : {m_ui->Label32, m_ui->Label33}) {
        QFont f = label->font();
        f.setPixelSize(19);
        label->setFont(f);
        setLabelColor(label, label == m_ui->Label32 ? Qt::red : Qt::blue);
    }
    QFont timeFont = m_ui->Label2->font();
    timeFont.setPixelSize(19);
    m_ui->Label2->setFont(timeFont);

    // The degree label always shows the spinner's position.
    connect(m_ui->UpDown3, &UpDown::positionChanged, m_ui->Label13,
            [this](int position) { m_ui->Label13->setText(QString::number(position)); });
    connect(m_ui->UpDown3, &UpDown::mousePressed, this, &PhasePage::UpDown3MouseDown);

    connect(m_ui->Button5, &QPushButton::clicked, this, &PhasePage::Button5Click);
    connect(m_ui->Button3, &QPushButton::clicked, this, &PhasePage::Button3Click);
    connect(m_ui->Button4, &QPushButton::clicked, this, &PhasePage::Button4Click);
    connect(Timer2, &QTimer::timeout, this, &PhasePage::onTimer2);
    connect(m_ui->RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton4Click();
    });
    connect(m_ui->RadioButton5, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton5Click();
    });
    connect(m_ui->CheckBox2, &QCheckBox::toggled, this, &PhasePage::CheckBox2Click);
    connect(m_ui->CheckBox4, &QCheckBox::toggled, this, &PhasePage::CheckBox4Click);
    connect(m_ui->CheckBox6, &QCheckBox::toggled, this, &PhasePage::CheckBox6Click);
    connect(m_ui->CheckBox7, &QCheckBox::toggled, this, &PhasePage::CheckBox7Click);
    connect(m_ui->TrackBar2, &QSlider::valueChanged, this, &PhasePage::TrackBar2Change);
    connect(m_ui->Chart2, &ChartView::zoomed, this, &PhasePage::Chart2Zoom);
    connect(m_ui->Chart2, &ChartView::undoZoomed, this, &PhasePage::Chart2UndoZoom);
}

PhasePage::~PhasePage() = default;

QComboBox *PhasePage::ComboBox2() const { return m_ui->ComboBox2; }

ChartView *PhasePage::Chart2() const { return m_ui->Chart2; }
ChartView *PhasePage::Chart9() const { return m_ui->Chart9; }
QPushButton *PhasePage::constructButton() const { return m_ui->Button5; }
QPushButton *PhasePage::abortButton() const { return m_ui->Button4; }

void PhasePage::Button5Click()
{
    // One run at a time: nothing may change the arrays and the cursor of a
    // run in progress (its Construct buttons are disabled meanwhile).
    if (form().runInProgress())
        return;
    MainState &st = state();
    Ui::PhasePage &ui = *m_ui;

    // Undoing the zoom redraws the chart: only when there is one to undo.
    if (ui.Chart2->isZoomed())
        ui.Chart2->undoZoom();
    m_clock.setMsPerStep(ui.TrackBar2->value());
    Timer2->setInterval(AnimationClock::timerIntervalMs(ui.TrackBar2->value()));

    const bool lsm = ui.RadioButton4->isChecked();
    const QString name = ui.ComboBox2->itemText(ui.ComboBox2->currentIndex());
    std::size_t count = 0;
    try {
        if (!extractColumn(*this, ui.ComboBox2->currentIndex()))
            return;
        ui.RadioButton4->setEnabled(false);
        ui.RadioButton5->setEnabled(false);
        if (lsm) {
            LsmResult fit = mnk(st.Values, ui.UpDown3->position());
            count = st.PointCount;
            st.CoefB = std::move(fit.CoefB);
            st.LsmValues = std::move(fit.LsmValues);
            st.LsmDerivs = std::move(fit.LsmDerivs);
            st.LsmMax = fit.LsmMax;
            st.LsmDerivMax = fit.LsmDerivMax;
        } else {
            if (st.PointCount < 2) {
                failConstruction(singleValueSplineMessage());
                return;
            }
            SplineResult sp = spline(st.Values);
            count = sp.SplineCount;
            st.CoefA = std::move(sp.CoefA);
            st.CoefB = std::move(sp.CoefB);
            st.CoefC = std::move(sp.CoefC);
            st.CoefD = std::move(sp.CoefD);
            st.SplineValues = std::move(sp.SplineValues);
            st.SplineDerivs = std::move(sp.SplineDerivs);
            st.SplineCount = sp.SplineCount;
            st.SplineMax = sp.SplineMax;
            st.SplineDerivMax = sp.SplineDerivMax;
        }
    } catch (const InvalidNumberError &e) {
        failConstruction(errorText(e));
        return;
    } catch (const FitError &e) {
        failConstruction(errorText(e));
        return;
    }

    ui.ProgressBar2->setMaximum(progressValue(count));
    ui.Chart2->clearSeries(Series6);
    ui.Chart2->setSeriesTitle(Series6, name);
    ui.Label32->setText(maximumLabelText(name, kvt::Maxm(st.Values, st.PointCount)));
    ui.Label33->setText(QStringLiteral("d(") + name + QStringLiteral(")"));
    if (lsm) {
        ui.Chart2->setSeriesTitle(Series6, name + QStringLiteral("-LSM"));
        ui.Chart9->setAxisMaximum(ChartView::Axis::Bottom, double(st.PointCount));
        ui.Label2->setText(timeLabelText(st.PointCount / 2));
    } else {
        ui.Chart2->setSeriesTitle(Series6, name + QStringLiteral("-Spline"));
        ui.Chart9->setAxisMaximum(ChartView::Axis::Bottom, double(st.SplineCount));
        ui.Label2->setText(timeLabelText(st.SplineCount / 100));
    }
    ui.Chart9->clearSeries(LineSeries32);
    ui.Chart9->clearSeries(LineSeries36);

    // No run is going on (see above), so the page's points are free.
    if (lsm) {
        normalise(st.LsmValues, count, st.LsmMax, m_points.x);
        normalise(st.LsmDerivs, count, st.LsmDerivMax, m_points.y);
    } else {
        normalise(st.SplineValues, count, st.SplineMax, m_points.x);
        normalise(st.SplineDerivs, count, st.SplineDerivMax, m_points.y);
    }
    if (ui.CheckBox2->isChecked()) {
        m_runSpline = !lsm;
        m_cursor = 0;
        m_limit = count;
        st.CurIndex = 0;
        if (!lsm)
            st.PointCount = st.SplineCount;
        ui.UpDown3->setEnabled(false);
        ui.CheckBox2->setEnabled(false);
        ui.Button3->setEnabled(true);
        ui.Button4->setEnabled(true);
        m_running = true;
        form().runControl().begin(RunControl::Page::Phase);
        m_clock.start(ui.TrackBar2->value());
        Timer2->start();
    } else {
        drawPortraitPoints(ui.Chart2, ui.Chart9, m_points);
        m_points.clear();
        st.CurIndex = count;
        ui.RadioButton4->setEnabled(true);
        ui.RadioButton5->setEnabled(true);
    }
    ui.Chart2->requestReplot();
    ui.Chart9->requestReplot();

    st.PhaseBuilt = true;
    st.PhaseColumn = ui.ComboBox2->currentIndex();
    st.PhaseSmoothing = lsm ? Smoothing::Lsm : Smoothing::Spline;
    st.PhaseDegree = ui.Label13->text().toInt();
    form().workspace().constructed();
}

void PhasePage::failConstruction(const QString &message)
{
    m_ui->RadioButton4->setEnabled(true);
    m_ui->RadioButton5->setEnabled(true);
    form().dialogs().error(this, message);
}

void PhasePage::onTimer2()
{
    const std::uint64_t due = m_clock.stepsDue();
    std::uint64_t done = 0;
    while (done < due && m_running) {
        Timer2Timer();
        ++done;
    }
    m_clock.markDone(done);
    m_ui->Chart2->requestReplot();
    m_ui->Chart9->requestReplot();
}

void PhasePage::Timer2Timer()
{
    if (!m_running)
        return;
    Ui::PhasePage &ui = *m_ui;
    if (m_runSpline) {
        // 49 of each interval's 50 samples: the one on the data node is
        // passed over.
        for (int sub = 1; sub <= 49; ++sub) {
            drawPortraitPoint(ui.Chart2, ui.Chart9, m_points, m_cursor);
            ++m_cursor;
        }
        ui.Label2->setText(timeLabelText(m_cursor / 100));
    } else {
        drawPortraitPoint(ui.Chart2, ui.Chart9, m_points, m_cursor);
        ui.Label2->setText(timeLabelText(m_cursor / 2));
    }
    ui.ProgressBar2->setValue(std::min(progressValue(m_cursor), ui.ProgressBar2->maximum()));
    if (m_cursor + 1 >= m_limit)
        endRun();
    ++m_cursor;
    state().CurIndex = m_cursor;
}

void PhasePage::endRun()
{
    Timer2->stop();
    m_clock.stop();
    m_running = false;
    m_points.clear();
    m_ui->Button3->setEnabled(false);
    m_ui->Button4->setEnabled(false);
    giveControlsBack();
    form().runControl().end(RunControl::Page::Phase);
}

void PhasePage::giveControlsBack()
{
    m_ui->UpDown3->setEnabled(true);
    m_ui->ProgressBar2->setValue(0);
    m_ui->CheckBox2->setEnabled(true);
    m_ui->RadioButton4->setEnabled(true);
    m_ui->RadioButton5->setEnabled(true);
}

void PhasePage::Button3Click()
{
    if (m_running) {
        if (Timer2->isActive()) {
            Timer2->stop();
            m_clock.pause();
        } else {
            m_clock.resume();
            Timer2->start();
        }
    }
    m_ui->Button3->setText(toggledStopCaption(m_ui->Button3->text()));
}

void PhasePage::Button4Click()
{
    Ui::PhasePage &ui = *m_ui;
    Timer2->stop();
    m_clock.stop();
    m_running = false;
    m_points.clear();
    ui.Chart9->clearSeries(LineSeries32);
    ui.Chart9->clearSeries(LineSeries36);
    ui.Chart2->clearSeries(Series6);
    ui.Chart2->setSeriesTitle(Series6, QStringLiteral(" "));
    ui.Label32->clear();
    ui.Label33->clear();
    ui.Button3->setText(resetStopCaption(ui.Button3->text()));
    ui.Label2->setText(timeLabelText(0));
    ui.Button3->setEnabled(false);
    ui.Button4->setEnabled(false);
    giveControlsBack();
    ui.Chart2->requestReplot();
    ui.Chart9->requestReplot();
    form().runControl().end(RunControl::Page::Phase);
}

void PhasePage::RadioButton4Click()
{
    setLabelColor(m_ui->Label13, Qt::black);
    setLabelColor(m_ui->Label3, Qt::black);
    m_ui->UpDown3->setEnabled(true);
}

void PhasePage::RadioButton5Click()
{
    setLabelColor(m_ui->Label13, kGrey);
    setLabelColor(m_ui->Label3, kGrey);
    m_ui->UpDown3->setEnabled(false);
}

void PhasePage::UpDown3MouseDown() { m_ui->Label13->setText(QString::number(m_ui->UpDown3->position())); }

void PhasePage::CheckBox2Click()
{
    // "Animate:" uncovers the speed slider and the progress bar.
    const bool on = m_ui->CheckBox2->isChecked();
    m_ui->GroupBox1->resize(m_ui->GroupBox1->width(), on ? 142 : 94);
    m_ui->Label2->move(m_ui->Label2->x(), m_ui->Label2->y() + (on ? 48 : -48));
}

void PhasePage::CheckBox4Click()
{
    m_ui->Chart2->setLineWidth(Series6, m_ui->CheckBox4->isChecked() ? 2 : 1);
    m_ui->Chart2->requestReplot();
}

void PhasePage::CheckBox6Click()
{
    m_ui->Chart9->setLineWidth(LineSeries32, m_ui->CheckBox6->isChecked() ? 2 : 1);
    m_ui->Chart9->requestReplot();
}

void PhasePage::CheckBox7Click()
{
    m_ui->Chart9->setLineWidth(LineSeries36, m_ui->CheckBox7->isChecked() ? 2 : 1);
    m_ui->Chart9->requestReplot();
}

void PhasePage::TrackBar2Change()
{
    const int ms = m_ui->TrackBar2->value();
    m_clock.setMsPerStep(ms);
    Timer2->setInterval(AnimationClock::timerIntervalMs(ms));
    m_ui->Label14->setText(tr("%1 ms/p").arg(ms));
}

void PhasePage::Chart2Zoom()
{
    m_ui->Chart2->setAxisVisible(ChartView::Axis::Left, false);
    m_ui->Chart2->setAxisVisible(ChartView::Axis::Bottom, false);
}

void PhasePage::Chart2UndoZoom()
{
    m_ui->Chart2->setAxisVisible(ChartView::Axis::Left, true);
    m_ui->Chart2->setAxisVisible(ChartView::Axis::Bottom, true);
}

void PhasePage::layoutPage()
{
    ChartView *portrait = m_ui->Chart2;
    const PortraitLayout l = portraitLayout(height(), portrait->x());
    portrait->setGeometry(portrait->x(), portrait->y(), l.portraitWidth, l.portraitHeight);
    // The strip chart stands along the bottom edge, the page's full width.
    m_ui->Chart9->setGeometry(0, height() - l.stripHeight, width(), l.stripHeight);
    m_ui->Label32->move(l.labelLeft, m_ui->Label32->y());
    m_ui->Label33->move(m_ui->Label32->x(), m_ui->Label33->y());
    m_ui->GroupBox10->move(l.groupLeft, m_ui->GroupBox10->y());
}

void PhasePage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutPage();
}

} // namespace velmora
