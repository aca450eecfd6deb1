/*
 * Converts smoothing settings to and from the project file's numeric codes, and keeps the history
 * as a flat list of strings in which a record is just the next four entries, so appending and
 * removing must both move by whole records.
 */
#include "project/history.h"

namespace velmora {

int scheduleSmoothingCode(Smoothing smoothing)
{
    switch (smoothing) {
    case Smoothing::No:
        return 1;
    case Smoothing::Lsm:
        return 2;
    case Smoothing::Spline:
        return 3;
    }
    // Reached only by a value outside the three enumerators, which is written as no smoothing.
    return 1;
}

std::optional<Smoothing> scheduleSmoothingOfCode(std::int64_t code)
{
    // Compared at full 64-bit width, so 4294967297 is refused instead of wrapping to 1.
    switch (code) {
    case 1:
        return Smoothing::No;
    case 2:
        return Smoothing::Lsm;
    case 3:
        return Smoothing::Spline;
    default:
        return std::nullopt;
    }
}

// No does not survive a round trip: it writes 1, which reads back as Lsm.
int portraitSmoothingCode(Smoothing smoothing) { return smoothing == Smoothing::Spline ? 2 : 1; }

std::optional<Smoothing> portraitSmoothingOfCode(std::int64_t code)
{
    switch (code) {
    case 1:
        return Smoothing::Lsm;
    case 2:
        return Smoothing::Spline;
    default:
        return std::nullopt;
    }
}

std::vector<std::string> historyLines(const HistoryRecord &record)
{
    return {std::to_string(record.column), std::to_string(scheduleSmoothingCode(record.smoothing)),
            record.derivative ? "1" : "0", record.degree};
}

void appendHistoryRecord(std::vector<std::string> &History, const HistoryRecord &record)
{
    // The loop keeps the returned temporary alive, so its strings can be moved out.
    for (std::string &line : historyLines(record))
        History.push_back(std::move(line));
}

bool removeLastHistoryRecord(std::vector<std::string> &History)
{
    // Without this check the unsigned subtraction below would wrap for a shorter list.
    if (History.size() < kHistoryRecordLines)
        return false;
    History.resize(History.size() - kHistoryRecordLines);
    return true;
}

// Division rounds down: 9 lines count as 2 records.
std::size_t historyRecordCount(const std::vector<std::string> &History) { return History.size() / kHistoryRecordLines; }

} // namespace velmora
