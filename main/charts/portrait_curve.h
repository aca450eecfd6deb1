#pragma once
// PortraitCurve: the plottable of a portrait.  Points stay in the order they
// were added (a trajectory, not a function of x) and all of them are kept;
// a paint draws only what the pixels can show.
//
// The points are the curve's own (addPoint, addPoints) or read in place from
// a source the caller shares with it (setSource, setPoints): arrays, or
// values computed when asked (a spline's samples), so a long construction is
// stored once, or not at all, and the curve keeps only its bounding boxes.
// The boxes of a source are built in one pass over it; its points are read
// again a block at a time where a paint needs them.
//
// Blocks of consecutive points whose bounding box lies outside the area
// being drawn, or inside one pixel, are passed over as their first and last
// point, so a paint visits the points that can show and no others.
//
// Two ways to draw:
//  - lines (curves of up to rasterThreshold points, and every painter that
//    does not end in pixels at the plot's own scale: pictures, printers):
//    runs of points inside one pixel become one vertex, segments are clipped
//    to the plot and handed to QPainter;
//  - the pixel raster (long curves on screen and in bitmaps): the curve's
//    pixels at the view's scale, kept in tiles of tileSize pixels.  A tile is
//    built once per scale from the points that can reach it, so a pan at the
//    same scale by whole pixels (what a mouse drag gives) only builds the
//    tiles it uncovers, and a redraw of the same view only copies tiles.
//    The pixels follow one rule, segmentPixels(), which is the same however
//    the curve is cut into tiles, blocks and runs: the raster equals drawing
//    every segment by that rule.
// Points appended later (an animation) go into the tiles and lines already
// built; nothing is redone.  A chart's own redraw of a very long curve at a
// scale with no raster yet leaves the tiles to a thread of their own and
// shows the raster it has meanwhile (setPaintMayDefer).
#include "main/charts/portrait_points.h"

#include <qcustomplot.h>

#include <QImage>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmora {

class PreparedCurve;

// The view a curve will be drawn at on screen (PortraitCurve::screenTarget):
// its mapping to device pixels (pixel = a + b * coordinate), the plot's
// rectangle grown by the pen's margin, the pen's colour and width.  A curve
// prepared for it, or set while its chart shows it, has that view's pixel
// raster built before its first paint.
struct CurveTarget {
    bool valid = false;
    double ax = 0, bx = 0, ay = 0, by = 0;
    QRectF bounds;
    QRgb color = 0;
    int width = 1;
};

class PortraitCurve : public QCPAbstractPlottable {
    Q_OBJECT
public:
    PortraitCurve(QCPAxis *keyAxis, QCPAxis *valueAxis);
    ~PortraitCurve() override;

    void addPoint(double x, double y)
    {
        if (m_job)
            dropJob();
        if (m_source)
            ownPoints();
        const std::size_t k = m_n;
        m_x.push_back(x);
        m_y.push_back(y);
        m_n = k + 1;
        growBox(k, x, y);
    }
    void addPoints(const double *xs, const double *ys, std::size_t n);
    // The curve reads its points in place from xs and ys, which the caller
    // must leave unchanged while the curve holds them (until clear() or the
    // next setPoints): the first `count` points show, more as showPoints
    // lets them.  The curve's own points, if any, are dropped.
    using SharedValues = std::shared_ptr<const std::vector<double>>;
    void setPoints(SharedValues xs, SharedValues ys, std::size_t count);
    // The same for any source of points, which must not change while the
    // curve holds it.
    void setSource(std::shared_ptr<const CurvePoints> points, std::size_t count);
    // With a source: shows its first `count` points (at most its size); a
    // smaller count starts again from there.
    void showPoints(std::size_t count);
    bool sharesPoints() const { return bool(m_source); }
    // What setSource(points, count) builds (the bounding boxes of the
    // source's first `count` points), built on the calling thread and the
    // pool's, touching no curve and no chart: a long source is prepared off
    // the window's thread, and setPrepared then takes it at once.
    // With a valid target (see screenTarget), the raster of that view is
    // built too, so a paint at it only copies the tiles.
    using Prepared = PreparedCurve;
    static Prepared prepare(std::shared_ptr<const CurvePoints> points, std::size_t count,
                            const CurveTarget &target = CurveTarget());
    // The view the next paint on screen shows as the axes, the axis rect
    // and the pen stand now; invalid when they give no such view.
    CurveTarget screenTarget() const;
    // Whether the pixels of the view a setSource or setPrepared was given
    // (its screen target then) were ready, or being built, when it was
    // taken: for the tests.
    bool rasterPrepared() const { return m_rasterPrepared; }
    // The same as setSource(points, count) with the prepared boxes; an empty
    // Prepared clears the curve.
    void setPrepared(Prepared &&prepared);
    void clear();
    void reserve(std::size_t n);

