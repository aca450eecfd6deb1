#include "main/charts/portrait_curve.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <chrono>
#include <future>
#include <new>
#include <system_error>
#include <limits>
#include <mutex>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

namespace {

std::int64_t cellOf(double v)
{
    // Far-away points only need distinct cells, not exact ones.
    return std::int64_t(std::floor(std::clamp(v, -1e15, 1e15)));
}

// floor() for values already limited to +-1e9.
inline int fastFloor(double v)
{
    const int i = int(v);
    return i - (v < double(i));
}

inline double limited(double v) { return v < -1e9 ? -1e9 : (v > 1e9 ? 1e9 : v); }

// Liang-Barsky: clips the segment a-b to r; false when nothing is left.
bool clipSegment(const QRectF &r, QPointF &a, QPointF &b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    const QPointF a0 = a;
    a = QPointF(a0.x() + t0 * dx, a0.y() + t0 * dy);
    b = QPointF(a0.x() + t1 * dx, a0.y() + t1 * dy);
    return true;
}

// A few threads kept for the builds of long curves.  run() hands out the
// pieces of a job one at a time to its threads and to the caller, and comes
// back when all are done; a job started from one of its own threads, or while
// another thread's job runs, is done by the caller alone.
class WorkPool {
public:
    using Task = std::function<void(std::size_t piece, int worker)>;

    static WorkPool &instance()
    {
        static WorkPool pool;
        return pool;
    }
    static int defaultThreads()
    {
        // Every core up to eight; on a larger machine one is left for the
        // window's thread, which meanwhile draws the other charts.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        return int(cores <= 8 ? cores : std::min(16u, cores - 1));
    }
    int threads() const { return m_limit.load() > 0 ? m_limit.load() : defaultThreads(); }
    void setLimit(int count) { m_limit = std::max(0, count); }

    void run(std::size_t pieces, const Task &task)
    {
        const int wanted = int(std::min<std::size_t>(std::size_t(threads()), pieces));
        std::unique_lock<std::mutex> busy(m_busy, std::try_to_lock);
        if (wanted <= 1 || t_inPool || !busy.owns_lock()) {
            for (std::size_t p = 0; p < pieces; ++p)
                task(p, 0);
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        while (int(m_workers.size()) < wanted - 1) {
            const int id = int(m_workers.size()) + 1;
            m_workers.emplace_back([this, id] { work(id); });
        }
        m_task = &task;
        m_pieces = pieces;
        m_next = 0;
        m_active = wanted - 1;
        m_wanted = wanted;
        ++m_generation;
        lock.unlock();
        m_wake.notify_all();
        drain(0);
        lock.lock();
        m_done.wait(lock, [this] { return m_active == 0; });
        m_task = nullptr;
        // A piece that threw (out of memory) ends the job for all; the
        // first exception goes on to the caller once every thread is out.
        if (m_error) {
            std::exception_ptr error = std::move(m_error);
            m_error = nullptr;
            lock.unlock();
            std::rethrow_exception(error);
        }
    }

    ~WorkPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_workers)
            t.join();
    }

private:
    void drain(int worker)
    {
        try {
            for (;;) {
                const std::size_t p = m_next.fetch_add(1);
                if (p >= m_pieces)
                    return;
                (*m_task)(p, worker);
            }
        } catch (...) {
            m_next = m_pieces;
            std::lock_guard<std::mutex> lock(m_errorMutex);
            if (!m_error)
                m_error = std::current_exception();
        }
    }
    void work(int id)
    {
        t_inPool = true;
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || (m_generation != seen && id < m_wanted); });
            if (m_stop)
                return;
            seen = m_generation;
            lock.unlock();
            drain(id);
            lock.lock();
            if (--m_active == 0)
                m_done.notify_all();
        }
    }

    static thread_local bool t_inPool;
    std::atomic<int> m_limit{0};
    std::mutex m_busy;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_workers;
    const Task *m_task = nullptr;
    std::size_t m_pieces = 0;
    std::atomic<std::size_t> m_next{0};
    int m_active = 0, m_wanted = 0; // helpers still at work; threads of the job
    std::uint64_t m_generation = 0;
    bool m_stop = false;
    std::mutex m_errorMutex;
    std::exception_ptr m_error;
};

thread_local bool WorkPool::t_inPool = false;

} // namespace

int PortraitCurve::workerThreads() { return WorkPool::instance().threads(); }

void PortraitCurve::setWorkerThreads(int count) { WorkPool::instance().setLimit(count); }

PortraitCurve::PortraitCurve(QCPAxis *keyAxis, QCPAxis *valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis)
{
    setBrush(Qt::NoBrush);
}

PortraitCurve::~PortraitCurve() { dropJob(); }

void PortraitCurve::reserve(std::size_t n)
{
    dropJob();
    if (m_source)
        ownPoints();
    m_x.reserve(n);
    m_y.reserve(n);
}

// Shared points become the curve's own before it changes them.
void PortraitCurve::ownPoints()
{
    std::vector<double> xs(m_n), ys(m_n);
    if (m_n > 0)
        m_source->read(0, m_n, xs.data(), ys.data());
    m_x = std::move(xs);
    m_y = std::move(ys);
    m_source.reset();
    m_runX = std::vector<double>();
    m_runY = std::vector<double>();
}

void PortraitCurve::readPoints(std::size_t from, std::size_t count, double *xs, double *ys) const
{
    if (count == 0)
        return;
    if (m_source) {
        m_source->read(from, count, xs, ys);
        return;
    }
    std::copy(m_x.begin() + std::ptrdiff_t(from), m_x.begin() + std::ptrdiff_t(from + count), xs);
    std::copy(m_y.begin() + std::ptrdiff_t(from), m_y.begin() + std::ptrdiff_t(from + count), ys);
}

void PortraitCurve::pointRun(std::size_t first, std::size_t count, const double *&xs, const double *&ys) const
{
    pointRun(first, count, xs, ys, m_runX, m_runY);
}

void PortraitCurve::pointRun(std::size_t first, std::size_t count, const double *&xs, const double *&ys,
                             std::vector<double> &bx, std::vector<double> &by) const
{
    walkOf().pointRun(first, count, xs, ys, bx, by);
}

void PortraitCurve::Walk::pointRun(std::size_t first, std::size_t count, const double *&xs, const double *&ys,
                                   std::vector<double> &bx, std::vector<double> &by) const
{
    if (!source) {
        xs = x + first;
        ys = y + first;
        return;
    }
    if (bx.size() < count) {
        bx.resize(count);
        by.resize(count);
    }
    source->read(first, count, bx.data(), by.data());
    xs = bx.data();
    ys = by.data();
}

PortraitCurve::Walk PortraitCurve::walkOf() const
{
    settleBoxes();
    Walk w;
    w.boxes = m_boxes;
    w.ends = m_ends.data();
    w.n = m_n;
    w.leafShift = m_leafShift;
    w.source = m_source.get();
    w.x = m_x.data();
    w.y = m_y.data();
    return w;
}

void PortraitCurve::addPoints(const double *xs, const double *ys, std::size_t n)
{
    if (n == 0)
        return;
    dropJob();
    if (m_source)
        ownPoints();
    const std::size_t from = m_n;
    m_x.insert(m_x.end(), xs, xs + n);
    m_y.insert(m_y.end(), ys, ys + n);
    m_n = from + n;
    for (std::size_t k = 0; k < n; ++k)
        growBox(from + k, xs[k], ys[k]);
}

void PortraitCurve::setPoints(SharedValues xs, SharedValues ys, std::size_t count)
{
    if (!xs || !ys) {
        clear();
        return;
    }
    setSource(std::make_shared<const ScaledPoints>(std::move(xs), std::move(ys)), count);
}

std::size_t PortraitCurve::leafShiftFor(std::size_t n)
{
    // A source of billions of points keeps its boxes within maxLeafBoxes.
    std::size_t shift = blockShift;
    while ((n >> shift) > maxLeafBoxes)
        ++shift;
    return shift;
}

void PortraitCurve::setSource(std::shared_ptr<const CurvePoints> points, std::size_t count)
{
    clear();
    if (!points)
        return;
    m_source = std::move(points);
    m_leafShift = leafShiftFor(m_source->size());
    // The view the chart shows now is the one its next paint shows, most
    // likely: its raster is built meanwhile, for a long curve together with
    // the boxes, so that each point is worked out once.
    if (startBoxesJob(std::min(count, m_source->size())))
        return;
    showPoints(count);
    startJob();
}

PortraitCurve::Prepared PortraitCurve::prepare(std::shared_ptr<const CurvePoints> points, std::size_t count,
                                               const CurveTarget &target)
{
    Prepared p;
    if (!points)
        return p;
    p.m_leafShift = leafShiftFor(points->size());
    p.m_count = std::min(count, points->size());
    std::vector<Scratch> scratch(static_cast<std::size_t>(workerThreads()));
    const View view = viewOf(target);
    PixelWindow tileRect{};
    if (target.valid && p.m_count > rasterThreshold && tilesOfView(view, tileRect)) {
        // The boxes and the target's raster in one pass over the points.
        sizeBoxes(p.m_boxes, p.m_ends, p.m_count, p.m_leafShift);
        Walk w;
        w.boxes = p.m_boxes;
        w.ends = p.m_ends.data();
        w.n = p.m_count;
        w.leafShift = p.m_leafShift;
        w.source = points.get();
        p.m_raster = rasterFor(view);
        const BoxFill fill{p.m_boxes, &p.m_ends};
        buildTiles(w, p.m_raster, tileRect, scratch, nullptr, nullptr, &fill);
        p.m_raster.processed = p.m_count;
    } else {
        buildLeaves(*points, p.m_leafShift, 0, p.m_count, p.m_boxes[0], p.m_ends, scratch);
    }
    p.m_points = std::move(points);
    return p;
}

