// Makes the help pages' pictures of the window's memory: the Options window
// with the sample interval and a table's suggestion, the Data Base grid's
// headers, the File menu's recent data bases, and the question before
// closing with work not saved.  The program's settings go to a temporary
// folder, so the caller's own stay untouched.
//
//   window_screenshots <en|ru> <output folder>
#include "app/options_window.h"
#include "main/application.h"
#include "main/dialog_service.h"
#include "main/main_window.h"
#include "main/schedule_page.h"
#include "main/translation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

using namespace velmora;

namespace {

// Keeps the event loop turning for the whole time given, even when nothing is pending, so delayed
// repaints and menu timers get to run before a picture is grabbed.
void settle(int milliseconds = 200)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Takes a picture already grabbed, so the caller must settle first. A failed write gives false
// instead of ending the run, and main still makes the remaining pictures.
bool save(const QPixmap &picture, const QDir &dir, const QString &name)
{
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A flight of 400 rows at a tenth of a second.
QString writeFlight(const QDir &dir, const QString &name)
{
    const int rows = 400;
    // The heading gives four columns and 401 lines for each: the column's name and its 400 values.
    // The columns follow one another whole, so a column added below must raise the 4.
    QByteArray text = "4\n" + QByteArray::number(rows + 1) + "\n";
    text += "t\n";
    // Time runs from 0 to 39.9.
    for (int i = 0; i < rows; ++i)
        text += QByteArray::number(i * 0.1, 'g', 6) + "\n";
    text += "ALT\n";
    for (int i = 0; i < rows; ++i)
        text += QByteArray::number(1013.25 + 30 * std::sin(i / 40.0) + i / 3.0, 'f', 10) + "\n";
    text += "VS\n";
    for (int i = 0; i < rows; ++i)
        text += QByteArray::number(0.75 * std::cos(i / 40.0) + 1.0 / 3.0, 'g', 12) + "\n";
    text += "Pitch angle, deg\n";
    for (int i = 0; i < rows; ++i)
        text += QByteArray::number(2.5 * std::sin(i / 17.0), 'f', 3) + "\n";
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// Only the open dialog and the plain messages are replaced. The rest stays with QtDialogService,
// because main needs the question before closing to appear as a real QMessageBox.
class Answers : public QtDialogService {
public:
    // Must be set before each trigger of OpenAction; it is not cleared after use.
    QString next;
    std::optional<FileDialogAnswer> openFile(QWidget *, const FileDialogRequest &) override
    {
        return FileDialogAnswer{next, 2};
    }
    // Goes to stderr, since a modal box here would wait for a click nobody makes.
    void error(QWidget *, const QString &text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
    void information(QWidget *, const QString &text) override { error(nullptr, text); }
};

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir settings;
    // Comes before the application and the form are made, so that neither can reach the caller's
    // settings first. The folder is declared ahead of both and therefore outlives them.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    Application app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: window_screenshots <en|ru> <output folder>\n");
        return 2;
    }
    // Comes before the windows are built; any argument but "ru" gives English.
    installTranslation(QLocale(args[1] == QLatin1String("ru") ? QLocale::Russian : QLocale::English));
    const QDir out(args[2]);
    QTemporaryDir dataDir;
    const QDir data(dataDir.path());
    bool ok = true;

    TForm1 form;
    auto answers = std::make_unique<Answers>();
    // The form takes ownership below, so this plain pointer is kept for changing the next answer.
    Answers *dialogs = answers.get();
    form.setDialogService(std::move(answers));
    form.resize(1100, 640);
    form.move(40, 40);
    form.show();
    settle(300);
    // Each opening adds an entry for the recent list; flight.ksdb comes last.
    for (const char *name : {"climb.ksdb", "cruise.ksdb", "descent.ksdb", "flight.ksdb"}) {
        dialogs->next = writeFlight(data, QString::fromLatin1(name));
        form.OpenAction->trigger();
        settle(50);
    }

    // The grid with its headers.
    form.PageControl1->setCurrentIndex(0);
    settle();
    ok &= save(form.grab(), out, QStringLiteral("grid_headers"));

    // The recent data bases, opened from File.
    QMenu *file = form.menu(QStringLiteral("File1"));
    // popup() returns at once, where exec() would block until the menu closed.
    file->popup(form.mapToGlobal(QPoint(10, 10)));
    settle();
    // Making the entry active lets the submenu open by itself after the style's delay; if it has
    // not, it is opened by hand at the entry's top right corner.
    file->setActiveAction(form.RecentDataBases1->menuAction());
    settle(600);
    if (!form.RecentDataBases1->isVisible()) {
        const QRect item = file->actionGeometry(form.RecentDataBases1->menuAction());
        form.RecentDataBases1->popup(file->mapToGlobal(item.topRight()));
        settle();
    }
    // The two menus are separate top-level windows, so the screen is grabbed over the rectangle
    // that holds both, with two pixels to spare.
    const QRect both = file->geometry().united(form.RecentDataBases1->geometry()).adjusted(-2, -2, 2, 2);
    ok &= save(form.screen()->grabWindow(0, both.x(), both.y(), both.width(), both.height()), out,
               QStringLiteral("recent_data_bases"));
    form.RecentDataBases1->hide();
    file->hide();
    settle();

    // The Options window with the interval the table suggests.
    TForm4 options(&form);
    options.show();
    settle();
    ok &= save(options.grab(), out, QStringLiteral("options_window"));
    options.hide();

    // A construction not saved, then Exit: the question.
    form.PageControl1->setCurrentIndex(1);
    if (auto *box = form.findChild<QComboBox *>(QStringLiteral("ComboBox1")))
        box->setCurrentIndex(1);
    if (auto *lsm = form.findChild<QRadioButton *>(QStringLiteral("RadioButton1")))
        lsm->setChecked(true);
    if (auto *construct = form.findChild<QAbstractButton *>(QStringLiteral("consGraph")))
        construct->click();
    settle();
    // Set before Exit is triggered, because the question runs its own event loop and trigger()
    // does not return until it is answered. The timer fires inside that loop, grabs the box and
    // presses Cancel.
    QTimer::singleShot(500, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ok &= save(box->grab(), out, QStringLiteral("exit_question"));
            box->button(QMessageBox::Cancel)->click();
        }
    });
    form.ExitAction->trigger();
    settle();
    // The form must still be visible, which shows that Cancel kept it open; otherwise the result
    // is 1 even with every picture written.
    return ok && form.isVisible() ? 0 : 1;
}
