#include "main/schedule_page.h"

#include "main/action_binding.h"
#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "ui_schedule_page.h"

#include <QMenu>
#include <QTimer>

namespace velmora {

SchedulePage::SchedulePage(TForm1 &form, QWidget *parent)
    : Page(form, parent), m_ui(std::make_unique<Ui::SchedulePage>())
{
    m_ui->setupUi(this);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(0);

    bindButton(m_ui->BClear, action(QStringLiteral("ClearAction")));
    bindButton(m_ui->Button1, action(QStringLiteral("AbortAction")));
    bindButton(m_ui->BStartStop, action(QStringLiteral("SSAction")));
    // The run buttons stay out of the tab order.
    for (QWidget *w : {static_cast<QWidget *>(m_ui->BClear), static_cast<QWidget *>(m_ui->Button1),
                       static_cast<QWidget *>(m_ui->BStartStop)})
        w->setFocusPolicy(Qt::ClickFocus);

    // The degree label always shows the spinner's position.
    connect(m_ui->UpDown2, &UpDown::positionChanged, m_ui->Label11,
            [this](int position) { m_ui->Label11->setText(QString::number(position)); });

    configureChart();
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

    QPalette p = m_ui->Label36->palette();
    p.setColor(QPalette::WindowText, Qt::yellow);
    m_ui->Label36->setPalette(p);
    QFont f = m_ui->Label36->font();
    f.setItalic(true);
    m_ui->Label36->setFont(f);
    m_ui->Label36->raise();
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

} // namespace velmora
