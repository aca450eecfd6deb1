#pragma once
// The common look of the two portrait pages: the portrait chart above and
// the strip chart of its two time curves along the bottom.
class QColor;

namespace velmora {

class ChartView;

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

} // namespace velmora