void PortraitCurve::setPrepared(Prepared &&prepared)
{
    clear();
    if (prepared.empty())
        return;
    m_source = std::move(prepared.m_points);
    m_leafShift = prepared.m_leafShift;
    for (int level = 0; level < levels; ++level)
        m_boxes[level] = std::move(prepared.m_boxes[level]);
    m_ends = std::move(prepared.m_ends);
    m_n = prepared.m_count;
    if (prepared.m_raster.valid) {
        // The upper levels came with the raster.
        m_dirtyFrom = std::numeric_limits<std::size_t>::max();
        m_raster = std::move(prepared.m_raster);
        m_rasterPrepared = true;
    } else {
        m_dirtyFrom = 0;
        for (int level = 1; level < levels; ++level)
            m_boxes[level].clear();
    }
    prepared = Prepared();
}

void PortraitCurve::showPoints(std::size_t count)
{
    dropJob();
    if (!m_source)
        return;
    count = std::min(count, m_source->size());
    if (count < m_n) {
        // Fewer points than shown: the boxes and the drawings start again.
        m_n = 0;
        resetBoxes();
    }
    growBoxes(m_n, count);
    m_n = count;
}

void PortraitCurve::growBoxes(std::size_t from, std::size_t to)
{
    settleBoxes();
    const std::size_t leaf = std::size_t(1) << m_leafShift;
    // The rest of a block begun before, point by point.
    if (from < to && (from & (leaf - 1)) != 0) {
        const std::size_t end = std::min(to, (from | (leaf - 1)) + 1);
        const double *xs = nullptr, *ys = nullptr;
        pointRun(from, end - from, xs, ys);
        for (std::size_t k = from; k < end; ++k)
            growBox(k, xs[k - from], ys[k - from]);
        from = end;
    }
    if (from >= to)
        return;
    m_dirtyFrom = std::min(m_dirtyFrom, from);
    if (m_scratch.size() < std::size_t(workerThreads()))
        m_scratch.resize(std::size_t(workerThreads()));
    buildLeaves(*m_source, m_leafShift, from, to, m_boxes[0], m_ends, m_scratch);
}

void PortraitCurve::buildLeaves(const CurvePoints &points, std::size_t leafShift, std::size_t from, std::size_t to,
                                Boxes &boxes, EndsList &ends, std::vector<Scratch> &scratchOf)
{
    if (from >= to)
        return;
    // New blocks, each on its own: their boxes are built a piece at a time
    // on the pool's threads.
    const std::size_t leaf = std::size_t(1) << leafShift;
    const std::size_t first = from >> leafShift;
    const std::size_t blocks = (to - from + leaf - 1) >> leafShift;
    boxes.resize(first + blocks);
    ends.resize(first + blocks);
    const std::size_t perPiece = std::max<std::size_t>(1, (std::size_t(1) << 16) >> leafShift);
    const std::size_t pieces = (blocks + perPiece - 1) / perPiece;
    // Several blocks are read at a time: a source that works its points out
    // (a spline's samples) does so in longer runs.
    const std::size_t perRun = std::max<std::size_t>(1, (std::size_t(1) << 12) >> leafShift);
    WorkPool::instance().run(pieces, [&](std::size_t piece, int worker) {
        Scratch &scratch = scratchOf[std::size_t(worker)];
        const std::size_t b1 = std::min(blocks, (piece + 1) * perPiece);
        for (std::size_t b = piece * perPiece; b < b1; b += perRun) {
            const std::size_t bEnd = std::min(b1, b + perRun);
            const std::size_t start = from + b * leaf, end = std::min(to, from + bEnd * leaf);
            const std::size_t count = end - start;
            if (scratch.runX.size() < count) {
                scratch.runX.resize(count);
                scratch.runY.resize(count);
            }
            points.read(start, count, scratch.runX.data(), scratch.runY.data());
            for (std::size_t q = b; q < bEnd; ++q) {
                const std::size_t at = (q - b) * leaf, len = std::min(leaf, count - at);
                leafOf(scratch.runX.data() + at, scratch.runY.data() + at, len, boxes[first + q], ends[first + q]);
            }
        }
    });
}

void PortraitCurve::leafOf(const double *xs, const double *ys, std::size_t len, Box &box, Ends &ends)
{
    // A point that is not a number is left out of both ranges.
    SampleRange rx{inf, -inf}, ry{inf, -inf};
    const bool hasNaN = foldPointRanges(xs, ys, len, rx, ry);
    box = Box{rx.lo, rx.hi, ry.lo, ry.hi, hasNaN};
    ends = Ends{xs[0], ys[0], xs[len - 1], ys[len - 1]};
}

void PortraitCurve::sizeBoxes(Boxes *boxes, EndsList &ends, std::size_t n, std::size_t leafShift)
{
    for (int level = 0; level < levels; ++level)
        boxes[level].resize(n == 0 ? 0 : ((n - 1) >> (leafShift + blockShift * std::size_t(level))) + 1);
    ends.resize(boxes[0].size());
}

void PortraitCurve::resetBoxes()
{
    for (auto &level : m_boxes)
        level.clear();
    m_ends.clear();
    m_dirtyFrom = 0;
    m_c = Cache();
    m_spare = Cache();
    m_raster = ScaleRaster();
    m_spareRaster = ScaleRaster();
}

void PortraitCurve::clear()
{
    dropJob();
    m_rasterPrepared = false;
    m_x.clear();
    m_y.clear();
    m_source.reset();
    m_n = 0;
    m_leafShift = blockShift;
    resetBoxes();
}

// The upper bounding-box levels, rebuilt from level 0 where points came.
void PortraitCurve::updateUpperBoxes() const
{
    settleBoxes();
    if (m_dirtyFrom >= m_n)
        return;
    upperBoxes(m_boxes, m_n, m_leafShift, m_dirtyFrom);
    m_dirtyFrom = std::numeric_limits<std::size_t>::max();
}

PortraitCurve::Box PortraitCurve::boxOf(const Boxes &children, std::size_t p)
{
    Box b{inf, -inf, inf, -inf, false};
    const std::size_t c1 = std::min(children.size(), (p + 1) * fanOut);
    for (std::size_t c = p * fanOut; c < c1; ++c) {
        const Box &ch = children[c];
        b.x0 = std::min(b.x0, ch.x0);
        b.x1 = std::max(b.x1, ch.x1);
        b.y0 = std::min(b.y0, ch.y0);
        b.y1 = std::max(b.y1, ch.y1);
        b.hasNaN = b.hasNaN || ch.hasNaN;
    }
    return b;
}

void PortraitCurve::upperBoxes(Boxes *levelsOf, std::size_t n, std::size_t leafShift, std::size_t from, int fromLevel)
{
    if (n == 0)
        return;
    for (int level = fromLevel; level < levels; ++level) {
        const std::size_t shift = leafShift + blockShift * std::size_t(level);
        auto &boxes = levelsOf[level];
        const auto &children = levelsOf[level - 1];
        const std::size_t last = (n - 1) >> shift;
        boxes.resize(last + 1);
        for (std::size_t p = from >> shift; p <= last; ++p)
            boxes[p] = boxOf(children, p);
    }
}

double PortraitCurve::selectTest(const QPointF &, bool, QVariant *) const
{
    return -1.0; // portraits are not selectable
}

QCPRange PortraitCurve::getKeyRange(bool &foundRange, QCP::SignDomain) const
{
    updateUpperBoxes();
    double lo = inf, hi = -inf;
    for (const Box &b : m_boxes[levels - 1]) {
        lo = std::min(lo, b.x0);
        hi = std::max(hi, b.x1);
    }
    foundRange = lo <= hi;
    return foundRange ? QCPRange(lo, hi) : QCPRange();
}

QCPRange PortraitCurve::getValueRange(bool &foundRange, QCP::SignDomain, const QCPRange &) const
{
    updateUpperBoxes();
    double lo = inf, hi = -inf;
    for (const Box &b : m_boxes[levels - 1]) {
        lo = std::min(lo, b.y0);
        hi = std::max(hi, b.y1);
    }
    foundRange = lo <= hi;
    return foundRange ? QCPRange(lo, hi) : QCPRange();
}

PortraitCurve::View PortraitCurve::currentView(const QCPPainter *painter) const
{
    // The mask is for painters that end in pixels at the plot's own scale.
    const QPaintDevice *device = painter->device();
    const int type = device ? device->devType() : 0;
    const bool raster = (type == QInternal::Image || type == QInternal::Pixmap || type == QInternal::Widget) &&
                        device->devicePixelRatioF() == 1.0 && painter->transform().type() <= QTransform::TxTranslate;
    return axesView(raster);
}

