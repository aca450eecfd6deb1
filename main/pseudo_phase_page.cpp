#include "main/pseudo_phase_page.h"


#include "kvt/kvt.h"
#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/message_text.h"
#include "numeric/cm.h"
#include "numeric/graphspostr.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"
#include "ui_pseudo_phase_page.h"

#include <QAction>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace velmora {

namespace {

int progressValue(std::size_t n) { return n > std::size_t(INT_MAX) ? INT_MAX : int(n); }

const QColor kGrey(128, 128, 128);

} // namespace

PseudoPhasePage::PseudoPhasePage(TForm1 &form, QWidget *parent)
    : Page(form, parent), m_ui(std::make_unique<Ui::PseudoPhasePage>())
{
    m_ui->setupUi(this);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setTimerType(Qt::PreciseTimer);
    Timer3->setInterval(1); // each construction sets it from the slider
    m_clock.setMsPerStep(m_ui->TrackBar3->value());

    configurePortraitChart(m_ui->Chart3);
    configureStripChart(m_ui->Chart10);

    for (QLabel *label : {m_ui->Label34, m_ui->Label35}) {
        QFont f = label->font();
        f.setPixelSize(19);
        label->setFont(f);
        setLabelColor(label, label == m_ui->Label34 ? Qt::red : Qt::blue);
    }
    QFont timeFont = m_ui->Label1->font();
    timeFont.setPixelSize(19);
    m_ui->Label1->setFont(timeFont);

    // The degree label always shows the spinner's position.
    connect(m_ui->UpDown1, &UpDown::positionChanged, m_ui->Label15,
            [this](int position) { m_ui->Label15->setText(QString::number(position)); });
    connect(m_ui->UpDown1, &UpDown::mousePressed, this, &PseudoPhasePage::UpDown1MouseDown);

    connect(m_ui->Button6, &QPushButton::clicked, this, &PseudoPhasePage::Button6Click);
    connect(m_ui->Button7, &QPushButton::clicked, this, &PseudoPhasePage::Button7Click);
    connect(m_ui->Button8, &QPushButton::clicked, this, &PseudoPhasePage::Button8Click);
    connect(Timer3, &QTimer::timeout, this, &PseudoPhasePage::onTimer3);
    connect(m_ui->RadioButton6, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton6Click();
    });
    connect(m_ui->RadioButton7, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton7Click();
    });
    connect(m_ui->CheckBox3, &QCheckBox::toggled, this, &PseudoPhasePage::CheckBox3Click);
    connect(m_ui->CheckBox8, &QCheckBox::toggled, this, &PseudoPhasePage::CheckBox8Click);
    connect(m_ui->CheckBox9, &QCheckBox::toggled, this, &PseudoPhasePage::CheckBox9Click);
    connect(m_ui->CheckBox10, &QCheckBox::toggled, this, &PseudoPhasePage::CheckBox10Click);
    connect(m_ui->TrackBar3, &QSlider::valueChanged, this, &PseudoPhasePage::TrackBar3Change);
    connect(m_ui->Chart3, &ChartView::zoomed, this, &PseudoPhasePage::Chart3Zoom);
    connect(m_ui->Chart3, &ChartView::undoZoomed, this, &PseudoPhasePage::Chart3UndoZoom);
}

PseudoPhasePage::~PseudoPhasePage() = default;

QComboBox *PseudoPhasePage::ComboBox3() const { return m_ui->ComboBox3; }
QComboBox *PseudoPhasePage::ComboBox4() const { return m_ui->ComboBox4; }
ChartView *PseudoPhasePage::Chart3() const { return m_ui->Chart3; }
ChartView *PseudoPhasePage::Chart10() const { return m_ui->Chart10; }
QPushButton *PseudoPhasePage::constructButton() const { return m_ui->Button6; }
QPushButton *PseudoPhasePage::abortButton() const { return m_ui->Button7; }

