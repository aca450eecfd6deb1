#pragma once
// TimeSeriesGraph: the plottable of a curve over time.  Its points are
// either the QCPGraph's own (sorted by x; small and animated series), or
// values read in place from a SeriesValues source with x implied by the
// index (x = first + k / perUnit) and y = value / scale.
//
// The pixel rule.  A long series is drawn by the graph's own rule, in the
// plot's pixels shifted by half a pixel for even pen widths (so that a pen
// of width w covers the pixels whose centres lie within w / 2 of the line,
// as a stroke does):
//  - a point at (X, Y) is the pixel (floor X, floor Y);
//  - a segment between two successive points (a NaN value breaks the line
//    there; a point between two gaps is drawn alone) is the pixels of both
//    its ends and, along its longer axis (x when level), at every pixel
//    centre c + 0.5 between its ends the pixel it crosses there: its other
//    coordinate at the centre, held within the segment's own range, floored;
//  - every such pixel (i, j) paints the w x w square from (i - w / 2,
//    j - w / 2) in the pen's colour.
// Within one pixel column, the segments between the points of that column
// cover exactly the rows from the lowest point's row to the highest's, and
// no other column; so a column is drawn as one span from its lowest to its
// highest value (one per run between gaps), and only the segments that
// cross from one column to the next are drawn pixel by pixel.  The
// extremes of any run of points come from a min/max pyramid built in one
// pass over the values, so a redraw costs time in proportion to the
// columns, not the points, and gives exactly the pixels of every segment
// drawn by the rule, which setDrawEveryPoint draws, segment after segment.
//
// Which way a series is drawn:
//  - at least pointsPerColumn points per pixel column in the view: the
//    columns by the rule, for the graph's own points and values in place;
//  - fewer: the graph's own points by QCPGraph (QPainter's lines), values
//    in place by QPainter's polyline through every point in the view;
//  - setDrawEveryPoint(true): every segment by the rule, at any size.
#include "main/charts/series_values.h"

#include <qcustomplot.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class TimeSeriesGraph : public QCPGraph {
    Q_OBJECT
public:
    TimeSeriesGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // The owner tells the graph where its own points changed (the index of
    // the first point that moved or came); appends pass the old size.
    void dataChangedFrom(std::size_t index);

    // --- values read in place --------------------------------------------
    // The graph draws `values` (the graph's own points are emptied); shown
    // is how many of them, from the first, are drawn (an animation raises
    // it), all when larger than the source.
    void setSource(std::shared_ptr<const SeriesValues> values, double scale, double first, double perUnit,
                   std::size_t shown = std::size_t(-1));
    // Back to the graph's own points (empty).
    void clearSource();
    bool hasSource() const { return bool(m_source); }
    const std::shared_ptr<const SeriesValues> &source() const { return m_source; }
    void setShown(std::size_t shown);
    // Divides the source's values; 0 draws them all at 0.
    void setScale(double scale) { m_scale = scale; }
    double scale() const { return m_scale; }
    // The points drawn: the graph's own, or the shown values of the source.
    std::size_t pointCount() const;
    double keyAt(std::size_t k) const;
    double valueAt(std::size_t k) const; // as drawn: divided by the scale

    // Draws every segment by the pixel rule, one after another, never
    // column by column: the picture the column drawing gives, by another way.
    void setDrawEveryPoint(bool every) { m_drawEveryPoint = every; }

    // Vertices of the polyline drawn, or twice the pixel runs filled.
    std::size_t lastVertexCount() const { return m_lastVertexCount; }
    bool lastPaintUsedColumns() const { return m_lastUsedColumns; }

    // The column drawing takes over above this many points per column.
    static constexpr std::size_t pointsPerColumn = 4;

protected:
    void draw(QCPPainter *painter) override;

private:
    using MinMax = SampleRange;
    // A pixel run of the rule: column x, rows top .. bottom (before the
    // pen's square).
    struct Run {
        int x, top, bottom;
    };
    // The pixels the rule draws into, inclusive bounds in rule pixels.
    struct Window {
        double x0, y0, x1, y1;
    };
    struct Rule;

    double rawAt(std::size_t k) const; // undivided
    void updatePyramid();
    void buildSourcePyramid();
    void buildPieceLevel();
    void buildUpperLevels();
    MinMax range(std::size_t a, std::size_t b) const; // raw values of [a, b)
    // The extremes of [a, b) read value by value (a source's as it finds them).
    void scan(std::size_t a, std::size_t b, MinMax &m) const;
    const std::vector<MinMax> &level(std::size_t l) const
    {
        return l == m_sourceLevelAt && m_sourceLevel0 ? *m_sourceLevel0 : m_levels[l];
    }
    // First index in [a, b) whose value is NaN (b if none), and first whose
    // value is not.
    std::size_t nextGap(std::size_t a, std::size_t b) const;
    std::size_t nextValue(std::size_t a, std::size_t b) const;
    // First index in [lo, hi) whose key is >= key (hi if none).
    std::size_t lowerBound(std::size_t lo, std::size_t hi, double key) const;
    double drawnY(double raw) const;
    void drawPolyline(QCPPainter *painter, std::size_t first, std::size_t last);
    void drawEverySegment(const Rule &rule);
    void drawColumns(const Rule &rule);
    // The rule's pixels of the segment a-b (rule coordinates) within w.
    void segmentRuns(double ax, double ay, double bx, double by, const Window &w);
    void addPixel(std::int64_t x, std::int64_t y);
    void addRun(int x, int top, int bottom);
    // The runs as the pen's squares, in the pen's colour: written straight
    // into the image the painter draws on where that gives what fillRect
    // gives (a plain 32-bit image, an opaque colour, no transform beyond
    // whole-pixel translation), else as one batch of rectangles.
    void fillRuns(QCPPainter *painter, int width);
    bool fillRunsOnCanvas(QCPPainter *painter, std::uint32_t argb, int width);

    // Level l holds the extremes of blocks of m_blockSize[l] points; each
    // level's block is a whole number of the level below's (64 above the
    // source's block).  A source that knows the extremes by its block lends
    // them (m_levels[m_sourceLevelAt] then stays empty).  A spline's own
    // level is led by one of its pieces (50 samples), so the ends of a
    // column evaluate less than a piece on each side.  Where the values hold
    // a NaN (m_anyGap), m_gaps[l][b] says which blocks do, and no level is
    // lent or led by pieces.
    std::vector<std::vector<MinMax>> m_levels;
    std::vector<std::vector<std::uint8_t>> m_gaps;
    bool m_anyGap = false;
    const std::vector<MinMax> *m_sourceLevel0 = nullptr;
    std::size_t m_sourceLevelAt = 0;
    std::vector<std::size_t> m_blockSize;
    std::size_t m_validUpTo = 0; // own points the pyramid covers

    std::shared_ptr<const SeriesValues> m_source;
    double m_scale = 1.0;
    double m_first = 0.0;
    double m_perUnit = 1.0;
    std::size_t m_shown = 0;

    bool m_drawEveryPoint = false;
    std::size_t m_lastVertexCount = 0;
    bool m_lastUsedColumns = false;
    std::vector<QPointF> m_line;
    std::vector<Run> m_runs;
    std::vector<QRect> m_rects;
};

} // namespace velmora