PortraitCurve::View PortraitCurve::axesView(bool raster) const
{
    View v;
    QCPAxis *kx = keyAxis();
    QCPAxis *vy = valueAxis();
    const QCPRange kr = kx->range(), vr = vy->range();
    v.bx = (kx->coordToPixel(kr.upper) - kx->coordToPixel(kr.lower)) / kr.size();
    v.ax = kx->coordToPixel(kr.lower) - v.bx * kr.lower;
    v.by = (vy->coordToPixel(vr.upper) - vy->coordToPixel(vr.lower)) / vr.size();
    v.ay = vy->coordToPixel(vr.lower) - v.by * vr.lower;
    v.width = std::max(1, qRound(pen().widthF()));
    const double margin = v.width + 2.0;
    v.bounds = QRectF(clipRect()).adjusted(-margin, -margin, margin, margin);
    v.left = v.bounds.left();
    v.right = v.bounds.right();
    v.top = v.bounds.top();
    v.bottom = v.bounds.bottom();
    v.color = pen().color().rgba();
    v.raster = raster && pen().color().alpha() == 255 && pen().style() == Qt::SolidLine;
    return v;
}

CurveTarget PortraitCurve::screenTarget() const
{
    CurveTarget t;
    if (!keyAxis() || !valueAxis())
        return t;
    const View v = axesView(true);
    t.valid = v.raster && v.bx != 0.0 && v.by != 0.0 && std::isfinite(v.bx) && std::isfinite(v.by) &&
              std::isfinite(v.ax) && std::isfinite(v.ay) && !v.bounds.isEmpty();
    t.ax = v.ax;
    t.bx = v.bx;
    t.ay = v.ay;
    t.by = v.by;
    t.bounds = v.bounds;
    t.color = v.color;
    t.width = v.width;
    return t;
}

PortraitCurve::View PortraitCurve::viewOf(const CurveTarget &t)
{
    View v;
    v.ax = t.ax;
    v.bx = t.bx;
    v.ay = t.ay;
    v.by = t.by;
    v.bounds = t.bounds;
    v.left = v.bounds.left();
    v.right = v.bounds.right();
    v.top = v.bounds.top();
    v.bottom = v.bounds.bottom();
    v.color = t.color;
    v.width = t.width;
    v.raster = t.valid;
    return v;
}

void PortraitCurve::Emitter::segmentTo(const QPointF &p)
{
    if (!hasCur) {
        hasCur = true;
        cur = p;
        if (inside(p)) {
            starts->push_back(verts->size());
            verts->push_back(p);
            ++emitted;
        }
        return;
    }
    const bool curIn = inside(cur);
    const bool pIn = inside(p);
    if (curIn && pIn) {
        verts->push_back(p);
        ++emitted;
    } else {
        // While cur is inside, the open polyline ends at cur.
        QPointF a = cur, b = p;
        if (clipSegment(view.bounds, a, b)) {
            if (!curIn) {
                starts->push_back(verts->size());
                verts->push_back(a);
                ++emitted;
            }
            verts->push_back(b);
            ++emitted;
        }
    }
    cur = p;
}

void PortraitCurve::Emitter::breakLine()
{
    if (hasPending) {
        segmentTo(pending);
        hasPending = false;
    }
    hasCur = false;
    hasCell = false;
}

void PortraitCurve::Emitter::feedLines(double px, double py)
{
    if (std::isnan(px) || std::isnan(py)) {
        breakLine();
        return;
    }
    const std::int64_t cx = cellOf(px), cy = cellOf(py);
    if (hasCell && cx == cellX && cy == cellY) {
        // Still inside the same pixel: remember where the run leaves it.
        pending = QPointF(px, py);
        hasPending = true;
        return;
    }
    if (hasPending) {
        segmentTo(pending);
        hasPending = false;
    }
    segmentTo(QPointF(px, py));
    cellX = cx;
    cellY = cy;
    hasCell = true;
}

void PortraitCurve::Emitter::feedMask(double px, double py)
{
    if (std::isnan(px) || std::isnan(py)) {
        hasCur = false;
        hasCell = false;
        return;
    }
    const QPointF p(px, py);
    const int cx = fastFloor(limited(px)), cy = fastFloor(limited(py));
    // Kept free of hard-to-predict branches: the next point of a dense curve
    // lies in the same or a neighbouring pixel, and plotting that pixel
    // again costs less than asking.
    const std::int64_t ddx = cx - cellX, ddy = cy - cellY;
    emitted += std::size_t((ddx != 0) | (ddy != 0));
    if (hasCell && ddx >= -1 && ddx <= 1 && ddy >= -1 && ddy <= 1) {
        mask->plot(cx, cy);
    } else if (hasCur) {
        QPointF a = cur, b = p;
        if ((inside(a) && inside(b)) || clipSegment(view.bounds, a, b))
            mask->line(a, b);
    } else if (inside(p)) {
        mask->plot(cx, cy);
    }
    cur = p;
    hasCur = true;
    cellX = cx;
    cellY = cy;
    hasCell = true;
}

void PortraitCurve::Mask::line(QPointF a, QPointF b)
{
    int x0 = fastFloor(limited(a.x())), y0 = fastFloor(limited(a.y()));
    const int x1 = fastFloor(limited(b.x())), y1 = fastFloor(limited(b.y()));
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x0, y0);
        if (x0 == x1 && y0 == y1)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

inline void PortraitCurve::feedPoint(std::size_t k, Emitter &em) const
{
    double x, y;
    pointAt(k, x, y);
    em.feed(em.view.ax + em.view.bx * x, em.view.ay + em.view.by * y);
}

void PortraitCurve::walk(const Walk &w, int level, std::size_t block, Emitter &em) const
{
    const std::size_t shift = w.shiftOf(level);
    const std::size_t first = block << shift;
    const std::size_t last = std::min(first + (std::size_t(1) << shift), m_n) - 1;
    const Box &b = m_boxes[level][block];
    if (!b.hasNaN) {
        const View &v = em.view;
        double x0 = v.ax + v.bx * b.x0, x1 = v.ax + v.bx * b.x1;
        double y0 = v.ay + v.by * b.y0, y1 = v.ay + v.by * b.y1;
        if (x1 < x0)
            std::swap(x0, x1);
        if (y1 < y0)
            std::swap(y0, y1);
        const bool outside = x1 < v.left || x0 > v.right || y1 < v.top || y0 > v.bottom;
        if (outside || (x1 - x0 < 1.0 && y1 - y0 < 1.0)) {
            // Nothing of the block shows, or all of it falls in one pixel:
            // its ends carry the path on.
            double x, y;
            w.firstPoint(first, x, y);
            em.feed(v.ax + v.bx * x, v.ay + v.by * y);
            if (last != first) {
                w.lastPoint(last, x, y);
                em.feed(v.ax + v.bx * x, v.ay + v.by * y);
            }
            return;
        }
    }
    if (level == 0) {
        const double *xs = nullptr, *ys = nullptr;
        w.pointRun(first, last - first + 1, xs, ys, m_runX, m_runY);
        const View &v = em.view;
        for (std::size_t k = 0; k <= last - first; ++k)
            em.feed(v.ax + v.bx * xs[k], v.ay + v.by * ys[k]);
        return;
    }
    const std::size_t c1 = std::min(m_boxes[level - 1].size(), (block + 1) * fanOut);
    for (std::size_t c = block * fanOut; c < c1; ++c)
        walk(w, level - 1, c, em);
}

void PortraitCurve::rebuild(const View &view)
{
    m_c.verts.clear();
    m_c.starts.clear();
    m_c.emitter = Emitter();
    m_c.emitter.view = view;
    m_c.emitter.verts = &m_c.verts;
    m_c.emitter.starts = &m_c.starts;
    m_c.rasterActive = false;
    m_c.raster = QImage();
    updateUpperBoxes();
    const auto &top = m_boxes[levels - 1];
    const Walk w = walkOf();
    for (std::size_t b = 0; b < top.size(); ++b) {
        walk(w, levels - 1, b, m_c.emitter);
        // Long curves go into the mask as they come, not all at the end.
        if (view.raster && !m_c.rasterActive && m_c.verts.size() > rasterThreshold)
            startMask();
    }
    m_c.processed = m_n;
    m_c.valid = true;
}

