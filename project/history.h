#pragma once
// The construction history: four text lines per Schedule construction.
#include <string>
#include <vector>

namespace velmora {

struct HistoryRecord {
    int column = 0;     // item index of the Schedule page's column selector
    int smoothing = 1;  // 1 No, 2 LSM, 3 Spline
    bool derivative = false;
    std::string degree; // the degree label's text
};

std::vector<std::string> historyLines(const HistoryRecord &record);

} // namespace velmora
