/*
 * Draws line charts on a QCustomPlot child widget and handles zooming, panning and the menu
 * request itself. A series is reached by its index in m_series and is either a time series or a
 * curve. Changes call requestReplot or replotNow; these and the resize hook lead to redraw, which
 * paints a visible chart or marks a hidden one for its next show. The home ranges m_homeX and
 * m_homeY hold the unzoomed view, and m_zoomed decides whether a new home range also moves the
 * axes. Pictures go through the same plot at their own size, after which the screen layout is
 * restored.
 */
#include "main/charts/chart_view.h"

#include "database/atomic_file.h"
#include "main/charts/portrait_curve.h"
#include "main/charts/series_values.h"
#include "main/charts/time_series_graph.h"

#include <qcustomplot.h>

#include <QBuffer>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QRubberBand>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace velmora {

namespace {

// QCustomPlot lays itself out only when it draws; pictures drawn at another
// size must put the screen layout back afterwards.  At a new size it
// redraws through `redrawResized` where one is set, in place of its own
// replot: the chart's redraw, which may leave a long curve's new scale to
// the background as a zoom does.
class PlotWidget : public QCustomPlot {
public:
    using QCustomPlot::QCustomPlot;
    // QCustomPlot keeps updateLayout protected; this opens it to the chart, which needs current
    // axis rectangles without painting anything.
    void relayout() { updateLayout(); }
    std::function<void()> redrawResized;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The hook is unset while the chart is being constructed and again once its destructor has
        // run, and a resize then takes the library's own path.
        if (!redrawResized) {
            QCustomPlot::resizeEvent(event);
            return;
        }
        // The new viewport has to be in place before the redraw, which would otherwise lay the
        // plot out at the old size. It is set for a hidden chart too, whose redraw is put off.
        setViewport(rect());
        redrawResized();
    }
};

// The unchecked cast holds because the constructor creates m_plot as a PlotWidget. Creating it as
// another type would break each caller of this function.
PlotWidget *asPlot(QCustomPlot *plot) { return static_cast<PlotWidget *>(plot); }

constexpr int dragThreshold = 4; // pixels a drag must cover to count

} // namespace

// One drawn series. The flag `curve` tells which pointers are set: portrait for a curve, graph and
// points for a time series; the others stay null, so test the flag before using them. The plot
// owns the drawn objects, which is why a Series can be copied into the vector freely.
struct ChartView::Series {
    bool curve = false;
    TimeSeriesGraph *graph = nullptr;
    QCPGraphDataContainer *points = nullptr; // the graph's own container
    PortraitCurve *portrait = nullptr;
    QColor color;
    int width = 1;
    // Real value = drawn value times this factor, so 1.0 means that the values are drawn as they
    // are.
    double scale = 1.0;

    // For what both kinds share, such as pen and name, so that those callers need not test the
    // flag.
    QCPAbstractPlottable *plottable() const { return curve ? static_cast<QCPAbstractPlottable *>(portrait) : graph; }
};

// The wanted look of one axis. The setters change a field here and applyAxisStyle then carries the
// whole record over to the plot, so a new field needs a line there to take effect.
struct ChartView::AxisStyle {
    bool visible = true;
    bool labels = true;
    bool ticks = true;
    // The axis line is then drawn through the plot by a centre line item instead of along its
    // edge; see updateCenterLines.
    bool centered = false;
    Qt::PenStyle gridStyle = Qt::DotLine;
    QColor gridColor = QColor(200, 200, 200);
    QColor labelColor = Qt::black;
    bool italic = false;
};

ChartView::ChartView(QWidget *parent)
    : QWidget(parent), m_axisStyles(2), m_axisColor(Qt::black), m_background(Qt::white)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_plot = new PlotWidget(this);
    // The chart handles the mouse itself (zoom, pan, context menu).
    m_plot->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no interactions set, QCustomPlot does no dragging, zooming or selecting of its own that
    // could compete with the handlers below.
    m_plot->setInteractions({});
    m_plot->setPlottingHints(QCP::phCacheLabels | QCP::phFastPolylines);
    m_plot->setNoAntialiasingOnDrag(true);
    // Crisp one-pixel lines, and much faster for long series.
    m_plot->setNotAntialiasedElements(QCP::aePlottables);
    layout->addWidget(m_plot);
    setFocusPolicy(Qt::ClickFocus); // zoom is allowed until told otherwise

    // The legend sits right of the plot, outside it, when shown: at the top
    // of a side column, its entries packed, the rest of the column empty.
    m_plot->axisRect()->insetLayout()->take(m_plot->legend);
    m_plot->legend->setVisible(false);
    m_legendBox = new QCPLayoutGrid;
    // While the legend is hidden the box is in no layout, so the plot must own it as an ordinary
    // child for it to be deleted with the plot.
    m_legendBox->setParent(m_plot);
    m_legendBox->addElement(0, 0, m_plot->legend);
    m_legendBox->addElement(1, 0, new QCPLayoutElement(m_plot));
    // The filler in row 1 keeps the default stretch of 1, so it takes nearly all the spare height
    // and the legend stays packed at the top.
    m_legendBox->setRowStretchFactor(0, 0.001);
    m_legendBox->setRowSpacing(0);
    m_plot->legend->setIconSize(legendSymbolWidth, 10);
    m_plot->legend->setIconTextPadding(6);

    m_title = new QCPTextElement(m_plot, QString(), QFont(font().family(), font().pointSize() + 2, QFont::Bold));
    m_title->setVisible(false);

    m_plot->xAxis2->setVisible(false);
    m_plot->yAxis2->setVisible(false);

    m_centerLineH = new QCPItemLine(m_plot);
    m_centerLineV = new QCPItemLine(m_plot);
    for (QCPItemLine *line : {m_centerLineH, m_centerLineV}) {
        line->setLayer(QStringLiteral("grid"));
        line->setSelectable(false);
        // Ratio coordinates run from 0 to 1 across the axis rectangle, so the lines keep spanning
        // it at whatever size the plot has. Only a change of range, which the connections below
        // watch, has to move them.
        line->start->setType(QCPItemPosition::ptAxisRectRatio);
        line->end->setType(QCPItemPosition::ptAxisRectRatio);
        line->setVisible(false);
        // At the plot's edge the line lies just outside the axis rectangle,
        // where an axis line of the edge would be drawn.
        line->setClipToAxisRect(false);
        // One crisp pixel row (or column) wherever the line falls.
        line->setAntialiased(false);
    }
    placeCenterLines();
    connect(m_plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this] { placeCenterLines(); });
    connect(m_plot->yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), this, [this] { placeCenterLines(); });

    m_rubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    m_rubberBand->hide();

    m_replotTimer = new QTimer(this);
    // Single shot, because requestReplot reads an active timer as a redraw already on its way.
    m_replotTimer->setSingleShot(true);
    m_replotTimer->setTimerType(Qt::PreciseTimer);
    connect(m_replotTimer, &QTimer::timeout, this, &ChartView::doReplot);
    // A new size is redrawn as the chart's own redraws are; its paint on
    // screen is queued, as QCustomPlot queues it.
    asPlot(m_plot)->redrawResized = [this] {
        // This redraw shows whatever a waiting one would have shown, so the waiting one is
        // dropped.
        m_replotTimer->stop();
        redraw(true);
    };

    m_zoomAnimation = new QVariantAnimation(this);
    m_zoomAnimation->setStartValue(0.0);
    m_zoomAnimation->setEndValue(1.0);
    connect(m_zoomAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double f = value.toDouble();
        double r[4];
        // Straight interpolation of the four view edges, in the order xMin, xMax, yMin, yMax. An
        // edge going from 0 to 40 stands at 10 when f is 0.25.
        for (int i = 0; i < 4; ++i)
            r[i] = m_animFrom[i] + (m_animTo[i] - m_animFrom[i]) * f;
        setViewRanges(r[0], r[1], r[2], r[3]);
        requestReplot();
    });
    // Emitted when the animation runs to its end, not when stop() cuts it short. The exact target
    // is set once more so that the final view carries no rounding from the interpolation.
    connect(m_zoomAnimation, &QVariantAnimation::finished, this, [this] {
        setViewRanges(m_animTo[0], m_animTo[1], m_animTo[2], m_animTo[3]);
        replotNow();
        emit zoomed();
    });

    // These calls reach the title, the legend, the centre lines and the replot timer, so they have
    // to stay below the creation of all of these.
    setBackgroundColor(m_background);
    setAxisLineColor(m_axisColor);
    applyAxisStyle(Axis::Left);
    applyAxisStyle(Axis::Bottom);
    setViewRanges(m_homeX[0], m_homeX[1], m_homeY[0], m_homeY[1]);
}