void PortraitCurve::startMask()
{
    const QRect area = m_c.emitter.view.bounds.toAlignedRect();
    m_c.rasterOrigin = area.topLeft();
    m_c.raster = QImage(area.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    m_c.raster.fill(Qt::transparent);
    m_c.mask.bits = reinterpret_cast<quint32 *>(m_c.raster.bits());
    m_c.mask.stride = std::size_t(m_c.raster.bytesPerLine() / 4);
    m_c.mask.w = m_c.raster.width();
    m_c.mask.h = m_c.raster.height();
    m_c.mask.ox = m_c.rasterOrigin.x();
    m_c.mask.oy = m_c.rasterOrigin.y();
    m_c.mask.color = m_c.emitter.view.color;
    m_c.mask.pen = m_c.emitter.view.width;
    m_c.rasterActive = true;

    const std::size_t nStarts = m_c.starts.size();
    for (std::size_t i = 0; i < nStarts; ++i) {
        const std::size_t s = m_c.starts[i];
        const std::size_t e = i + 1 < nStarts ? m_c.starts[i + 1] : m_c.verts.size();
        if (e - s == 1)
            m_c.mask.line(m_c.verts[s], m_c.verts[s]);
        for (std::size_t k = s + 1; k < e; ++k)
            m_c.mask.line(m_c.verts[k - 1], m_c.verts[k]);
    }
    m_c.verts.clear();
    m_c.starts.clear();
    // The run inside the last pixel is in that pixel already.
    if (m_c.emitter.hasPending) {
        m_c.emitter.cur = m_c.emitter.pending;
        m_c.emitter.hasPending = false;
    }
    m_c.emitter.mask = &m_c.mask;
}

void PortraitCurve::draw(QCPPainter *painter)
{
    const bool mayDefer = m_paintMayDefer && m_n > deferThreshold();
    // Any other paint takes the build under way, when there is one.
    if (!mayDefer)
        takeJob();
    m_lastVertexCount = 0;
    m_lastBuiltTiles = 0;
    m_lastPaintDeferred = false;
    if (m_paintMayDefer)
        m_screenPreview = false;
    if (m_n == 0 || !keyAxis() || !valueAxis())
        return;
    const View view = currentView(painter);
    if (!(view.bx != 0.0) || !(view.by != 0.0) || !std::isfinite(view.bx) || !std::isfinite(view.by))
        return;
    if (view.raster && m_n > rasterThreshold) {
        if (mayDefer && deferRaster(painter, view))
            return;
        if (drawRaster(painter, view))
            return;
    }
    if (!m_c.valid || !(view == m_c.emitter.view)) {
        // A new view: the widest view seen stays in reserve.
        if (m_spare.valid && view == m_spare.emitter.view) {
            std::swap(m_c, m_spare);
        } else {
            if (m_c.area() > m_spare.area())
                std::swap(m_c, m_spare);
            m_c = Cache();
        }
        m_c.relink();
        m_spare.relink();
    }
    if (!m_c.valid) {
        rebuild(view);
    } else {
        // Same view, points appended since: carry on from where we were.
        for (std::size_t k = m_c.processed; k < m_n; ++k)
            feedPoint(k, m_c.emitter);
        m_c.processed = m_n;
    }
    m_lastVertexCount = m_c.emitter.emitted;

    painter->setPen(pen());
    painter->setBrush(Qt::NoBrush);
    applyDefaultAntialiasingHint(painter);
    if (view.raster && !m_c.rasterActive && m_c.verts.size() > rasterThreshold)
        startMask();
    if (m_c.rasterActive) {
        painter->drawImage(m_c.rasterOrigin, m_c.raster);
    } else {
        const std::size_t nStarts = m_c.starts.size();
        for (std::size_t i = 0; i < nStarts; ++i) {
            const std::size_t s = m_c.starts[i];
            const std::size_t e = i + 1 < nStarts ? m_c.starts[i + 1] : m_c.verts.size();
            if (e - s >= 2)
                painter->drawPolyline(m_c.verts.data() + s, int(e - s));
        }
    }
    // The run still inside its last pixel is drawn without committing it.
    if (m_c.emitter.hasPending && m_c.emitter.hasCur) {
        QPointF a = m_c.emitter.cur, b = m_c.emitter.pending;
        if (clipSegment(view.bounds, a, b)) {
            painter->drawLine(a, b);
            m_lastVertexCount += 2;
        }
    }
}

// --- the pixel raster ----------------------------------------------------------

namespace {

constexpr double kFar = 1e15; // pixel coordinates beyond are moved here

inline double nearby(double v) { return v < -kFar ? -kFar : (v > kFar ? kFar : v); }

inline std::int64_t pixelOf(double v) { return PortraitCurve::floorOf(v); }

// out[k] = nearby(a + b * v[k]) and floors[k] its floor as a number (NaN
// stays NaN): what pixelOf gives, for |v| <= kFar < 2^51, where adding and
// taking away 1.5 x 2^52 rounds to a whole number.
constexpr double kRoundMagic = 6755399441055744.0;

inline void pixelsOf(const double *v, std::size_t n, double a, double b, double *out, double *floors)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    const __m128d va = _mm_set1_pd(a), vb = _mm_set1_pd(b);
    const __m128d lo = _mm_set1_pd(-kFar), hi = _mm_set1_pd(kFar);
    const __m128d magic = _mm_set1_pd(kRoundMagic), one = _mm_set1_pd(1.0);
    for (; k + 2 <= n; k += 2) {
        __m128d p = _mm_add_pd(va, _mm_mul_pd(vb, _mm_loadu_pd(v + k)));
        // nearby(): NaN passes both (maxpd and minpd give their second
        // operand when one is NaN).
        p = _mm_min_pd(hi, _mm_max_pd(lo, p));
        __m128d t = _mm_sub_pd(_mm_add_pd(p, magic), magic);
        t = _mm_sub_pd(t, _mm_and_pd(_mm_cmpgt_pd(t, p), one));
        _mm_store_pd(out + k, p);
        _mm_store_pd(floors + k, t);
    }
#endif
    for (; k < n; ++k) {
        const double p = nearby(a + b * v[k]);
        out[k] = p;
        floors[k] = p != p ? p : double(pixelOf(p));
    }
}

// Bit k of moves (len <= 128) set when pixel k (fx[k], fy[k]) is not the
// pixel before it: (fx[k - 1], fy[k - 1]), (curX, curY) for k = 0.
inline void movesOf(const double *fx, const double *fy, std::size_t len, double curX, double curY, std::uint64_t *moves)
{
    std::size_t k = 0;
#if defined(__SSE2__)
    // Two at a time, k even: a pair never spans two words.
    for (; k + 2 <= len; k += 2) {
        const __m128d beforeX = k == 0 ? _mm_set_pd(fx[0], curX) : _mm_loadu_pd(fx + k - 1);
        const __m128d beforeY = k == 0 ? _mm_set_pd(fy[0], curY) : _mm_loadu_pd(fy + k - 1);
        const __m128d same =
            _mm_and_pd(_mm_cmpeq_pd(_mm_load_pd(fx + k), beforeX), _mm_cmpeq_pd(_mm_load_pd(fy + k), beforeY));
        moves[k >> 6] |= std::uint64_t(_mm_movemask_pd(same) ^ 3) << (k & 63);
    }
#endif
    for (; k < len; ++k) {
        const double bx = k == 0 ? curX : fx[k - 1], by = k == 0 ? curY : fy[k - 1];
        if (!(fx[k] == bx && fy[k] == by))
            moves[k >> 6] |= std::uint64_t(1) << (k & 63);
    }
}

// Relative tolerance of a scale and absolute one of a sub-pixel offset for
// two views to share a raster.
constexpr double kScaleTolerance = 1e-12;
constexpr double kOffsetTolerance = 1e-7;

} // namespace

bool PortraitCurve::ScaleRaster::shiftTo(const View &v, std::int64_t &sx, std::int64_t &sy) const
{
    if (!valid || v.color != color || v.width != width)
        return false;
    if (std::abs(v.bx - bx) > kScaleTolerance * std::abs(bx) || std::abs(v.by - by) > kScaleTolerance * std::abs(by))
        return false;
    const double dx = v.ax - ax, dy = v.ay - ay;
    if (!(std::abs(dx) < 1e15 && std::abs(dy) < 1e15))
        return false;
    sx = std::llround(dx);
    sy = std::llround(dy);
    return std::abs(dx - double(sx)) <= kOffsetTolerance && std::abs(dy - double(sy)) <= kOffsetTolerance;
}

void PortraitCurve::RasterEmitter::setWindow(const PixelWindow &tiles)
{
    gridX = tiles.x0;
    gridY = tiles.y0;
    gridW = tiles.x1 - tiles.x0 + 1;
    grid.assign(std::size_t(gridW * (tiles.y1 - tiles.y0 + 1)), nullptr);
    for (auto &[key, tile] : raster->tiles)
        if (key.x >= tiles.x0 && key.x <= tiles.x1 && key.y >= tiles.y0 && key.y <= tiles.y1)
            grid[std::size_t((key.y - gridY) * gridW + (key.x - gridX))] = &tile;
    const PixelWindow w{tiles.x0 * tileSize, tiles.y0 * tileSize, tiles.x1 * tileSize + tileSize - 1,
                        tiles.y1 * tileSize + tileSize - 1};
    window = w;
    // A rule pixel paints the square from -(pen - 1) / 2 to +pen / 2 about it.
    ruleWindow = PixelWindow{w.x0 - pen / 2, w.y0 - pen / 2, w.x1 + (pen - 1) / 2, w.y1 + (pen - 1) / 2};
    const std::int64_t m = pen + 1;
    reject = PixelWindow{w.x0 - m, w.y0 - m, w.x1 + m, w.y1 + m};
}

namespace {

// Lights pixel (x, y) of a plane of a bit a pixel whose first pixel is
// (x0, y0), `stride` pixels a row.
struct PlaneBit {
    quint8 *bits;
    std::size_t stride;
    std::int64_t x0, y0;
    [[gnu::always_inline]] void operator()(std::int64_t x, std::int64_t y) const
    {
        const std::size_t bit = std::size_t(y - y0) * stride + std::size_t(x - x0);
        bits[bit >> 3] |= quint8(1u << (bit & 7));
    }
};

// The pixels of the square a pen of `pen` pixels paints about rule pixel
// (x, y), from -(pen - 1) / 2 to +pen / 2, as much of it as lies in w.
template <class Pixel>
[[gnu::always_inline]] inline void ruleSquare(std::int64_t x, std::int64_t y, int pen,
                                              const PortraitCurve::PixelWindow &w, const Pixel &pixel)
{
    const std::int64_t x0 = std::max(x - (pen - 1) / 2, w.x0), x1 = std::min(x + pen / 2, w.x1);
    const std::int64_t y0 = std::max(y - (pen - 1) / 2, w.y0), y1 = std::min(y + pen / 2, w.y1);
    for (std::int64_t yy = y0; yy <= y1; ++yy)
        for (std::int64_t xx = x0; xx <= x1; ++xx)
            pixel(xx, yy);
}

// A wider pen's rule pixel in such a plane.
struct PlaneRule {
    PlaneBit pixel;
    PortraitCurve::PixelWindow w;
    int pen;
    [[gnu::always_inline]] void operator()(std::int64_t x, std::int64_t y) const { ruleSquare(x, y, pen, w, pixel); }
};

} // namespace

