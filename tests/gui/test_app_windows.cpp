// The secondary windows on their own: sizes, captions, colours, controls and
// tab orders, and what their buttons do to the window itself.
#include "common/test_registry.h"

#include "app/about_box.h"
#include "app/demo_window.h"
#include "app/management_window.h"
#include "app/options_window.h"
#include "app/start_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

using namespace velmora;

namespace {

// Rows of the data tables name a window by its object name, and this turns the name into a new
// window that the caller owns. An unknown name gives null. frame() checks for that, while the
// other users go straight on to the pointer, so their rows must use one of these five names.
std::unique_ptr<QDialog> makeWindow(const QString &name)
{
    if (name == "Form5")
        return std::make_unique<TForm5>();
    if (name == "Form3")
        return std::make_unique<TForm3>();
    if (name == "Form2")
        return std::make_unique<TForm2>();
    if (name == "Form4")
        return std::make_unique<TForm4>();
    if (name == "AboutBox")
        return std::make_unique<TAboutBox>();
    return nullptr;
}

// The search goes through all descendants and matches both the object name and the type T, so a
// control that exists under that name but has another class also gives null. The warning names the
// missing child, since a null pointer alone would not tell which one it was. The window keeps
// ownership of the result.
template <typename T> T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("no child %s in %s", name, qPrintable(window->objectName()));
    return found;
}

// The widgets that Tab visits, in the order it visits them.
QStringList tabOrder(QWidget *window)
{
    QStringList order;
    // The focus chain is a ring through the window and its descendants, so the walk starts at the
    // window and is complete when it comes back to it. The guard ends the loop after 100 widgets
    // should it never come back.
    QWidget *w = window;
    for (int guard = 0; guard < 100; ++guard) {
        w = w->nextInFocusChain();
        if (w == window)
            break;
        // TabFocus is one bit of the focus policy and is also set in StrongFocus and WheelFocus,
        // so a bit test is needed and not a comparison. Line edits are skipped because an editable
        // combo box has one inside it, which would otherwise add an extra entry next to its box.
        // Visibility is not asked for, so the order can be read from a window that was never
        // shown.
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->window() == window &&
            !qobject_cast<QLineEdit *>(w))
            order << w->objectName();
    }
    return order;
}

} // namespace

