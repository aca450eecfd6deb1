#include "app/demo_window.h"

#include "app/start_window.h"
#include "app/window_look.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "ui_demo_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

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

void TForm2::setStartWindow(TForm5 *startWindow)
{
    m_startWindow = startWindow;
}

TForm5 *TForm2::startWindow() const
{
    return static_cast<TForm5 *>(m_startWindow.data());
}

int TForm2::chosenItem(const QComboBox *box)
{
    if (!box->isEditable())
        return box->currentIndex();
    return box->findText(box->currentText(), Qt::MatchExactly);
}

namespace {

// A control of one of the main window's pages, by its own name.
template <class Control> Control *control(QWidget *page, const char *name)
{
    auto *c = page->findChild<Control *>(QString::fromLatin1(name));
    Q_ASSERT(c);
    return c;
}

void check(QWidget *page, const char *name)
{
    if (auto *b = control<QAbstractButton>(page, name))
        b->setChecked(true);
}

void setItem(QWidget *page, const char *name, int index)
{
    if (auto *box = control<QComboBox>(page, name))
        box->setCurrentIndex(index);
}

void press(QWidget *page, const char *name)
{
    if (auto *b = control<QPushButton>(page, name))
        b->click();
}

void setSpeed(QWidget *page, const char *name, int msPerPoint)
{
    if (auto *bar = control<QSlider>(page, name))
        bar->setValue(msPerPoint);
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
    QWidget *page = m_main->phasePage();
    switch (chosenItem(ui->ComboBox9)) {
    case 0:
        check(page, "RadioButton4"); // "LSM"
        break;
    case 1:
        check(page, "RadioButton5"); // "Spline"
        break;
    default:
        break;
    }
    setItem(page, "ComboBox2", chosenItem(ui->ComboBox1) + 1);
    check(page, "CheckBox2"); // "Animate:"
    press(page, "Button5");
    setSpeed(page, "TrackBar2", 1);
    handOver(2);
}

void TForm2::Button2Click()
{
    if (!m_main)
        return;
    m_main->abortRun();
    QWidget *page = m_main->fiveSchedulesPage();
    check(page, ui->CheckBox3->isChecked() ? "RadioButton9" : "RadioButton8"); // "LSM" / "No"
    const QComboBox *columns[] = {ui->ComboBox4, ui->ComboBox5, ui->ComboBox6, ui->ComboBox7, ui->ComboBox8};
    const char *selectors[] = {"ComboBox5", "ComboBox6", "ComboBox7", "ComboBox8", "ComboBox9"};
    for (int k = 0; k < 5; ++k)
        setItem(page, selectors[k], chosenItem(columns[k]) + 2);
    press(page, "Button9");
    setSpeed(page, "TrackBar4", 1);
    handOver(4);
}

void TForm2::Button3Click()
{
    if (!m_main)
        return;
    m_main->abortRun();
    QWidget *page = m_main->pseudoPhasePage();
    switch (chosenItem(ui->ComboBox10)) {
    case 0:
        check(page, "RadioButton6"); // "LSM"
        break;
    case 1:
        check(page, "RadioButton7"); // "Spline"
        break;
    default:
        break;
    }
    setItem(page, "ComboBox3", chosenItem(ui->ComboBox2) + 1);
    setItem(page, "ComboBox4", chosenItem(ui->ComboBox3) + 1);
    check(page, "CheckBox3"); // "Animate"
    press(page, "Button6");
    setSpeed(page, "TrackBar3", 1);
    handOver(3);
}

void TForm2::handOver(int pageIndex)
{
    m_main->PageControl1->setCurrentIndex(pageIndex);
    if (m_startWindow)
        m_startWindow->close();
    close();
}

void TForm2::reject()
{
    close();
}

void TForm2::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

} // namespace velmora
