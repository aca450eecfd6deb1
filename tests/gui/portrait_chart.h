#pragma once
// A portrait chart as the portrait tests draw it: the whole normalised
// square, no zoom animation, one red curve series of the given pen, shown
// and laid out, so that a curve set now is built for the view its pictures
// show; and a curve's points in two shared arrays.
#include "main/charts/chart_view.h"
#include "main/charts/portrait_points.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace velmora::test {

// The chart as the tests draw it, not shown yet (pictures of it are made
// with renderImage).
inline void setUpPortraitChart(ChartView &chart, int pen)
{
    chart.resize(500, 460);
    chart.setValueRange(-1.01, 1.01);
    chart.setTimeRange(-1.01, 1.01);
    chart.setZoomAnimationSteps(0);
    chart.addCurveSeries(Qt::red);
    chart.setLineWidth(0, pen);
}

inline void showPortraitChart(ChartView &chart, int pen)
{
    setUpPortraitChart(chart, pen);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.replotNow();
}

struct SharedPoints {
    std::shared_ptr<std::vector<double>> xs = std::make_shared<std::vector<double>>();
    std::shared_ptr<std::vector<double>> ys = std::make_shared<std::vector<double>>();
    std::shared_ptr<const ScaledPoints> source() const { return std::make_shared<const ScaledPoints>(xs, ys); }
};

} // namespace velmora::test