bool PseudoPhasePage::smoothColumn(bool lsm, TArray &into, double &max)
{
    MainState &st = state();
    if (lsm) {
        LsmResult fit = mnk(st.Values, m_ui->UpDown1->position());
        st.CoefB = std::move(fit.CoefB);
        st.LsmValues = std::move(fit.LsmValues);
        st.LsmDerivs = std::move(fit.LsmDerivs);
        st.LsmMax = fit.LsmMax;
        st.LsmDerivMax = fit.LsmDerivMax;
        into.assign(st.PointCount, 0.0);
        graphspostr(into, st.LsmValues, st.PointCount);
        max = kvt::Maxa(into, st.PointCount);
        return true;
    }
    if (st.PointCount < 2) {
        form().dialogs().error(this, singleValueSplineMessage());
        return false;
    }
    SplineResult sp = spline(st.Values);
    st.CoefA = std::move(sp.CoefA);
    st.CoefB = std::move(sp.CoefB);
    st.CoefC = std::move(sp.CoefC);
    st.CoefD = std::move(sp.CoefD);
    st.SplineValues = std::move(sp.SplineValues);
    st.SplineDerivs = std::move(sp.SplineDerivs);
    st.SplineCount = sp.SplineCount;
    st.SplineMax = sp.SplineMax;
    st.SplineDerivMax = sp.SplineDerivMax;
    into.assign(st.SplineCount, 0.0);
    graphspostr(into, st.SplineValues, st.SplineCount);
    max = kvt::Maxa(into, st.SplineCount);
    return true;
}

void PseudoPhasePage::Button6Click()
{
    // One run at a time: nothing may change the arrays and the cursor of a
    // run in progress (its Construct buttons are disabled meanwhile).
    if (form().runInProgress())
        return;
    MainState &st = state();
    Ui::PseudoPhasePage &ui = *m_ui;
    const bool lsm = ui.RadioButton6->isChecked();
    const int columnX = ui.ComboBox3->currentIndex();
    const int columnY = ui.ComboBox4->currentIndex();
    const QString nameX = ui.ComboBox3->itemText(columnX);
    const QString nameY = ui.ComboBox4->itemText(columnY);

    ui.Chart3->setSeriesTitle(LineSeries1, nameY + QStringLiteral(" (") + nameX + QStringLiteral(")"));
    ui.RadioButton6->setEnabled(false);
    ui.RadioButton7->setEnabled(false);
    ui.UpDown1->setEnabled(false);
    ui.Button6->setEnabled(false);
    ui.CheckBox3->setEnabled(false);
    ui.Chart10->clearSeries(LineSeries33);
    ui.Chart10->clearSeries(LineSeries34);
    ui.Chart3->clearSeries(LineSeries1);
    // Undoing the zoom redraws the chart: only when there is one to undo.
    if (ui.Chart3->isZoomed())
        ui.Chart3->undoZoom();
    ui.Chart3->requestReplot();
    ui.Chart10->requestReplot();

    std::size_t rows = 0;
    try {
        if (!extractColumn(*this, columnX)) {
            timerend2();
            return;
        }
        ui.Label34->setText(maximumLabelText(nameX, kvt::Maxm(st.Values, st.PointCount)));
        rows = st.PointCount;
        if (!smoothColumn(lsm, st.PseudoX, st.PseudoXMax)) {
            timerend2();
            return;
        }
        ui.Label1->setText(timeLabelText(lsm ? st.PointCount / 2 : st.SplineCount / 100));

        if (!extractColumn(*this, columnY)) {
            timerend2();
            return;
        }
        ui.Label35->setText(maximumLabelText(nameY, kvt::Maxm(st.Values, st.PointCount)));
        rows = std::min(rows, st.PointCount);
        if (!smoothColumn(lsm, st.PseudoY, st.PseudoYMax)) {
            timerend2();
            return;
        }
    } catch (const InvalidNumberError &e) {
        form().dialogs().error(this, errorText(e));
        timerend2();
        return;
    } catch (const FitError &e) {
        form().dialogs().error(this, errorText(e));
        timerend2();
        return;
    }

    // Columns of different lengths: the portrait ends with the shorter one.
    const std::size_t count = std::min(st.PseudoX.size(), st.PseudoY.size());
    ui.Chart10->setAxisMaximum(ChartView::Axis::Bottom, double(count));
    ui.ProgressBar3->setMaximum(progressValue(rows));
    // No run is going on (see above), so the page's points are free.
    normalise(st.PseudoX, count, st.PseudoXMax, m_points.x);
    normalise(st.PseudoY, count, st.PseudoYMax, m_points.y);

    if (ui.CheckBox3->isChecked()) {
        if (!lsm)
            st.PointCount = count;
        ui.Button7->setEnabled(true);
        ui.Button8->setEnabled(true);
        m_runSpline = !lsm;
        m_cursor = 0;
        m_limit = count;
        st.CurIndex = 0;
        m_running = true;
        form().runControl().begin(RunControl::Page::Pseudo);
        m_clock.start(ui.TrackBar3->value());
        Timer3->setInterval(AnimationClock::timerIntervalMs(ui.TrackBar3->value()));
        Timer3->start();
    } else {
        drawPortraitPoints(ui.Chart3, ui.Chart10, m_points);
        m_points.clear();
        st.CurIndex = count;
        timerend2();
    }

    st.PseudoBuilt = true;
    st.PseudoColumnX = columnX;
    st.PseudoColumnY = columnY;
    st.PseudoSmoothing = lsm ? Smoothing::Lsm : Smoothing::Spline;
    st.PseudoDegree = ui.Label15->text().toInt();
    form().workspace().constructed();
}