// Checks of fixed layout run from tables: a slot ending in _data fills the rows, and the slot of
// the same name runs once for each row on a window of its own. The behaviour tests build the
// concrete window class instead, because they need its signals. Nothing is kept in the fixture
// between tests, so the slots do not depend on their order. Windows that block while open are
// driven by timers started before the blocking call.
class AppWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void frame_data()
    {
        // The values streamed into a row must follow the order and types of these columns, and
        // frame() fetches them by the same names. Captions are compared letter for letter, so a
        // changed window title has to be changed here too.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("clientSize");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("borderless");
        QTest::addColumn<QColor>("background");
        QTest::newRow("start") << "Form5" << QSize(798, 419) << "Management window" << true << QColor(151, 189, 240);
        QTest::newRow("management") << "Form3" << QSize(589, 195) << "Managment window" << false
                                    << QColor(129, 202, 220);
        QTest::newRow("demonstration") << "Form2" << QSize(613, 363) << "Demonstration" << true
                                       << QColor(153, 191, 237);
        QTest::newRow("options") << "Form4" << QSize(524, 303) << "Options" << false << QColor(227, 242, 251);
        QTest::newRow("about") << "AboutBox" << QSize(372, 190) << "About" << false << QColor(Qt::white);
    }
    void frame()
    {
        QFETCH(QString, name);
        QFETCH(QSize, clientSize);
        QFETCH(QString, caption);
        QFETCH(bool, borderless);
        QFETCH(QColor, background);
        // A fresh window for each row, so showing one cannot affect the size or flags seen by the
        // next.
        auto window = makeWindow(name);
        QVERIFY(window);
        QCOMPARE(window->objectName(), name);
        QCOMPARE(window->size(), clientSize);
        // Fixed: the user cannot resize any of them.
        QCOMPARE(window->minimumSize(), clientSize);
        QCOMPARE(window->maximumSize(), clientSize);
        QCOMPARE(window->windowTitle(), caption);
        const Qt::WindowFlags flags = window->windowFlags();
        QCOMPARE(bool(flags & Qt::FramelessWindowHint), borderless);
        // The title bar buttons matter just for windows that have a frame: close must be offered,
        // while minimize, maximize and context help must not.
        if (!borderless) {
            QVERIFY(flags & Qt::WindowCloseButtonHint);
            QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
            QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
            QVERIFY(!(flags & Qt::WindowContextHelpButtonHint));
        }
        QVERIFY(window->autoFillBackground());
        QCOMPARE(window->palette().color(QPalette::Window), background);
        // What a user sees is the background colour where nothing covers it.
        window->show();
        // show() returns before the window system has put the window on the screen, so the test
        // waits here before it takes the picture.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QImage shot = window->grab().toImage();
        // The start window's picture is 798 by 419 at (0, 0), the whole client area, so no
        // background pixel is left to sample, and the negative point marks that the colour check
        // is skipped. The others are sampled near the top right corner: for the management window,
        // 589 wide, at (586, 3).
        const QPoint probe = name == "Form5" ? QPoint(-1, -1) : QPoint(window->width() - 3, 3);
        // The grabbed image is measured in device pixels and the probe in logical ones. On a
        // screen with ratio 2 the point (586, 3) is therefore read at (1172, 6).
        if (probe.x() >= 0)
            QCOMPARE(QColor(shot.pixel(probe * shot.devicePixelRatio())), background);
    }

    void controls_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("geometry");
        // start window
        QTest::newRow("Form5 Exit") << "Form5"
                                    << "Button5"
                                    << "Exit" << QRect(32, 380, 112, 25);
        QTest::newRow("Form5 Demonstration") << "Form5"
                                             << "Button2"
                                             << "Demonstration" << QRect(538, 380, 112, 25);
        QTest::newRow("Form5 Worker") << "Form5"
                                      << "Button1"
                                      << "Worker" << QRect(656, 380, 112, 25);
        // management window
        QTest::newRow("Form3 Schedule") << "Form3"
                                        << "Button1"
                                        << "Schedule" << QRect(43, 128, 121, 25);
        // The management buttons stand on a grid with gaps of 6 pixels both ways: 43 + 121 + 6 =
        // 170 for the next column and 128 + 25 + 6 = 159 for the second row. Moving or widening
        // one button means working out its neighbours again.
        QTest::newRow("Form3 Phase") << "Form3"
                                     << "Button5"
                                     << "Phase portait" << QRect(170, 128, 121, 25);
        QTest::newRow("Form3 Pseudo") << "Form3"
                                      << "Button3"
                                      << "Pseudo-phase portait" << QRect(297, 128, 121, 25);
        QTest::newRow("Form3 5 schedules") << "Form3"
                                           << "Button2"
                                           << "5 schedules" << QRect(424, 128, 121, 25);
        QTest::newRow("Form3 Open") << "Form3"
                                    << "Button7"
                                    << "Open data base" << QRect(43, 159, 121, 25);
        QTest::newRow("Form3 Data base") << "Form3"
                                         << "Button8"
                                         << "Data base" << QRect(170, 159, 121, 25);
        QTest::newRow("Form3 Exit") << "Form3"
                                    << "Button4"
                                    << "Exit" << QRect(297, 159, 121, 25);
        // demonstration window
        QTest::newRow("Form2 5 schedules") << "Form2"
                                           << "Button2"
                                           << "5 schedules" << QRect(95, 108, 128, 43);
        // The three buttons head the columns at x = 95, 271 and 449. The combo boxes checked in
        // demonstrationContents() stand below them at the same x and with the same width of 128.
        QTest::newRow("Form2 Phase") << "Form2"
                                     << "Button1"
                                     << "Phase portait" << QRect(271, 108, 128, 43);
        QTest::newRow("Form2 Pseudo") << "Form2"
                                      << "Button3"
                                      << "Pseudo-phase portait" << QRect(449, 108, 128, 43);
        // About box
        QTest::newRow("About OK") << "AboutBox"
                                  << "Button1"
                                  << "OK" << QRect(289, 156, 75, 25);
    }
    void controls()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, caption);
        QFETCH(QRect, geometry);
        auto form = makeWindow(window);
        // The type is part of the lookup, so a control with the right name that is no push button
        // fails at the next check.
        auto *button = form->findChild<QPushButton *>(control);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->geometry(), geometry);
        // The caption must be readable in full on the button.
        QVERIFY2(button->fontMetrics().horizontalAdvance(caption) + 8 <= geometry.width(),
                 qPrintable(caption + " does not fit its button"));
    }

    void tabOrders_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("order");
        // Tab order is independent of position: Exit stands leftmost in this window but comes
        // last.
        QTest::newRow("start") << "Form5" << QStringList{"Button2", "Button1", "Button5"};
        QTest::newRow("management") << "Form3" << QStringList{"Button7", "Button1", "Button5", "Button3",
                                                              "Button2", "Button8", "Button4"};
        // After the buttons, Tab goes down one column at a time: the check box and ComboBox4 to
        // ComboBox8 on the left, ComboBox9 and ComboBox1 in the middle, then ComboBox10, ComboBox2
        // and ComboBox3 on the right.
        QTest::newRow("demonstration") << "Form2"
                                       << QStringList{"Button2",   "Button1",    "Button3",   "CheckBox3", "ComboBox4",
                                                      "ComboBox5", "ComboBox6",  "ComboBox7", "ComboBox8", "ComboBox9",
                                                      "ComboBox1", "ComboBox10", "ComboBox2", "ComboBox3"};
    }
    void tabOrders()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, order);
        auto form = makeWindow(window);
        // Whole lists are compared, so a control that newly accepts Tab fails the test just as a
        // missing or misplaced one does.
        QCOMPARE(tabOrder(form.get()), order);
    }

    void labels_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<int>("pixelSize");
        QTest::newRow("management name") << "Form3"
                                         << "Label1"
                                         << "VELMORA" << QPoint(132, 8) << 80;
        QTest::newRow("about name") << "AboutBox"
                                    << "Label1"
                                    << "VELMORA" << QPoint(160, 8) << 43;
        QTest::newRow("about company") << "AboutBox"
                                       << "Label2"
                                       << "" << QPoint(160, 66) << 16;
        QTest::newRow("about credit 1") << "AboutBox"
                                        << "Label3"
                                        << "" << QPoint(176, 91) << 13;
        QTest::newRow("about credit 2") << "AboutBox"
                                        << "Label4"
                                        << "" << QPoint(176, 107) << 13;
        QTest::newRow("about credit 3") << "AboutBox"
                                        << "Label5"
                                        << "" << QPoint(176, 123) << 13;
        QTest::newRow("about credit 4") << "AboutBox"
                                        << "Label6"
                                        << "" << QPoint(176, 137) << 13;
        QTest::newRow("about credit 5") << "AboutBox"
                                        << "Label7"
                                        << "" << QPoint(23, 159) << 13;
        QTest::newRow("about credit 6") << "AboutBox"
                                        << "Label8"
                                        << "" << QPoint(120, 159) << 13;
        QTest::newRow("demo title") << "Form2"
                                    << "Label1"
                                    << "Demonstration mode" << QPoint(105, 24) << 43;
        QTest::newRow("demo mode") << "Form2"
                                   << "Label2"
                                   << "Mode" << QPoint(8, 117) << 16;
        QTest::newRow("demo smooth") << "Form2"
                                     << "Label3"
                                     << "Smooth" << QPoint(8, 169) << 16;
        QTest::newRow("demo process") << "Form2"
                                      << "Label4"
                                      << "Process" << QPoint(8, 219) << 16;
    }
    void labels()
    {
        QFETCH(QString, window);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFETCH(QPoint, place);
        QFETCH(int, pixelSize);
        auto form = makeWindow(window);
        auto *l = form->findChild<QLabel *>(label);
        QVERIFY(l);
        // A row may give the exact text or leave it empty. In the second case the label must still
        // show something other than white space.
        if (!text.isEmpty())
            QCOMPARE(l->text(), text);
        else
            QVERIFY(!l->text().trimmed().isEmpty());
        QCOMPARE(l->pos(), place);
        // pixelSize() is -1 for a font that was set in points, so the labels must have their size
        // set in pixels to pass.
        QCOMPARE(l->font().pixelSize(), pixelSize);
        // Nothing is cut off: the text fits inside the label, and the label
        // inside the window.
        const QSize need = l->fontMetrics().size(0, l->text());
        // The needed size is worked out from the font with line breaks taken into account, so a
        // text of several lines is measured by its widest line and its total height. This works
        // without showing the window.
        QVERIFY2(need.width() <= l->width() && need.height() <= l->height(), qPrintable(l->text()));
        QVERIFY(form->rect().contains(l->geometry()));
    }

    void pictures()
    {
        // Both pictures are really drawn: neither is blank or one flat colour.
        for (const QString name : {"Form5", "AboutBox"}) {
            auto form = makeWindow(name);
            auto *image = form->findChild<QLabel *>("Image1");
            QVERIFY(image);
            QCOMPARE(image->size(), name == "Form5" ? QSize(798, 419) : QSize(128, 128));
            QCOMPARE(image->pos(), name == "Form5" ? QPoint(0, 0) : QPoint(8, 8));
            const QImage picture = image->pixmap().toImage();
            QVERIFY(!picture.isNull());
            // Each seventh pixel both ways is enough to tell a drawing from a flat area and keeps
            // the loop short. A picture of 128 by 128 pixels gives 19 * 19 = 361 samples, of which
            // more than 20 must differ in colour.
            QSet<QRgb> colours;
            for (int y = 0; y < picture.height(); y += 7)
                for (int x = 0; x < picture.width(); x += 7)
                    colours.insert(picture.pixel(x, y));
            QVERIFY2(colours.size() > 20, qPrintable(name));
        }
        // The start window's buttons stand above its picture.
        TForm5 start;
        auto *image = start.findChild<QLabel *>("Image1");
        for (const char *button : {"Button1", "Button2", "Button5"}) {
            auto *b = child<QPushButton>(&start, button);
            QVERIFY(b);
            // childAt() returns the topmost child at a point. With the picture above the button it
            // would return the picture, which would then also receive the mouse clicks meant for
            // the button.
            QCOMPARE(start.childAt(b->geometry().center()), b);
            // Among siblings, a later place in the child list means a higher place in the stack,
            // so creating or raising the picture after the buttons would break this.
            QVERIFY(start.children().indexOf(b) > start.children().indexOf(image));
        }
    }

    void demonstrationContents()
    {
        TForm2 demo;
        auto *smoothing = child<QCheckBox>(&demo, "CheckBox3");
        QVERIFY(smoothing);
        QCOMPARE(smoothing->text(), QString("Smoothing"));
        QVERIFY(!smoothing->isChecked());
        QCOMPARE(smoothing->pos(), QPoint(95, 173));
        struct Box {
            const char *name;
            QPoint place;
            QString selected;
        };
        const QStringList columns{"X1", "X2", "X3", "X4", "X5", "X6"};
        // Within a column the boxes of data columns are 27 pixels apart, from 221 to 329 on the
        // left. The third value is the text that must be selected when the window is new.
        const QList<Box> boxes{{"ComboBox9", {271, 171}, "Spline"}, {"ComboBox10", {449, 171}, "Spline"},
                               {"ComboBox1", {271, 221}, "X1"},     {"ComboBox2", {449, 221}, "X2"},
                               {"ComboBox3", {449, 248}, "X5"},     {"ComboBox4", {95, 221}, "X1"},
                               {"ComboBox5", {95, 248}, "X2"},      {"ComboBox6", {95, 275}, "X3"},
                               {"ComboBox7", {95, 302}, "X4"},      {"ComboBox8", {95, 329}, "X5"}};
        for (const Box &b : boxes) {
            auto *box = child<QComboBox>(&demo, b.name);
            QVERIFY(box);
            QCOMPARE(box->pos(), b.place);
            QCOMPARE(box->width(), 128);
            QCOMPARE(box->currentText(), b.selected);
            // chosenItem() has to agree with a search by text: 1 for "Spline", 4 for "X5".
            QCOMPARE(TForm2::chosenItem(box), box->findText(b.selected));
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            // Wrapping the name in QByteArray compares the characters. Comparing two const char
            // pointers with == would compare addresses.
            const bool smoothingBox = QByteArray(b.name) == "ComboBox9" || QByteArray(b.name) == "ComboBox10";
            QCOMPARE(items, smoothingBox ? QStringList({"LSM", "Spline"}) : columns);
            QVERIFY(demo.rect().contains(box->geometry()));
        }
        // A box whose text was typed over stands at no item.
        auto *column = child<QComboBox>(&demo, "ComboBox1");
        // setEditText() changes the text in the edit field and leaves the box's current index
        // where it was. The index would still point to X1 here, so chosenItem() must judge by the
        // text: "speed" matches no item, and "X4" typed in is item 3.
        column->setEditText("speed");
        QCOMPARE(TForm2::chosenItem(column), -1);
        column->setEditText("X4");
        QCOMPARE(TForm2::chosenItem(column), 3);
        // Its three buttons do nothing to the window by themselves.
        demo.show();
        for (const char *name : {"Button1", "Button2", "Button3"}) {
            QTest::mouseClick(child<QPushButton>(&demo, name), Qt::LeftButton);
            QVERIFY(demo.isVisible());
        }
    }

    // showModal() does not return until the run ends, so all clicks and checks during the run are
    // made from timer callbacks. They write their findings to a list that is compared afterwards,
    // which also proves the order.
    void startWindowRun()
    {
        // Hiding the start window ("Worker") keeps its run going; closing it
        // ends the run.  Escape does nothing.
        TForm5 start;
        QSignalSpy worker(&start, &TForm5::workerRequested);
        QSignalSpy closed(&start, &TForm5::closed);
        QStringList steps;
        // A timer of 0 ms fires once the event loop inside showModal() is turning, when the window
        // is already up.
        QTimer::singleShot(0, &start, [&] {
            steps << (start.isVisible() && start.inModalRun() && start.isModal() ? "shown" : "not shown");
            QTest::keyClick(&start, Qt::Key_Escape);
            steps << (start.isVisible() ? "escape ignored" : "escape closed");
            QTest::mouseClick(child<QPushButton>(&start, "Button1"), Qt::LeftButton);
            steps << (start.isVisible() ? "visible" : "hidden");
            // The window is hidden by now, and the delay gives the loop time to end if hiding had
            // ended the run. In that case showModal() would return early and the last entry would
            // be missing from the list. The close() is needed as well, since a hidden window
            // offers the user no way to end its run.
            QTimer::singleShot(20, &start, [&] {
                steps << (start.inModalRun() ? "still running" : "ended");
                start.close();
            });
        });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        // Without this a run that fails to end would hang the whole test program. The extra
        // "timeout" entry makes the comparison below fail.
        connect(&failsafe, &QTimer::timeout, &start, [&] {
            steps << "timeout";
            start.close();
        });
        failsafe.start(5000);
        start.showModal();
        QCOMPARE(steps, (QStringList{"shown", "escape ignored", "hidden", "still running"}));
        QCOMPARE(worker.count(), 1);
        // The window was already hidden when it was closed, and closed must still be reported,
        // exactly once.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!start.inModalRun());

        // The run can be entered again; "Exit" and "Demonstration" only report.
        QSignalSpy exit(&start, &TForm5::exitRequested);
        QSignalSpy demonstration(&start, &TForm5::demonstrationRequested);
        // Neither click may end the run, so the callback closes the window itself. The failsafe
        // from the first run is still counting and covers this run too.
        QTimer::singleShot(0, &start, [&] {
            QTest::mouseClick(child<QPushButton>(&start, "Button2"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&start, "Button5"), Qt::LeftButton);
            start.close();
        });
        start.showModal();
        QCOMPARE(demonstration.count(), 1);
        QCOMPARE(exit.count(), 1);
        // The spy has been counting since before the first run, so 2 means one closing for each
        // run.
        QCOMPARE(closed.count(), 2);
    }

    void managementButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        // Page numbers follow neither the numbers in the button names nor the places of the
        // buttons, so each pair is listed.
        QTest::newRow("Data base") << "Button8" << 0;
        QTest::newRow("Schedule") << "Button1" << 1;
        QTest::newRow("Phase portait") << "Button5" << 2;
        QTest::newRow("Pseudo-phase portait") << "Button3" << 3;
        QTest::newRow("5 schedules") << "Button2" << 4;
    }
    void managementButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, page);
        TForm3 management;
        QList<QString> events;
        // Both signals write to one list because two separate spies would give counts but not
        // which signal came first.
        connect(&management, &TForm3::pageRequested, this, [&](int index) { events << QString("page %1").arg(index); });
        connect(&management, &TForm3::closed, this, [&] { events << "closed"; });
        management.show();
        QTest::mouseClick(management.findChild<QPushButton *>(button), Qt::LeftButton);
        // The page is chosen first, then the window closes.
        QCOMPARE(events, (QList<QString>{QString("page %1").arg(page), "closed"}));
        QVERIFY(!management.isVisible());
    }

    void managementOtherButtons()
    {
        TForm3 management;
        QSignalSpy open(&management, &TForm3::openDataBaseRequested);
        QSignalSpy exit(&management, &TForm3::exitRequested);
        QSignalSpy pages(&management, &TForm3::pageRequested);
        QSignalSpy closed(&management, &TForm3::closed);
        management.show();
        // Open and Exit just send their signals and leave the window to whoever listens: it stays
        // visible after the first, and no closed signal follows the second.
        QTest::mouseClick(child<QPushButton>(&management, "Button7"), Qt::LeftButton);
        QCOMPARE(open.count(), 1);
        QVERIFY(management.isVisible());
        QTest::mouseClick(child<QPushButton>(&management, "Button4"), Qt::LeftButton);
        QCOMPARE(exit.count(), 1);
        QCOMPARE(pages.count(), 0);
        QCOMPARE(closed.count(), 0);
        // The close box (and Escape) close it without choosing a page.
        management.close();
        QCOMPARE(closed.count(), 1);
        // The window has to be shown again before Escape can be tried. A QDialog by default turns
        // Escape into reject(), a different route from close(), and it must report closed as well.
        management.show();
        QTest::keyClick(&management, Qt::Key_Escape);
        QVERIFY(!management.isVisible());
        QCOMPARE(closed.count(), 2);
        QCOMPARE(pages.count(), 0);
    }

    void aboutCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "OK";
        QTest::newRow("picture") << "picture";
        QTest::newRow("close box") << "close box";
    }
    void aboutCloses()
    {
        QFETCH(QString, how);
        TAboutBox about;
        bool wasShown = false;
        // exec() blocks, so the closing action is queued beforehand and runs inside its loop.
        // wasShown records that the box was really open at that moment, since a box that never
        // appeared would also be invisible at the end.
        QTimer::singleShot(0, &about, [&] {
            wasShown = about.isVisible();
            if (how == "OK")
                QTest::mouseClick(child<QPushButton>(&about, "Button1"), Qt::LeftButton);
            else if (how == "picture")
                QTest::mouseClick(child<QLabel>(&about, "Image1"), Qt::LeftButton, {}, QPoint(60, 60));
            else
                about.close();
        });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        // 42 is neither Accepted (1) nor Rejected (0), so this result can come from the timeout
        // alone and the check below tells it from a real closing.
        connect(&failsafe, &QTimer::timeout, &about, [&] { about.done(42); });
        failsafe.start(5000);
        const int result = about.exec();
        QVERIFY(wasShown);
        QVERIFY(result != 42);
        QVERIFY(!about.isVisible());
    }

    void aboutLabelsClearOfEachOther()
    {
        // The texts of the About box overlap neither each other, the picture
        // nor the OK button: compare what each one inks on the window.
        TAboutBox about;
        // Label rectangles may be larger than their text and overlap harmlessly, so for text the
        // drawn area is compared. The button and the picture, a label without text, count with
        // their full rectangle.
        auto inked = [](QWidget *w) {
            auto *label = qobject_cast<QLabel *>(w);
            if (!label || label->text().isEmpty())
                return w->geometry();
            const QFontMetrics metrics = label->fontMetrics();
            const QRect ink = metrics.tightBoundingRect(label->text());
            // tightBoundingRect() is relative to the start of the baseline, so its top is
            // negative. Adding the ascent puts the baseline where it lies for text at the top left
            // of the label: with y = 66, an ascent of 13, an ink top of -12 and no margin, the ink
            // begins at 67.
            return ink.translated(label->x() + label->contentsRect().x(),
                                  label->y() + label->contentsRect().y() + metrics.ascent());
        };
        // Direct children share the coordinates of the window. Deeper ones would be placed
        // relative to their own parent and could not be compared.
        const QList<QWidget *> parts = about.findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        // Eight labels, the picture and the OK button make ten. The check keeps the loops from
        // passing because they found nothing to compare.
        QVERIFY(parts.size() >= 10);
        for (int i = 0; i < parts.size(); ++i) {
            const QRect a = inked(parts[i]);
            QVERIFY2(about.rect().contains(a), qPrintable(parts[i]->objectName() + " is cut off"));
            // Starting at i + 1 compares each pair once and no part with itself: 45 pairs for ten
            // parts.
            for (int j = i + 1; j < parts.size(); ++j)
                QVERIFY2(!a.intersects(inked(parts[j])),
                         qPrintable(parts[i]->objectName() + " overlaps " + parts[j]->objectName()));
        }
    }
};

VELMORA_TEST(AppWindowsTest)
#include "test_app_windows.moc"