ChartView::~ChartView()
{
    // The plot outlives the chart's own members by a moment (Qt deletes
    // children last); a size it takes meanwhile is no longer the chart's.
    asPlot(m_plot)->redrawResized = nullptr;
}

// --- series -------------------------------------------------------------

ChartView::Series &ChartView::series(int index)
{
    // The reference returned here points into a vector, and adding a series may move the entries.
    // Do not keep it across addTimeSeries or addCurveSeries.
    if (index < 0 || std::size_t(index) >= m_series.size())
        throw std::out_of_range("chart series index out of range");
    return m_series[std::size_t(index)];
}

const ChartView::Series &ChartView::series(int index) const
{
    if (index < 0 || std::size_t(index) >= m_series.size())
        throw std::out_of_range("chart series index out of range");
    return m_series[std::size_t(index)];
}

// The returned index is the series' position in m_series and is how the other methods name it.
// Clearing a series empties it but keeps its entry, so the index stays valid.
int ChartView::addTimeSeries(const QColor &color, const QString &title)
{
    Series s;
    s.graph = new TimeSeriesGraph(m_plot->xAxis, m_plot->yAxis);
    s.graph->addToLegend();
    // A borrowed pointer: the graph holds the container. The code here changes the container's
    // contents in place; giving the graph a different container would leave this pointer behind.
    s.points = s.graph->data().data();
    s.graph->setAdaptiveSampling(true);
    s.graph->setLineStyle(QCPGraph::lsLine);
    s.graph->setScatterStyle(QCPScatterStyle::ssNone);
    s.graph->setSelectable(QCP::stNone);
    s.graph->setName(title);
    s.color = color;
    s.graph->setPen(QPen(color, s.width));
    // Takes over the current mode, so that a series added after setDrawEveryPoint draws like the
    // earlier ones.
    s.graph->setDrawEveryPoint(m_drawEveryPoint);
    m_series.push_back(s);
    return int(m_series.size()) - 1;
}

int ChartView::addCurveSeries(const QColor &color, const QString &title)
{
    Series s;
    s.curve = true;
    s.portrait = new PortraitCurve(m_plot->xAxis, m_plot->yAxis);
    s.portrait->setName(title);
    s.portrait->setSelectable(QCP::stNone);
    s.color = color;
    s.portrait->setPen(QPen(color, s.width));
    s.portrait->addToLegend();
    // A long curve whose paint left its tiles to the background asks for
    // the redraw that shows them.
    connect(s.portrait, &PortraitCurve::rasterReady, this, &ChartView::requestReplot);
    m_series.push_back(s);
    return int(m_series.size()) - 1;
}

int ChartView::seriesCount() const { return int(m_series.size()); }

bool ChartView::isCurveSeries(int index) const { return series(index).curve; }

void ChartView::setSeriesValues(int index, std::shared_ptr<const SeriesValues> values, double normaliser, double firstX,
                                double perUnit, std::size_t shown)
{
    Series &s = series(index);
    if (s.curve)
        throw std::invalid_argument("chart values in place: not a time series");
    // Kept here as well as handed to the graph, because seriesScale answers from this copy.
    s.scale = normaliser;
    s.graph->setSource(std::move(values), normaliser, firstX, perUnit, shown);
    requestReplot();
}

// Wraps the shared array and passes it on to the overload above; the vector's numbers are not
// copied here.
void ChartView::setSeriesValues(int index, std::shared_ptr<const std::vector<double>> values, double normaliser,
                                double firstX, double perUnit, std::size_t shown)
{
    setSeriesValues(index, std::make_shared<const ArrayValues>(std::move(values)), normaliser, firstX, perUnit, shown);
}

void ChartView::setShownPoints(int index, std::size_t shown)
{
    Series &s = series(index);
    // Ignored for a curve and for a time series with points of its own, since both have no source
    // whose shown length could change. An index out of range still throws.
    if (!s.curve && s.graph->hasSource()) {
        s.graph->setShown(shown);
        requestReplot();
    }
}

bool ChartView::isInPlaceSeries(int index) const
{
    const Series &s = series(index);
    return !s.curve && s.graph->hasSource();
}

void ChartView::setSeriesScale(int index, double normaliser) { series(index).scale = normaliser; }

double ChartView::seriesScale(int index) const { return series(index).scale; }

void ChartView::setDrawEveryPoint(bool every)
{
    for (Series &s : m_series)
        if (!s.curve)
            s.graph->setDrawEveryPoint(every);
    m_drawEveryPoint = every;
    requestReplot();
}