// x, y within the window.
inline void PortraitCurve::RasterEmitter::plotPixel(std::int64_t x, std::int64_t y)
{
    if (plane) {
        PlaneBit{plane->data(), planeW, window.x0, window.y0}(x, y);
        return;
    }
    Tile *t = grid[std::size_t(((y >> tileShift) - gridY) * gridW + ((x >> tileShift) - gridX))];
    if (!t)
        return;
    t->bits[std::size_t(y & (tileSize - 1)) * tileSize + std::size_t(x & (tileSize - 1))] = color;
    t->any = true;
}

inline void PortraitCurve::RasterEmitter::plotRule(std::int64_t x, std::int64_t y)
{
    if (pen == 1) {
        plotPixel(x, y);
        return;
    }
    ruleSquare(x, y, pen, window, [this](std::int64_t xx, std::int64_t yy) { plotPixel(xx, yy); });
}

template <class Plot>
inline void PortraitCurve::RasterEmitter::step(Path &p, double px, double py, std::int64_t x, std::int64_t y,
                                               const PixelWindow &r, Plot &plot)
{
    ++p.vertices;
    if (p.hasCur) {
        const std::int64_t ddx = x - p.cellX, ddy = y - p.cellY;
        if (std::uint64_t(ddx + 1) <= 2 && std::uint64_t(ddy + 1) <= 2 && (ddx == 0 || ddy == 0)) {
            // One to the next pixel in the same row or column shows the two
            // pixels, the first lit already.
            if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1)
                plot(x, y);
        } else if ((x < r.x0 && p.cellX < r.x0) || (x > r.x1 && p.cellX > r.x1) || (y < r.y0 && p.cellY < r.y0) ||
                   (y > r.y1 && p.cellY > r.y1)) {
            // Both ends beyond one side of the window: nothing shows.
        } else {
            segmentPixels(p.cx, p.cy, px, py, r, false, plot);
        }
    } else if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) {
        plot(x, y);
    }
    p.hasCur = true;
    p.cx = px;
    p.cy = py;
    p.cellX = x;
    p.cellY = y;
}

void PortraitCurve::RasterEmitter::stepTo(double px, double py, std::int64_t x, std::int64_t y)
{
    auto plot = [this](std::int64_t i, std::int64_t j) { plotRule(i, j); };
    step(path, px, py, x, y, ruleWindow, plot);
}

void PortraitCurve::RasterEmitter::feed(double px, double py)
{
    if (std::isnan(px) || std::isnan(py)) {
        path.hasCur = false;
        return;
    }
    px = nearby(px);
    py = nearby(py);
    const std::int64_t x = pixelOf(px), y = pixelOf(py);
    // A segment inside one pixel shows that pixel, lit already.
    if (path.hasCur && x == path.cellX && y == path.cellY) {
        path.cx = px;
        path.cy = py;
        return;
    }
    stepTo(px, py, x, y);
}

void PortraitCurve::RasterEmitter::feedRun(const double *xs, const double *ys, std::size_t n, double ax, double bx,
                                           double ay, double by)
{
    // Into a plane, the pixels are lit by a copy of what they need, so the
    // compiler need not read the emitter again after every one.
    if (plane && pen == 1)
        feedRunWith(xs, ys, n, ax, bx, ay, by, PlaneBit{plane->data(), planeW, window.x0, window.y0});
    else if (plane)
        feedRunWith(xs, ys, n, ax, bx, ay, by,
                    PlaneRule{PlaneBit{plane->data(), planeW, window.x0, window.y0}, window, pen});
    else
        feedRunWith(xs, ys, n, ax, bx, ay, by, [this](std::int64_t i, std::int64_t j) { plotRule(i, j); });
}

template <class Plot>
[[gnu::flatten]] void PortraitCurve::RasterEmitter::feedRunWith(const double *xs, const double *ys, std::size_t n,
                                                                double ax, double bx, double ay, double by, Plot plot)
{
    // The pixel coordinates and their pixels of a part of the run in one
    // go (the same products, sums and floors as feed's, two at a time),
    // then the path through them: a point in the current pixel only moves
    // the path's end, any other takes feed's step.
    constexpr std::size_t part = 128;
    alignas(16) double px[part], py[part], fx[part], fy[part];
    Path p = path;
    const PixelWindow r = ruleWindow;
    while (n > 0) {
        const std::size_t len = std::min(n, part);
        pixelsOf(xs, len, ax, bx, px, fx);
        pixelsOf(ys, len, ay, by, py, fy);
        // The points that leave the pixel of the one before (the first: the
        // current pixel, none while there is no current point), a bit each:
        // NaN is equal to nothing, so a point that is not a number and the
        // one after it are among them.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double curX = p.hasCur ? double(p.cellX) : nan, curY = p.hasCur ? double(p.cellY) : nan;
        std::uint64_t moves[part / 64] = {};
        movesOf(fx, fy, len, curX, curY, moves);
        for (std::size_t word = 0; word * 64 < len; ++word) {
            for (std::uint64_t bits = moves[word]; bits != 0; bits &= bits - 1) {
                const std::size_t k = word * 64 + std::size_t(std::countr_zero(bits));
                if (k > 0) {
                    // The path's end: the point before, fed or in its pixel.
                    p.cx = px[k - 1];
                    p.cy = py[k - 1];
                }
                if (std::isnan(px[k]) || std::isnan(py[k])) {
                    p.hasCur = false;
                    continue;
                }
                step(p, px[k], py[k], std::int64_t(fx[k]), std::int64_t(fy[k]), r, plot);
            }
        }
        if (p.hasCur) {
            p.cx = px[len - 1];
            p.cy = py[len - 1];
        }
        xs += len;
        ys += len;
        n -= len;
    }
    path = p;
}

bool PortraitCurve::RasterEmitter::wouldStep(double px, double py) const
{
    if (std::isnan(px) || std::isnan(py))
        return false;
    px = nearby(px);
    py = nearby(py);
    return !(path.hasCur && pixelOf(px) == path.cellX && pixelOf(py) == path.cellY);
}

void PortraitCurve::RasterEmitter::jump(double px, double py)
{
    if (std::isnan(px) || std::isnan(py)) {
        path.hasCur = false;
        return;
    }
    path.cx = nearby(px);
    path.cy = nearby(py);
    path.cellX = pixelOf(path.cx);
    path.cellY = pixelOf(path.cy);
    path.hasCur = true;
}

bool PortraitCurve::passedOver(const Box &b, const ScaleRaster &r, const PixelWindow &rw)
{
    // The block's pixels, by the same arithmetic as its points'.
    double x0 = nearby(r.ax + r.bx * b.x0), x1 = nearby(r.ax + r.bx * b.x1);
    double y0 = nearby(r.ay + r.by * b.y0), y1 = nearby(r.ay + r.by * b.y1);
    if (x1 < x0)
        std::swap(x0, x1);
    if (y1 < y0)
        std::swap(y0, y1);
    const std::int64_t i0 = pixelOf(x0), i1 = pixelOf(x1), j0 = pixelOf(y0), j1 = pixelOf(y1);
    const bool outside = i1 < rw.x0 || i0 > rw.x1 || j1 < rw.y0 || j0 > rw.y1;
    return outside || (i0 == i1 && j0 == j1);
}

void PortraitCurve::fillWalkRange(const Walk &w, const BoxFill &fill, RasterEmitter &em, Scratch &scratch,
                                  std::size_t lo, std::size_t hi, const std::atomic<bool> *stop, std::size_t *walked,
                                  std::uint8_t *firstSteps)
{
    const std::size_t shift1 = w.shiftOf(1), shift2 = w.shiftOf(2), leaf = std::size_t(1) << w.leafShift;
    const ScaleRaster &r = *em.raster;
    const double *xs = nullptr, *ys = nullptr;
    if (lo > 0) {
        // Where the walk of the points before leaves the path.
        w.pointRun(lo - 1, 1, xs, ys, scratch.runX, scratch.runY);
        em.jump(r.ax + r.bx * xs[0], r.ay + r.by * ys[0]);
    }
    for (std::size_t block = lo >> shift1; (block << shift1) < hi; ++block) {
        const std::size_t first = block << shift1;
        const std::size_t count = std::min(w.n, first + (std::size_t(1) << shift1)) - first;
        w.pointRun(first, count, xs, ys, scratch.runX, scratch.runY);
        for (std::size_t at = 0; at < count; at += leaf) {
            const std::size_t q = (first + at) >> w.leafShift;
            leafOf(xs + at, ys + at, std::min(leaf, count - at), fill.boxes[0][q], (*fill.ends)[q]);
        }
        fill.boxes[1][block] = boxOf(fill.boxes[0], block);
        if (stop && stop->load(std::memory_order_relaxed))
            continue;
        if ((first & ((std::size_t(1) << shift2) - 1)) == 0)
            firstSteps[first >> shift2] = em.wouldStep(r.ax + r.bx * xs[0], r.ay + r.by * ys[0]) ? 1 : 0;
        const std::size_t before = em.path.vertices;
        em.preX = xs;
        em.preY = ys;
        em.preFirst = first;
        em.preCount = count;
        walkRasterRange(w, 1, block, em, lo, hi);
        em.preX = em.preY = nullptr;
        walked[block] = em.path.vertices - before;
    }
}

