#include "main/pseudo_phase_page.h"

#include "main/charts/chart_view.h"
#include "main/main_window.h"
#include "main/portrait_charts.h"
#include "ui_pseudo_phase_page.h"

#include <QTimer>

namespace velmora {

PseudoPhasePage::PseudoPhasePage(TForm1 &form, QWidget *parent)
    : Page(form, parent), m_ui(std::make_unique<Ui::PseudoPhasePage>())
{
    m_ui->setupUi(this);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1);

    configurePortraitChart(m_ui->Chart3);
    configureStripChart(m_ui->Chart10);

    for (QLabel *label : {m_ui->Label34, m_ui->Label35}) {
        QFont f = label->font();
        f.setPixelSize(19);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, label == m_ui->Label34 ? Qt::red : Qt::blue);
        label->setPalette(p);
    }
    QFont timeFont = m_ui->Label1->font();
    timeFont.setPixelSize(19);
    m_ui->Label1->setFont(timeFont);

    // The degree label always shows the spinner's position.
    connect(m_ui->UpDown1, &UpDown::positionChanged, m_ui->Label15,
            [this](int position) { m_ui->Label15->setText(QString::number(position)); });
}

PseudoPhasePage::~PseudoPhasePage() = default;

QComboBox *PseudoPhasePage::ComboBox3() const { return m_ui->ComboBox3; }
QComboBox *PseudoPhasePage::ComboBox4() const { return m_ui->ComboBox4; }
ChartView *PseudoPhasePage::Chart3() const { return m_ui->Chart3; }
ChartView *PseudoPhasePage::Chart10() const { return m_ui->Chart10; }
QPushButton *PseudoPhasePage::constructButton() const { return m_ui->Button6; }
QPushButton *PseudoPhasePage::abortButton() const { return m_ui->Button7; }

bool PseudoPhasePage::runPaused() const { return m_ui->Button7->isEnabled(); }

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