// A series read in place that is given points of its own: the shown points
// become its own first.
void ChartView::materialise(Series &s)
{
    // Does nothing for a series that already holds its own points, so the adding methods can call
    // it each time.
    if (s.curve || !s.graph->hasSource())
        return;
    // The points are read out before clearSource, because keyAt and valueAt read through the
    // source that it lets go.
    const std::size_t n = s.graph->pointCount();
    QVector<QCPGraphData> own(static_cast<qsizetype>(n));
    for (std::size_t k = 0; k < n; ++k)
        own[static_cast<qsizetype>(k)] = QCPGraphData(s.graph->keyAt(k), s.graph->valueAt(k));
    s.graph->clearSource();
    // The flag says that the keys are already in ascending order, so the container does not sort
    // them. A source with falling keys would break the searches that rely on that order.
    s.points->set(own, true);
    s.graph->dataChangedFrom(0);
}

// Adds one point without asking for a time series' redraw, so a caller can add many and then call
// requestReplot once. A series read in place first turns into one with its own points.
void ChartView::addPoint(int index, double x, double y)
{
    Series &s = series(index);
    if (s.curve) {
        s.portrait->addPoint(x, y);
        return;
    }
    materialise(s);
    QCPGraphDataContainer *data = s.points;
    // A key equal to the last one also counts as appending. With a last key of 5, x = 5 and x = 6
    // go to the end, while x = 3 is inserted earlier.
    const bool append = data->isEmpty() || !(x < (data->constEnd() - 1)->key);
    // Tells the graph the first index that changes, and must run before the add, while the old
    // positions still hold. With keys 0, 2, 4 a new 3 goes in at index 2, so 2 is reported; a new
    // 6 reports the old size, 3.
    s.graph->dataChangedFrom(append ? std::size_t(data->size())
                                    : std::size_t(data->findBegin(x, false) - data->constBegin()));
    data->add(QCPGraphData(x, y));
}

// The x value is the number of points so far: an empty series gets 0, the next values 1, 2 and so
// on.
void ChartView::appendValue(int index, double y) { addPoint(index, double(pointCount(index)), y); }

void ChartView::addPoints(int index, const std::vector<double> &xs, const std::vector<double> &ys)
{
    if (xs.size() != ys.size())
        throw std::invalid_argument("chart points: x and y counts differ");
    Series &s = series(index);
    // Returning before materialise leaves a series that is read in place as it was when there is
    // nothing to add.
    if (xs.empty())
        return;
    if (s.curve) {
        s.portrait->addPoints(xs.data(), ys.data(), xs.size());
        return;
    }
    materialise(s);
    QVector<QCPGraphData> data(qsizetype(xs.size()));
    bool sorted = true;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        data[qsizetype(k)] = QCPGraphData(xs[k], ys[k]);
        // One falling step is enough to have the container sort the block. Equal neighbours still
        // count as sorted.
        if (k > 0 && xs[k] < xs[k - 1])
            sorted = false;
    }
    QCPGraphDataContainer *old = s.points;
    // Only a sorted block that starts at or after the last key leaves the old points where they
    // are. With a last key of 5, the block 5, 6, 7 appends and changes start at the old size; 4,
    // 6, 7 has to be merged in, so changes are reported from 0.
    const bool append = sorted && (old->isEmpty() || !(xs.front() < (old->constEnd() - 1)->key));
    s.graph->dataChangedFrom(append ? std::size_t(old->size()) : 0);
    old->add(data, sorted);
}

void ChartView::setCurvePoints(int index, std::shared_ptr<const std::vector<double>> xs,
                               std::shared_ptr<const std::vector<double>> ys, std::size_t count)
{
    Series &s = series(index);
    if (!s.curve)
        throw std::invalid_argument("chart points: shared arrays are for curve series");
    asPlot(m_plot)->relayout();
    s.portrait->setPoints(std::move(xs), std::move(ys), count);
}

void ChartView::setCurvePoints(int index, std::shared_ptr<const CurvePoints> points, std::size_t count)
{
    Series &s = series(index);
    if (!s.curve)
        throw std::invalid_argument("chart points: a source of points is for curve series");
    // The axis rect as the next paint lays it out: the curve builds that
    // view's raster meanwhile.
    asPlot(m_plot)->relayout();
    s.portrait->setSource(std::move(points), count);
}

void ChartView::setCurvePoints(int index, PreparedCurve &&prepared)
{
    Series &s = series(index);
    if (!s.curve)
        throw std::invalid_argument("chart points: a source of points is for curve series");
    // No relayout here, unlike the two overloads above: the curve arrives already prepared. It is
    // moved from, so the caller should treat its object as used up.
    s.portrait->setPrepared(std::move(prepared));
}

CurveTarget ChartView::curveTarget(int index)
{
    Series &s = series(index);
    if (!s.curve)
        throw std::invalid_argument("chart points: a target is for curve series");
    // The target is taken from the plot's current layout, which may be out of date if settings
    // changed since the last paint.
    asPlot(m_plot)->relayout();
    return s.portrait->screenTarget();
}

bool ChartView::curveRasterPrepared(int index) const
{
    const Series &s = series(index);
    return s.curve && s.portrait->rasterPrepared();
}

std::size_t ChartView::lastPaintBuiltTiles(int index) const
{
    const Series &s = series(index);
    return s.curve ? s.portrait->lastBuiltTiles() : 0;
}

bool ChartView::lastPaintDeferred(int index) const
{
    const Series &s = series(index);
    return s.curve && s.portrait->lastPaintDeferred();
}

bool ChartView::curveRasterBuilding(int index) const
{
    const Series &s = series(index);
    return s.curve && s.portrait->rasterBuilding();
}

void ChartView::clearSeries(int index)
{
    Series &s = series(index);
    if (s.curve)
        s.portrait->clear();
    else {
        // Either the source or the series' own points may be in use, so both are emptied, and the
        // graph is told that everything from index 0 changed. Title, colour and line width stay
        // for the next points.
        s.graph->clearSource();
        s.points->clear();
        s.graph->dataChangedFrom(0);
    }
    // The scale stays with the series, as the read-out's names do, until the
    // page describes its next construction.
    // The emptied curve must not stay on screen until something else asks
    // for a redraw.
    requestReplot();
}

void ChartView::clearAllSeries()
{
    for (int k = 0; k < seriesCount(); ++k)
        clearSeries(k);
}

void ChartView::setSeriesTitle(int index, const QString &title) { series(index).plottable()->setName(title); }

QString ChartView::seriesTitle(int index) const { return series(index).plottable()->name(); }

void ChartView::setLineWidth(int index, int width)
{
    Series &s = series(index);
    // Widths of 0 or less become 1. Setting a pen replaces it whole, so this method and
    // setSeriesColor both rebuild it from the stored colour and width. Neither asks for a redraw.
    s.width = std::max(1, width);
    s.plottable()->setPen(QPen(s.color, s.width));
}

int ChartView::lineWidth(int index) const { return series(index).width; }

