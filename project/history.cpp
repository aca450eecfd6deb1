#include "project/history.h"

namespace velmora {

std::vector<std::string> historyLines(const HistoryRecord &record)
{
    return {std::to_string(record.column), std::to_string(record.smoothing), record.derivative ? "1" : "0",
            record.degree};
}

} // namespace velmora
