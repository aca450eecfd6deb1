#pragma once
// TimeSeriesGraph: the plottable of a curve over time.  A QCPGraph (points
// sorted by x, QCustomPlot's adaptive sampling) that, when far more points
// fall in the view than the plot has pixel columns, draws each column from a
// min/max pyramid of the values: per column its first, lowest, highest and
// last value, found in time proportional to the columns, not the points.
// The result is the same pixels as every segment drawn.
#include <qcustomplot.h>

#include <cstddef>
#include <vector>

namespace velmora {

class TimeSeriesGraph : public QCPGraph {
    Q_OBJECT
public:
    TimeSeriesGraph(QCPAxis *keyAxis, QCPAxis *valueAxis);

    // The owner tells the graph where its data changed (the index of the
    // first point that moved or came); appends pass the old size.
    void dataChangedFrom(std::size_t index);

    std::size_t lastVertexCount() const { return m_lastVertexCount; }
    bool lastPaintUsedColumns() const { return m_lastUsedColumns; }

    // The column drawing takes over above this many points per column.
    static constexpr std::size_t pointsPerColumn = 4;

protected:
    void draw(QCPPainter *painter) override;

private:
    struct MinMax {
        double lo, hi;
    };
    void updatePyramid();
    MinMax range(std::size_t a, std::size_t b) const; // values of [a, b)
    std::size_t lowerBound(std::size_t lo, std::size_t hi, double key) const;

    static constexpr std::size_t shift0 = 6;  // 64 points a block
    static constexpr std::size_t shift1 = 12; // 4096 points a block
    std::vector<MinMax> m_blocks0, m_blocks1;
    std::size_t m_validUpTo = 0; // points the pyramid covers
    std::size_t m_lastVertexCount = 0;
    bool m_lastUsedColumns = false;
    std::vector<QPointF> m_line;
};

} // namespace velmora
