#include "app/demo_window.h"

#include "app/start_window.h"
#include "app/window_look.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/page_settings.h"
#include "ui_demo_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QCheckBox>
#include <QTabWidget>

#include <optional>

namespace velmora {

TForm2::TForm2(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TForm2>())
{
    ui->setupUi(this);
    look::setBaseFont(this);
    look::makeBorderless(this);
    look::setBackground(this, QColor(153, 191, 237));
    look::setPixelSize(ui->Label1, 43);
    for (QWidget *label : {ui->Label2, ui->Label3, ui->Label4})
        look::setPixelSize(label, 16);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
}

TForm2::~TForm2() = default;

void TForm2::setStartWindow(TForm5 *startWindow) { m_startWindow = startWindow; }

TForm5 *TForm2::startWindow() const { return static_cast<TForm5 *>(m_startWindow.data()); }

int TForm2::chosenItem(const QComboBox *box)
{
    if (!box->isEditable())
        return box->currentIndex();
    return box->findText(box->currentText(), Qt::MatchExactly);
}

namespace {

// The smoothing a demonstration choice of "LSM" (item 0) or "Spline" (item 1)
// stands for; no item changes nothing.
std::optional<Smoothing> portraitSmoothing(int item)
{
    switch (item) {
    case 0:
        return Smoothing::Lsm;
    case 1:
        return Smoothing::Spline;
    default:
        return std::nullopt;
    }
}

} // namespace

// Each button sets the main window's page up from the choices here, presses
// the page's Construct button, sets the page to one millisecond per point,
// shows the page and hands over to the main window: the start window closes
// (its run ends), then this window.
void TForm2::Button1Click()
{
    if (!m_main)
        return;
    // One run at a time: a run still going on or paused (started before
    // the start window was opened again) gives way to the demonstration.
    m_main->abortRun();
    PhasePage *page = m_main->phasePage();
    PortraitSettings settings;
    settings.smoothing = portraitSmoothing(chosenItem(ui->ComboBox9));
    settings.columnX = chosenItem(ui->ComboBox1) + 1;
    settings.animate = true;
    page->applySettings(settings);
    page->construct();
    page->setSpeed(1);
    handOver(2);
}

void TForm2::Button2Click()
{
    if (!m_main)
        return;
    m_main->abortRun();
    FiveSchedulesPage *page = m_main->fiveSchedulesPage();
    FiveSettings settings;
    settings.smoothing = ui->CheckBox3->isChecked() ? Smoothing::Lsm : Smoothing::No;
    const QComboBox *columns[] = {ui->ComboBox4, ui->ComboBox5, ui->ComboBox6, ui->ComboBox7, ui->ComboBox8};
    for (std::size_t k = 0; k < 5; ++k)
        settings.columns[k] = chosenItem(columns[k]) + 2;
    page->applySettings(settings);
    page->construct();
    page->setSpeed(1);
    handOver(4);
}

void TForm2::Button3Click()
{
    if (!m_main)
        return;
    m_main->abortRun();
    PseudoPhasePage *page = m_main->pseudoPhasePage();
    PortraitSettings settings;
    settings.smoothing = portraitSmoothing(chosenItem(ui->ComboBox10));
    settings.columnX = chosenItem(ui->ComboBox2) + 1;
    settings.columnY = chosenItem(ui->ComboBox3) + 1;
    settings.animate = true;
    page->applySettings(settings);
    page->construct();
    page->setSpeed(1);
    handOver(3);
}

void TForm2::handOver(int pageIndex)
{
    m_main->PageControl1->setCurrentIndex(pageIndex);
    if (m_startWindow)
        m_startWindow->close();
    close();
}

void TForm2::reject() { close(); }

void TForm2::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

} // namespace velmora
