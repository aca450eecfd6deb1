#pragma once
// TimeSeriesGraph: the plottable of a curve over time.  Its points are
// either the QCPGraph's own (sorted by x; small and animated series), or
// values read in place from a SeriesValues source with x implied by the
// index (x = first + k / perUnit) and y = value / scale.
//
// When far more points fall in the view than the plot has pixel columns,
// the graph draws column by column: the points of one pixel column make a
// pen-wide filled span from their lowest to their highest value, and the
// segments between neighbouring columns are drawn as the polyline would
// draw them.  The extremes of any run of points come from a min/max pyramid
// built in one pass over the values, so a redraw costs time in proportion
// to the columns, not the points.  The picture is the one drawing every
// point as a polyline gives (setDrawEveryPoint draws that, for comparison).
#include "main/charts/series_values.h"

#include <qcustomplot.h>

#include <cstddef>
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

    // Draws every point as one polyline, never column by column.
    void setDrawEveryPoint(bool every) { m_drawEveryPoint = every; }

    std::size_t lastVertexCount() const { return m_lastVertexCount; }
    bool lastPaintUsedColumns() const { return m_lastUsedColumns; }

    // The column drawing takes over above this many points per column.
    static constexpr std::size_t pointsPerColumn = 4;

protected:
    void draw(QCPPainter *painter) override;

private:
    using MinMax = SampleRange;
    double rawAt(std::size_t k) const; // undivided
    void updatePyramid();
    void buildSourcePyramid();
    void buildPieceLevel();
    MinMax range(std::size_t a, std::size_t b) const; // raw values of [a, b)
    // The extremes of [a, b) read value by value (a source's as it finds them).
    void scan(std::size_t a, std::size_t b, MinMax &m) const;
    const std::vector<MinMax> &level(std::size_t l) const
    {
        return l == m_sourceLevelAt && m_sourceLevel0 ? *m_sourceLevel0 : m_levels[l];
    }
    // First index in [lo, hi) whose key is >= key (hi if none).
    std::size_t lowerBound(std::size_t lo, std::size_t hi, double key) const;
    double drawnY(double raw) const;
    void drawEveryPoint(QCPPainter *painter, std::size_t first, std::size_t last);
    void drawColumns(QCPPainter *painter, std::size_t first, std::size_t last);
    // The spans in the pen's colour: written straight into the image the
    // painter draws on where that gives what fillRect gives (a plain 32-bit
    // image, an opaque colour, no transform beyond whole-pixel translation),
    // else as one batch of rectangles.
    void fillSpans(QCPPainter *painter);

    // Level l holds the extremes of blocks of m_blockSize[l] points; each
    // level's block is a whole number of the level below's (64 above the
    // source's block).  A source that knows the extremes by its block lends
    // them (m_levels[m_sourceLevelAt] then stays empty).  A spline's own
    // level is led by one of its pieces (50 samples), so the ends of a
    // column evaluate less than a piece on each side.
    std::vector<std::vector<MinMax>> m_levels;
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
    std::vector<QRect> m_spans;
    std::vector<QLineF> m_links;
};

} // namespace velmora
