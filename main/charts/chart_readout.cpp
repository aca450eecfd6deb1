/*
 * Shows the values under the mouse on a chart, in a text box with a vertical line or a ring. The
 * event filter passes mouse moves to showAt(), which looks for the nearest point if the chart has
 * curves and otherwise reads every time series at the cursor's x. Either way m_lines and m_header
 * are filled, showLines() places the widgets, and linked read-outs get the same moment in seconds
 * through showAtTime(). m_pixel or m_linkedTime remembers where the reading came from, so that
 * refresh() can repeat it after each replot.
 */
#include "main/charts/chart_readout.h"

#include "database/number_syntax.h"
#include "main/charts/chart_view.h"
#include "main/sample_interval.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// The seconds between two table rows: the Options window's sample interval.
double readoutSampleInterval() { return sampleInterval(); }

// A real value or a time as the read-out shows it: eight significant digits
// (enough for recorded data, and none of the last digits' rounding noise)
// with the user's decimal separator.
QString readoutNumber(double value)
{
    // With eight digits 0.1 + 0.2 reads 0.3, and 1234567.891 reads 1234567.9.
    QString text = QString::number(value, 'g', 8);
    const char separator = currentNumberSyntax().decimalSeparator;
    if (separator != '.')
        text.replace(QLatin1Char('.'), QLatin1Char(separator));
    return text;
}

// NaN counts as equal to NaN here. Otherwise a curve with a gap at its first, middle or last point
// would never match its grid, which would be built anew at every mouse move.
bool samePoint(const QPointF &a, const QPointF &b)
{
    const auto same = [](double u, double v) { return u == v || (std::isnan(u) && std::isnan(v)); };
    return same(a.x(), b.x()) && same(a.y(), b.y());
}

// The ring around the point a curve's read-out marks.
class PointMark : public QWidget {
public:
    // Odd, so that the ring has a middle pixel: showLines() shifts it by size / 2 = 5 to put that
    // pixel on the point.
    static constexpr int size = 11;
    PointMark(QWidget *parent, QColor color) : QWidget(parent), m_color(color)
    {
        // Without this the ring would take the mouse from the chart as soon as the cursor crossed
        // it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        resize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_color, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    }

private:
    QColor m_color;
};

} // namespace

// The points of one curve sorted into a grid of cells over their bounding
// box, for the nearest point to the mouse without looking at every point.
// The grid lists runs of consecutive points (one point a run unless the
// curve is so long that its runs would pass kMaxRuns) in every cell a point
// of the run falls in; the search looks at every point of the runs it
// visits.  The points are read a block at a time, as the curve gives them
// (a spline's samples are computed, not stored).  It covers the first
// `count` points; points added since are looked at one by one until there
// are enough of them to sort them in anew.
struct ChartReadout::CurveGrid {
    static constexpr std::size_t kMaxRuns = std::size_t(1) << 22;
    static constexpr std::size_t kBlock = 4096; // points read at once
    std::size_t count = 0;
    QPointF first, middle, last; // what tells that the curve is still the same
    double x0 = 0, y0 = 0, cellW = 1, cellH = 1;
    int cols = 0, rows = 0;
    std::size_t runShift = 0;         // points a run: 1 << runShift
    std::vector<std::uint32_t> start; // cols * rows + 1 offsets into items
    std::vector<std::uint32_t> items; // run numbers, cell by cell

    // Tells whether the grid still serves the curve. A shorter curve or a changed sample point
    // calls for a new one, while growth is tolerated up to half the sorted count, or 1024 points
    // if that is more: a grid of 10,000 points lasts until the curve passes 15,000. A run that
    // keeps adding points thus doesn't sort them all again at each mouse move.
    bool current(const ChartView &chart, int series) const
    {
        const std::size_t n = chart.pointCount(series);
        if (count == 0 || n < count || n - count > std::max<std::size_t>(1024, count / 2))
            return false;
        return samePoint(chart.pointAt(series, 0), first) && samePoint(chart.pointAt(series, count / 2), middle) &&
               samePoint(chart.pointAt(series, count - 1), last);
    }

    // The clamp puts the point at xMax, whose quotient is cols itself, in the last column, and a
    // cursor outside the box in the nearest edge cell. It needs cols >= 1, so callers check for a
    // grid without cells first.
    int column(double x) const { return std::clamp(int(std::floor((x - x0) / cellW)), 0, cols - 1); }
    int row(double y) const { return std::clamp(int(std::floor((y - y0) / cellH)), 0, rows - 1); }

