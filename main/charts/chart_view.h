#pragma once
// ChartView: the one chart widget of VELMORA's pages.  It wraps a QCustomPlot
// and offers exactly the operations the pages use (series, fixed axes, zoom,
// context menu, coalesced redraw, pictures and printing), so no page speaks
// QCustomPlot itself.
//
// Two kinds of series:
//  - time series (addTimeSeries): points kept sorted by x, or values read in
//    place from an array or a spline's coefficients (setSeriesValues), drawn
//    with QCustomPlot's adaptive sampling, or column by column as pen-wide
//    filled spans from a min/max pyramid when the view holds far more points
//    than pixels (the same pixels as every point drawn);
//  - curve series (addCurveSeries): a portrait, points kept in the order they
//    were added (never sorted), drawn with only as many vertices as the pixels
//    can show while every point is kept.
//
// Axes never rescale by themselves: the ranges set by setValueRange and
// setTimeRange are the chart's home view, which undoZoom returns to.
#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <vector>

class QCustomPlot;
class QCPGraph;
class QCPAxis;
class QCPItemLine;
class QCPTextElement;
class QCPLayoutGrid;
class QPainter;
class QRubberBand;
class QTimer;
class QVariantAnimation;

namespace velmora {

class CurvePoints;
struct CurveTarget;
class PortraitCurve;
class PreparedCurve;
class SeriesValues;

class ChartView : public QWidget {
    Q_OBJECT
public:
    // Left: the value axis (the vertical one); Bottom: the time axis of the
    // strip charts, the horizontal value axis of the portraits.
    enum class Axis { Left, Bottom };

    explicit ChartView(QWidget *parent = nullptr);
    ~ChartView() override;

    // --- series ------------------------------------------------------------
    // Both return the new series' index (0, 1, 2, ... in the order added).
    int addTimeSeries(const QColor &color, const QString &title = QStringLiteral(" "));
    int addCurveSeries(const QColor &color, const QString &title = QStringLiteral(" "));
    int seriesCount() const;
    bool isCurveSeries(int series) const;

    void addPoint(int series, double x, double y);
    // Adds y at x = the series' next whole-number position (0, 1, 2, ...).
    void appendValue(int series, double y);
    // Bulk form of addPoint; xs and ys must have the same length.
    void addPoints(int series, const std::vector<double> &xs, const std::vector<double> &ys);
    // A curve series that reads its points in place from xs and ys, shared
    // with the caller, who leaves them unchanged while the chart holds them
    // (until the series is cleared or given other arrays): the first `count`
    // points show.  Adding points to such a series copies the shared ones
    // first.
    void setCurvePoints(int series, std::shared_ptr<const std::vector<double>> xs,
                        std::shared_ptr<const std::vector<double>> ys, std::size_t count);
    // The same for any source of points (a spline's samples computed where
    // they are drawn, say), which must not change while the chart holds it.
    void setCurvePoints(int series, std::shared_ptr<const CurvePoints> points, std::size_t count);
    // The same with the curve's boxes already built (PortraitCurve::prepare,
    // which may run on another thread): taken at once.
    void setCurvePoints(int series, PreparedCurve &&prepared);
    // The view a curve series will be drawn at on screen as the chart
    // stands now (laid out at its present size), for PortraitCurve::prepare
    // off the window's thread.
    CurveTarget curveTarget(int series);
    // Whether the curve's raster of the view it was set at was built, or
    // being built, before its first paint.
    bool curveRasterPrepared(int series) const;
    // Raster tiles a curve series' last paint built: none when the raster
    // of its view was ready.
    std::size_t lastPaintBuiltTiles(int series) const;
    // Whether a curve series' last paint showed a stand-in (the raster of
    // another scale stretched, or nothing) while the tiles of its view are
    // built in the background; the chart redraws by itself once they are.
    bool lastPaintDeferred(int series) const;
    // Whether such a build is under way.
    bool curveRasterBuilding(int series) const;
    // Empties a series and asks for a redraw.
    void clearSeries(int series);
    void clearAllSeries();

    void setSeriesTitle(int series, const QString &title);
    QString seriesTitle(int series) const;
    void setLineWidth(int series, int width);
    int lineWidth(int series) const;
    void setSeriesColor(int series, const QColor &color);
    QColor seriesColor(int series) const;

