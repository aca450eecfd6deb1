#include "project/history.h"

namespace velmora {

std::vector<std::string> historyLines(const HistoryRecord &record)
{
    return {std::to_string(record.column), std::to_string(record.smoothing), record.derivative ? "1" : "0",
            record.degree};
}

void appendHistoryRecord(std::vector<std::string> &History, const HistoryRecord &record)
{
    for (std::string &line : historyLines(record))
        History.push_back(std::move(line));
}

bool removeLastHistoryRecord(std::vector<std::string> &History)
{
    if (History.size() < kHistoryRecordLines)
        return false;
    History.resize(History.size() - kHistoryRecordLines);
    return true;
}

std::size_t historyRecordCount(const std::vector<std::string> &History)
{
    return History.size() / kHistoryRecordLines;
}

} // namespace velmora
