#pragma once
// The common parts of the two portrait pages: the look of the portrait chart
// above and of the strip chart of its two time curves along the bottom, the
// drawing of portrait points, the column extraction into the state, and the
// texts of the time and maximum labels.
#include "numeric/cm.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace velmora {

class ChartView;
class CurvePoints;
class Page;
class PreparedCurve;
class ScaledPoints;
class SeriesValues;
struct MainState;

// A black portrait with both axes fixed at -1.01 .. 1.01 through the middle,
// yellow axis lines, a dotted silver grid, no ticks, no legend, no title,
// and one red curve series (points in the order added).
void configurePortraitChart(ChartView *chart);
// A black strip chart: value axis -1.01 .. 1.01 with yellow italic labels and
// a dashed grid, time axis from 0 without labels, no zoom, and a red and a
// blue series 2 px wide.
void configureStripChart(ChartView *chart);

// The portrait page's pixel rules on a sheet of the given size:
// portrait height (H / 3) * 2 and width height + 30, the strip chart half the
// portrait's height along the bottom, the two labels 20 px and the group box
// 10 px right of the portrait.
struct PortraitLayout {
    int portraitHeight = 0;
    int portraitWidth = 0;
    int stripHeight = 0;
    int labelLeft = 0;
    int groupLeft = 0;
};
PortraitLayout portraitLayout(int sheetHeight, int portraitLeft);

// The points a portrait draws: two quantities (a least-squares fit's
// arrays, or a spline's samples computed from its coefficients where they
// are drawn), each divided by its normaliser as it is read.  Point k is
// (x k, y k) on the portrait, x k on the strip chart's red series and y k
// on its blue one; the portrait and the strip chart read the same sources
// in place, shared with them read-only until their series are cleared.  A
// page keeps its own, so nothing done elsewhere during a run changes what
// the run draws.
//
// A least-squares construction normalises its fit into the arrays x and y
// (read with the normaliser 1); once the charts have let them go they are
// written again by the next construction, so a long column is drawn again
// and again in the same memory.
struct PortraitPoints {
    std::shared_ptr<std::vector<double>> x, y;
    // What the charts read, set by setSources (or by setArrays from x and y).
    std::shared_ptr<const SeriesValues> xValues, yValues;
    double xNormaliser = 1.0, yNormaliser = 1.0;
    std::shared_ptr<const CurvePoints> curve;
    std::size_t count = 0;
    std::vector<double> positions; // 0, 1, 2 ... for the strip chart
    // The portrait's bounding boxes of `curve`, built beforehand (off the
    // window's thread for a long construction); drawPortraitPoints hands
    // them to the portrait instead of building them there.
    std::shared_ptr<PreparedCurve> prepared;
    std::size_t size() const { return count; }
    // Point k (k < count) as the portrait draws it.
    void point(std::size_t k, double &px, double &py) const;
    // The points are gone (the sources let go); the arrays x and y stay
    // for the next construction.
    void clear();
    // x and y sized to n: the arrays kept when nothing else reads them any
    // more, else new ones.  The values are left to the caller, who calls
    // setArrays once they are written.
    void prepare(std::size_t n);
    // The first n values of x and y are the points, read as they are.
    void setArrays(std::size_t n);
    // The first n points (at most the shorter source) of the two sources.
    void setSources(std::shared_ptr<const SeriesValues> xs, double xNorm, std::shared_ptr<const SeriesValues> ys,
                    double yNorm, std::size_t n);
    // The points of `points`, its sources and normalisers as they are.
    void setPoints(std::shared_ptr<const ScaledPoints> points);
};

// Normir of the first n elements of `values` (at most its length) with the
// normaliser `max`, into the first elements of `out` (grown to hold them
// when shorter); returns the count written.
std::size_t normalise(const std::vector<double> &values, std::size_t n, double max, std::vector<double> &out);

// Draws point k: (x, y) onto the portrait's series 0, x appended to the
// strip chart's series 0 and y to its series 1 (a run: the portrait keeps
// its own copy of the points it has drawn).
void drawPortraitPoint(ChartView *portrait, ChartView *strip, const PortraitPoints &points, std::size_t k);
void startPortraitRun(ChartView *portrait, const PortraitPoints &points);
// Draws every point in bulk: the same result as drawing them one by one, at
// a fraction of the cost; the portrait reads the points' arrays in place.
void drawPortraitPoints(ChartView *portrait, ChartView *strip, PortraitPoints &points);
// The strip chart's part of drawPortraitPoints: x and y against the point
// number, on series 0 and 1.
void drawStripPoints(ChartView *strip, PortraitPoints &points);

// The column extraction of a construction: the table column `index` (-1 when
// the selector has no chosen item) into the state's Values, PointCount,
// ValuesMax and NoNumber.  A column without numbers shows "There is no number
// in column!" and returns false, leaving the state's numbers as they were.
// A cell that is not a number throws InvalidNumberError, with the state
// unchanged.
bool extractColumn(Page &page, int index);
// The two halves of extractColumn: the numbers of column `index` (-1: none),
// touching nothing (it may run off the window's thread; a cell that is not a
// number throws InvalidNumberError), and their taking into the state with
// the message when there is none.
CmResult columnNumbers(const MainState &state, int index);
bool takeColumn(Page &page, CmResult &&column);

// "T= <seconds> s."
QString timeLabelText(std::size_t seconds);
// "<name> max= <maximum>" with the maximum as the spreadsheet shows numbers.
QString maximumLabelText(const QString &name, double maximum);

} // namespace velmora