    std::size_t size() const { return m_n; }
    double x(std::size_t k) const
    {
        double px, py;
        pointAt(k, px, py);
        return px;
    }
    double y(std::size_t k) const
    {
        double px, py;
        pointAt(k, px, py);
        return py;
    }
    // Points [from, from + count), from + count <= size().
    void readPoints(std::size_t from, std::size_t count, double *xs, double *ys) const;
    void pointAt(std::size_t k, double &px, double &py) const
    {
        if (m_source) {
            m_source->at(k, px, py);
        } else {
            px = m_x[k];
            py = m_y[k];
        }
    }

    // The pixels of the segment a-b (in device pixels, before the pen's
    // width): the pixels of both ends and, along the longer axis, at every
    // pixel centre between the ends the pixel the line crosses there.  A pen
    // of width w paints the w x w square from (x - (w - 1) / 2, y - (w - 1) / 2)
    // for every such pixel.  Calls plot(x, y) for those in `window`
    // (inclusive bounds), the start pixel only when `withStart`.
    struct PixelWindow {
        std::int64_t x0, y0, x1, y1;
    };
    template <class Plot>
    static void segmentPixels(double ax, double ay, double bx, double by, const PixelWindow &window, bool withStart,
                              Plot &&plot);
    // floor and ceil of values within +-1e15, as whole numbers.
    static std::int64_t floorOf(double v)
    {
        const std::int64_t i = std::int64_t(v);
        return i - std::int64_t(v < double(i));
    }
    static std::int64_t ceilOf(double v)
    {
        const std::int64_t i = std::int64_t(v);
        return i + std::int64_t(v > double(i));
    }

    // Vertices drawn by the last paint.
    std::size_t lastVertexCount() const { return m_lastVertexCount; }
    // Raster tiles the last paint built (none when it found them ready).
    std::size_t lastBuiltTiles() const { return m_lastBuiltTiles; }

    // Paints on screen of a long curve at a scale it has no raster for.
    // With setPaintMayDefer(true) (what ChartView sets around its own
    // redraws, and nothing else), a paint of a curve of more than
    // deferThreshold() points at a new scale builds nothing on the calling
    // thread: it starts the build of that view's tiles in the background (a
    // later view stops and replaces an earlier one) and meanwhile shows the
    // raster it has, stretched to the view, or nothing when it has none.
    // When the tiles are ready the curve emits rasterReady(); the paint
    // after it shows exactly what a paint that built them would have.
    // Pictures, printers and every other paint build at once, as always.
    void setPaintMayDefer(bool mayDefer) { m_paintMayDefer = mayDefer; }
    bool paintMayDefer() const { return m_paintMayDefer; }
    // Whether the last paint showed such a stand-in instead of the curve's
    // exact pixels.
    bool lastPaintDeferred() const { return m_lastPaintDeferred; }
    // Whether a build of a view's tiles started by a paint is under way.
    bool rasterBuilding() const;
    // The number of points above which a paint may hand its build to the
    // background: 16 777 216 unless set (0 goes back to that), so a least
    // squares portrait of the longest column (a few ms a new scale) draws at
    // once and a spline portrait of 50 samples an interval of more than
    // about 335 000 values (tens of ms and more) is built behind the screen.
    static std::size_t deferThreshold();
    static void setDeferThreshold(std::size_t points);
    static constexpr std::size_t defaultDeferThreshold = std::size_t(1) << 24;
    // For the tests: while held, builds in the background wait before they
    // start (a stop still ends them), so a change can be made while one is
    // surely under way.  A paint that must wait for such a build (a picture
    // of the view it builds) waits until they are let go.
    static void holdBackgroundBuilds(bool hold);