void PortraitCurve::walkRasterRange(const Walk &w, int level, std::size_t block, RasterEmitter &em, std::size_t lo,
                                    std::size_t hi)
{
    const std::size_t shift = w.shiftOf(level);
    const std::size_t first = block << shift;
    const std::size_t last = std::min(first + (std::size_t(1) << shift), w.n) - 1;
    if (last < lo || first >= hi)
        return;
    const Box &b = w.boxes[level][block];
    const ScaleRaster &r = *em.raster;
    if (!b.hasNaN && passedOver(b, r, em.reject)) {
        // Every segment of the block lies in its box: outside, it shows
        // nothing; in one pixel, that pixel, which its first point lights.
        // The range that holds the block's first point feeds it.
        double fx, fy, lx, ly;
        if (first >= lo) {
            w.firstPoint(first, fx, fy);
            em.feed(r.ax + r.bx * fx, r.ay + r.by * fy);
        }
        w.lastPoint(last, lx, ly);
        em.jump(r.ax + r.bx * lx, r.ay + r.by * ly);
        return;
    }
    if (level == 0) {
        const double ax = r.ax, bx = r.bx, ay = r.ay, by = r.by;
        const double *xs = nullptr, *ys = nullptr;
        if (em.preX && first >= em.preFirst && last < em.preFirst + em.preCount) {
            xs = em.preX + (first - em.preFirst);
            ys = em.preY + (first - em.preFirst);
        } else {
            w.pointRun(first, last - first + 1, xs, ys, *em.runX, *em.runY);
        }
        em.feedRun(xs, ys, last - first + 1, ax, bx, ay, by);
        return;
    }
    const std::size_t c1 = std::min(w.boxes[level - 1].size(), (block + 1) * fanOut);
    for (std::size_t c = block * fanOut; c < c1; ++c)
        walkRasterRange(w, level - 1, c, em, lo, hi);
}

// The tiles of tileRect (in tiles, inclusive) that are missing, built from
// every point; tiles already there are left as they are.
bool PortraitCurve::buildTiles(const Walk &w, ScaleRaster &r, const PixelWindow &tileRect,
                               std::vector<Scratch> &scratchOf, const std::atomic<bool> *stop, std::size_t *built,
                               const BoxFill *fill)
{
    if (fill && !w.source)
        fill = nullptr; // the curve's own points have their boxes
    const std::size_t threads = std::size_t(workerThreads());
    if (scratchOf.size() < threads)
        scratchOf.resize(threads);
    PixelWindow missing{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                        std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()};
    std::vector<Tile *> madeNow;
    for (std::int64_t ty = tileRect.y0; ty <= tileRect.y1; ++ty)
        for (std::int64_t tx = tileRect.x0; tx <= tileRect.x1; ++tx) {
            const TileKey key{tx, ty};
            if (r.tiles.count(key))
                continue;
            Tile &t = r.tiles[key];
            // Written whole below, with the pixels of the curve.
            t.image = QImage(tileSize, tileSize, QImage::Format_ARGB32_Premultiplied);
            t.bits = reinterpret_cast<quint32 *>(t.image.bits());
            madeNow.push_back(&t);
            missing.x0 = std::min(missing.x0, tx);
            missing.x1 = std::max(missing.x1, tx);
            missing.y0 = std::min(missing.y0, ty);
            missing.y1 = std::max(missing.y1, ty);
        }
    if (built)
        *built += madeNow.size();
    if (missing.x0 > missing.x1) {
        if (fill) {
            buildLeaves(*w.source, w.leafShift, 0, w.n, fill->boxes[0], *fill->ends, scratchOf);
            upperBoxes(fill->boxes, w.n, w.leafShift, 0);
        }
        return true;
    }
    // One walk over the rectangle of the missing tiles; the tiles there that
    // were built before get the pixels they hold already.
    RasterEmitter em;
    em.raster = &r;
    em.pen = r.width;
    em.color = r.color;
    em.setWindow(missing);
    em.planeW = std::size_t(em.window.x1 - em.window.x0 + 1);
    // A bit a pixel (planeW is whole tiles, so whole bytes a row): the
    // planes of all threads stay in their caches.
    const std::size_t rowBytes = em.planeW / 8;
    const std::size_t planeSize = rowBytes * std::size_t(em.window.y1 - em.window.y0 + 1);
    const std::vector<Tile *> grid = std::move(em.grid); // the plane takes the pixels
    em.grid.clear();
    // The points in ranges of whole blocks of level 1, walked on the pool's
    // threads, each into its own plane: a range starts from its previous
    // point as the walk of all before it leaves it, so the planes together
    // hold the pixels one walk of every point gives.
    const std::size_t rangeSize = std::size_t(1) << w.shiftOf(1);
    const std::size_t units = (w.n + rangeSize - 1) / rangeSize;
    const std::size_t pieces = std::min(units, threads * 8);
    for (Scratch &s : scratchOf)
        s.used = false;
    std::vector<std::size_t> vertices(scratchOf.size(), 0);
    // Filling in the boxes: the vertices of each block of level 1 and
    // whether the first point of each block of level 2 took a step.
    std::vector<std::size_t> walked(fill ? units : 0, 0);
    std::vector<std::uint8_t> firstSteps(fill ? fill->boxes[2].size() : 0, 0);
    const auto &top = w.boxes[levels - 1];
    WorkPool::instance().run(pieces, [&](std::size_t piece, int worker) {
        Scratch &scratch = scratchOf[std::size_t(worker)];
        if (!scratch.used) {
            scratch.plane.assign(planeSize, 0);
            scratch.used = true;
        }
        const std::size_t lo = std::min(w.n, units * piece / pieces * rangeSize);
        const std::size_t hi = std::min(w.n, units * (piece + 1) / pieces * rangeSize);
        if (lo >= hi)
            return;
        RasterEmitter part = em;
        part.plane = &scratch.plane;
        part.runX = &scratch.runX;
        part.runY = &scratch.runY;
        part.path.vertices = 0;
        if (fill) {
            fillWalkRange(w, *fill, part, scratch, lo, hi, stop, walked.data(), firstSteps.data());
            vertices[std::size_t(worker)] += part.path.vertices;
            return;
        }
        if (lo > 0) {
            double x, y;
            w.lastPoint(lo - 1, x, y);
            part.jump(r.ax + r.bx * x, r.ay + r.by * y);
        }
        for (std::size_t b = lo >> w.shiftOf(levels - 1); b < top.size() && (b << w.shiftOf(levels - 1)) < hi; ++b) {
            if (stop && stop->load(std::memory_order_relaxed))
                return;
            walkRasterRange(w, levels - 1, b, part, lo, hi);
        }
        vertices[std::size_t(worker)] += part.path.vertices;
    });
    if (fill)
        upperBoxes(fill->boxes, w.n, w.leafShift, 0, levels - 1);
    if (stop && stop->load())
        return false;
    for (std::size_t v : vertices)
        r.vertices += v;
    if (fill) {
        // A block of the top level that shows nothing or one pixel counts
        // what passing over it counts: its first point's step alone (the
        // pixels of its walk are the same, none or that one).
        const Boxes &topBoxes = fill->boxes[levels - 1];
        for (std::size_t b = 0; b < topBoxes.size(); ++b) {
            if (topBoxes[b].hasNaN || !passedOver(topBoxes[b], r, em.reject))
                continue;
            const std::size_t c1 = std::min(units, (b + 1) * fanOut);
            for (std::size_t c = b * fanOut; c < c1; ++c)
                r.vertices -= walked[c];
            r.vertices += firstSteps[b];
        }
    }
    // The planes in one and the window's pixels into its tiles, by bands of
    // pixel rows on the pool's threads: a tile made now is written whole, one
    // built before keeps the pixels it has.
    std::vector<quint8 *> planes;
    for (Scratch &s : scratchOf)
        if (s.used)
            planes.push_back(s.plane.data());
    if (planes.empty()) {
        scratchOf[0].plane.assign(planeSize, 0);
        planes.push_back(scratchOf[0].plane.data());
    }
    std::sort(madeNow.begin(), madeNow.end());
    std::vector<std::uint8_t> fresh(grid.size(), 0);
    for (std::size_t g = 0; g < grid.size(); ++g)
        fresh[g] = std::binary_search(madeNow.begin(), madeNow.end(), grid[g]) ? 1 : 0;
    std::vector<std::atomic<bool>> anyPixel(grid.size());
    const std::int64_t tileColumns = missing.x1 - missing.x0 + 1;
    const std::size_t rows = std::size_t(missing.y1 - missing.y0 + 1) * std::size_t(tileSize);
    const std::size_t bands = std::min<std::size_t>(rows, threads * 4);
    const quint32 color = em.color;
    WorkPool::instance().run(bands, [&](std::size_t band, int) {
        const std::size_t row0 = rows * band / bands, row1 = rows * (band + 1) / bands;
        for (std::size_t row = row0; row < row1; ++row) {
            quint8 *line = planes[0] + row * rowBytes;
            for (std::size_t p = 1; p < planes.size(); ++p) {
                const quint8 *from = planes[p] + row * rowBytes;
                for (std::size_t k = 0; k < rowBytes; ++k)
                    line[k] |= from[k];
            }
            const std::int64_t ty = missing.y0 + std::int64_t(row / std::size_t(tileSize));
            const std::size_t tileRow = row % std::size_t(tileSize);
            for (std::int64_t c = 0; c < tileColumns; ++c) {
                const std::size_t g = std::size_t((ty - em.gridY) * em.gridW + (missing.x0 + c - em.gridX));
                quint32 *to = grid[g]->bits + tileRow * std::size_t(tileSize);
                const quint8 *from = line + std::size_t(c) * std::size_t(tileSize / 8);
                quint8 any = 0;
                for (int b = 0; b < tileSize / 8; ++b)
                    any |= from[b];
                if (fresh[g]) {
                    for (int col = 0; col < tileSize; ++col)
                        to[col] = (from[col >> 3] >> (col & 7)) & 1 ? color : 0u;
                } else if (any) {
                    for (int col = 0; col < tileSize; ++col)
                        if ((from[col >> 3] >> (col & 7)) & 1)
                            to[col] = color;
                }
                if (any)
                    anyPixel[g].store(true, std::memory_order_relaxed);
            }
        }
    });
    for (std::size_t g = 0; g < grid.size(); ++g)
        if (anyPixel[g].load(std::memory_order_relaxed))
            grid[g]->any = true;
    return true;
}

