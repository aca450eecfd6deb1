#pragma once
// The construction history: four text lines per Schedule construction, oldest
// first, at most one record per Schedule series.
#include "numeric/smoothing.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

inline constexpr std::size_t kHistoryRecordLines = 4;

struct HistoryRecord {
    int column = 0; // item index of the Schedule page's column selector
    Smoothing smoothing = Smoothing::No;
    bool derivative = false;
    std::string degree; // the degree label's text
};

// The smoothing codes of the project file: a Schedule record writes 1 No,
// 2 LSM, 3 Spline; a portrait 1 LSM, 2 Spline.  A code the file holds that is
// none of these gives no smoothing (the replay leaves the page's as it is).
int scheduleSmoothingCode(Smoothing smoothing);
std::optional<Smoothing> scheduleSmoothingOfCode(std::int64_t code);
int portraitSmoothingCode(Smoothing smoothing); // a portrait is never raw: No writes as LSM
std::optional<Smoothing> portraitSmoothingOfCode(std::int64_t code);

// The record's four lines: column, smoothing code, "1"/"0" derivative, degree text.
std::vector<std::string> historyLines(const HistoryRecord &record);
void appendHistoryRecord(std::vector<std::string> &History, const HistoryRecord &record);
// Removes the last record, its last four lines (Abort, Undo); false when
// there is none.
bool removeLastHistoryRecord(std::vector<std::string> &History);
std::size_t historyRecordCount(const std::vector<std::string> &History);

} // namespace velmora