    // --- time series read in place --------------------------------------
    // The series draws `values` where they are, without a copy: point k at
    // x = firstX + k / perUnit, y = value k / normaliser (0 when the
    // normaliser is 0), which becomes the series' scale.  Its own points are
    // dropped; pointCount, pointAt and seriesData give the drawn points.
    // `shown` points from the first are drawn (an animation raises it with
    // setShownPoints), all by default.  addPoint and its kin on such a series
    // first copy the shown points into the series' own.
    void setSeriesValues(int series, std::shared_ptr<const SeriesValues> values, double normaliser, double firstX = 0.0,
                         double perUnit = 1.0, std::size_t shown = std::size_t(-1));
    void setSeriesValues(int series, std::shared_ptr<const std::vector<double>> values, double normaliser,
                         double firstX = 0.0, double perUnit = 1.0, std::size_t shown = std::size_t(-1));
    void setShownPoints(int series, std::size_t shown);
    bool isInPlaceSeries(int series) const;
    // The factor that turns a drawn value into the real one (the page's
    // normaliser); 1 by default, the normaliser of setSeriesValues after it.
    // It changes nothing drawn: an array already normalised is given with
    // the normaliser 1 and its real scale set here.
    void setSeriesScale(int series, double normaliser);
    double seriesScale(int series) const;
    // Every time series drawn segment by segment by the charts' pixel rule
    // (see time_series_graph.h), never column by column: the picture the
    // column drawing must equal.
    void setDrawEveryPoint(bool every);

    std::size_t pointCount(int series) const;
    // Point k in the series' own order: sorted by x for time series, as
    // added for curves.
    QPointF pointAt(int series, std::size_t k) const;
    std::vector<QPointF> seriesData(int series) const;
    // Points [from, from + count) of a curve series (from + count <=
    // pointCount) into xs and ys, as pointAt gives them, read a run at once.
    void readCurvePoints(int series, std::size_t from, std::size_t count, double *xs, double *ys) const;

    // --- what the value read-out needs of a series ---------------------------
    // (seriesScale above turns a drawn value into the real one.)
    // The same for the drawn x of a curve (a portrait's horizontal
    // quantity); 1 until set.  Time series leave it alone.
    void setSeriesKeyScale(int series, double normaliser);
    double seriesKeyScale(int series) const;
    // The name the read-out gives the series' value; the legend's title
    // while empty.
    void setSeriesName(int series, const QString &name);
    QString seriesName(int series) const;
    // A curve's name of its x quantity; empty until set.
    void setSeriesKeyName(int series, const QString &name);
    QString seriesKeyName(int series) const;
    // Sample intervals in one unit of x (time series) or in one step from a
    // point to the next (curves): the read-out's time of a point is x (or
    // the point's number) * steps * the sample interval.  1 until set (x
    // counts samples).
    void setSeriesSampleSteps(int series, double samplesPerUnit);
    double seriesSampleSteps(int series) const;

    // --- axes ---------------------------------------------------------------
    // Fixed ranges; they also become the home view for undoZoom.
    void setValueRange(double min, double max); // Left
    void setTimeRange(double min, double max);  // Bottom
    void setAxisRange(Axis axis, double min, double max);
    void setAxisMaximum(Axis axis, double max);
    // The range currently shown (differs from home while zoomed or panned).
    double axisMinimum(Axis axis) const;
    double axisMaximum(Axis axis) const;

    void setAxisVisible(Axis axis, bool visible);
    bool axisVisible(Axis axis) const;
    void setAxisLineColor(const QColor &color);
    QColor axisLineColor() const;
    void setAxisLabelsVisible(Axis axis, bool visible);
    bool axisLabelsVisible(Axis axis) const;
    void setAxisTicksVisible(Axis axis, bool visible);
    bool axisTicksVisible(Axis axis) const;
    void setAxisLabelStyle(Axis axis, const QColor &color, bool italic);
    // Qt::NoPen hides the axis' grid lines.
    void setGridStyle(Axis axis, Qt::PenStyle style, const QColor &color = QColor(128, 128, 128));
    Qt::PenStyle gridStyle(Axis axis) const;
    // Draws the axis line across the plot instead of at its edge: through
    // the middle of the home view (50 % of the plot's height for Bottom, of
    // its width for Left).  Zoomed or panned, the line stays at that value
    // of the other axis while it is in view and at the plot's edge nearest
    // to it otherwise, so the axis never leaves the picture.
    void setAxisCentered(Axis axis, bool centered);
    bool axisCentered(Axis axis) const;

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const;
    // The legend lists every series by its title, with a 30-pixel symbol.
    void setLegendVisible(bool visible);
    bool legendVisible() const;
    void setTitle(const QString &title);
    QString title() const;
    void setTitleVisible(bool visible);
    bool titleVisible() const;

    // --- zoom and panning ---------------------------------------------------
    // Left-button drag to the lower right zooms into the dragged rectangle;
    // a drag to the left undoes the zoom; the middle button pans.
    void setZoomAllowed(bool allowed);
    bool zoomAllowed() const;
    void setPanAllowed(bool allowed);
    bool panAllowed() const;
    // Frames of the zoom animation; 0 or 1 zooms at once.
    void setZoomAnimationSteps(int steps);
    int zoomAnimationSteps() const;
    // Zooms to the given data rectangle (emits zoomed()).
    void zoomTo(double xMin, double xMax, double yMin, double yMax);
    // Back to the home ranges; always emits undoZoomed().
    void undoZoom();
    bool isZoomed() const;
    // Zooms the view about the data point `center` by `factor` (below 1 zooms
    // in, above 1 out), on the time axis, the value axis or both, as the
    // wheel does; never beyond the home view (reaching it on both axes
    // undoes the zoom).  Does nothing unless zoomAllowed().
    void zoomAbout(const QPointF &center, double factor, bool timeAxis = true, bool valueAxis = true);
    // Per wheel notch (and per + or - key press).
    static constexpr double wheelZoomFactor = 0.8;
    // Ends a running zoom animation at its target at once.
    void finishZoomAnimation();
    bool zoomAnimating() const;

