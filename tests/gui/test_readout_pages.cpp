// The value read-out on every page of the window: the real numbers of the
// column (raw, least squares, spline, derivative) under the mouse, in the box
// and in the status bar; the 5 Schedules cursor across the five charts; the
// Schedule chart's wheel zoom about the cursor, 0 back home, and its time
// axis kept in view through zooms and pans.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"
#include "main/charts/chart_readout.h"
#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "numeric/cm.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"

#include <QLabel>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace velmora;
using namespace velmora::test;
using Axis = ChartView::Axis;

namespace {

// The values double as tab indices: construct() hands them straight to
// PageControl1->setCurrentIndex(), so they must follow the order of the tabs in the window. The
// test tables carry them as plain ints.
enum PageKind { SchedulePageKind = 1, PhasePageKind = 2, PseudoPageKind = 3, FivePageKind = 4 };
// readout_pressure.ksdb: 41 rows of "P" (1008 .. 1018) and "VS" (-3.5 .. 2.5).
constexpr int kP = 0, kVS = 1;

// Sends a move with no button held, so the chart sees a hover and not a drag. sendEvent delivers
// it before returning, so the read-out can be checked on the next line without running the event
// loop.
void hover(QWidget *widget, QPoint pixel)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pixel), QPointF(widget->mapToGlobal(pixel)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

// The angle is in Qt's eighths of a degree, so 120 is one notch of a common mouse and 360 is
// three. The pixel delta is left null, as it is for a wheel without fine scrolling.
void wheel(QWidget *widget, QPoint pixel, int angle, Qt::KeyboardModifiers modifiers = {})
{
    QWheelEvent event(QPointF(pixel), QPointF(widget->mapToGlobal(pixel)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

// Eight significant digits without trailing zeros: 12.0 becomes "12" and 0.5 stays "0.5". Values
// are compared as text, so the read-out has to format its numbers in just this way for the tests
// to pass.
QString number(double v) { return QString::number(v, 'g', 8); }

// What a read-out box says: its time and each name's value.
struct Reading {
    // Stays -1 when the text has no time line. In the portrait test that turns into index
    // lround(-1 / 0.5) = -2, which the check j >= 0 rejects before anything is indexed.
    double seconds = -1.0;
    QMap<QString, QString> values;
};

// Splits the text into lines and tries the time pattern, then the name pattern; a line fitting
// neither is dropped. From "t = 12 s\nP = 5" come seconds 12 and the entry P with the text "5".
// Values stay text so that they can be compared digit for digit with number().
Reading parse(const QString &text)
{
    Reading r;
    static const QRegularExpression header(QStringLiteral("^t = (\\S+) s$"));
    static const QRegularExpression value(QStringLiteral("^(.+) = (\\S+)$"));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (const auto m = header.match(line); m.hasMatch())
            r.seconds = m.captured(1).toDouble();
        else if (const auto v = value.match(line); v.hasMatch())
            r.values.insert(v.captured(1), v.captured(2));
    }
    return r;
}

// A column's real numbers as a construction draws them.
struct Quantities {
    std::vector<double> value, derivative;
};

// Works out the expected numbers from the raw column with the numeric routines themselves, apart
// from whatever the chart holds. Without smoothing there is no derivative and that vector stays
// empty, so no test row may ask for the derivative of raw data.
Quantities quantities(const TArray &raw, Smoothing smoothing)
{
    Quantities q;
    if (smoothing == Smoothing::No) {
        q.value = raw;
    } else if (smoothing == Smoothing::Lsm) {
        // The 7 has to agree with the DegreeSetting in construct() and with the "-L7" in the
        // expected names.
        const LsmResult r = mnk(raw, 7);
        q.value = r.LsmValues;
        q.derivative = r.LsmDerivs;
    } else {
        const SplineResult r = spline(raw);
        // Only the first SplineCount entries are taken from the result, so the size of the vector
        // is also the upper bound the tests check an index against.
        q.value.assign(r.SplineValues.begin(), r.SplineValues.begin() + std::ptrdiff_t(r.SplineCount));
        q.derivative.assign(r.SplineDerivs.begin(), r.SplineDerivs.begin() + std::ptrdiff_t(r.SplineCount));
    }
    return q;
}

// Portraits name the smoothing in words and time charts by a short mark: column P with least
// squares is "P-LSM" on a portrait and "P-L7" on a time chart. With portrait set, whatever is not
// Lsm yields "-Spline", so pass only the two smoothings there.
QString suffix(Smoothing smoothing, bool portrait)
{
    if (portrait)
        return smoothing == Smoothing::Lsm ? QStringLiteral("-LSM") : QStringLiteral("-Spline");
    return smoothing == Smoothing::Lsm      ? QStringLiteral("-L7")
           : smoothing == Smoothing::Spline ? QStringLiteral("-S")
                                            : QString();
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every row
// starts with a new window, a freshly opened database and unzoomed charts. The tests share the
// members below but carry no state from one row to the next.
class ReadoutPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    // Set again by init() for every row, because it belongs with the form it was installed on and
    // that form is replaced each time.
    ScriptedDialogs *dialogs = nullptr;

    // Zero-based column of the open table, before any smoothing; quantities() takes it from here.
    // It reads the form's state on each call, so the database must be open.
    TArray column(int c) const { return CM(form->state().Table.column(std::size_t(c))).Values; }

    // Brings the page to the front, applies its settings and builds its charts; the settings must
    // go in before construct() is called. Only the Schedule page makes use of the derivative
    // argument.
    void construct(int page, Smoothing smoothing, bool derivative)
    {
        form->PageControl1->setCurrentIndex(page);
        const DegreeSetting seven{7, {}};
        switch (page) {
        case SchedulePageKind:
            form->schedulePage()->applySettings({kP, smoothing, derivative, seven, false});
            form->schedulePage()->construct();
            break;
        case PhasePageKind:
            form->phasePage()->applySettings({kP, 0, smoothing, seven, false});
            form->phasePage()->construct();
            break;
        case PseudoPageKind:
            // kP supplies X and kVS supplies Y, which is the order the pseudo-phase expectations
            // in the tests rely on.
            form->pseudoPhasePage()->applySettings({kP, kVS, smoothing, seven, false});
            form->pseudoPhasePage()->construct();
            break;
        default: {
            FiveSchedulesPage *five = form->fiveSchedulesPage();
            // This page counts columns from 1 and takes 0 as no column, hence the + 1. The result
            // is P on chart 1, VS on chart 2 and nothing on charts 3 to 5.
            five->applySettings({{kP + 1, kVS + 1, 0, 0, 0}, smoothing});
            five->construct();
            // Calls the timer slots by hand until the run reports its end, so the drawing finishes
            // here without waiting for real timers. A spline run is stepped by Timer5Timer, the
            // other two kinds by Timer4Timer.
            while (five->runActive())
                smoothing == Smoothing::Spline ? five->Timer5Timer() : five->Timer4Timer();
        }
        }
        // The scripted dialogs log errors, so a construction that complained about its settings
        // fails here.
        QVERIFY(dialogs->log->errors.isEmpty());
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        dialogs = installScriptedDialogs(*form);
        // A fixed size keeps the pixel checks repeatable: how many points share a pixel, and how
        // far apart they lie after zooming, depend on the plot's width.
        form->resize(1200, 800);
        form->show();
        // The isVisible() checks and the pixel positions need a window that is really shown and
        // laid out.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->openDataBase(QStringLiteral(VELMORA_TEST_DATA "/readout_pressure.ksdb"), DataBaseKind::Ksdb));
        // The point numbers in the tables count on these 41 rows: raw and least squares points run
        // from 0 to 40, at half-second steps from 0 to 20 s.
        QCOMPARE(column(kP).size(), std::size_t(41));
    }
    void cleanup() { form.reset(); }

    // A time chart: hovering the pixel of a drawn point shows the time and
    // the column's real number there, in the box and in the status bar.
    void timeChartsShowTheColumnsNumbers_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<bool>("derivative");
        QTest::addColumn<int>("chart"); // 0 the page's chart (5 Schedules: chart 1), 1 a portrait's strip chart
        QTest::addColumn<int>("series");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("point");
        // The data columns are ints, so the enums are cast on the way in and cast back in the
        // test.
        const int no = int(Smoothing::No), lsm = int(Smoothing::Lsm), spl = int(Smoothing::Spline);
        // The last entry is a point index whose time depends on the smoothing: raw point 13 lies
        // at 13 * 0.5 = 6.5 s, while spline point 1234 below lies at 12.34 s.
        QTest::newRow("Schedule, raw") << int(SchedulePageKind) << no << false << 0 << 0 << "P" << 13;
        QTest::newRow("Schedule, LSM") << int(SchedulePageKind) << lsm << false << 0 << 0 << "P-L7" << 29;
        QTest::newRow("Schedule, LSM derivative") << int(SchedulePageKind) << lsm << true << 0 << 0 << "d(P-L7)" << 7;
        QTest::newRow("Schedule, spline") << int(SchedulePageKind) << spl << false << 0 << 0 << "P-S" << 1234;
        QTest::newRow("Schedule, spline derivative")
            << int(SchedulePageKind) << spl << true << 0 << 0 << "d(P-S)" << 777;
        QTest::newRow("5 Schedules, raw") << int(FivePageKind) << no << false << 0 << 0 << "P" << 22;
        QTest::newRow("5 Schedules, LSM") << int(FivePageKind) << lsm << false << 0 << 0 << "P-L7" << 5;
        QTest::newRow("5 Schedules, spline") << int(FivePageKind) << spl << false << 0 << 0 << "P-S" << 1500;
        // On the phase strip chart series 0 is the value and series 1 its derivative; on the
        // pseudo-phase strip chart series 1 is the Y column.
        QTest::newRow("phase strip, value") << int(PhasePageKind) << lsm << false << 1 << 0 << "P-LSM" << 18;
        QTest::newRow("phase strip, derivative") << int(PhasePageKind) << lsm << true << 1 << 1 << "d(P-LSM)" << 18;
        QTest::newRow("pseudo strip, spline Y") << int(PseudoPageKind) << spl << false << 1 << 1 << "VS-Spline" << 640;
    }
    // Goes from a point to its pixel, hovers there, reads the time out of the box and turns it
    // back into an index j. The number shown must equal element j of the freshly computed column,
    // so time and value are checked against each other.
    void timeChartsShowTheColumnsNumbers()
    {
        QFETCH(int, page);
        QFETCH(int, smoothing);
        QFETCH(bool, derivative);
        QFETCH(int, chart);
        QFETCH(int, series);
        QFETCH(QString, name);
        QFETCH(int, point);
        const Smoothing smooth = Smoothing(smoothing);
        const bool portrait = page == PhasePageKind || page == PseudoPageKind;
        // A portrait page draws value and derivative by itself, so the flag is held back there and
        // only serves to pick the expected vector below.
        construct(page, smooth, derivative && !portrait);

        ChartView *c = page == SchedulePageKind ? form->schedulePage()->Chart1()
                       : page == FivePageKind   ? form->fiveSchedulesPage()->chart(1)
                       : page == PhasePageKind  ? form->phasePage()->Chart9()
                                                : form->pseudoPhasePage()->Chart10();
        // Guards the table: a row that asks for a strip chart must name a portrait page.
        QVERIFY(chart == 0 || portrait);
        c->replotNow();
        // What the hovered series shows: the Y column, the derivative or the value.
        const int source = page == PseudoPageKind && series == 1 ? kVS : kP;
        const Quantities q = quantities(column(source), smooth);
        // The derivative is expected when the row asks for it or when series 1 of the phase strip
        // is hovered, but not on the pseudo-phase page, whose series 1 is a second column's value.
        const std::vector<double> &expected =
            (derivative || (page == PhasePageKind && series == 1)) && !(page == PseudoPageKind) ? q.derivative
                                                                                                : q.value;
        // Raw and least squares points follow the rows at 0.5 s, spline points lie 0.01 s apart.
        // Dividing the time by this gives the index: 12.34 / 0.01 = 1234.
        const double secondsPerPoint = smooth == Smoothing::Spline ? 0.01 : 0.5;

        // The point is in chart coordinates and serves only to find the pixel. On the Schedule
        // chart they are scaled, so its y is not the column's number and is not compared.
        const QPointF p = c->pointAt(series, std::size_t(point));
        const QPoint pixel = c->coordToPixel(p.x(), p.y());
        hover(c, pixel);
        ChartReadout *readout = ChartReadout::of(c);
        QVERIFY(readout);
        QVERIFY(readout->isShown());
        auto *box = c->findChild<QLabel *>(QStringLiteral("readoutBox"));
        QVERIFY(box && box->isVisible());
        QCOMPARE(box->text(), readout->text());
        const Reading r = parse(box->text());
        QVERIFY2(r.values.contains(name), qPrintable(box->text()));
        // The point read is the hovered one, or a neighbour in the same pixel.
        const long j = std::lround(r.seconds / secondsPerPoint);
        // A spline curve has about 2000 steps across a plot less than 1200 pixels wide, so more
        // than one point can fall on a pixel and j need not equal the hovered point. Only x counts
        // here, hence the 0 for y.
        QVERIFY2(std::abs(c->coordToPixel(c->pointAt(series, std::size_t(j)).x(), 0).x() - pixel.x()) <= 1,
                 qPrintable(box->text()));
        QVERIFY(j >= 0 && std::size_t(j) < expected.size());
        QCOMPARE(r.values.value(name), number(expected[std::size_t(j)]));
        // The status bar says the same on one line.
        const QString status = form->statusBar()->currentMessage();
        QVERIFY2(status.startsWith(QStringLiteral("t = %1 s").arg(number(r.seconds))), qPrintable(status));
        QVERIFY2(status.contains(name + QStringLiteral(" = ") + number(expected[std::size_t(j)])), qPrintable(status));
    }

    // A portrait: the nearest drawn point's time and real X and Y (the value
    // and its derivative on the phase portrait, the two columns on the
    // pseudo-phase one), with a mark on it.
    void portraitsShowTheNearestPoint_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<int>("point");
        QTest::newRow("phase, LSM") << int(PhasePageKind) << int(Smoothing::Lsm) << 12;
        QTest::newRow("phase, spline") << int(PhasePageKind) << int(Smoothing::Spline) << 1111;
        QTest::newRow("pseudo-phase, LSM") << int(PseudoPageKind) << int(Smoothing::Lsm) << 31;
        QTest::newRow("pseudo-phase, spline") << int(PseudoPageKind) << int(Smoothing::Spline) << 250;
    }
    // Hovers a drawn point of the curve, then finds the point the read-out chose from its time.
    // That point may differ from the hovered one, so names, values and mark are all checked
    // against the chosen index j.
    void portraitsShowTheNearestPoint()
    {
        QFETCH(int, page);
        QFETCH(int, smoothing);
        QFETCH(int, point);
        const Smoothing smooth = Smoothing(smoothing);
        construct(page, smooth, false);
        const bool phase = page == PhasePageKind;
        ChartView *c = phase ? form->phasePage()->Chart2() : form->pseudoPhasePage()->Chart3();
        c->replotNow();
        const Quantities qx = quantities(column(kP), smooth);
        // On the phase portrait both axes come from one smoothing of the same column, X its value
        // and Y its derivative; the pseudo-phase portrait smooths a second column for Y.
        const Quantities qy = phase ? qx : quantities(column(kVS), smooth);
        const std::vector<double> &xs = qx.value;
        const std::vector<double> &ys = phase ? qy.derivative : qy.value;
        const QString xName = QStringLiteral("P") + suffix(smooth, true);
        const QString yName = phase ? QStringLiteral("d(%1)").arg(xName) : QStringLiteral("VS") + suffix(smooth, true);
        const double secondsPerPoint = smooth == Smoothing::Spline ? 0.01 : 0.5;

        const QPointF p = c->pointAt(0, std::size_t(point));
        const QPoint pixel = c->coordToPixel(p.x(), p.y());
        hover(c, pixel);
        ChartReadout *readout = ChartReadout::of(c);
        QVERIFY(readout && readout->isShown());
        const Reading r = parse(readout->text());
        const long j = std::lround(r.seconds / secondsPerPoint);
        // Must come before pointAt() and the vectors are indexed with j.
        QVERIFY(j >= 0 && std::size_t(j) < xs.size());
        const QPointF q = c->pointAt(0, std::size_t(j));
        const QPoint at = c->coordToPixel(q.x(), q.y());
        // The curve can run in any direction, so the chosen point has to lie within one pixel both
        // across and down.
        QVERIFY2(std::abs(at.x() - pixel.x()) <= 1 && std::abs(at.y() - pixel.y()) <= 1, qPrintable(readout->text()));
        QCOMPARE(r.values.value(xName), number(xs[std::size_t(j)]));
        QCOMPARE(r.values.value(yName), number(ys[std::size_t(j)]));
        auto *mark = c->findChild<QWidget *>(QStringLiteral("readoutMark"));
        QVERIFY(mark && mark->isVisible());
        // The mark is centred on the point that was read, which can be a pixel away from the
        // mouse.
        QCOMPARE(mark->geometry().center(), at);
        QVERIFY(
            form->statusBar()->currentMessage().contains(yName + QStringLiteral(" = ") + number(ys[std::size_t(j)])));
    }

    // The 5 Schedules page: one cursor line across the charts, each chart
    // with its own value at the same time; the charts without a column show
    // nothing.
    void fiveChartsShareTheCursor()
    {
        construct(FivePageKind, Smoothing::No, false);
        FiveSchedulesPage *five = form->fiveSchedulesPage();
        // All five are redrawn first, since hovering the first chart also places the cursor in the
        // others.
        for (int k = 1; k <= 5; ++k)
            five->chart(k)->replotNow();
        ChartView *first = five->chart(1);
        // Point 24 of the raw column lies at 24 * 0.5 = 12 s, the time expected in both boxes and
        // in the status bar.
        const QPointF p = first->pointAt(0, 24);
        hover(first, first->coordToPixel(p.x(), p.y()));
        const TArray vs = column(kVS), pressure = column(kP);
        QCOMPARE(ChartReadout::of(first)->text(), QStringLiteral("t = 12 s\nP = %1").arg(number(pressure[24])));
        ChartReadout *second = ChartReadout::of(five->chart(2));
        QVERIFY(second->isShown());
        QCOMPARE(second->text(), QStringLiteral("t = 12 s\nVS = %1").arg(number(vs[24])));
        // The bottom axis of these charts counts rows, so the shared cursor stands at 24.0 and not
        // at 12 s.
        QCOMPARE(second->cursorX(), five->chart(2)->coordToPixel(24.0, 0.0).x());
        QVERIFY(five->chart(2)->findChild<QWidget *>(QStringLiteral("readoutLine"))->isVisible());
        for (int k = 3; k <= 5; ++k)
            QVERIFY(!ChartReadout::of(five->chart(k))->isShown());
        // One message gathers the values of both filled charts, though the mouse is over the first
        // one only.
        QCOMPARE(form->statusBar()->currentMessage(),
                 QStringLiteral("t = 12 s;  P = %1;  VS = %2").arg(number(pressure[24]), number(vs[24])));
        // Charts that do not zoom take no focus.
        QCOMPARE(first->focusPolicy(), Qt::NoFocus);
        // Another page in front: the boxes go, the status bar empties.
        form->PageControl1->setCurrentIndex(1);
        for (int k = 1; k <= 2; ++k) {
            QVERIFY(!ChartReadout::of(five->chart(k))->isShown());
            QVERIFY(five->chart(k)->findChild<QLabel *>(QStringLiteral("readoutBox"))->isHidden());
        }
        QCOMPARE(form->statusBar()->currentMessage(), QString());
    }

    // The Schedule chart: the wheel zooms about the cursor (the point under
    // it stays under it, and is then read exactly among spread-out points),
    // 0 goes back to the full view.
    void scheduleWheelZoomAndBack()
    {
        construct(SchedulePageKind, Smoothing::Spline, false);
        ChartView *c = form->schedulePage()->Chart1();
        // With no animation steps each zoom is complete when the event returns, so the axis limits
        // can be read at once.
        c->setZoomAnimationSteps(0);
        c->replotNow();
        const std::size_t k = 1500;
        const QPointF p = c->pointAt(0, k);
        const QPoint pixel = c->coordToPixel(p.x(), p.y());
        // The pixel is rounded, so the coordinate under it is not quite the point's own. This is
        // the one that has to stay fixed while zooming.
        const QPointF under = c->pixelToCoord(pixel);
        // Ten notches must bring the time axis from its full width of 1 to under 0.2.
        for (int notch = 0; notch < 10; ++notch)
            wheel(c, pixel, 120);
        QVERIFY(c->isZoomed());
        QVERIFY(c->axisMaximum(Axis::Bottom) - c->axisMinimum(Axis::Bottom) < 0.2);
        const QPointF now = c->pixelToCoord(pixel);
        QVERIFY(std::abs(now.x() - under.x()) < 1e-9 && std::abs(now.y() - under.y()) < 1e-9);
        // The time axis is still there.
        QVERIFY(c->axisVisible(Axis::Bottom));
        // Among points now 4 to 5 pixels apart the one under the cursor is read.
        hover(c, pixel);
        const Reading r = parse(ChartReadout::of(c)->text());
        // The chart's x runs from 0 to 1 over 2000 spline steps, so 0.75 is index 1500. Rounding
        // to a pixel at full view can move x by about a step, hence the tolerance of 1 on the next
        // line; the index read from the box must then match j exactly.
        const long j = std::lround(under.x() * 2000.0);
        QVERIFY(std::abs(j - long(k)) <= 1);
        QCOMPARE(std::lround(r.seconds / 0.01), j);
        QCOMPARE(r.values.value(QStringLiteral("P-S")),
                 number(quantities(column(kP), Smoothing::Spline).value[std::size_t(j)]));

        // The chart has the keyboard after a click; 0 takes it home.
        QTest::mouseClick(c, Qt::LeftButton, {}, pixel);
        QCOMPARE(form->focusWidget(), c);
        // The key must announce the return just once.
        QSignalSpy undone(c, &ChartView::undoZoomed);
        QTest::keyClick(c, Qt::Key_0);
        QCOMPARE(undone.count(), 1);
        QVERIFY(!c->isZoomed());
        // The full view of the Schedule chart: time scaled to 0..1 and values to -1..1 with a
        // margin of 0.01.
        QCOMPARE(c->axisMinimum(Axis::Bottom), 0.0);
        QCOMPARE(c->axisMaximum(Axis::Bottom), 1.0);
        QCOMPARE(c->axisMinimum(Axis::Left), -1.01);
        QCOMPARE(c->axisMaximum(Axis::Left), 1.01);
        // One step in and one step out must end in the full view again, with the chart no longer
        // counted as zoomed.
        QTest::keyClick(c, Qt::Key_Plus);
        QVERIFY(c->isZoomed());
        QTest::keyClick(c, Qt::Key_Minus);
        QVERIFY(!c->isZoomed());
    }

    // The Schedule chart's time axis (a yellow line across the plot) and its
    // grid stay drawn after a zoom and a pan: at value 0 while it is in view,
    // at the plot's edge otherwise.
    void scheduleTimeAxisStaysDrawn_data()
    {
        // "how" picks the gesture and "where" the row in which the axis line is looked for: at
        // value 0, or at the plot's edge nearest to 0 when 0 is out of view.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("where");
        QTest::newRow("home") << "none"
                              << "zero";
        QTest::newRow("wheel zoom about a point below zero") << "wheel"
                                                             << "zero";
        QTest::newRow("Ctrl+wheel above zero") << "ctrl-wheel"
                                               << "bottom";
        QTest::newRow("drag zoom below zero") << "drag"
                                              << "top";
        QTest::newRow("middle-button pan") << "pan"
                                           << "zero";
    }
    // Applies the gesture, checks the limits it should lead to, then takes a picture of the chart
    // and counts pixels by colour, so the line has to be really painted and not merely reported
    // visible.
    void scheduleTimeAxisStaysDrawn()
    {
        QFETCH(QString, how);
        QFETCH(QString, where);
        construct(SchedulePageKind, Smoothing::Lsm, false);
        ChartView *c = form->schedulePage()->Chart1();
        c->setZoomAnimationSteps(0);
        c->replotNow();
        const QRect plot = c->plotRect();
        if (how == QStringLiteral("wheel")) {
            // Three notches about -0.3, after which value 0 is still inside the view.
            wheel(c, c->coordToPixel(0.4, -0.3), 360);
        } else if (how == QStringLiteral("ctrl-wheel")) {
            // Four notches with Ctrl near the top must lift the lower limit above 0, which leaves
            // the axis line at the bottom edge.
            wheel(c, c->coordToPixel(0.4, 0.9), 480, Qt::ControlModifier);
            QVERIFY(c->axisMinimum(Axis::Left) > 0.0);
        } else if (how == QStringLiteral("drag")) {
            // Both corners lie below 0, so the zoomed range ends under it and the line has to move
            // to the top edge.
            const QPoint a = c->coordToPixel(0.2, -0.2), b = c->coordToPixel(0.6, -0.9);
            QTest::mousePress(c, Qt::LeftButton, {}, a);
            QTest::mouseMove(c, b);
            QTest::mouseRelease(c, Qt::LeftButton, {}, b);
            QVERIFY(c->axisMaximum(Axis::Left) < 0.0);
        } else if (how == QStringLiteral("pan")) {
            // A shift of a fifth of the plot each way moves value 0 off the middle but keeps it in
            // view. A pan counts as zoomed too, although the scale stays the same.
            const QPoint a = plot.center(), b = a + QPoint(plot.width() / 5, plot.height() / 5);
            QTest::mousePress(c, Qt::MiddleButton, {}, a);
            QTest::mouseMove(c, b);
            QTest::mouseRelease(c, Qt::MiddleButton, {}, b);
            QVERIFY(c->isZoomed());
        }
        QCOMPARE(c->isZoomed(), how != QStringLiteral("none"));
        QVERIFY(c->axisVisible(Axis::Bottom));
        c->replotNow();
        const QImage image = c->grab().toImage();
        // For "zero" only the y of the mapped point is used, so the 0.5 is arbitrary.
        // QRect::bottom() is the last row inside the plot, so + 1 is the row just below it.
        const int row = where == QStringLiteral("zero")     ? c->coordToPixel(0.5, 0.0).y()
                        : where == QStringLiteral("bottom") ? plot.bottom() + 1
                                                            : plot.top();
        int yellow = 0;
        // Looks at the row and its two neighbours and keeps the best count, allowing for a line
        // drawn one pixel off. The mask drops alpha from the comparison.
        for (int dy = -1; dy <= 1; ++dy) {
            int n = 0;
            for (int x = plot.left(); x <= plot.right(); ++x)
                n += (image.pixel(x, row + dy) & 0xffffff) == (QColor(Qt::yellow).rgb() & 0xffffff);
            yellow = std::max(yellow, n);
        }
        // Four fifths of the width is enough, as the curve and other drawing may cover parts of
        // the line: 800 yellow pixels in a plot 1000 wide.
        QVERIFY2(yellow >= plot.width() * 8 / 10, qPrintable(QStringLiteral("%1 of %2").arg(yellow).arg(plot.width())));
        // The time axis' grid: dotted vertical lines in the plot.
        int grid = 0;
        // Two rows at the top and a few at the bottom are left out, so the plot's edges do not
        // count as grid.
        for (int y = plot.top() + 2; y < plot.bottom() - 2; ++y)
            for (int x = plot.left(); x <= plot.right(); ++x)
                grid += (image.pixel(x, y) & 0xffffff) == (QColor(200, 200, 200).rgb() & 0xffffff);
        // A dotted line one pixel wide fills less than the plot's height, so passing takes more
        // than one such line.
        QVERIFY2(grid > plot.height(), qPrintable(QString::number(grid)));
    }
};

// Q_OBJECT is used in a .cpp here, so the .moc include has to stay below the class.
VELMORA_TEST(ReadoutPagesTest)
#include "test_readout_pages.moc"
