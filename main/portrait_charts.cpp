/*
 * Sets up the portrait chart and its strip chart, holds the points they share, and moves a table
 * column into the window's state. Points reach the charts in two ways: drawPortraitPoint adds one
 * per step of a run, and drawPortraitPoints hands over the whole curve at once. Both need a
 * PortraitPoints filled through setPoints, directly or by way of setSources or setArrays. Both use
 * series 0 of the portrait and series 0 and 1 of the strip chart, which the configure functions
 * create.
 */
#include "main/portrait_charts.h"

#include "database/number_syntax.h"
#include "kvt/kvt.h"
#include "main/charts/chart_view.h"
#include "main/charts/portrait_curve.h"
#include "main/charts/portrait_points.h"
#include "main/main_state.h"
#include "main/main_window.h"
#include "main/page.h"
#include "numeric/cm.h"

#include <QCoreApplication>

#include <numeric>

namespace velmora {

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks below, or the lookup finds no
// translation.
QString trPortrait(const char *text) { return QCoreApplication::translate("velmora::PortraitCharts", text); }

} // namespace

void configurePortraitChart(ChartView *chart)
{
    chart->setBackgroundColor(Qt::black);
    chart->setTitleVisible(false);
    chart->setLegendVisible(false);
    // Slightly more than 1 on both axes, so that a normalised value of exactly 1 or -1 stays
    // inside the frame.
    chart->setValueRange(-1.01, 1.01);
    chart->setTimeRange(-1.01, 1.01);
    for (ChartView::Axis axis : {ChartView::Axis::Left, ChartView::Axis::Bottom}) {
        chart->setAxisCentered(axis, true);
        chart->setAxisTicksVisible(axis, false);
        chart->setGridStyle(axis, Qt::DotLine, Qt::lightGray);
        chart->setAxisLabelStyle(axis, Qt::lightGray, false);
    }
    chart->setAxisLineColor(Qt::yellow);
    chart->setZoomAllowed(true);
    chart->setZoomAnimationSteps(10);
    chart->addCurveSeries(Qt::red, QStringLiteral(" "));
}

void configureStripChart(ChartView *chart)
{
    chart->setBackgroundColor(Qt::black);
    chart->setTitleVisible(false);
    chart->setLegendVisible(false);
    chart->setValueRange(-1.01, 1.01);
    chart->setTimeRange(0.0, 1.0);
    chart->setAxisLabelStyle(ChartView::Axis::Left, Qt::yellow, true);
    chart->setGridStyle(ChartView::Axis::Left, Qt::DashLine);
    chart->setAxisLabelsVisible(ChartView::Axis::Bottom, false);
    chart->setAxisLineColor(Qt::yellow);
    chart->setZoomAllowed(false);
    chart->setPanAllowed(false);
    // The order matters: red is added before blue, and the drawing code sends x to series 0 and y
    // to series 1.
    for (const QColor &color : {QColor(Qt::red), QColor(Qt::blue)}) {
        const int s = chart->addTimeSeries(color, QStringLiteral(" "));
        chart->setLineWidth(s, 2);
    }
}

// The integer division comes first: a sheet height of 700 gives 233 * 2 = 466 for the portrait,
// 233 for the strip chart and 496 for the width. With the portrait at 10, the labels start at 526
// and the group box at 516.
PortraitLayout portraitLayout(int sheetHeight, int portraitLeft)
{
    PortraitLayout l;
    l.portraitHeight = (sheetHeight / 3) * 2;
    l.stripHeight = l.portraitHeight / 2;
    l.portraitWidth = l.portraitHeight + 30;
    l.labelLeft = portraitLeft + l.portraitWidth + 20;
    l.groupLeft = portraitLeft + l.portraitWidth + 10;
    return l;
}

void PortraitPoints::prepare(std::size_t n)
{
    // With the count at 0 nothing is drawn until setArrays is called. Sources still held from the
    // last construction keep the arrays in use, so clear has to come first if their memory is to
    // be used again.
    count = 0;
    for (std::shared_ptr<std::vector<double>> *values : {&x, &y}) {
        // A chart that still reads the arrays keeps them; the page takes new ones.
        if (!*values || values->use_count() > 1)
            *values = std::make_shared<std::vector<double>>();
        // Shrinking keeps the memory; growing writes only the new part.
        (*values)->resize(n);
    }
}

// Reads curve without a check. The size test in drawPortraitPoint covers this, since clear sets
// the count to 0 when it drops the curve.
void PortraitPoints::point(std::size_t k, double &px, double &py) const { curve->at(k, px, py); }

void PortraitPoints::clear()
{
    count = 0;
    curve.reset();
    prepared.reset();
    xValues.reset();
    yValues.reset();
}

void PortraitPoints::setArrays(std::size_t n)
{
    // The arrays already hold normalised values, hence the divisors of 1.
    setSources(std::make_shared<const ArrayValues>(x), 1.0, std::make_shared<const ArrayValues>(y), 1.0, n);
}

void PortraitPoints::setSources(std::shared_ptr<const SeriesValues> xs, double xNorm,
                                std::shared_ptr<const SeriesValues> ys, double yNorm, std::size_t n)
{
    setPoints(std::make_shared<const ScaledPoints>(std::move(xs), xNorm, std::move(ys), yNorm, n));
}