    // Pixel <-> data coordinates of the chart widget (for tests and pages).
    QPoint coordToPixel(double x, double y) const;
    QPointF pixelToCoord(const QPoint &pixel) const;
    QRect plotRect() const;

    // --- redraw -------------------------------------------------------------
    // Coalesced: at most about 60 redraws a second, however often asked.  A
    // hidden chart (a page in the background) redraws when it is shown;
    // renderImage and renderTo draw whether shown or not.
    void requestReplot();
    void replotNow();
    bool replotPending() const;
    int replotCount() const;
    // Vertices the last paint of a series drew (its decimation at work): for
    // a curve the vertices of its pixel path, for a time series twice the
    // pixel runs of a dense view, or the points handed to QCustomPlot's own
    // adaptive sampling (or to QPainter) otherwise.
    std::size_t lastPaintVertexCount(int series) const;

    // --- pictures and printing ----------------------------------------------
    // The chart as the screen shows it, on a white background; widget size
    // when size is empty.
    QImage renderImage(QSize size = {}) const;
    // Writes renderImage() as a Windows bitmap to exactly fileName through a
    // QSaveFile; on failure returns false and fills *error.
    bool saveBitmap(const QString &fileName, QString *error = nullptr) const;
    // Draws the chart into target, stretched to fill it (not proportional);
    // vector output, for printers and PDF.
    void renderTo(QPainter *painter, const QRect &target) const;

    static constexpr int minReplotIntervalMs = 16;
    static constexpr int legendSymbolWidth = 30;

signals:
    void zoomed();
    void undoZoomed();
    void contextMenuRequested(const QPoint &globalPos);
    // The chart was drawn anew (new points, another view).
    void replotted();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    // The wheel zooms about the cursor: Ctrl + wheel the value axis only,
    // Shift + wheel the time axis only.  With the chart focused, + and -
    // zoom about the middle of the view and 0 returns to the home view.
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Series;
    struct AxisStyle;

    Series &series(int index);
    const Series &series(int index) const;
    QCPAxis *qcpAxis(Axis axis) const;
    AxisStyle &style(Axis axis);
    const AxisStyle &style(Axis axis) const;
    void applyAxisStyle(Axis axis);
    void updateCenterLines();
    void placeCenterLines();
    struct ReadoutInfo {
        double keyScale = 1.0;
        double steps = 1.0;
        QString name;
        QString keyName;
    };
    ReadoutInfo &readoutInfo(int series);
    const ReadoutInfo *readoutInfoOf(int series) const;
    void setViewRanges(double xMin, double xMax, double yMin, double yMax);
    void startZoomAnimation(double xMin, double xMax, double yMin, double yMax);
    void doReplot();
    // The redraw of doReplot; `queuedRefresh` leaves the paint on screen to
    // the event loop (a new size) instead of painting at once.
    void redraw(bool queuedRefresh);
    void materialise(Series &s);

    QCustomPlot *m_plot = nullptr;
    std::vector<Series> m_series;
    std::vector<AxisStyle> m_axisStyles;
    QCPItemLine *m_centerLineH = nullptr;
    QCPItemLine *m_centerLineV = nullptr;
    QCPTextElement *m_title = nullptr;
    QCPLayoutGrid *m_legendBox = nullptr; // the legend and an empty filler below it
    QColor m_axisColor;
    QColor m_background;
    bool m_legendVisible = false;
    bool m_titleVisible = false;

    double m_homeX[2] = {0.0, 1.0};
    double m_homeY[2] = {-1.0, 1.0};
    bool m_zoomed = false;
    bool m_zoomAllowed = true;
    bool m_panAllowed = true;
    int m_zoomSteps = 0;
    QVariantAnimation *m_zoomAnimation = nullptr;
    double m_animFrom[4] = {};
    double m_animTo[4] = {};

    enum class Drag { None, Zoom, Pan };
    Drag m_drag = Drag::None;
    QPoint m_dragStart;
    double m_panStartX[2] = {};
    double m_panStartY[2] = {};
    QRubberBand *m_rubberBand = nullptr;

    QTimer *m_replotTimer = nullptr;
    QElapsedTimer m_sinceReplot;
    int m_replotCount = 0;
    bool m_replotOnShow = false;

    // Kept beside the series, by series index, grown on first use.
    std::vector<ReadoutInfo> m_readoutInfo;
    double m_wheelRest = 0.0; // wheel turns below one notch not yet used
    bool m_drawEveryPoint = false;
};

} // namespace velmora