void ChartView::setSeriesColor(int index, const QColor &color)
{
    Series &s = series(index);
    s.color = color;
    s.plottable()->setPen(QPen(s.color, s.width));
}

QColor ChartView::seriesColor(int index) const { return series(index).color; }

std::size_t ChartView::pointCount(int index) const
{
    const Series &s = series(index);
    return s.curve ? s.portrait->size() : s.graph->pointCount();
}

QPointF ChartView::pointAt(int index, std::size_t k) const
{
    const Series &s = series(index);
    // This also rejects k = 0 on an empty series.
    if (k >= pointCount(index))
        throw std::out_of_range("chart point index out of range");
    if (s.curve)
        return QPointF(s.portrait->x(k), s.portrait->y(k));
    return QPointF(s.graph->keyAt(k), s.graph->valueAt(k));
}

// Returns a copy of the points as drawn, not multiplied by the series' scale. A time series is
// read from its source while it has one, and otherwise from its own container.
std::vector<QPointF> ChartView::seriesData(int index) const
{
    const Series &s = series(index);
    std::vector<QPointF> out;
    out.reserve(pointCount(index));
    if (s.curve) {
        for (std::size_t k = 0; k < s.portrait->size(); ++k)
            out.emplace_back(s.portrait->x(k), s.portrait->y(k));
    } else if (s.graph->hasSource()) {
        for (std::size_t k = 0; k < s.graph->pointCount(); ++k)
            out.emplace_back(s.graph->keyAt(k), s.graph->valueAt(k));
    } else {
        for (auto it = s.points->constBegin(); it != s.points->constEnd(); ++it)
            out.emplace_back(it->key, it->value);
    }
    return out;
}

void ChartView::readCurvePoints(int index, std::size_t from, std::size_t count, double *xs, double *ys) const
{
    const Series &s = series(index);
    if (!s.curve)
        throw std::invalid_argument("chart points: not a curve series");
    // Written as a subtraction so that a huge count cannot wrap the sum round. The first test
    // guarantees that size - from is not negative. With 10 points, from 8 and count 2 pass, count
    // 3 throws, and from 10 with count 0 is a valid empty read.
    if (from > s.portrait->size() || count > s.portrait->size() - from)
        throw std::out_of_range("chart point index out of range");
    s.portrait->readPoints(from, count, xs, ys);
}

// --- what the read-out needs -------------------------------------------------

ChartView::ReadoutInfo &ChartView::readoutInfo(int index)
{
    series(index); // checks the index
    // Entries are created on first use, up to the index asked for. Growing may move the older
    // ones, so use the returned reference at once and do not store it.
    if (m_readoutInfo.size() <= std::size_t(index))
        m_readoutInfo.resize(std::size_t(index) + 1);
    return m_readoutInfo[std::size_t(index)];
}

const ChartView::ReadoutInfo *ChartView::readoutInfoOf(int index) const
{
    series(index);
    // Null means that nothing was described for this series yet. The getters then answer with
    // defaults: a factor of 1.0, an empty key name, and the series' title as its name.
    return std::size_t(index) < m_readoutInfo.size() ? &m_readoutInfo[std::size_t(index)] : nullptr;
}

void ChartView::setSeriesKeyScale(int index, double normaliser) { readoutInfo(index).keyScale = normaliser; }

double ChartView::seriesKeyScale(int index) const
{
    const ReadoutInfo *info = readoutInfoOf(index);
    return info ? info->keyScale : 1.0;
}

void ChartView::setSeriesName(int index, const QString &name) { readoutInfo(index).name = name; }

QString ChartView::seriesName(int index) const
{
    const ReadoutInfo *info = readoutInfoOf(index);
    return info && !info->name.isEmpty() ? info->name : seriesTitle(index);
}

void ChartView::setSeriesKeyName(int index, const QString &name) { readoutInfo(index).keyName = name; }

QString ChartView::seriesKeyName(int index) const
{
    const ReadoutInfo *info = readoutInfoOf(index);
    return info ? info->keyName : QString();
}

void ChartView::setSeriesSampleSteps(int index, double samplesPerUnit) { readoutInfo(index).steps = samplesPerUnit; }

double ChartView::seriesSampleSteps(int index) const
{
    const ReadoutInfo *info = readoutInfoOf(index);
    return info ? info->steps : 1.0;
}

// --- axes ---------------------------------------------------------------

QCPAxis *ChartView::qcpAxis(Axis axis) const { return axis == Axis::Left ? m_plot->yAxis : m_plot->xAxis; }

ChartView::AxisStyle &ChartView::style(Axis axis) { return m_axisStyles[axis == Axis::Left ? 0 : 1]; }

const ChartView::AxisStyle &ChartView::style(Axis axis) const { return m_axisStyles[axis == Axis::Left ? 0 : 1]; }

// Moves the visible ranges only. It neither redraws nor touches m_zoomed or the home ranges, so
// callers see to those. The centre lines follow through the axes' rangeChanged signals.
void ChartView::setViewRanges(double xMin, double xMax, double yMin, double yMax)
{
    m_plot->xAxis->setRange(xMin, xMax);
    m_plot->yAxis->setRange(yMin, yMax);
}

void ChartView::setValueRange(double min, double max) { setAxisRange(Axis::Left, min, max); }

void ChartView::setTimeRange(double min, double max) { setAxisRange(Axis::Bottom, min, max); }

void ChartView::setAxisRange(Axis axis, double min, double max)
{
    // Written as a negation so that NaN is caught too. The range 5 to 5, or 5 to 3, becomes 5 to
    // 6.
    if (!(max > min))
        max = min + 1.0; // an empty range would make the axis unusable
    double *home = axis == Axis::Left ? m_homeY : m_homeX;
    home[0] = min;
    home[1] = max;
    // A zoomed or panned view stays put while new data widens the home range; undoZoom later goes
    // to the widened one.
    if (!m_zoomed)
        qcpAxis(axis)->setRange(min, max);
    placeCenterLines(); // the home view's middle moved
    requestReplot();
}

void ChartView::setAxisMaximum(Axis axis, double max)
{
    // The minimum comes from the home range, not from axisMinimum, which gives the visible edge
    // and would differ while zoomed.
    const double *home = axis == Axis::Left ? m_homeY : m_homeX;
    setAxisRange(axis, home[0], max);
}

double ChartView::axisMinimum(Axis axis) const { return qcpAxis(axis)->range().lower; }

double ChartView::axisMaximum(Axis axis) const { return qcpAxis(axis)->range().upper; }

