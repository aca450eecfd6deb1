#pragma once
// ChartReadout: the value read-out of a chart.  Attached to a ChartView, it
// follows the mouse over the plot and shows, in a small box beside the
// cursor, the real values under it:
//  - on a chart of time series, a vertical cursor line, the time of the
//    nearest point in seconds and, for every series that reaches that time,
//    its name and its value there;
//  - on a portrait (curve series), a mark on the nearest drawn point, its
//    time, and its real x and y.
// Real values are the drawn ones times the series' normalisers
// (ChartView::seriesScale, seriesKeyScale): exactly the construction's
// numbers, not read back from pixels.
//
// Nothing runs while the mouse stands still: the read-out works on mouse
// moves, and on the chart's own redraws while it is shown.  A time series
// is searched by bisection (its points are sorted by x); the points of a
// curve are put into a coarse grid on the first hover, which later hovers
// reuse while the curve only grows.
//
// Read-outs can be linked (the five charts of the 5 Schedules page): a move
// over one puts the cursor line on every linked chart at the same time, each
// with its own values; the status text of the chart under the mouse then
// names them all.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QWidget;

namespace velmora {

class ChartView;

class ChartReadout : public QObject {
    Q_OBJECT
public:
    // The read-out becomes a child of `chart` and turns its mouse tracking on.
    explicit ChartReadout(ChartView *chart);
    ~ChartReadout() override;

    ChartView *chart() const { return m_chart; }
    // The read-out attached to `chart`, or nullptr.
    static ChartReadout *of(const ChartView *chart);

    // Every read-out of the list shows the moment hovered on any of them.
    static void link(const std::vector<ChartReadout *> &readouts);

    // The read-out for the cursor at `pixel` of the chart, as a mouse move
    // there shows it.
    void showAt(const QPoint &pixel);
    // The cursor line and the values at `seconds`, as a linked chart shows
    // them; hidden when no series of the chart reaches that time.
    void showAtTime(double seconds);
    void hideReadout();

    bool isShown() const;
    // The box's lines, empty while hidden.
    QString text() const;
    // The one line for the status bar: this chart's values, then those of
    // the charts linked to it.  Empty while hidden.
    QString statusText() const;
    // The pixel column of the cursor line (time series), or of the marked
    // point (curves); -1 when there is none.
    int cursorX() const;

    // How far from a curve's point the mouse may be for the point to be
    // read, in pixels, and how far beyond a time series' ends.
    static constexpr double curveReach = 24.0;
    static constexpr double timeReach = 6.0;

signals:
    // The chart under the mouse: its status text, or an empty text when the
    // mouse left it.
    void statusTextChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Line {
        int series = -1;
        double seconds = 0.0;
        bool timed = false;
        QString text;
    };
    struct Found {
        int series = -1;
        std::size_t index = 0;
        QPointF point;
    };
    struct CurveGrid;

    // Fills m_lines for the cursor at data x (time series) and returns the
    // point whose time heads the box.
    std::optional<double> readTimeSeries(double x, double reachX);
    std::optional<Found> nearestCurvePoint(const QPoint &pixel);
    std::optional<double> secondsToX(double seconds) const;
    void showLines(const QPoint &anchor, int lineX, const QPoint &mark);
    void hideOverlay();
    void refresh();
    void publish();
    CurveGrid &gridOf(int series);

    ChartView *m_chart = nullptr; // its parent: the read-out goes with it
    QLabel *m_box = nullptr;
    QWidget *m_line = nullptr;
    QWidget *m_mark = nullptr;
    std::vector<Line> m_lines;
    QString m_header;
    std::optional<double> m_headSeconds; // the time in the header
    bool m_shown = false;
    bool m_underMouse = false;
    std::optional<QPoint> m_pixel;      // the mouse's pixel while it hovers
    std::optional<double> m_linkedTime; // the moment a linked chart shows
    int m_cursorX = -1;
    std::vector<QPointer<ChartReadout>> m_linked;
    std::vector<std::unique_ptr<CurveGrid>> m_grids; // by series
};

// What the read-out needs of a time series, in one call: the name of its
// value, its normaliser and the sample intervals in one unit of x.
void describeTimeSeries(ChartView *chart, int series, const QString &name, double normaliser, double samplesPerUnit);
// Of a curve: the names and normalisers of its x and y quantities and the
// sample intervals from one point to the next.
void describeCurve(ChartView *chart, int series, const QString &xName, double xNormaliser, const QString &yName,
                   double yNormaliser, double samplesPerPoint);

} // namespace velmora