    // Threads that build the bounding boxes and the pixel raster of long
    // curves (the calling thread among them): every core up to 8, one less
    // than the cores above that (at most 16), unless limited
    // by setWorkerThreads (0 goes back to that).  The pixels and the boxes
    // are the same for any number of threads.
    static int workerThreads();
    static void setWorkerThreads(int count);

    double selectTest(const QPointF &pos, bool onlySelectable, QVariant *details = nullptr) const override;
    QCPRange getKeyRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool &foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange &inKeyRange = QCPRange()) const override;

    // Block sizes of the bounding-box levels (points per block): a block of
    // level 0 holds 64 points (more for sources so long that their boxes
    // would pass maxLeafBoxes), each level above 64 blocks of the one below.
    static constexpr std::size_t blockShift = 6; // 64 points
    static constexpr int levels = 3;             // 64, 4096, 262144
    static constexpr std::size_t maxLeafBoxes = std::size_t(1) << 19;
    // Above this many vertices a raster painter gets the pixel mask.
    static constexpr std::size_t rasterThreshold = 8192;
    // Pixels along a side of a raster tile, and the most tiles kept per scale.
    static constexpr int tileShift = 7;
    static constexpr int tileSize = 1 << tileShift;
    static constexpr std::size_t maxTiles = 640;

signals:
    // The tiles a deferred paint asked for are built: a redraw now shows
    // the exact picture.  Emitted on the curve's thread.
    void rasterReady();

protected:
    void draw(QCPPainter *painter) override;
    void drawLegendIcon(QCPPainter *painter, const QRectF &rect) const override;

