#pragma once
// The construction history: four text lines per Schedule construction, oldest
// first, at most one record per Schedule series.
#include <cstddef>
#include <string>
#include <vector>

namespace velmora {

inline constexpr std::size_t kHistoryRecordLines = 4;

struct HistoryRecord {
    int column = 0;     // item index of the Schedule page's column selector
    int smoothing = 1;  // 1 No, 2 LSM, 3 Spline
    bool derivative = false;
    std::string degree; // the degree label's text
};

// The record's four lines: column, smoothing code, "1"/"0" derivative, degree text.
std::vector<std::string> historyLines(const HistoryRecord &record);
void appendHistoryRecord(std::vector<std::string> &History, const HistoryRecord &record);
// Removes the last record, its last four lines (Abort, Undo); false when
// there is none.
bool removeLastHistoryRecord(std::vector<std::string> &History);
std::size_t historyRecordCount(const std::vector<std::string> &History);

} // namespace velmora
