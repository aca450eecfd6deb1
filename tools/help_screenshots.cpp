// Makes the pictures of the help pages: VELMORA itself, in the language
// asked for, with the sample workbook sin.xls loaded and a construction on
// every plot page, each window and page grabbed into a PNG.
//
//   help_screenshots <en|ru> <sin.xls> <output folder>
//
// scripts/make_help_screenshots.sh runs it under Xvfb for both languages.
#include "app/about_box.h"
#include "app/demo_window.h"
#include "app/management_window.h"
#include "app/start_window.h"
#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/application.h"
#include "main/dialog_service.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/schedule_page.h"
#include "main/translation.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTextStream>

#include <cstdio>
#include <utility>

using namespace velmora;

namespace {

// Answers the open dialog with the sample workbook; shows no message box.
class Answers : public DialogService {
public:
    explicit Answers(QString file) : m_file(std::move(file)) {}
    std::optional<FileDialogAnswer> openFile(QWidget *, const FileDialogRequest &) override
    {
        return FileDialogAnswer{m_file, 1};
    }
    // "Save as a picture" answers with the name set last, as a PNG.
    QString saveAs;
    std::optional<FileDialogAnswer> saveFile(QWidget *, const FileDialogRequest &) override
    {
        if (saveAs.isEmpty())
            return std::nullopt;
        return FileDialogAnswer{std::exchange(saveAs, QString()), 2};
    }
    void error(QWidget *, const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    void information(QWidget *, const QString &text) override { error(nullptr, text); }
    std::unique_ptr<ProgressDialog> progress(QWidget *, const QString &, const QString &) override
    {
        struct Quiet : ProgressDialog {
            bool update(std::uint64_t, std::uint64_t) override { return true; }
        };
        return std::make_unique<Quiet>();
    }

private:
    QString m_file;
};

void settle(int milliseconds = 150)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

template <class T> T *control(QWidget *form, const char *name)
{
    return form->findChild<T *>(QString::fromLatin1(name));
}

void select(QWidget *form, const char *name, int index)
{
    if (auto *box = control<QComboBox>(form, name); box && index < box->count())
        box->setCurrentIndex(index);
}

void tick(QWidget *form, const char *name)
{
    if (auto *b = control<QAbstractButton>(form, name))
        b->setChecked(true);
}

void press(QWidget *form, const char *name)
{
    if (auto *b = control<QAbstractButton>(form, name); b && b->isEnabled())
        b->click();
}

// Lets an animated run play to its end at the fastest speed.
void finishRun(TForm1 &form, const char *slider)
{
    if (auto *s = control<QSlider>(&form, slider))
        s->setValue(s->minimum());
    QElapsedTimer clock;
    clock.start();
    while (form.runInProgress() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The shown page saved by "Save as a picture" as name.png (the page's
// suffix taken off again).
bool savePicture(TForm1 &form, Answers &answers, const QDir &dir, const QString &name, const QString &suffix)
{
    settle();
    answers.saveAs = dir.filePath(name);
    form.action(QStringLiteral("SaveToBitmapAction"))->trigger();
    const QString written = dir.filePath(name + suffix + QStringLiteral(".png"));
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    if (written != path && ((QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(written, path))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool save(QWidget *w, const QDir &dir, const QString &name)
{
    settle();
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    if (!w->grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The mouse standing over point k of a chart's series, as the window system
// reports a move there.
void hoverPoint(ChartView *chart, int series, std::size_t k)
{
    chart->replotNow();
    if (k >= chart->pointCount(series))
        return;
    const QPointF p = chart->pointAt(series, k);
    const QPoint pixel = chart->coordToPixel(p.x(), p.y());
    QMouseEvent move(QEvent::MouseMove, QPointF(pixel), QPointF(chart->mapToGlobal(pixel)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(chart, &move);
}

// The value read-out on the plot pages, and the Schedule chart zoomed with
// the wheel (its time axis in view).
bool readoutPictures(TForm1 &form, const QDir &out)
{
    bool ok = true;
    form.PageControl1->setCurrentIndex(1);
    ChartView *schedule = form.schedulePage()->Chart1();
    hoverPoint(schedule, 1, schedule->pointCount(1) * 3 / 10);
    ok &= save(&form, out, QStringLiteral("readout_schedule"));

    schedule->setZoomAnimationSteps(0);
    const QPointF p = schedule->pointAt(0, schedule->pointCount(0) * 6 / 10);
    const QPoint pixel = schedule->coordToPixel(p.x(), p.y());
    for (int notch = 0; notch < 4; ++notch) {
        QWheelEvent wheel(QPointF(pixel), QPointF(schedule->mapToGlobal(pixel)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(schedule, &wheel);
    }
    hoverPoint(schedule, 0, schedule->pointCount(0) * 6 / 10);
    ok &= save(&form, out, QStringLiteral("zoom_schedule"));
    schedule->undoZoom();

    form.PageControl1->setCurrentIndex(2);
    ChartView *portrait = form.phasePage()->Chart2();
    hoverPoint(portrait, 0, portrait->pointCount(0) / 3);
    ok &= save(portrait, out, QStringLiteral("readout_phase"));

    form.PageControl1->setCurrentIndex(4);
    ChartView *first = form.fiveSchedulesPage()->chart(1);
    hoverPoint(first, 0, first->pointCount(0) * 4 / 10);
    ok &= save(&form, out, QStringLiteral("readout_five"));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: help_screenshots <en|ru> <sin.xls> <output folder>\n");
        return 2;
    }
    installTranslation(QLocale(args[1] == QLatin1String("ru") ? QLocale::Russian : QLocale::English));
    const QDir out(args[3]);
    if (!QDir().mkpath(out.path()))
        return 1;
    bool ok = true;

    TForm1 form;
    auto owned = std::make_unique<Answers>(QFileInfo(args[2]).absoluteFilePath());
    Answers &answers = *owned;
    form.setDialogService(std::move(owned));
    form.resize(1180, 720);
    form.show();
    settle(300);
    form.action(QStringLiteral("OpenAction"))->trigger();
    settle();

    // Data Base
    form.PageControl1->setCurrentIndex(0);
    ok &= save(&form, out, QStringLiteral("data_base"));

    // Schedule: the first column raw, smoothed by LSM and by the spline.
    form.PageControl1->setCurrentIndex(1);
    select(&form, "ComboBox1", 1);
    tick(&form, "RadioButton3");
    press(&form, "consGraph");
    tick(&form, "RadioButton1");
    press(&form, "consGraph");
    select(&form, "ComboBox1", 2);
    tick(&form, "RadioButton2");
    press(&form, "consGraph");
    ok &= save(&form, out, QStringLiteral("schedule"));

    // Phase portrait of the first column, spline.
    form.PageControl1->setCurrentIndex(2);
    select(&form, "ComboBox2", 1);
    tick(&form, "RadioButton5");
    press(&form, "Button5");
    finishRun(form, "TrackBar2");
    ok &= save(&form, out, QStringLiteral("phase_portrait"));

    // Pseudo-phase portrait: the second column against the fifth.
    form.PageControl1->setCurrentIndex(3);
    select(&form, "ComboBox3", 2);
    select(&form, "ComboBox4", 5);
    tick(&form, "RadioButton7");
    press(&form, "Button6");
    finishRun(form, "TrackBar3");
    ok &= save(&form, out, QStringLiteral("pseudo_phase_portrait"));
    ok &= savePicture(form, answers, out, QStringLiteral("picture_caption"), QStringLiteral("-Pseudo-phase portait"));

    // Five schedules of the first five columns, always animated.
    form.PageControl1->setCurrentIndex(4);
    for (int i = 0; i < 5; ++i)
        select(&form, QStringLiteral("ComboBox%1").arg(5 + i).toLatin1().constData(), 2 + i);
    tick(&form, "RadioButton9");
    if (auto *s = control<QSlider>(&form, "TrackBar4"))
        s->setValue(s->minimum());
    press(&form, "Button9");
    finishRun(form, "TrackBar4");
    ok &= save(&form, out, QStringLiteral("five_schedules"));
    ok &= savePicture(form, answers, out, QStringLiteral("picture_five_stacked"), QStringLiteral("-5 Schedules"));
    ok &= readoutPictures(form, out);

    // The secondary windows.
    TForm5 start;
    start.show();
    ok &= save(&start, out, QStringLiteral("start_window"));
    TForm3 management;
    management.show();
    ok &= save(&management, out, QStringLiteral("management_window"));
    TForm2 demonstration;
    demonstration.show();
    ok &= save(&demonstration, out, QStringLiteral("demonstration_window"));
    TAboutBox about;
    about.show();
    ok &= save(&about, out, QStringLiteral("about"));
    return ok ? 0 : 1;
}