private:
    friend class PreparedCurve;
    struct Box {
        double x0, x1, y0, y1;
        bool hasNaN;
    };
    // The first and the last point of a block of level 0: a walk that
    // passes over a block carries the path on from them without reading
    // the points again.
    struct Ends {
        double fx, fy, lx, ly;
    };
    // Boxes and ends come unset from a resize: each is written before it is
    // read, so a long curve's are not written twice.
    template <class T> struct LeftUnset : std::allocator<T> {
        template <class U> struct rebind {
            using other = LeftUnset<U>;
        };
        LeftUnset() = default;
        template <class U> LeftUnset(const LeftUnset<U> &) noexcept {}
        template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
        template <class U, class... Args> void construct(U *p, Args &&...args)
        {
            ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
        }
    };
    using Boxes = std::vector<Box, LeftUnset<Box>>;
    using EndsList = std::vector<Ends, LeftUnset<Ends>>;
    struct View {
        double ax = 0, bx = 0, ay = 0, by = 0;           // pixel = a + b * coord
        QRectF bounds;                                   // plot rectangle grown by a margin
        double left = 0, right = 0, top = 0, bottom = 0; // of bounds
        QRgb color = 0;
        int width = 1;
        bool raster = false; // the painter takes the pixel mask
        bool operator==(const View &o) const
        {
            return ax == o.ax && bx == o.bx && ay == o.ay && by == o.by && bounds == o.bounds && color == o.color &&
                   width == o.width && raster == o.raster;
        }
    };
    // The pixel mask: the curve's pixels in the pen's colour.
    struct Mask {
        quint32 *bits = nullptr;
        std::size_t stride = 0;
        int w = 0, h = 0, ox = 0, oy = 0;
        quint32 color = 0;
        int pen = 1;
        void plot(int x, int y)
        {
            x -= ox;
            y -= oy;
            if (pen == 1) {
                if (unsigned(x) < unsigned(w) && unsigned(y) < unsigned(h))
                    bits[std::size_t(y) * stride + std::size_t(x)] = color;
                return;
            }
            for (int yy = y - (pen - 1) / 2; yy <= y + pen / 2; ++yy)
                for (int xx = x - (pen - 1) / 2; xx <= x + pen / 2; ++xx)
                    if (unsigned(xx) < unsigned(w) && unsigned(yy) < unsigned(h))
                        bits[std::size_t(yy) * stride + std::size_t(xx)] = color;
        }
        void line(QPointF a, QPointF b);
    };
    // Turns points (in pixels) into clipped polylines, or into the mask.
    struct Emitter {
        View view;
        std::vector<QPointF> *verts = nullptr;
        std::vector<std::size_t> *starts = nullptr;
        Mask *mask = nullptr;
        bool hasCur = false;
        QPointF cur;
        bool hasCell = false;
        std::int64_t cellX = 0, cellY = 0;
        bool hasPending = false;
        QPointF pending;
        std::size_t emitted = 0;

        void feed(double px, double py)
        {
            if (mask)
                feedMask(px, py);
            else
                feedLines(px, py);
        }
        void feedLines(double px, double py);
        void feedMask(double px, double py);
        void breakLine();
        void segmentTo(const QPointF &p);
        bool inside(const QPointF &p) const
        {
            return p.x() >= view.left && p.x() <= view.right && p.y() >= view.top && p.y() <= view.bottom;
        }
    };

    void growBox(std::size_t k, double x, double y)
    {
        if ((k & ((std::size_t(1) << m_leafShift) - 1)) == 0) {
            m_boxes[0].push_back(Box{inf, -inf, inf, -inf, false});
            m_ends.push_back(Ends{x, y, x, y});
        }
        Ends &e = m_ends.back();
        e.lx = x;
        e.ly = y;
        Box &b = m_boxes[0].back();
        if (x != x || y != y) {
            b.hasNaN = true;
        } else {
            b.x0 = x < b.x0 ? x : b.x0;
            b.x1 = x > b.x1 ? x : b.x1;
            b.y0 = y < b.y0 ? y : b.y0;
            b.y1 = y > b.y1 ? y : b.y1;
        }
        if (m_dirtyFrom > k)
            m_dirtyFrom = k;
    }
    // The pixel raster of one scale: tiles of the curve's pixels in the
    // pixel coordinates of the view they were first built for (ax, ay);
    // a view of the same scale whose offsets differ from those by whole
    // pixels shows the same tiles shifted.
    struct Tile {
        QImage image;
        quint32 *bits = nullptr; // the image's pixels, never shared
        bool any = false;        // holds a pixel of the curve
    };
    struct TileKey {
        std::int64_t x, y;
        bool operator==(const TileKey &o) const { return x == o.x && y == o.y; }
    };
    struct TileHash {
        std::size_t operator()(const TileKey &k) const
        {
            return std::hash<std::int64_t>()(k.x * 0x9E3779B97F4A7C15LL ^ k.y);
        }
    };
    struct ScaleRaster {
        bool valid = false;
        double ax = 0, bx = 0, ay = 0, by = 0;
        QRgb color = 0;
        int width = 1;
        std::unordered_map<TileKey, Tile, TileHash> tiles;
        std::size_t processed = 0; // points drawn into the tiles
        std::size_t vertices = 0;  // pixel-path vertices drawn so far
        // The whole-pixel shift from this raster to the view; false when the
        // view has another scale, pen or sub-pixel offset.
        bool shiftTo(const View &v, std::int64_t &sx, std::int64_t &sy) const;
    };
    // Draws segments into the tiles of a raster that exist (other pixels are
    // dropped), within a window of its pixels.
    struct RasterEmitter {
        ScaleRaster *raster = nullptr;
        PixelWindow window{};     // pixels written
        PixelWindow ruleWindow{}; // rule pixels whose squares can reach the window
        PixelWindow reject{};     // blocks whose pixels lie wholly outside are passed over
        int pen = 1;
        quint32 color = 0;
        // Where the path is: its end (cx, cy), none while !hasCur, in pixel
        // (cellX, cellY), and the vertices it has had.  A run moves a copy
        // of its own, which the compiler keeps in registers.
        struct Path {
            bool hasCur = false;
            double cx = 0, cy = 0;
            std::int64_t cellX = 0, cellY = 0;
            std::size_t vertices = 0;
        } path;
        // The tiles of the window, row by row (none where the raster has
        // none), from tile (gridX, gridY).
        std::vector<Tile *> grid;
        std::int64_t gridX = 0, gridY = 0, gridW = 0;
        // While tiles are built: one bit a pixel of the window, which the
        // tiles take at the end (fewer bytes for the caches than the tiles').
        std::vector<quint8> *plane = nullptr;
        std::size_t planeW = 0;
        // Where a source's runs of points are read (one pair a thread).
        std::vector<double> *runX = nullptr, *runY = nullptr;
        // Points preFirst .. preFirst + preCount - 1, read already: the
        // walk takes its runs from there.
        const double *preX = nullptr, *preY = nullptr;
        std::size_t preFirst = 0, preCount = 0;

        // The window: whole tiles, `tiles` in tile numbers (inclusive).
        void setWindow(const PixelWindow &tiles);
        void feed(double px, double py);
        // feed() for points k of a run: (ax + bx * xs[k], ay + by * ys[k]),
        // the same pixels and vertices, a run at a time.
        void feedRun(const double *xs, const double *ys, std::size_t n, double ax, double bx, double ay, double by);
        // Moves to p without drawing from the current point (the path
        // between them shows no pixel).
        void jump(double px, double py);
        // Whether feed(px, py) would take a step (count a vertex).
        bool wouldStep(double px, double py) const;
        // The step of feed() to a point that is a number (limited by
        // nearby(), in pixel (x, y)) once it leaves the current pixel.
        void stepTo(double px, double py, std::int64_t x, std::int64_t y);
        [[gnu::always_inline]] void plotRule(std::int64_t x, std::int64_t y);
        [[gnu::always_inline]] void plotPixel(std::int64_t x, std::int64_t y);
        // stepTo and feedRun for a path p and a way to light a rule pixel
        // within ruleWindow.
        template <class Plot>
        [[gnu::always_inline]] static void step(Path &p, double px, double py, std::int64_t x, std::int64_t y,
                                                const PixelWindow &r, Plot &plot);
        template <class Plot>
        void feedRunWith(const double *xs, const double *ys, std::size_t n, double ax, double bx, double ay, double by,
                         Plot plot);
    };

    // What a walk over the points reads: their bounding boxes, the ends of
    // the blocks of level 0 and the points themselves (a source, or two
    // arrays), the curve's own or a prepared curve's.
    struct Walk {
        const Boxes *boxes = nullptr; // `levels` of them
        const Ends *ends = nullptr;
        std::size_t n = 0;
        std::size_t leafShift = blockShift;
        const CurvePoints *source = nullptr;
        const double *x = nullptr, *y = nullptr;
        std::size_t shiftOf(int level) const { return leafShift + blockShift * std::size_t(level); }
        void firstPoint(std::size_t first, double &px, double &py) const
        {
            const Ends &e = ends[first >> leafShift];
            px = e.fx;
            py = e.fy;
        }
        void lastPoint(std::size_t last, double &px, double &py) const
        {
            const Ends &e = ends[last >> leafShift];
            px = e.lx;
            py = e.ly;
        }
        void pointRun(std::size_t first, std::size_t count, const double *&xs, const double *&ys,
                      std::vector<double> &bx, std::vector<double> &by) const;
    };
    Walk walkOf() const;
    // The upper levels of `boxes` (levels of them) from level 0 for the
    // points from `from` to n.
    static void upperBoxes(Boxes *boxes, std::size_t n, std::size_t leafShift, std::size_t from, int fromLevel = 1);
    // The box of block p of a level from its children's.
    static Box boxOf(const Boxes &children, std::size_t p);
    // Every level of boxes and the ends sized for n points.
    static void sizeBoxes(Boxes *boxes, EndsList &ends, std::size_t n, std::size_t leafShift);
    // The box and the ends of the block of level 0 of points xs, ys.
    static void leafOf(const double *xs, const double *ys, std::size_t len, Box &box, Ends &ends);
    // Whether a block (with no point that is not a number) shows nothing
    // or one pixel at r's scale: every segment of it lies wholly outside
    // `reject`, or all of it in one pixel.
    static bool passedOver(const Box &b, const ScaleRaster &r, const PixelWindow &reject);
    void updateUpperBoxes() const;
    View currentView(const QCPPainter *painter) const;
    // The view of the axes and the pen, for a painter that takes the mask
    // or not.
    View axesView(bool raster) const;
    static View viewOf(const CurveTarget &target);
    // The tiles of a view's plot rectangle at no shift; false when more than
    // the raster keeps.
    static bool tilesOfView(const View &view, PixelWindow &tileRect);
    // The view on screen and its tiles; false when there is none to build.
    bool screenTiles(View &view, PixelWindow &tileRect) const;
    static ScaleRaster rasterFor(const View &view);
    void ownPoints();
    void resetBoxes();
    bool drawRaster(QCPPainter *painter, const View &view);
    struct Scratch;
    // The boxes (every level) and the ends a build of tiles works out as
    // it walks, each point read once: sized already (sizeBoxes), and the
    // walk's own boxes and ends.
    struct BoxFill {
        Boxes *boxes = nullptr;
        EndsList *ends = nullptr;
    };
    // False when `stop` was set before the tiles were done (they are then
    // of no use).
    // `built` counts the tiles made.
    // With `fill` (for a source), the boxes are filled in too, stop or
    // not: complete once it returns.
    static bool buildTiles(const Walk &w, ScaleRaster &r, const PixelWindow &tileRect, std::vector<Scratch> &scratch,
                           const std::atomic<bool> *stop = nullptr, std::size_t *built = nullptr,
                           const BoxFill *fill = nullptr);
    // What a thread of a build works in, kept for the next build so its
    // pages stay mapped: the window's plane and a run of points.
    struct Scratch {
        std::vector<quint8> plane;
        bool used = false;
        std::vector<double> runX, runY;
    };
    std::vector<Scratch> m_scratch;
    void catchUp(ScaleRaster &r);
    // The walk over points [lo, hi) of the curve (lo and hi on block
    // boundaries of level 1, or hi = m_n), starting from the state the walk
    // of every point before lo leaves: the pixels and vertices of the whole
    // walk are the union and the sum of those of its ranges.
    static void walkRasterRange(const Walk &w, int level, std::size_t block, RasterEmitter &em, std::size_t lo,
                                std::size_t hi);
    // The same for the blocks of level 1 of [lo, hi), while their boxes of
    // levels 0 and 1 and their ends are filled in from the one read of
    // their points (the walk skipped once `stop` is set).  The walk does
    // not pass over blocks of level 2: walked[b] gets the vertices of block
    // b of level 1, firstSteps[c] whether the first point of block c of
    // level 2 took a step, so that the vertices of a block of level 2 that
    // shows nothing can be taken back.
    static void fillWalkRange(const Walk &w, const BoxFill &fill, RasterEmitter &em, Scratch &scratch, std::size_t lo,
                              std::size_t hi, const std::atomic<bool> *stop, std::size_t *walked,
                              std::uint8_t *firstSteps);
    // The raster of the screen target built on the pool while the window's
    // thread goes on; the first paint waits for it and takes it, anything
    // that changes the points first stops it and lets it go.
    // A paint that may defer starts one for its view (deferRaster); it
    // replaces the one before, which is stopped and which the new one waits
    // for on its own thread, so the window's thread never waits for a build
    // it no longer needs.  Anything that changes the points stops them all
    // and waits (dropJob).
    struct Job;
    std::shared_ptr<Job> m_job;
    std::uint64_t m_jobSerial = 0;
    void startJob();
    // A job that fills in the boxes as well (for a source just set, whose
    // boxes are sized, m_n set): nothing on this thread touches the boxes
    // or the ends before it is done (settleBoxes).  False when it could not
    // be started.
    bool startBoxesJob(std::size_t count);
    void launchJob(std::shared_ptr<Job> job, const View &view, const PixelWindow &tileRect);
    std::shared_ptr<Job> m_boxesJob; // the job filling in the boxes, until settled
    // Waits for the job filling in the boxes, if there is one (a stopped
    // one ends soon: it only folds the boxes); builds them here in the rare
    // case it could not.
    void settleBoxes() const;
    void boxesFromJob();
    void dropJob();
    // Takes a finished job's raster; with `wait`, waits for a running one
    // first.  False when no raster came (none, running, stopped, failed).
    bool takeJob(bool wait = true);
    void installRaster(ScaleRaster &&raster);
    // A raster of a scale not kept becomes the one drawn.
    void useNewScale(ScaleRaster &&raster);
    // Called on the curve's thread when job `serial` has built its tiles.
    void jobFinished(std::uint64_t serial);
    // A paint that may defer at a scale with no raster: the build goes to
    // the background and the best raster there is is drawn stretched.
    bool deferRaster(QCPPainter *painter, const View &view);
    void drawPreview(QCPPainter *painter, const View &view);
    bool m_rasterPrepared = false;
    bool m_paintMayDefer = false;
    bool m_lastPaintDeferred = false;
    // The screen shows a stand-in: a finished build asks for a redraw.
    bool m_screenPreview = false;
    // Moves the vertices so far into a new mask; the rest of the paint and
    // the points appended later go straight into it.
    void startMask();
    void rebuild(const View &view);
    void walk(const Walk &w, int level, std::size_t block, Emitter &em) const;
    void feedPoint(std::size_t k, Emitter &em) const;
    // Points [first, first + count) as two arrays: the curve's own in
    // place, a source's read into a buffer (valid until the next call).
    void pointRun(std::size_t first, std::size_t count, const double *&xs, const double *&ys) const;
    // The same into the given buffers (one pair a thread).
    void pointRun(std::size_t first, std::size_t count, const double *&xs, const double *&ys, std::vector<double> &bx,
                  std::vector<double> &by) const;
    // The boxes of the source's points [from, to), read a block at a time.
    void growBoxes(std::size_t from, std::size_t to);
    // The boxes and ends of level 0 of the whole blocks of `points` from
    // point `from` (a block boundary) to `to`, into `boxes` and `ends`
    // (grown to hold them), built on the pool's threads.
    static void buildLeaves(const CurvePoints &points, std::size_t leafShift, std::size_t from, std::size_t to,
                            Boxes &boxes, EndsList &ends, std::vector<Scratch> &scratch);
    // The leaf shift that keeps the boxes of n points within maxLeafBoxes.
    static std::size_t leafShiftFor(std::size_t n);

    static constexpr std::size_t fanOut = std::size_t(1) << blockShift;
    static constexpr double inf = std::numeric_limits<double>::infinity();

    // The points: the curve's own (m_x, m_y) or the caller's source.
    std::vector<double> m_x, m_y;
    std::shared_ptr<const CurvePoints> m_source;
    mutable std::vector<double> m_runX, m_runY; // a run of the source's points
    std::size_t m_n = 0;
    std::size_t m_leafShift = blockShift;
    // Level 0 is kept up to date as points come; the upper levels are
    // rebuilt from it when a paint needs them.
    mutable Boxes m_boxes[levels];
    EndsList m_ends; // by block of level 0
    mutable std::size_t m_dirtyFrom = 0;

    // What a paint made of the points, and where to carry on.
    struct Cache {
        std::vector<QPointF> verts;
        std::vector<std::size_t> starts;
        Emitter emitter;
        bool valid = false;
        std::size_t processed = 0;
        // The pixel mask of the curve (raster painters, many vertices).
        bool rasterActive = false;
        QImage raster;
        QPoint rasterOrigin;
        Mask mask;
        // The emitter points into its own cache.
        void relink()
        {
            emitter.verts = &verts;
            emitter.starts = &starts;
            emitter.mask = rasterActive ? &mask : nullptr;
        }
        // The data area the view shows; the widest view is kept in reserve.
        double area() const
        {
            const View &v = emitter.view;
            return valid ? std::abs(v.bounds.width() / v.bx * v.bounds.height() / v.by) : 0.0;
        }
    };
    // m_c serves the paints; m_spare keeps the widest view seen besides
    // (the home view, normally), so undoing a zoom needs no new pass.
    Cache m_c;
    Cache m_spare;
    // The rasters of the current scale and of the widest scale seen (the
    // home view, normally).
    ScaleRaster m_raster;
    ScaleRaster m_spareRaster;
    std::size_t m_lastVertexCount = 0;
    std::size_t m_lastBuiltTiles = 0;
};

