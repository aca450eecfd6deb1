#pragma once
// Whether a table tells its own sample interval: its first column is named
// t, time or "Время" (in any case) and its numbers step evenly.
#include "main/sample_interval.h"

#include <optional>

namespace velmora {

struct NumberSyntax;
class TableStore;

// The step of the table's time column, or std::nullopt when the first
// column is no time column, holds fewer than three numbers, a text among
// them, or steps that differ by more than a hundredth of the mean step, or
// that do not go up.
std::optional<IntervalSuggestion> timeColumnStep(const TableStore &table, const NumberSyntax &syntax);

} // namespace velmora