    // Calls f(k, x, y) for points [from, to) of the curve.
    template <class F>
    static void forPoints(const ChartView &chart, int series, std::size_t from, std::size_t to, F &&f)
    {
        double xs[kBlock], ys[kBlock];
        while (from < to) {
            const std::size_t len = std::min(kBlock, to - from);
            chart.readCurvePoints(series, from, len, xs, ys);
            for (std::size_t i = 0; i < len; ++i)
                f(from + i, xs[i], ys[i]);
            from += len;
        }
    }

    void build(const ChartView &chart, int series)
    {
        std::size_t n = chart.pointCount(series);
        runShift = 0;
        // 10,000,000 points end with a shift of 2, which is 2,500,000 runs of four points. Run
        // numbers therefore fit the 32-bit items.
        while ((n >> runShift) > kMaxRuns)
            ++runShift;
        n = std::min<std::size_t>(n, std::size_t(std::numeric_limits<std::uint32_t>::max()) << runShift);
        count = n;
        // cols == 0 marks a grid without cells, which is also the result for a curve with no
        // finite point. The search then skips the cells, and count still tells where the unsorted
        // points begin.
        cols = rows = 0;
        start.clear();
        items.clear();
        if (n == 0)
            return;
        first = chart.pointAt(series, 0);
        middle = chart.pointAt(series, n / 2);
        last = chart.pointAt(series, n - 1);
        double xMin = std::numeric_limits<double>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
        std::size_t finite = 0;
        forPoints(chart, series, 0, n, [&](std::size_t, double x, double y) {
            // A gap in the data must not stretch the box, nor reach the conversion to a cell
            // number further down.
            if (!std::isfinite(x) || !std::isfinite(y))
                return;
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            yMin = std::min(yMin, y);
            yMax = std::max(yMax, y);
            ++finite;
        });
        if (finite == 0)
            return;
        // About four points a cell.
        cols = rows = std::clamp(int(std::sqrt(double(finite) / 4.0)), 1, 1024);
        x0 = xMin;
        y0 = yMin;
        // 10,000 finite points give 50 columns and 50 rows. A box without width or height takes a
        // cell size of 1, which avoids a division by zero and puts all points in column or row 0.
        cellW = xMax > xMin ? (xMax - xMin) / cols : 1.0;
        cellH = yMax > yMin ? (yMax - yMin) / rows : 1.0;
        // (cell, run) of every point, a run's repeats in the cell it stays
        // in left out; then sorted by cell, the runs in order within each.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
        entries.reserve(runShift == 0 ? finite : (n >> runShift) + 1);
        // No run has this number, so the first finite point is always entered.
        std::size_t lastRun = std::size_t(-1);
        std::uint32_t lastCell = 0;
        start.assign(std::size_t(cols) * std::size_t(rows) + 1, 0);
        forPoints(chart, series, 0, n, [&](std::size_t k, double x, double y) {
            if (!std::isfinite(x) || !std::isfinite(y))
                return;
            const std::uint32_t cell = std::uint32_t(row(y) * cols + column(x));
            const std::size_t run = k >> runShift;
            // Only repeats that follow each other are dropped. A run that leaves a cell and comes
            // back is listed there twice, which costs a second look but changes no result.
            if (run == lastRun && cell == lastCell)
                return;
            lastRun = run;
            lastCell = cell;
            entries.emplace_back(cell, std::uint32_t(run));
            // Counted one place further on, so that the running sum below turns counts into
            // beginnings: cells with 2, 0 and 3 entries give 0, 2, 2, 5, and cell c owns the items
            // from start[c] up to start[c + 1].
            ++start[cell + 1];
        });
        for (std::size_t c = 1; c < start.size(); ++c)
            start[c] += start[c - 1];
        items.resize(entries.size());
        // The write positions move on as items are placed, so they are a copy; the search needs
        // start unchanged. Entries come in curve order, which keeps the runs of a cell ascending.
        std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
        for (const auto &[cell, run] : entries)
            items[fill[cell]++] = run;
    }
};

