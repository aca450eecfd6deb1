#include "main/phase_page.h"

#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/portrait_charts.h"
#include "ui_phase_page.h"

#include <QTimer>

namespace velmora {

PhasePage::PhasePage(TForm1 &form, QWidget *parent)
    : Page(form, parent), m_ui(std::make_unique<Ui::PhasePage>())
{
    m_ui->setupUi(this);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);

    configurePortraitChart(m_ui->Chart2);
    configureStripChart(m_ui->Chart9);

    for (QLabel *label : {m_ui->Label32, m_ui->Label33}) {
        QFont f = label->font();
        f.setPixelSize(19);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, label == m_ui->Label32 ? Qt::red : Qt::blue);
        label->setPalette(p);
    }
    QFont timeFont = m_ui->Label2->font();
    timeFont.setPixelSize(19);
    m_ui->Label2->setFont(timeFont);

    // The degree label always shows the spinner's position.
    connect(m_ui->UpDown3, &UpDown::positionChanged, m_ui->Label13,
            [this](int position) { m_ui->Label13->setText(QString::number(position)); });
}

PhasePage::~PhasePage() = default;

QComboBox *PhasePage::ComboBox2() const { return m_ui->ComboBox2; }

ChartView *PhasePage::Chart2() const { return m_ui->Chart2; }
ChartView *PhasePage::Chart9() const { return m_ui->Chart9; }
QPushButton *PhasePage::constructButton() const { return m_ui->Button5; }
QPushButton *PhasePage::abortButton() const { return m_ui->Button4; }

bool PhasePage::runPaused() const { return m_ui->Button4->isEnabled(); }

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