void ChartView::applyAxisStyle(Axis axis)
{
    const AxisStyle &st = style(axis);
    QCPAxis *a = qcpAxis(axis);
    a->setVisible(st.visible);
    a->setTickLabels(st.labels);
    a->setTicks(st.ticks);
    a->setSubTicks(st.ticks);
    a->setTickLabelColor(st.labelColor);
    QFont f = a->tickLabelFont();
    f.setItalic(st.italic);
    a->setTickLabelFont(f);
    const QPen linePen(m_axisColor, 1);
    // A centred axis has no line along the edge, since the centre line item stands in for it.
    // Ticks and labels stay at the edge.
    a->setBasePen(st.centered ? QPen(Qt::NoPen) : linePen);
    a->setTickPen(linePen);
    a->setSubTickPen(linePen);
    // The grid is switched off through visibility, so the pen set next gets a drawable style even
    // when the wanted style is NoPen. Its width 0 means one pixel at any scale.
    a->grid()->setVisible(st.gridStyle != Qt::NoPen);
    a->grid()->setPen(QPen(st.gridColor, 0, st.gridStyle == Qt::NoPen ? Qt::SolidLine : st.gridStyle));
    // Without a pen for the zero line, the grid line at 0 is drawn like the others.
    a->grid()->setZeroLinePen(Qt::NoPen);
    updateCenterLines();
    requestReplot();
}

void ChartView::updateCenterLines()
{
    const QPen pen(m_axisColor, 1);
    m_centerLineH->setPen(pen);
    m_centerLineV->setPen(pen);
    // The horizontal line stands for the bottom axis and the vertical one for the left axis, so
    // each takes its visibility from that axis.
    m_centerLineH->setVisible(style(Axis::Bottom).visible && style(Axis::Bottom).centered);
    m_centerLineV->setVisible(style(Axis::Left).visible && style(Axis::Left).centered);
}

void ChartView::placeCenterLines()
{
    // The lines stand at the middle of the home view, followed through zooms
    // and pans, kept at the nearest edge when that value is out of view.
    const auto ratio = [](double value, double lower, double upper) {
        // With a home middle of 50 and a view from 40 to 80 this gives (50 - 40) / 40 = 0.25; a
        // view from 60 to 80 gives -0.5, clamped to 0, the near edge. An empty view falls back to
        // the middle and avoids a division by zero.
        return upper > lower ? std::clamp((value - lower) / (upper - lower), 0.0, 1.0) : 0.5;
    };
    const QCPRange x = m_plot->xAxis->range(), y = m_plot->yAxis->range();
    // Ratios count downwards from the top while values grow upwards, hence the subtraction from 1:
    // a value a quarter of the way up lies at 0.75.
    const double fy = 1.0 - ratio((m_homeY[0] + m_homeY[1]) / 2, y.lower, y.upper); // 0 at the top
    const double fx = ratio((m_homeX[0] + m_homeX[1]) / 2, x.lower, x.upper);
    m_centerLineH->start->setCoords(0.0, fy);
    m_centerLineH->end->setCoords(1.0, fy);
    m_centerLineV->start->setCoords(fx, 0.0);
    m_centerLineV->end->setCoords(fx, 1.0);
}

void ChartView::setAxisVisible(Axis axis, bool visible)
{
    style(axis).visible = visible;
    applyAxisStyle(axis);
}

bool ChartView::axisVisible(Axis axis) const { return style(axis).visible; }

void ChartView::setAxisLineColor(const QColor &color)
{
    m_axisColor = color;
    // Only the two axes the charts use are styled; applyAxisStyle also
    // refreshes the centre lines.
    for (Axis a : {Axis::Left, Axis::Bottom})
        applyAxisStyle(a);
}

QColor ChartView::axisLineColor() const { return m_axisColor; }

void ChartView::setAxisLabelsVisible(Axis axis, bool visible)
{
    style(axis).labels = visible;
    applyAxisStyle(axis);
}

bool ChartView::axisLabelsVisible(Axis axis) const { return style(axis).labels; }

void ChartView::setAxisTicksVisible(Axis axis, bool visible)
{
    style(axis).ticks = visible;
    applyAxisStyle(axis);
}

bool ChartView::axisTicksVisible(Axis axis) const { return style(axis).ticks; }

void ChartView::setAxisLabelStyle(Axis axis, const QColor &color, bool italic)
{
    style(axis).labelColor = color;
    style(axis).italic = italic;
    applyAxisStyle(axis);
}

void ChartView::setGridStyle(Axis axis, Qt::PenStyle penStyle, const QColor &color)
{
    style(axis).gridStyle = penStyle;
    style(axis).gridColor = color;
    applyAxisStyle(axis);
}

Qt::PenStyle ChartView::gridStyle(Axis axis) const { return style(axis).gridStyle; }

void ChartView::setAxisCentered(Axis axis, bool centered)
{
    style(axis).centered = centered;
    applyAxisStyle(axis);
}

bool ChartView::axisCentered(Axis axis) const { return style(axis).centered; }

void ChartView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    m_plot->setBackground(QBrush(color));
    m_plot->axisRect()->setBackground(QBrush(color));
    // The legend takes the chart's colour, with text that stays readable.
    m_plot->legend->setBrush(QBrush(color));
    // Lightness runs from 0 to 255, so a dark grey of 100 gets white text and a light grey of 200
    // black.
    const QColor text = color.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
    m_plot->legend->setTextColor(text);
    m_plot->legend->setBorderPen(QPen(text));
    m_title->setTextColor(text);
    requestReplot();
}

QColor ChartView::backgroundColor() const { return m_background; }

void ChartView::setLegendVisible(bool visible)
{
    // Besides saving work, this keeps the box from being added to the layout twice or taken out
    // when it is not there.
    if (visible == m_legendVisible)
        return;
    m_legendVisible = visible;
    QCPLayoutGrid *layout = m_plot->plotLayout();
    if (visible) {
        // The legend has to share the plot's row, which is row 1 when the title occupies row 0.
        const int row = m_titleVisible ? 1 : 0;
        layout->addElement(row, 1, m_legendBox);
        layout->setColumnStretchFactor(1, 0.001);
        m_plot->legend->setVisible(true);
    } else {
        // take() hands the box back without deleting it, so it can be added again later.
        // simplify() then removes the column left empty.
        layout->take(m_legendBox);
        layout->simplify();
        m_plot->legend->setVisible(false);
    }
    requestReplot();
}

bool ChartView::legendVisible() const { return m_legendVisible; }

void ChartView::setTitle(const QString &text)
{
    m_title->setText(text);
    requestReplot();
}

QString ChartView::title() const { return m_title->text(); }

void ChartView::setTitleVisible(bool visible)
{
    if (visible == m_titleVisible)
        return;
    m_titleVisible = visible;
    QCPLayoutGrid *layout = m_plot->plotLayout();
    if (visible) {
        // The new row pushes the plot, and a legend beside it, from row 0 to row 1. This agrees
        // with the row that setLegendVisible picks, so title and legend can be switched in either
        // order.
        layout->insertRow(0);
        layout->addElement(0, 0, m_title);
        m_title->setVisible(true);
    } else {
        layout->take(m_title);
        layout->simplify();
        m_title->setVisible(false);
    }
    requestReplot();
}