// The box, line and ring are children of the chart, so their positions are in the chart's
// coordinates and they go when it does. They start hidden and let the mouse through.
ChartReadout::ChartReadout(ChartView *chart) : QObject(chart), m_chart(chart)
{
    setObjectName(QStringLiteral("chartReadout"));
    // Without tracking, Qt reports mouse moves only while a button is held.
    chart->setMouseTracking(true);
    chart->installEventFilter(this);

    const bool dark = chart->backgroundColor().lightness() < 128;
    m_box = new QLabel(chart);
    m_box->setObjectName(QStringLiteral("readoutBox"));
    // Series names come into this text; as plain text, a "<" in one isn't taken for markup.
    m_box->setTextFormat(Qt::PlainText);
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_box->setStyleSheet(
        QStringLiteral("QLabel { background: rgb(255, 255, 225); color: black;"
                       " border: 1px solid rgb(90, 90, 90); padding: 2px 4px; }"));
    m_box->hide();

    m_line = new QWidget(chart);
    m_line->setObjectName(QStringLiteral("readoutLine"));
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_line->setAutoFillBackground(true);
    QPalette palette = m_line->palette();
    palette.setColor(QPalette::Window, dark ? QColor(160, 160, 160) : QColor(110, 110, 110));
    m_line->setPalette(palette);
    m_line->hide();

    m_mark = new PointMark(chart, dark ? QColor(Qt::white) : QColor(Qt::black));
    m_mark->setObjectName(QStringLiteral("readoutMark"));
    m_mark->hide();

    connect(chart, &ChartView::replotted, this, &ChartReadout::refresh);
}

ChartReadout::~ChartReadout() = default;

ChartReadout *ChartReadout::of(const ChartView *chart)
{
    return chart ? chart->findChild<ChartReadout *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Links every pair in both directions. Null entries are skipped and existing links aren't doubled,
// so it can be called again with an overlapping list. The links are guarded pointers: one whose
// read-out is gone turns null, which every loop over m_linked checks.
void ChartReadout::link(const std::vector<ChartReadout *> &readouts)
{
    for (ChartReadout *r : readouts) {
        if (!r)
            continue;
        for (ChartReadout *other : readouts)
            if (other && other != r && std::find(r->m_linked.begin(), r->m_linked.end(), other) == r->m_linked.end())
                r->m_linked.emplace_back(other);
    }
}

bool ChartReadout::isShown() const { return m_shown; }

int ChartReadout::cursorX() const { return m_shown ? m_cursorX : -1; }

QString ChartReadout::text() const
{
    if (!m_shown)
        return {};
    QStringList lines;
    if (!m_header.isEmpty())
        lines << m_header;
    for (const Line &line : m_lines)
        lines << line.text;
    return lines.join(QLatin1Char('\n'));
}

// One line for the status bar: this chart's header and values, then the values of the linked
// charts that show something. Their headers are left out, since they were asked for the same
// moment.
QString ChartReadout::statusText() const
{
    if (!m_shown)
        return {};
    QStringList parts;
    if (!m_header.isEmpty())
        parts << m_header;
    for (const Line &line : m_lines)
        parts << line.text;
    for (const QPointer<ChartReadout> &other : m_linked)
        if (other && other->m_shown)
            for (const Line &line : other->m_lines)
                parts << line.text;
    return parts.join(QStringLiteral(";  "));
}

// --- finding the values ------------------------------------------------------

std::optional<double> ChartReadout::readTimeSeries(double x, double reachX)
{
    const ChartView &c = *m_chart;
    const double interval = readoutSampleInterval();
    m_lines.clear();
    std::optional<double> headX;
    double headDistance = std::numeric_limits<double>::infinity();
    std::size_t head = 0;
    for (int s = 0; s < c.seriesCount(); ++s) {
        const std::size_t n = c.isCurveSeries(s) ? 0 : c.pointCount(s);
        if (n == 0)
            continue;
        if (x < c.pointAt(s, 0).x() - reachX || x > c.pointAt(s, n - 1).x() + reachX)
            continue;
        // The first point at or right of x, and the one before it.
        std::size_t lo = 0, hi = n;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (c.pointAt(s, mid).x() < x)
                lo = mid + 1;
            else
                hi = mid;
        }
        std::size_t k = std::min(lo, n - 1);
        // lo == n means that x lies right of the last point. Otherwise the nearer neighbour wins,
        // and the left one on a tie: between samples at 3 and 4, a cursor at 3.4 or 3.5 reads 3
        // and one at 3.6 reads 4.
        if (lo > 0 && (lo == n || std::abs(c.pointAt(s, lo - 1).x() - x) <= std::abs(c.pointAt(s, lo).x() - x)))
            k = lo - 1;
        const QPointF p = c.pointAt(s, k);
        // A gap in the data gives no line instead of a "nan".
        if (!std::isfinite(p.y()))
            continue;
        Line line;
        line.series = s;
        line.timed = c.seriesSampleSteps(s) > 0.0;
        // Axis units times samples per unit times seconds per sample: x = 20 with 5 samples a unit
        // and 0.1 s a sample is 10 s.
        line.seconds = p.x() * c.seriesSampleSteps(s) * interval;
        line.text = QStringLiteral("%1 = %2").arg(c.seriesName(s).trimmed(), readoutNumber(p.y() * c.seriesScale(s)));
        if (std::abs(p.x() - x) < headDistance) {
            headDistance = std::abs(p.x() - x);
            headX = p.x();
            // Taken before the push_back below, so it is the index this line is about to get.
            head = m_lines.size();
        }
        m_lines.push_back(line);
    }
    m_header.clear();
    m_headSeconds.reset();
    if (m_lines.empty())
        return std::nullopt;
    const Line &first = m_lines[head];
    // The closest sample sets the time in the header. Others name their own time only if it
    // differs by more than a relative 1e-9, so that rounding alone adds no second time. An untimed
    // head leaves both header and m_headSeconds empty.
    if (first.timed) {
        m_headSeconds = first.seconds;
        m_header = tr("t = %1 s").arg(readoutNumber(first.seconds));
        // A curve of another length shows its own time beside its value.
        for (Line &line : m_lines)
            if (line.timed && std::abs(line.seconds - first.seconds) > 1e-9 * std::max(1.0, std::abs(first.seconds)))
                line.text += tr(" (t = %1 s)").arg(readoutNumber(line.seconds));
    }
    return headX;
}