// Points appended since the raster was last drawn, into the tiles it has.
void PortraitCurve::catchUp(ScaleRaster &r)
{
    if (r.processed >= m_n)
        return;
    if (!r.tiles.empty()) {
        RasterEmitter em;
        em.raster = &r;
        em.pen = r.width;
        em.color = r.color;
        // The window the tiles cover: segments are walked within it only.
        PixelWindow w{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                      std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()};
        for (const auto &[key, tile] : r.tiles) {
            w.x0 = std::min(w.x0, key.x);
            w.y0 = std::min(w.y0, key.y);
            w.x1 = std::max(w.x1, key.x);
            w.y1 = std::max(w.y1, key.y);
        }
        em.setWindow(w);
        const std::size_t leaf = std::size_t(1) << m_leafShift;
        for (std::size_t from = r.processed > 0 ? r.processed - 1 : 0; from < m_n;) {
            const std::size_t end = std::min(m_n, from + leaf);
            const double *xs = nullptr, *ys = nullptr;
            pointRun(from, end - from, xs, ys);
            for (std::size_t k = from; k < end; ++k) {
                const double px = r.ax + r.bx * xs[k - from], py = r.ay + r.by * ys[k - from];
                if (k + 1 == r.processed)
                    em.jump(px, py); // drawn already
                else
                    em.feed(px, py);
            }
            from = end;
        }
        r.vertices += em.path.vertices;
    }
    r.processed = m_n;
}

PortraitCurve::ScaleRaster PortraitCurve::rasterFor(const View &view)
{
    ScaleRaster r;
    r.valid = true;
    r.ax = view.ax;
    r.bx = view.bx;
    r.ay = view.ay;
    r.by = view.by;
    r.color = view.color;
    r.width = view.width;
    return r;
}

bool PortraitCurve::tilesOfView(const View &view, PixelWindow &tileRect)
{
    const QRect area = view.bounds.toAlignedRect();
    tileRect = PixelWindow{std::int64_t(area.left()) >> tileShift, std::int64_t(area.top()) >> tileShift,
                           std::int64_t(area.right()) >> tileShift, std::int64_t(area.bottom()) >> tileShift};
    return std::size_t((tileRect.x1 - tileRect.x0 + 1) * (tileRect.y1 - tileRect.y0 + 1)) <= maxTiles;
}

// --- the raster built in the background ---------------------------------------

namespace {

std::atomic<std::size_t> g_deferThreshold{0};
std::atomic<bool> g_buildsHeld{false};

} // namespace

std::size_t PortraitCurve::deferThreshold()
{
    const std::size_t set = g_deferThreshold.load();
    return set > 0 ? set : defaultDeferThreshold;
}

void PortraitCurve::setDeferThreshold(std::size_t points) { g_deferThreshold = points; }

void PortraitCurve::holdBackgroundBuilds(bool hold) { g_buildsHeld = hold; }

struct PortraitCurve::Job {
    std::future<bool> done;
    std::atomic<bool> stop{false};
    ScaleRaster raster; // the job's own until it is out
    ScaleRaster scale;  // the raster's scale and pen, no tiles: for the window's thread to read
    PixelWindow tileRect{};
    std::vector<Scratch> scratch;
    std::uint64_t serial = 0;
    // A job that fills in the curve's boxes (BoxFill), stopped or not, and
    // whether it got them all done.
    bool fillsBoxes = false;
    std::atomic<bool> boxesComplete{false};
    // The thread may still write the raster and the scratch: they go only
    // once it is out.
    ~Job()
    {
        if (done.valid())
            done.wait();
    }
};