// A curve's points and their bounding boxes, built by PortraitCurve::prepare
// for a curve to take (PortraitCurve::setPrepared); nothing else reads it.
class PreparedCurve {
public:
    PreparedCurve() = default;
    PreparedCurve(PreparedCurve &&) = default;
    PreparedCurve &operator=(PreparedCurve &&) = default;
    bool empty() const { return !m_points; }
    // The points shown once taken.
    std::size_t count() const { return m_count; }
    const std::shared_ptr<const CurvePoints> &points() const { return m_points; }

private:
    friend class PortraitCurve;
    std::shared_ptr<const CurvePoints> m_points;
    std::size_t m_count = 0;
    std::size_t m_leafShift = PortraitCurve::blockShift;
    PortraitCurve::Boxes m_boxes[PortraitCurve::levels];
    PortraitCurve::EndsList m_ends;
    PortraitCurve::ScaleRaster m_raster; // of the target, when it had one
};

template <class Plot>
void PortraitCurve::segmentPixels(double ax, double ay, double bx, double by, const PixelWindow &w, bool withStart,
                                  Plot &&plot)
{
    const auto in = [&w](std::int64_t x, std::int64_t y) { return x >= w.x0 && x <= w.x1 && y >= w.y0 && y <= w.y1; };
    const std::int64_t ex = floorOf((bx)), ey = floorOf((by));
    if (withStart) {
        const std::int64_t sx = floorOf((ax)), sy = floorOf((ay));
        if (in(sx, sy))
            plot(sx, sy);
    }
    if (in(ex, ey))
        plot(ex, ey);
    const double dx = bx - ax, dy = by - ay;
    if (std::abs(dx) >= std::abs(dy)) {
        if (dx == 0.0)
            return;
        const double lo = std::min(ax, bx), hi = std::max(ax, bx);
        const std::int64_t i0 = std::max(ceilOf((lo - 0.5)), w.x0);
        const std::int64_t i1 = std::min(floorOf((hi - 0.5)), w.x1);
        const double slope = dy / dx;
        for (std::int64_t i = i0; i <= i1; ++i) {
            const std::int64_t j = floorOf((ay + (double(i) + 0.5 - ax) * slope));
            if (j >= w.y0 && j <= w.y1)
                plot(i, j);
        }
    } else {
        const double lo = std::min(ay, by), hi = std::max(ay, by);
        const std::int64_t j0 = std::max(ceilOf((lo - 0.5)), w.y0);
        const std::int64_t j1 = std::min(floorOf((hi - 0.5)), w.y1);
        const double slope = dx / dy;
        for (std::int64_t j = j0; j <= j1; ++j) {
            const std::int64_t i = floorOf((ax + (double(j) + 0.5 - ay) * slope));
            if (i >= w.x0 && i <= w.x1)
                plot(i, j);
        }
    }
}

} // namespace velmora