// Gives the grid of a series, building it at first use or when the curve has changed too much.
// Grids are kept by series number.
ChartReadout::CurveGrid &ChartReadout::gridOf(int series)
{
    if (m_grids.size() <= std::size_t(series))
        m_grids.resize(std::size_t(series) + 1);
    auto &grid = m_grids[std::size_t(series)];
    if (!grid)
        grid = std::make_unique<CurveGrid>();
    if (!grid->current(*m_chart, series))
        grid->build(*m_chart, series);
    return *grid;
}

// Finds the curve point closest to the mouse, measured in pixels so that both axes count as they
// look on the screen. The cells are searched in square rings around the cursor's cell, then the
// points added since the grid was built are tried one by one.
std::optional<ChartReadout::Found> ChartReadout::nearestCurvePoint(const QPoint &pixel)
{
    const ChartView &c = *m_chart;
    const QRect plot = c.plotRect();
    const double xSpan = c.axisMaximum(ChartView::Axis::Bottom) - c.axisMinimum(ChartView::Axis::Bottom);
    const double ySpan = c.axisMaximum(ChartView::Axis::Left) - c.axisMinimum(ChartView::Axis::Left);
    // Written as !(span > 0) so that a NaN span is refused too.
    if (plot.width() <= 0 || plot.height() <= 0 || !(xSpan > 0) || !(ySpan > 0))
        return std::nullopt;
    const double sx = plot.width() / xSpan, sy = plot.height() / ySpan; // pixels per unit
    const QPointF at = c.pixelToCoord(pixel);
    std::optional<Found> best;
    // Starting from the reach instead of infinity rejects points at that distance or beyond, and
    // also ends the ring search early where no curve is near.
    double bestD2 = curveReach * curveReach;
    const auto consider = [&](int s, std::size_t k, double px, double py) {
        const QPointF p(px, py);
        const double dx = (p.x() - at.x()) * sx, dy = (p.y() - at.y()) * sy;
        const double d2 = dx * dx + dy * dy;
        // On a tie within a series the lower index wins, so the result doesn't depend on the order
        // of the cells; between series the earlier one stays. Points with a NaN or infinite
        // coordinate fail both comparisons, which matters for the unsorted ones passed in without
        // a check.
        if (d2 < bestD2 || (d2 == bestD2 && best && best->series == s && k < best->index)) {
            bestD2 = d2;
            best = Found{s, k, p};
        }
    };
    for (int s = 0; s < c.seriesCount(); ++s) {
        if (!c.isCurveSeries(s) || c.pointCount(s) == 0)
            continue;
        const CurveGrid &g = gridOf(s);
        if (g.cols > 0) {
            const int ci = g.column(at.x()), cj = g.row(at.y());
            // The smaller side of a cell, so that the distance estimated for a ring is never too
            // large.
            const double cellPixels = std::min(g.cellW * sx, g.cellH * sy);
            const int rings = std::max(g.cols, g.rows);
            for (int r = 0; r <= rings; ++r) {
                // Points r cells away are more than (r - 1) cells' width away.
                const double nearest = (r - 1) * cellPixels;
                // Ring 0 is exempt because its (r - 1) is negative and its square would mean
                // nothing. With cells of 4 px and a best point 10 px away, ring 3 (8 px) is still
                // searched and ring 4 (12 px) ends the loop.
                if (r > 0 && (nearest * nearest >= bestD2))
                    break;
                const auto visit = [&](int i, int j) {
                    const std::size_t cell = std::size_t(j) * std::size_t(g.cols) + std::size_t(i);
                    for (std::uint32_t e = g.start[cell]; e < g.start[cell + 1]; ++e) {
                        // Back from run number to point numbers; the last run may be cut short by
                        // count. All points of the run are tried, even those lying in other cells.
                        const std::size_t from = std::size_t(g.items[e]) << g.runShift;
                        const std::size_t to = std::min(g.count, from + (std::size_t(1) << g.runShift));
                        CurveGrid::forPoints(c, s, from, to, [&](std::size_t k, double x, double y) {
                            if (std::isfinite(x) && std::isfinite(y))
                                consider(s, k, x, y);
                        });
                    }
                };
                for (int j = std::max(0, cj - r); j <= std::min(g.rows - 1, cj + r); ++j) {
                    // The top and bottom rows of a ring are visited in full, the rows between only
                    // at their two ends, so no cell is visited twice.
                    if (j == cj - r || j == cj + r) {
                        for (int i = std::max(0, ci - r); i <= std::min(g.cols - 1, ci + r); ++i)
                            visit(i, j);
                    } else {
                        if (ci - r >= 0)
                            visit(ci - r, j);
                        if (ci + r < g.cols)
                            visit(ci + r, j);
                    }
                }
            }
        }
        // Points added since the grid was made.
        CurveGrid::forPoints(c, s, g.count, c.pointCount(s),
                             [&](std::size_t k, double x, double y) { consider(s, k, x, y); });
    }
    return best;
}