bool PortraitCurve::rasterBuilding() const
{
    return m_job && m_job->done.valid() && m_job->done.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool PortraitCurve::screenTiles(View &view, PixelWindow &tileRect) const
{
    const CurveTarget target = screenTarget();
    if (!target.valid)
        return false;
    view = viewOf(target);
    return tilesOfView(view, tileRect);
}

void PortraitCurve::startJob()
{
    View view;
    PixelWindow tileRect{};
    if (m_n <= rasterThreshold || !screenTiles(view, tileRect))
        return;
    launchJob(std::make_shared<Job>(), view, tileRect);
    if (m_job)
        m_rasterPrepared = true;
}

bool PortraitCurve::startBoxesJob(std::size_t count)
{
    View view;
    PixelWindow tileRect{};
    if (count <= rasterThreshold || !screenTiles(view, tileRect))
        return false;
    sizeBoxes(m_boxes, m_ends, count, m_leafShift);
    m_n = count;
    m_dirtyFrom = std::numeric_limits<std::size_t>::max(); // the job builds every level
    auto job = std::make_shared<Job>();
    job->fillsBoxes = true;
    launchJob(job, view, tileRect);
    if (!m_job) {
        // No thread: the boxes are built here.
        m_n = 0;
        resetBoxes();
        return false;
    }
    m_boxesJob = m_job;
    m_rasterPrepared = true;
    return true;
}

void PortraitCurve::settleBoxes() const
{
    if (m_boxesJob)
        const_cast<PortraitCurve *>(this)->boxesFromJob();
}

void PortraitCurve::boxesFromJob()
{
    std::shared_ptr<Job> job = std::move(m_boxesJob);
    m_boxesJob.reset();
    if (!job)
        return;
    if (job->done.valid()) // not taken yet
        job->done.wait();
    if (job->boxesComplete.load())
        return;
    // The job ran out of memory before the boxes were done: they are built
    // here, as the points came.
    for (auto &level : m_boxes)
        level.clear();
    m_ends.clear();
    m_dirtyFrom = 0;
    std::vector<Scratch> scratch(static_cast<std::size_t>(workerThreads()));
    buildLeaves(*m_source, m_leafShift, 0, m_n, m_boxes[0], m_ends, scratch);
}

void PortraitCurve::launchJob(std::shared_ptr<Job> job, const View &view, const PixelWindow &tileRect)
{
    // The job reads the boxes and the points as they stand; nothing
    // changes them before it has stopped (dropJob) or been taken (takeJob).
    // One that fills in the boxes writes them, and nothing here reads them
    // before it is done (settleBoxes).
    // The job before, which this one replaces, is stopped first: one that
    // fills in the boxes then only finishes those.
    std::shared_ptr<Job> previous = std::move(m_job);
    m_job.reset();
    if (previous)
        previous->stop = true;
    const bool fill = job->fillsBoxes;
    if (!fill)
        updateUpperBoxes();
    job->raster = rasterFor(view);
    job->raster.processed = m_n;
    job->scale = job->raster;
    job->tileRect = tileRect;
    job->serial = ++m_jobSerial;
    // The curve's scratch, whose pages stay mapped from build to build,
    // comes back with the job; while a job before this one holds it, this
    // one takes it from there.
    job->scratch = std::move(m_scratch);
    m_scratch.clear();
    Job *j = job.get();
    const Walk w = walkOf();
    PortraitCurve *self = this;
    const std::uint64_t serial = j->serial;
    const BoxFill boxFill{m_boxes, &m_ends};
    try {
        j->done = std::async(std::launch::async,
                             [j, w, tileRect, self, serial, fill, boxFill, previous = std::move(previous)]() mutable {
                                 if (previous) {
                                     // Out of the pool before this build takes it.
                                     previous->done.wait();
                                     if (j->scratch.empty())
                                         j->scratch = std::move(previous->scratch);
                                     previous.reset();
                                 }
                                 while (g_buildsHeld.load() && !j->stop.load())
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                 // A stopped job that fills in the boxes still folds them.
                                 if (j->stop.load() && !fill)
                                     return false;
                                 j->scratch.resize(std::max(j->scratch.size(), std::size_t(workerThreads())));
                                 const bool built = buildTiles(w, j->raster, tileRect, j->scratch, &j->stop, nullptr,
                                                               fill ? &boxFill : nullptr);
                                 if (fill)
                                     j->boxesComplete = true;
                                 if (built && !j->stop.load())
                                     QMetaObject::invokeMethod(
                                         self, [self, serial] { self->jobFinished(serial); }, Qt::QueuedConnection);
                                 return built;
                             });
    } catch (const std::system_error &) {
        m_scratch = std::move(j->scratch);
        return; // no thread: the paint builds the raster
    }
    m_job = std::move(job);
}

void PortraitCurve::dropJob()
{
    if (!m_job)
        return;
    std::shared_ptr<Job> job = std::move(m_job);
    m_job.reset();
    // The jobs it replaced were stopped then; it waits for them.
    job->stop = true;
    try {
        job->done.get();
    } catch (...) {
        // What the job could not build, nobody needs now.
    }
    if (!job->scratch.empty())
        m_scratch = std::move(job->scratch);
    boxesFromJob();
}

bool PortraitCurve::takeJob(bool wait)
{
    if (!m_job)
        return false;
    if (!wait && m_job->done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    std::shared_ptr<Job> job = std::move(m_job);
    m_job.reset();
    bool built = false;
    try {
        built = job->done.get();
    } catch (const std::bad_alloc &) {
        built = false; // the paint builds what it needs
    }
    if (!job->scratch.empty())
        m_scratch = std::move(job->scratch);
    boxesFromJob();
    if (!built)
        return false;
    installRaster(std::move(job->raster));
    return true;
}

void PortraitCurve::installRaster(ScaleRaster &&raster)
{
    View v;
    v.ax = raster.ax;
    v.bx = raster.bx;
    v.ay = raster.ay;
    v.by = raster.by;
    v.color = raster.color;
    v.width = raster.width;
    std::int64_t sx = 0, sy = 0;
    // A raster of that scale kept already has the tiles painted since.
    if (m_raster.shiftTo(v, sx, sy) || m_spareRaster.shiftTo(v, sx, sy))
        return;
    useNewScale(std::move(raster));
}

void PortraitCurve::useNewScale(ScaleRaster &&raster)
{
    // Of the raster drawn until now and the spare, the widest stays in
    // reserve.
    const auto area = [](const ScaleRaster &r) { return r.valid ? 1.0 / std::abs(r.bx * r.by) : 0.0; };
    if (area(m_raster) > area(m_spareRaster))
        std::swap(m_raster, m_spareRaster);
    m_raster = std::move(raster);
}

void PortraitCurve::jobFinished(std::uint64_t serial)
{
    // A job replaced since then has left its successor to do the asking;
    // one taken by a picture meanwhile has left the screen behind.
    if (m_screenPreview && (!m_job || m_job->serial == serial))
        emit rasterReady();
}

bool PortraitCurve::deferRaster(QCPPainter *painter, const View &view)
{
    takeJob(false);
    std::int64_t sx = 0, sy = 0;
    if (m_raster.shiftTo(view, sx, sy) || m_spareRaster.shiftTo(view, sx, sy)) {
        // The scale has its raster: drawn as always, a pan building the
        // tiles it uncovers on all the pool's threads.
        dropJob();
        return false;
    }
    PixelWindow tileRect{};
    if (!tilesOfView(view, tileRect))
        return false;
    const bool running = m_job && m_job->scale.shiftTo(view, sx, sy) && sx == 0 && sy == 0 &&
                         m_job->tileRect.x0 == tileRect.x0 && m_job->tileRect.y0 == tileRect.y0 &&
                         m_job->tileRect.x1 == tileRect.x1 && m_job->tileRect.y1 == tileRect.y1;
    if (!running) {
        launchJob(std::make_shared<Job>(), view, tileRect);
        if (!m_job)
            return false; // no thread: built here
    }
    drawPreview(painter, view);
    m_lastPaintDeferred = true;
    m_screenPreview = true;
    return true;
}

void PortraitCurve::drawPreview(QCPPainter *painter, const View &view)
{
    // Raster pixel p shows at view pixel a + k * (p - a of the raster); the
    // view's rectangle in the raster's pixels.
    struct Fit {
        ScaleRaster *raster = nullptr;
        double kx = 0, ky = 0, ox = 0, oy = 0;
        QRectF seen;
        double covered = -1; // of the view, by the raster's tiles, in the view's pixels
    };
    const auto fitOf = [&view](ScaleRaster &r) {
        Fit f;
        if (!r.valid || r.tiles.empty() || r.color != view.color || r.width != view.width)
            return f;
        f.kx = view.bx / r.bx;
        f.ky = view.by / r.by;
        if (!(f.kx > 0.0 && f.ky > 0.0 && f.kx < 4096.0 && f.ky < 4096.0))
            return f;
        f.raster = &r;
        f.ox = view.ax - f.kx * r.ax;
        f.oy = view.ay - f.ky * r.ay;
        f.seen = QRectF((view.left - f.ox) / f.kx, (view.top - f.oy) / f.ky, view.bounds.width() / f.kx,
                        view.bounds.height() / f.ky);
        f.covered = 0;
        for (const auto &entry : r.tiles) {
            const QRectF part =
                QRectF(double(entry.first.x * tileSize), double(entry.first.y * tileSize), tileSize, tileSize)
                    .intersected(f.seen);
            if (!part.isEmpty())
                f.covered += part.width() * f.kx * part.height() * f.ky;
        }
        return f;
    };
    // The raster that covers more of the view; of two that cover as much,
    // the finer.
    const Fit a = fitOf(m_raster), b = fitOf(m_spareRaster);
    const double tolerance = 1e-9 * view.bounds.width() * view.bounds.height();
    const bool useB =
        b.covered > a.covered + tolerance || (b.raster && std::abs(b.covered - a.covered) <= tolerance && b.kx < a.kx);
    const Fit &fit = useB ? b : a;
    if (!fit.raster)
        return;
    ScaleRaster *from = fit.raster;
    const double kx = fit.kx, ky = fit.ky, ox = fit.ox, oy = fit.oy;
    const QRectF seen = fit.seen;
    catchUp(*from);
    painter->save();
    // Shrunk (a smaller window, a zoom out), the raster is filtered, so that a
    // one-pixel curve stays whole instead of losing every few rows and
    // columns; enlarged, its pixels show as they are.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, kx < 1.0 || ky < 1.0);
    for (const auto &[key, tile] : from->tiles) {
        if (!tile.any)
            continue;
        const QRectF whole(double(key.x * tileSize), double(key.y * tileSize), tileSize, tileSize);
        const QRectF part = whole.intersected(seen);
        if (part.isEmpty())
            continue;
        const QRectF target(ox + kx * part.left(), oy + ky * part.top(), kx * part.width(), ky * part.height());
        painter->drawImage(target, tile.image, part.translated(-whole.topLeft()));
    }
    painter->restore();
}

bool PortraitCurve::drawRaster(QCPPainter *painter, const View &view)
{
    std::int64_t sx = 0, sy = 0;
    if (!m_raster.shiftTo(view, sx, sy)) {
        if (m_spareRaster.shiftTo(view, sx, sy)) {
            std::swap(m_raster, m_spareRaster);
        } else {
            useNewScale(rasterFor(view));
            sx = sy = 0;
        }
    }
    ScaleRaster &r = m_raster;
    catchUp(r);
    // The view's pixels in the raster's, and the tiles that cover them.
    const QRect area = view.bounds.toAlignedRect();
    const PixelWindow tileRect{
        (std::int64_t(area.left()) - sx) >> tileShift, (std::int64_t(area.top()) - sy) >> tileShift,
        (std::int64_t(area.right()) - sx) >> tileShift, (std::int64_t(area.bottom()) - sy) >> tileShift};
    const std::size_t inView = std::size_t((tileRect.x1 - tileRect.x0 + 1) * (tileRect.y1 - tileRect.y0 + 1));
    if (inView > maxTiles)
        return false; // a view larger than the raster keeps: lines
    if (r.tiles.size() + inView > maxTiles) {
        // Too many tiles: those out of view go.
        for (auto it = r.tiles.begin(); it != r.tiles.end();) {
            const TileKey &k = it->first;
            if (k.x < tileRect.x0 || k.x > tileRect.x1 || k.y < tileRect.y0 || k.y > tileRect.y1)
                it = r.tiles.erase(it);
            else
                ++it;
        }
    }
    updateUpperBoxes();
    if (m_scratch.size() < std::size_t(workerThreads()))
        m_scratch.resize(std::size_t(workerThreads()));
    buildTiles(walkOf(), r, tileRect, m_scratch, nullptr, &m_lastBuiltTiles);
    r.processed = m_n;
    m_lastVertexCount = r.vertices;
    for (std::int64_t ty = tileRect.y0; ty <= tileRect.y1; ++ty)
        for (std::int64_t tx = tileRect.x0; tx <= tileRect.x1; ++tx) {
            const auto it = r.tiles.find(TileKey{tx, ty});
            if (it != r.tiles.end() && it->second.any)
                painter->drawImage(QPoint(int(tx * tileSize + sx), int(ty * tileSize + sy)), it->second.image);
        }
    return true;
}

void PortraitCurve::drawLegendIcon(QCPPainter *painter, const QRectF &rect) const
{
    painter->setPen(pen());
    const double y = rect.center().y();
    painter->drawLine(QLineF(rect.left(), y, rect.right(), y));
}

} // namespace velmora