bool ChartView::titleVisible() const { return m_titleVisible; }

// --- zoom and panning -----------------------------------------------------

void ChartView::setZoomAllowed(bool allowed)
{
    m_zoomAllowed = allowed;
    // A click gives a zoomable chart the keyboard (+, -, 0); the tab key
    // passes charts over.
    setFocusPolicy(allowed ? Qt::ClickFocus : Qt::NoFocus);
}

bool ChartView::zoomAllowed() const { return m_zoomAllowed; }

void ChartView::setPanAllowed(bool allowed) { m_panAllowed = allowed; }

bool ChartView::panAllowed() const { return m_panAllowed; }

// With 0 or 1 step zoomTo jumps straight to the new view. Above that the number sets the duration:
// 5 steps give the floor of 30 ms, 20 give 60 ms and 200 the ceiling of 300 ms.
void ChartView::setZoomAnimationSteps(int steps) { m_zoomSteps = std::max(0, steps); }

int ChartView::zoomAnimationSteps() const { return m_zoomSteps; }

void ChartView::zoomTo(double xMin, double xMax, double yMin, double yMax)
{
    // Corners may come in either order. A view with no width or height, or with a NaN edge, is
    // dropped below before any state changes.
    if (xMax < xMin)
        std::swap(xMin, xMax);
    if (yMax < yMin)
        std::swap(yMin, yMax);
    if (!(xMax > xMin) || !(yMax > yMin))
        return;
    // Set before the animation starts, so that a setAxisRange arriving meanwhile updates the home
    // range without pulling the moving view away.
    m_zoomed = true;
    if (m_zoomSteps > 1) {
        startZoomAnimation(xMin, xMax, yMin, yMax);
        return;
    }
    m_zoomAnimation->stop();
    setViewRanges(xMin, xMax, yMin, yMax);
    replotNow();
    emit zoomed();
}

void ChartView::startZoomAnimation(double xMin, double xMax, double yMin, double yMax)
{
    m_zoomAnimation->stop();
    // Starts from the visible view, so a zoom asked for during another one continues from where
    // that one stopped.
    m_animFrom[0] = axisMinimum(Axis::Bottom);
    m_animFrom[1] = axisMaximum(Axis::Bottom);
    m_animFrom[2] = axisMinimum(Axis::Left);
    m_animFrom[3] = axisMaximum(Axis::Left);
    m_animTo[0] = xMin;
    m_animTo[1] = xMax;
    m_animTo[2] = yMin;
    m_animTo[3] = yMax;
    // A quick animation: about 3 ms a step, never longer than 300 ms; the
    // redraws are coalesced to the frame rate.
    m_zoomAnimation->setDuration(std::clamp(m_zoomSteps * 3, 30, 300));
    m_zoomAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_zoomAnimation->start();
}

void ChartView::finishZoomAnimation()
{
    if (m_zoomAnimation->state() != QAbstractAnimation::Running)
        return;
    // stop() does not lead to the finished signal here, so the last view, the redraw and zoomed()
    // are supplied by hand, as the finished handler does.
    m_zoomAnimation->stop();
    setViewRanges(m_animTo[0], m_animTo[1], m_animTo[2], m_animTo[3]);
    replotNow();
    emit zoomed();
}

bool ChartView::zoomAnimating() const { return m_zoomAnimation->state() == QAbstractAnimation::Running; }

// Returns to the home view at once, without animation. It redraws and emits undoZoomed even if the
// chart was not zoomed; callers that care test m_zoomed first.
void ChartView::undoZoom()
{
    m_zoomAnimation->stop();
    m_zoomed = false;
    setViewRanges(m_homeX[0], m_homeX[1], m_homeY[0], m_homeY[1]);
    replotNow();
    emit undoZoomed();
}

bool ChartView::isZoomed() const { return m_zoomed; }

void ChartView::zoomAbout(const QPointF &center, double factor, bool timeAxis, bool valueAxis)
{
    // Factors below 1 narrow the view and those above 1 widen it. Zero, negative, NaN and infinite
    // factors are refused, as they would give no usable range.
    if (!m_zoomAllowed || !(factor > 0.0) || !std::isfinite(factor) || factor == 1.0 || (!timeAxis && !valueAxis))
        return;
    // A running animation stops where it stands; the wheel goes on from there.
    m_zoomAnimation->stop();
    double x[2] = {axisMinimum(Axis::Bottom), axisMaximum(Axis::Bottom)};
    double y[2] = {axisMinimum(Axis::Left), axisMaximum(Axis::Left)};
    const auto scale = [factor](double(&r)[2], double c, const double(&home)[2]) {
        const double homeSpan = home[1] - home[0];
        // With a home of 0 to 100, a view equal to it, c = 25 and a factor of 0.8, the span
        // becomes 80 and the view 5 to 85; 25 still lies a quarter of the way along. A span as
        // wide as home snaps to the exact home edges. One of a billionth of home or less leaves
        // the axis unchanged, which ends zooming in before the numbers run out of precision.
        const double span = (r[1] - r[0]) * factor;
        if (span >= homeSpan) {
            r[0] = home[0];
            r[1] = home[1];
        } else if (span > homeSpan * 1e-9) {
            // The point under the cursor keeps its place on the screen.
            r[0] = c + (r[0] - c) * factor;
            r[1] = c + (r[1] - c) * factor;
        }
    };
    if (timeAxis)
        scale(x, center.x(), m_homeX);
    if (valueAxis)
        scale(y, center.y(), m_homeY);
    // Exact comparison works because widening to the full span copies the home edges rather than
    // computing them. A view back at home on both axes counts as not zoomed.
    if (x[0] == m_homeX[0] && x[1] == m_homeX[1] && y[0] == m_homeY[0] && y[1] == m_homeY[1]) {
        if (m_zoomed)
            undoZoom();
        return;
    }
    m_zoomed = true;
    setViewRanges(x[0], x[1], y[0], y[1]);
    replotNow();
    emit zoomed();
}

