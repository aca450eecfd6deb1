#include "main/five_schedules_page.h"

#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "ui_five_schedules_page.h"

#include <QTimer>

#include <algorithm>

namespace velmora {

FiveSchedulesPage::FiveSchedulesPage(TForm1 &form, QWidget *parent)
    : Page(form, parent), m_ui(std::make_unique<Ui::FiveSchedulesPage>())
{
    m_ui->setupUi(this);
    Timer4 = new QTimer(this);
    Timer4->setObjectName(QStringLiteral("Timer4"));
    Timer4->setInterval(1);
    Timer5 = new QTimer(this);
    Timer5->setObjectName(QStringLiteral("Timer5"));
    Timer5->setInterval(1);

    QFont timeFont = m_ui->Label20->font();
    timeFont.setPixelSize(19);
    m_ui->Label20->setFont(timeFont);

    connect(m_ui->UpDown4, &UpDown::positionChanged, m_ui->Label19,
            [this](int position) { m_ui->Label19->setText(QString::number(position)); });

    configureCharts();
}

FiveSchedulesPage::~FiveSchedulesPage() = default;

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
QPushButton *FiveSchedulesPage::abortButton() const { return m_ui->Button11; }

bool FiveSchedulesPage::runPaused() const { return m_ui->Button11->isEnabled(); }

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
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
            label->setPalette(p);
            label->raise();
        }
    }
}

void FiveSchedulesPage::layoutPage()
{
    ChartView *first = m_ui->Chart4;
    const int w = std::max(0, width() - 204);
    const int h = height() / 5;
    const int tops[] = {first->y(), h, 2 * h + 1, 3 * h + 2, 4 * h + 3};
    for (int k = 1; k <= 5; ++k) {
        ChartView *c = chart(k);
        c->setGeometry(c->x(), tops[k - 1], w, h);
        nameLabel(k)->move(nameLabel(k)->x(), tops[k - 1]);
        maximumLabel(k)->move(maximumLabel(k)->x(), tops[k - 1] + 25);
    }
}

void FiveSchedulesPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layoutPage();
}

} // namespace velmora
