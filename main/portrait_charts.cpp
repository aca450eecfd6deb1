#include "main/portrait_charts.h"

#include "main/charts/chart_view.h"

namespace velmora {

void configurePortraitChart(ChartView *chart)
{
    chart->setBackgroundColor(Qt::black);
    chart->setTitleVisible(false);
    chart->setLegendVisible(false);
    chart->setValueRange(-1.01, 1.01);
    chart->setTimeRange(-1.01, 1.01);
    for (ChartView::Axis axis : {ChartView::Axis::Left, ChartView::Axis::Bottom}) {
        chart->setAxisCentered(axis, true);
        chart->setAxisTicksVisible(axis, false);
        chart->setGridStyle(axis, Qt::DotLine, Qt::lightGray);
        chart->setAxisLabelStyle(axis, Qt::lightGray, false);
    }
    chart->setAxisLineColor(Qt::yellow);
    chart->setZoomAllowed(true);
    chart->setZoomAnimationSteps(10);
    chart->addCurveSeries(Qt::red, QStringLiteral(" "));
}

void configureStripChart(ChartView *chart)
{
    chart->setBackgroundColor(Qt::black);
    chart->setTitleVisible(false);
    chart->setLegendVisible(false);
    chart->setValueRange(-1.01, 1.01);
    chart->setTimeRange(0.0, 1.0);
    chart->setAxisLabelStyle(ChartView::Axis::Left, Qt::yellow, true);
    chart->setGridStyle(ChartView::Axis::Left, Qt::DashLine);
    chart->setAxisLabelsVisible(ChartView::Axis::Bottom, false);
    chart->setAxisLineColor(Qt::yellow);
    chart->setZoomAllowed(false);
    chart->setPanAllowed(false);
    for (const QColor &color : {QColor(Qt::red), QColor(Qt::blue)}) {
        const int s = chart->addTimeSeries(color, QStringLiteral(" "));
        chart->setLineWidth(s, 2);
    }
}

PortraitLayout portraitLayout(int sheetHeight, int portraitLeft)
{
    PortraitLayout l;
    l.portraitHeight = (sheetHeight / 3) * 2;
    l.stripHeight = l.portraitHeight / 2;
    l.portraitWidth = l.portraitHeight + 30;
    l.labelLeft = portraitLeft + l.portraitWidth + 20;
    l.groupLeft = portraitLeft + l.portraitWidth + 10;
    return l;
}

} // namespace velmora