void ChartView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Shift turns the wheel sideways on some systems.
    const int turn = delta.y() != 0 ? delta.y() : delta.x();
    if (!m_zoomAllowed || m_drag != Drag::None || turn == 0) {
        // An ignored wheel event goes on to the parent widget, so a surrounding scroll area can
        // still use it.
        event->ignore();
        return;
    }
    event->accept();
    // Touch pads send fractions of a notch; they add up.
    m_wheelRest += turn / 120.0;
    // The sum is used up at once, fractions included. Two half notches raise the zoom factor to
    // the power 0.5 twice, which multiplies to the same zoom as one full notch.
    const double notches = m_wheelRest;
    m_wheelRest = 0.0;
    const QPoint pixel = event->position().toPoint();
    // Read before the zoom, since the correction further down compares the same pixel before and
    // after it.
    const QPointF center = pixelToCoord(pixel);
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl zooms the values alone and Shift the time alone. With both held Ctrl wins, and with
    // neither both axes zoom.
    const bool valueOnly = mods.testFlag(Qt::ControlModifier);
    const bool timeOnly = !valueOnly && mods.testFlag(Qt::ShiftModifier);
    zoomAbout(center, std::pow(wheelZoomFactor, notches), !valueOnly, !timeOnly);
    if (!m_zoomed)
        return;
    // The new view may have moved the plot's edges (wider value labels, or
    // axes a page hides while zoomed): the zoomed axes move back so that the
    // point under the cursor stays there.
    const QPointF now = pixelToCoord(pixel);
    // If the pixel showed 25 before and 24 now, dx is 1 and the range moves up by 1, which puts 25
    // back under the cursor. This relies on zoomAbout having redrawn already, so that the layout
    // is the new one. An axis that was not zoomed is left alone.
    const double dx = !valueOnly ? center.x() - now.x() : 0.0;
    const double dy = !timeOnly ? center.y() - now.y() : 0.0;
    if (dx != 0.0 || dy != 0.0) {
        setViewRanges(axisMinimum(Axis::Bottom) + dx, axisMaximum(Axis::Bottom) + dx, axisMinimum(Axis::Left) + dy,
                      axisMaximum(Axis::Left) + dy);
        replotNow();
    }
}

void ChartView::keyPressEvent(QKeyEvent *event)
{
    if (!m_zoomAllowed || m_drag != Drag::None) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QPointF middle((axisMinimum(Axis::Bottom) + axisMaximum(Axis::Bottom)) / 2,
                         (axisMinimum(Axis::Left) + axisMaximum(Axis::Left)) / 2);
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: // + without Shift on most keyboards
        zoomAbout(middle, wheelZoomFactor);
        break;
    case Qt::Key_Minus:
        // The reciprocal makes a minus take back the span change of one plus.
        zoomAbout(middle, 1.0 / wheelZoomFactor);
        break;
    case Qt::Key_0:
        if (m_zoomed)
            undoZoom();
        break;
    default:
        QWidget::keyPressEvent(event);
        // Returning here skips the accept below, so keys the chart does not use go on to the
        // parent widget.
        return;
    }
    event->accept();
}

QPoint ChartView::coordToPixel(double x, double y) const
{
    const QPointF p(m_plot->xAxis->coordToPixel(x), m_plot->yAxis->coordToPixel(y));
    // The axes count pixels within the plot widget, while the chart's callers use the chart's own
    // coordinates. pixelToCoord maps the other way. Both answer for the plot's latest layout and
    // ranges.
    return m_plot->mapTo(this, p.toPoint());
}

QPointF ChartView::pixelToCoord(const QPoint &pixel) const
{
    const QPoint p = m_plot->mapFrom(this, pixel);
    return QPointF(m_plot->xAxis->pixelToCoord(p.x()), m_plot->yAxis->pixelToCoord(p.y()));
}

QRect ChartView::plotRect() const
{
    const QRect r = m_plot->axisRect()->rect();
    return QRect(m_plot->mapTo(this, r.topLeft()), r.size());
}

void ChartView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    switch (event->button()) {
    case Qt::RightButton:
        emit contextMenuRequested(event->globalPosition().toPoint());
        event->accept();
        return;
    case Qt::LeftButton:
        // One drag at a time: a second button pressed during a drag does not replace it.
        if (m_zoomAllowed && m_drag == Drag::None) {
            m_drag = Drag::Zoom;
            m_dragStart = pos;
            // The band gets a place but stays hidden until mouseMoveEvent sees the drag pass the
            // threshold, so a plain click shows nothing.
            m_rubberBand->setGeometry(QRect(pos, QSize()));
        }
        event->accept();
        return;
    case Qt::MiddleButton:
        if (m_panAllowed && m_drag == Drag::None) {
            m_drag = Drag::Pan;
            m_dragStart = pos;
            // The animation must stop before the start ranges are read, or it would go on moving
            // the view against the drag.
            m_zoomAnimation->stop();
            m_panStartX[0] = axisMinimum(Axis::Bottom);
            m_panStartX[1] = axisMaximum(Axis::Bottom);
            m_panStartY[0] = axisMinimum(Axis::Left);
            m_panStartY[1] = axisMaximum(Axis::Left);
        }
        event->accept();
        return;
    default:
        QWidget::mousePressEvent(event);
    }
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_drag == Drag::Zoom) {
        m_rubberBand->setGeometry(QRect(m_dragStart, pos).normalized());
        const QPoint d = pos - m_dragStart;
        m_rubberBand->setVisible(std::abs(d.x()) >= dragThreshold || std::abs(d.y()) >= dragThreshold);
    } else if (m_drag == Drag::Pan) {
        const QRect r = m_plot->axisRect()->rect();
        // A plot squeezed to nothing would make the divisions below divide by zero.
        if (r.width() <= 0 || r.height() <= 0)
            return;
        const QPoint d = pos - m_dragStart;
        // Worked out from the ranges at the press, not from the last move, so rounding does not
        // add up. On a plot 200 pixels wide showing 0 to 100, a drag of 20 pixels to the right
        // gives dx = -10 and the view -10 to 90: the drawing follows the mouse. The vertical sign
        // is opposite because pixels count downwards.
        const double dx = -d.x() * (m_panStartX[1] - m_panStartX[0]) / r.width();
        const double dy = d.y() * (m_panStartY[1] - m_panStartY[0]) / r.height();
        setViewRanges(m_panStartX[0] + dx, m_panStartX[1] + dx, m_panStartY[0] + dy, m_panStartY[1] + dy);
        // A middle click without movement does not mark the chart as zoomed.
        if (d != QPoint())
            m_zoomed = true;
        requestReplot();
    }
    event->accept();
}