// The reverse of the time computed in readTimeSeries(): 10 s at 5 samples a unit and 0.1 s a
// sample is x = 20. The first series with points and a time scale decides for the whole chart.
std::optional<double> ChartReadout::secondsToX(double seconds) const
{
    const ChartView &c = *m_chart;
    const double interval = readoutSampleInterval();
    for (int s = 0; s < c.seriesCount(); ++s) {
        if (c.isCurveSeries(s) || c.pointCount(s) == 0)
            continue;
        const double perUnit = c.seriesSampleSteps(s) * interval;
        if (perUnit > 0)
            return seconds / perUnit;
    }
    return std::nullopt;
}

// --- showing them --------------------------------------------------------------

void ChartReadout::showAt(const QPoint &pixel)
{
    if (!m_chart)
        return;
    ChartView &c = *m_chart;
    const QRect plot = c.plotRect();
    // The mouse is on this chart now, so a time received from a linked one no longer counts.
    m_linkedTime.reset();
    if (!plot.contains(pixel)) {
        hideReadout();
        publish();
        return;
    }
    // Kept even if nothing is found below, so a replot that brings points under a resting cursor
    // can still show them.
    m_pixel = pixel;

    bool curves = false;
    // One curve with points is enough to switch the whole chart to nearest-point reading; its time
    // series are then not read.
    for (int s = 0; s < c.seriesCount() && !curves; ++s)
        curves = c.isCurveSeries(s) && c.pointCount(s) > 0;

    std::optional<double> headSeconds;
    if (curves) {
        m_lines.clear();
        m_header.clear();
        const std::optional<Found> found = nearestCurvePoint(pixel);
        if (!found) {
            hideOverlay();
            publish();
            return;
        }
        const int s = found->series;
        const double steps = c.seriesSampleSteps(s);
        // Zero means that the curve has no time: no header, and the linked charts are hidden
        // below.
        if (steps > 0) {
            // A curve's time comes from the point's index, not its x: point 300 at 2 samples a
            // point and 0.01 s a sample is 6 s.
            headSeconds = double(found->index) * steps * readoutSampleInterval();
            m_header = tr("t = %1 s").arg(readoutNumber(*headSeconds));
        }
        const QString keyName = c.seriesKeyName(s).trimmed();
        Line x, y;
        x.series = y.series = s;
        x.text = QStringLiteral("%1 = %2").arg(keyName.isEmpty() ? QStringLiteral("X") : keyName,
                                               readoutNumber(found->point.x() * c.seriesKeyScale(s)));
        const QString name = c.seriesName(s).trimmed();
        y.text = QStringLiteral("%1 = %2").arg(name.isEmpty() ? QStringLiteral("Y") : name,
                                               readoutNumber(found->point.y() * c.seriesScale(s)));
        m_lines = {x, y};
        const QPoint mark = c.coordToPixel(found->point.x(), found->point.y());
        m_cursorX = mark.x();
        showLines(pixel, -1, mark);
    } else {
        // Turns timeReach from pixels into axis units, which is what readTimeSeries() expects.
        const double reachX = timeReach *
                              (c.axisMaximum(ChartView::Axis::Bottom) - c.axisMinimum(ChartView::Axis::Bottom)) /
                              std::max(1, plot.width());
        const std::optional<double> headX = readTimeSeries(c.pixelToCoord(pixel).x(), reachX);
        if (!headX) {
            hideOverlay();
            for (const QPointer<ChartReadout> &other : m_linked)
                if (other)
                    other->hideReadout();
            publish();
            return;
        }
        headSeconds = m_headSeconds;
        m_cursorX = c.coordToPixel(*headX, 0).x();
        showLines(pixel, m_cursorX, QPoint(-1, -1));
    }

    for (const QPointer<ChartReadout> &other : m_linked) {
        if (!other)
            continue;
        // showAtTime() neither passes the time on nor publishes, so charts linked both ways don't
        // call each other in circles.
        if (headSeconds)
            other->showAtTime(*headSeconds);
        else
            other->hideReadout();
    }
    // Comes after the linked charts are updated, because statusText() includes their values.
    publish();
}