void PortraitPoints::setPoints(std::shared_ptr<const ScaledPoints> points)
{
    // Boxes prepared for the previous curve do not fit the new one, so a caller assigns prepared
    // only after this call.
    prepared.reset();
    xValues = points->xValues();
    yValues = points->yValues();
    xNormaliser = points->xNormaliser();
    yNormaliser = points->yNormaliser();
    count = points->size();
    // The move comes last because it empties the pointer that the lines above read from.
    curve = std::move(points);
}

// Asked for 5 of 3 values, it writes and returns 3. A longer out is not shortened, so its elements
// past the returned count keep their old contents.
std::size_t normalise(const std::vector<double> &values, std::size_t n, double max, std::vector<double> &out)
{
    n = std::min(n, values.size());
    if (out.size() < n)
        out.resize(n);
    // Taken after the resize, which may move the storage.
    double *o = out.data();
    for (std::size_t k = 0; k < n; ++k)
        o[k] = kvt::Normir(values, k, max);
    return n;
}

void drawPortraitPoint(ChartView *portrait, ChartView *strip, const PortraitPoints &points, std::size_t k)
{
    // PortraitPage::step draws a spline's samples in a batch without testing the cursor between
    // them, so an index past the end is dropped here.
    if (k >= points.size())
        return;
    double x, y;
    points.point(k, x, y);
    portrait->addPoint(0, x, y);
    strip->appendValue(0, x);
    strip->appendValue(1, y);
}

void drawPortraitPoints(ChartView *portrait, ChartView *strip, PortraitPoints &points)
{
    const std::size_t n = points.size();
    if (n == 0)
        return;
    // Prepared boxes are used only if they were built for this very curve and cover all its
    // points; otherwise the portrait is given the curve itself.
    if (points.prepared && points.prepared->points() == points.curve && points.prepared->count() == n)
        portrait->setCurvePoints(0, std::move(*points.prepared));
    else
        portrait->setCurvePoints(0, points.curve, n);
    // Its contents may just have been moved out, so it must not be used for a second drawing.
    points.prepared.reset();
    drawStripPoints(strip, points);
}

void drawStripPoints(ChartView *strip, PortraitPoints &points)
{
    const std::size_t n = points.size();
    std::vector<double> &positions = points.positions;
    for (int s = 0; s < 2; ++s) {
        const std::shared_ptr<const SeriesValues> &values = s == 0 ? points.xValues : points.yValues;
        const double normaliser = s == 0 ? points.xNormaliser : points.yNormaliser;
        if (strip->pointCount(s) == 0) {
            // An empty strip reads the page's sources in place, x the index,
            // dividing by their normalisers as the portrait does; the
            // read-out's scale stays as the page described it.
            const double scale = strip->seriesScale(s);
            strip->setSeriesValues(s, values, normaliser, 0.0, 1.0, n);
            strip->setSeriesScale(s, scale);
            continue;
        }
        // The strip chart's positions continue from what its series hold.
        const double first = double(strip->pointCount(s));
        // The positions are rebuilt only if the length or the start differs, so two series holding
        // equally many points share one list. With 100 points held and n = 3 it becomes 100, 101,
        // 102.
        if (positions.size() != n || positions.front() != first) {
            positions.resize(n);
            std::iota(positions.begin(), positions.end(), first);
        }
        // The sources are shared with the charts, so the scaling is done on a copy.
        std::vector<double> drawn(n);
        values->read(0, n, drawn.data());
        scaleValues(drawn.data(), n, normaliser);
        strip->addPoints(s, positions, drawn);
    }
}

// The column is read completely before takeColumn writes anything, which is why a cell that throws
// leaves the state unchanged.
bool extractColumn(Page &page, int index) { return takeColumn(page, columnNumbers(page.state(), index)); }

CmResult columnNumbers(const MainState &state, int index)
{
    CmResult column;
    if (index >= 0)
        column = CM(state.Table.column(std::size_t(index)));
    else
        column.NoNumber = true;
    return column;
}

bool takeColumn(Page &page, CmResult &&column)
{
    MainState &st = page.state();
    if (column.NoNumber) {
        st.NoNumber = true;
        page.form().dialogs().error(
            &page, trPortrait(QT_TRANSLATE_NOOP("velmora::PortraitCharts", "There is no number in column!")));
        return false;
    }
    st.NoNumber = false;
    st.ValuesMax = column.ValuesMax;
    st.Values = std::move(column.Values);
    // Counted from the state's vector, because column.Values has been moved from by now.
    st.PointCount = st.Values.size();
    return true;
}

QString timeLabelText(std::size_t seconds)
{
    // The seconds are not split into minutes: 75 gives "T= 75 s." in the untranslated text.
    return trPortrait(QT_TRANSLATE_NOOP("velmora::PortraitCharts", "T= %1 s."))
        .arg(QString::number(qulonglong(seconds)));
}

QString maximumLabelText(const QString &name, double maximum)
{
    // The name is joined on, not passed through arg, so a percent sign in a column's name stays as
    // it is.
    return name + trPortrait(QT_TRANSLATE_NOOP("velmora::PortraitCharts", " max= ")) +
           QString::fromStdString(currentNumberSyntax().format(maximum));
}

} // namespace velmora