void ChartView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_drag == Drag::Zoom && event->button() == Qt::LeftButton) {
        m_drag = Drag::None;
        m_rubberBand->hide();
        const QPoint d = pos - m_dragStart;
        // Only the horizontal distance counts here, whatever the vertical one. A drag to the right
        // has to pass the threshold both ways, so a thin band does nothing.
        if (d.x() <= -dragThreshold) {
            // A drag to the left takes the zoom back.
            undoZoom();
        } else if (d.x() >= dragThreshold && std::abs(d.y()) >= dragThreshold) {
            const QRect area = plotRect();
            // The band is cut to the plot, so a drag that runs out over the labels zooms to the
            // plot's edge, and one wholly outside it gives an empty band and no zoom.
            const QRect band = QRect(m_dragStart, pos).normalized().intersected(area);
            if (band.width() >= 1 && band.height() >= 1) {
                const QPointF a = pixelToCoord(band.topLeft());
                // QRect's bottomRight is the last pixel inside the band: with left 5 and width 10
                // it is at 14, while the far edge is at 15.
                const QPointF b = pixelToCoord(band.bottomRight() + QPoint(1, 1));
                // The top pixel carries the larger value, so b.y() is passed as the minimum and
                // a.y() as the maximum.
                zoomTo(a.x(), b.x(), b.y(), a.y());
            }
        }
    } else if (m_drag == Drag::Pan && event->button() == Qt::MiddleButton) {
        m_drag = Drag::None;
        replotNow();
    }
    event->accept();
}

void ChartView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Set by redraw when a redraw was asked for while the chart was hidden; without one, the chart
    // adds no redraw of its own here.
    if (m_replotOnShow)
        requestReplot();
}

void ChartView::contextMenuEvent(QContextMenuEvent *event)
{
    // The right button press already asked for the menu; the keyboard's
    // menu key asks here.
    if (event->reason() != QContextMenuEvent::Mouse)
        emit contextMenuRequested(event->globalPos());
    event->accept();
}

// --- redraw ---------------------------------------------------------------

void ChartView::requestReplot()
{
    // Requests made while the timer runs share its redraw, so a burst of changes costs one paint.
    if (m_replotTimer->isActive())
        return;
    // If the last redraw was 10 ms ago and the interval were 16, the timer would wait 6 ms. A
    // chart that has not been drawn yet, or not for longer than the interval, waits 0 and redraws
    // on the next pass through the event loop.
    const qint64 since = m_sinceReplot.isValid() ? m_sinceReplot.elapsed() : minReplotIntervalMs;
    m_replotTimer->start(int(std::max<qint64>(0, minReplotIntervalMs - since)));
}

void ChartView::replotNow()
{
    // The immediate redraw covers the waiting one, which would otherwise paint the same view
    // again.
    m_replotTimer->stop();
    doReplot();
}

void ChartView::doReplot() { redraw(false); }

void ChartView::redraw(bool queuedRefresh)
{
    // A chart nobody can see (a page in the background) redraws when shown.
    if (!isVisible()) {
        // Nothing is drawn, counted or signalled now; showEvent asks again later. Code that waits
        // for replotted() gets nothing from a hidden chart.
        m_replotOnShow = true;
        return;
    }
    m_replotOnShow = false;
    {
        // Only the chart's own redraws on screen may leave a long curve's
        // new scale to the background; pictures and prints draw it whole.
        struct MayDefer {
            std::vector<Series> &series;
            void set(bool on)
            {
                for (Series &s : series)
                    if (s.curve)
                        s.portrait->setPaintMayDefer(on);
            }
            // The destructor turns deferring off again however the block is left, including by an
            // exception, so that pictures made later draw their curves whole.
            ~MayDefer() { set(false); }
        } mayDefer{m_series};
        mayDefer.set(true);
        // A queued refresh leaves the painting on screen to the event loop, as suits a call from
        // within a resize event; an immediate one paints before returning.
        m_plot->replot(queuedRefresh ? QCustomPlot::rpQueuedRefresh : QCustomPlot::rpImmediateRefresh);
    }
    // Started after the drawing, so the interval runs from the end of one redraw to the next, and
    // slow redraws still leave time for input between them.
    m_sinceReplot.start();
    ++m_replotCount;
    // Emitted after the block above has switched deferring off, so a slot that renders a picture
    // here gets complete curves.
    emit replotted();
}

bool ChartView::replotPending() const { return m_replotTimer->isActive(); }

int ChartView::replotCount() const { return m_replotCount; }

std::size_t ChartView::lastPaintVertexCount(int index) const
{
    const Series &s = series(index);
    return s.curve ? s.portrait->lastVertexCount() : s.graph->lastVertexCount();
}

// --- pictures and printing --------------------------------------------------

QImage ChartView::renderImage(QSize size) const
{
    // An empty size means the chart's own. The next step raises it to at least 1 by 1, because an
    // image without pixels cannot be painted on.
    if (size.isEmpty())
        size = this->size();
    size = size.expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QCPPainter painter(&image);
        m_plot->toPainter(&painter, size.width(), size.height());
    }
    // toPainter has laid the plot out at the picture's size. Without this, coordToPixel and
    // plotRect would answer for that size until the next redraw.
    asPlot(m_plot)->relayout();
    return image;
}

bool ChartView::saveBitmap(const QString &fileName, QString *error) const
{
    // Made in memory, then written whole or not at all (AtomicFile): the
    // bitmap writer stops at a short write without the system's reason.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!renderImage().save(&buffer, "BMP")) {
            // The error text is optional at this point; callers may pass null when they only need
            // the result.
            if (error)
                *error = tr("The picture could not be written.");
            return false;
        }
    }
    return writeFileAtomically(fileName, bytes, error);
}

void ChartView::renderTo(QPainter *painter, const QRect &target) const
{
    if (!painter || !painter->isActive() || target.isEmpty())
        return;
    const QSize size = this->size().expandedTo(QSize(1, 1));
    // Recorded at the chart's own size as drawing commands, so that fonts and line widths keep
    // their proportions to the plot when the target is larger or smaller.
    QPicture picture;
    {
        QCPPainter recorder(&picture);
        m_plot->toPainter(&recorder, size.width(), size.height());
    }
    asPlot(m_plot)->relayout();
    painter->save();
    painter->fillRect(target, Qt::white);
    // The shift comes before the scaling, so the target's corner is taken in the painter's own
    // units and is not scaled along with the chart.
    painter->translate(target.topLeft());
    // Width and height scale separately, so the chart fills the target even if the proportions
    // differ: 400 by 300 drawn into 800 by 900 is scaled by 2 and by 3.
    painter->scale(double(target.width()) / size.width(), double(target.height()) / size.height());
    // A picture played on a device of another resolution (a printer, a PDF
    // page) is scaled by the ratio of the two; that is undone here, so the
    // chart fills the target at any resolution.
    if (QPaintDevice *device = painter->device(); device && device->logicalDpiX() > 0 && device->logicalDpiY() > 0)
        painter->scale(double(picture.logicalDpiX()) / device->logicalDpiX(),
                       double(picture.logicalDpiY()) / device->logicalDpiY());
    painter->drawPicture(0, 0, picture);
    // Pairs with the save above, so the caller's painter comes back with its own transformation.
    painter->restore();
}

} // namespace velmora