void ChartReadout::showAtTime(double seconds)
{
    if (!m_chart)
        return;
    ChartView &c = *m_chart;
    m_pixel.reset();
    // Stored before it is known whether the chart has a value at that time, so that refresh() can
    // try again once it does.
    m_linkedTime = seconds;
    const std::optional<double> x = secondsToX(seconds);
    const QRect plot = c.plotRect();
    const double reachX = timeReach *
                          (c.axisMaximum(ChartView::Axis::Bottom) - c.axisMinimum(ChartView::Axis::Bottom)) /
                          std::max(1, plot.width());
    const std::optional<double> headX = x ? readTimeSeries(*x, reachX) : std::nullopt;
    // The nearest sample may lie outside the visible range of a zoomed chart; nothing is shown
    // then.
    if (!headX || *headX < c.axisMinimum(ChartView::Axis::Bottom) || *headX > c.axisMaximum(ChartView::Axis::Bottom)) {
        hideOverlay();
        return;
    }
    m_cursorX = c.coordToPixel(*headX, 0).x();
    showLines(QPoint(m_cursorX, plot.top() + 2), m_cursorX, QPoint(-1, -1));
}

// Places the three widgets. A lineX outside the plot, such as -1, hides the line, and a mark with
// negative x hides the ring.
void ChartReadout::showLines(const QPoint &anchor, int lineX, const QPoint &mark)
{
    ChartView &c = *m_chart;
    const QRect plot = c.plotRect();
    // Must come before the call of text(), which returns nothing while m_shown is false.
    m_shown = true;
    if (lineX >= plot.left() && lineX <= plot.right()) {
        m_line->setGeometry(lineX, plot.top(), 1, plot.height());
        m_line->show();
        m_line->raise();
    } else {
        m_line->hide();
    }
    if (mark.x() >= 0) {
        m_mark->move(mark - QPoint(PointMark::size / 2, PointMark::size / 2));
        m_mark->show();
        m_mark->raise();
    } else {
        m_mark->hide();
    }
    m_box->setText(text());
    // The placement below uses the box's width and height, so it has to take the size of the new
    // text first.
    m_box->adjustSize();
    // Right of and below the cursor, or on its other side near the edges.
    constexpr int gap = 14;
    int x = anchor.x() + gap, y = anchor.y() + gap;
    // In a chart 400 px wide, a box of 100 px at cursor x = 300 would end at 414, so it goes to
    // 300 - 14 - 100 = 186 instead.
    if (x + m_box->width() > c.width())
        x = anchor.x() - gap - m_box->width();
    if (y + m_box->height() > c.height())
        y = anchor.y() - gap - m_box->height();
    m_box->move(std::max(0, x), std::max(0, y));
    m_box->show();
    m_box->raise();
}