void PseudoPhasePage::onTimer3()
{
    const std::uint64_t due = m_clock.stepsDue();
    std::uint64_t done = 0;
    while (done < due && m_running) {
        Timer3Timer();
        ++done;
    }
    m_clock.markDone(done);
    m_ui->Chart3->requestReplot();
    m_ui->Chart10->requestReplot();
}

void PseudoPhasePage::Timer3Timer()
{
    if (!m_running)
        return;
    Ui::PseudoPhasePage &ui = *m_ui;
    ui.ProgressBar3->setValue(std::min(ui.ProgressBar3->value() + 1, ui.ProgressBar3->maximum()));
    if (!m_runSpline) {
        drawPortraitPoint(ui.Chart3, ui.Chart10, m_points, m_cursor);
        ui.Label1->setText(timeLabelText(m_cursor / 2));
    } else {
        // 49 of each interval's 50 samples: the one on the data node is
        // passed over.
        for (int sub = 1; sub <= 49; ++sub) {
            drawPortraitPoint(ui.Chart3, ui.Chart10, m_points, m_cursor);
            ++m_cursor;
        }
        ui.Label1->setText(timeLabelText(m_cursor / 100));
    }
    if (m_cursor + 1 >= m_limit) {
        Timer3->stop();
        m_clock.stop();
        m_running = false;
        m_points.clear();
        timerend2();
    }
    ++m_cursor;
    state().CurIndex = m_cursor;
}

void PseudoPhasePage::timerend2()
{
    Ui::PseudoPhasePage &ui = *m_ui;
    if (ui.RadioButton6->isChecked())
        ui.UpDown1->setEnabled(true);
    ui.CheckBox3->setEnabled(true);
    ui.Button7->setEnabled(false);
    ui.Button8->setEnabled(false);
    ui.ProgressBar3->setValue(0);
    ui.RadioButton6->setEnabled(true);
    ui.RadioButton7->setEnabled(true);
    // The end of this page's run gives every Construct button back; after a
    // construction without one they come back as they were.
    form().runControl().end(RunControl::Page::Pseudo);
    form().enableConstructButtons();
}

void PseudoPhasePage::Button8Click()
{
    if (m_running) {
        if (Timer3->isActive()) {
            Timer3->stop();
            m_clock.pause();
        } else {
            m_clock.resume();
            Timer3->start();
        }
    }
    m_ui->Button8->setText(toggledStopCaption(m_ui->Button8->text()));
}