// Clears what is on the screen but leaves m_pixel and m_linkedTime alone, so the reading can come
// back at the next replot. hideReadout() is the one that forgets the position too.
void ChartReadout::hideOverlay()
{
    m_shown = false;
    m_cursorX = -1;
    m_lines.clear();
    m_header.clear();
    m_box->hide();
    m_line->hide();
    m_mark->hide();
}

void ChartReadout::hideReadout()
{
    // Noted before hideOverlay() clears it. Since this chart's own state is cleared before the
    // linked ones are called, the calls back along two-way links find nothing left to do. Linked
    // charts without a received time are left as they are.
    const bool wasShown = m_shown;
    m_pixel.reset();
    m_linkedTime.reset();
    hideOverlay();
    if (wasShown)
        for (const QPointer<ChartReadout> &other : m_linked)
            if (other && other->m_linkedTime)
                other->hideReadout();
}

// At most one of the two positions is set, as showAt() and showAtTime() each clear the other's.
void ChartReadout::refresh()
{
    // The chart drew anew (a run added points, the view moved): the values
    // under a cursor that stands still are read again.
    if (m_pixel)
        showAt(*m_pixel);
    else if (m_linkedTime)
        showAtTime(*m_linkedTime);
}

void ChartReadout::publish()
{
    // Only the chart under the mouse reports, so linked charts don't overwrite its status text.
    if (m_underMouse)
        emit statusTextChanged(statusText());
}

// Watches the chart's events without consuming them: the base class's result goes back, and the
// chart still does its own zooming and panning.
bool ChartReadout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chart) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto *move = static_cast<QMouseEvent *>(event);
            // Set before showAt(), whose publish() would otherwise stay silent on the first move.
            m_underMouse = true;
            if (move->buttons() == Qt::NoButton)
                showAt(move->position().toPoint());
            else if (m_shown)
                hideReadout(); // a zoom or a pan is being dragged
            break;
        }
        case QEvent::MouseButtonPress:
            if (m_shown) {
                hideReadout();
                publish();
            }
            break;
        case QEvent::Leave:
            if (m_shown || m_underMouse) {
                hideReadout();
                // Sends the now empty text to clear the status bar, and so has to precede the
                // reset of m_underMouse.
                publish();
            }
            m_underMouse = false;
            break;
        case QEvent::Hide:
            // Another page came to the front (or the window closes): the
            // box goes, quietly.
            hideOverlay();
            m_pixel.reset();
            m_linkedTime.reset();
            if (m_underMouse)
                emit statusTextChanged(QString());
            m_underMouse = false;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Stores what the read-out needs to turn plotted numbers back into real ones. The normaliser is
// the factor applied to the plotted value: 0.5 with a normaliser of 240 reads 120. A
// samplesPerUnit of 0 leaves the series without a time.
void describeTimeSeries(ChartView *chart, int series, const QString &name, double normaliser, double samplesPerUnit)
{
    chart->setSeriesName(series, name);
    chart->setSeriesScale(series, normaliser);
    chart->setSeriesSampleSteps(series, samplesPerUnit);
}

// As for a time series, with a name and a factor for x as well. The last argument goes into the
// same field but is multiplied by the point's index, not by its x.
void describeCurve(ChartView *chart, int series, const QString &xName, double xNormaliser, const QString &yName,
                   double yNormaliser, double samplesPerPoint)
{
    chart->setSeriesKeyName(series, xName);
    chart->setSeriesKeyScale(series, xNormaliser);
    describeTimeSeries(chart, series, yName, yNormaliser, samplesPerPoint);
}

} // namespace velmora