void PseudoPhasePage::Button7Click()
{
    Ui::PseudoPhasePage &ui = *m_ui;
    Timer3->stop();
    m_clock.stop();
    m_running = false;
    m_points.clear();
    ui.Chart3->clearSeries(LineSeries1);
    ui.Chart3->setSeriesTitle(LineSeries1, QStringLiteral(" "));
    ui.Button8->setText(resetStopCaption(ui.Button8->text()));
    ui.Label1->setText(timeLabelText(0));
    timerend2();
    ui.Chart10->clearSeries(LineSeries33);
    ui.Chart10->clearSeries(LineSeries34);
    ui.Label34->clear();
    ui.Label35->clear();
    ui.Chart3->requestReplot();
    ui.Chart10->requestReplot();
}

void PseudoPhasePage::CheckBox3Click()
{
    // "Animate" uncovers the speed slider and the progress bar.
    const bool on = m_ui->CheckBox3->isChecked();
    m_ui->GroupBox4->resize(m_ui->GroupBox4->width(), on ? 138 : 93);
    m_ui->Label1->move(m_ui->Label1->x(), m_ui->Label1->y() + (on ? 45 : -45));
}

void PseudoPhasePage::RadioButton6Click()
{
    setLabelColor(m_ui->Label15, Qt::black);
    setLabelColor(m_ui->Label8, Qt::black);
    m_ui->UpDown1->setEnabled(true);
}

void PseudoPhasePage::RadioButton7Click()
{
    setLabelColor(m_ui->Label15, kGrey);
    setLabelColor(m_ui->Label8, kGrey);
    m_ui->UpDown1->setEnabled(false);
}

void PseudoPhasePage::UpDown1MouseDown() { m_ui->Label15->setText(QString::number(m_ui->UpDown1->position())); }

void PseudoPhasePage::TrackBar3Change()
{
    const int ms = m_ui->TrackBar3->value();
    m_clock.setMsPerStep(ms);
    Timer3->setInterval(AnimationClock::timerIntervalMs(ms));
    m_ui->Label16->setText(tr("%1 ms/p").arg(ms));
}

void PseudoPhasePage::CheckBox8Click()
{
    m_ui->Chart3->setLineWidth(LineSeries1, m_ui->CheckBox8->isChecked() ? 2 : 1);
    m_ui->Chart3->requestReplot();
}

void PseudoPhasePage::CheckBox9Click()
{
    m_ui->Chart10->setLineWidth(LineSeries33, m_ui->CheckBox9->isChecked() ? 2 : 1);
    m_ui->Chart10->requestReplot();
}

void PseudoPhasePage::CheckBox10Click()
{
    m_ui->Chart10->setLineWidth(LineSeries34, m_ui->CheckBox10->isChecked() ? 2 : 1);
    m_ui->Chart10->requestReplot();
}

void PseudoPhasePage::Chart3Zoom()
{
    m_ui->Chart3->setAxisVisible(ChartView::Axis::Left, false);
    m_ui->Chart3->setAxisVisible(ChartView::Axis::Bottom, false);
}

void PseudoPhasePage::Chart3UndoZoom()
{
    m_ui->Chart3->setAxisVisible(ChartView::Axis::Left, true);
    m_ui->Chart3->setAxisVisible(ChartView::Axis::Bottom, true);
}

void PseudoPhasePage::layoutPage()
{
    ChartView *portrait = m_ui->Chart3;
    const PortraitLayout l = portraitLayout(height(), portrait->x());
    portrait->setGeometry(portrait->x(), portrait->y(), l.portraitWidth, l.portraitHeight);
    // The strip chart stands along the bottom edge, the page's full width.
    m_ui->Chart10->setGeometry(0, height() - l.stripHeight, width(), l.stripHeight);
    m_ui->Label34->move(l.labelLeft, m_ui->Label34->y());
    m_ui->Label35->move(m_ui->Label34->x(), m_ui->Label35->y());
    m_ui->GroupBox11->move(l.groupLeft, m_ui->GroupBox11->y());
}

void PseudoPhasePage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutPage();
}

} // namespace velmora
