// The points of one Schedule construction: the column extracted by CM, then
// the construction's own rule (constructionPoints).
#include "batch/batch_core.h"

#include "database/data_base.h"
#include "numeric/cm.h"
#include "numeric/construction_points.h"

#include <charconv>

namespace velmora::batch {

std::vector<SeriesPoint> schedulePoints(const TableStore &table, const SeriesRequest &request)
{
    CmResult cm = CM(table.column(request.column));
    if (cm.NoNumber)
        throw BatchError(kNoNumberMessage);
    const ConstructionPoints drawn =
        constructionPoints(std::move(cm.Values), request.smoothing, request.degree, request.derivative);
    const TArray &mass = drawn.drawn();
    const std::size_t n = drawn.count();
    std::vector<SeriesPoint> points;
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        points.push_back({drawn.x(i), drawn.y(i), mass[i]});
    return points;
}

std::string shortestText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void writeSeriesCsv(const std::vector<SeriesPoint> &points, std::ostream &out)
{
    out << "x,normalised,value\n";
    std::string line;
    for (const SeriesPoint &p : points) {
        line = shortestText(p.x);
        line += ',';
        line += shortestText(p.normalised);
        line += ',';
        line += shortestText(p.value);
        line += '\n';
        out.write(line.data(), std::streamsize(line.size()));
    }
}

std::size_t findColumn(const TableStore &table, const QString &nameOrIndex, const std::string &fileName)
{
    // The Schedule selector's items: one per grid column, its name in row 0.
    const SelectorItems items = selectorItems(table);
    const std::string wanted = nameOrIndex.toStdString();
    for (std::size_t c = 0; c < items.columns.size(); ++c)
        if (items.columns[c] == wanted)
            return c;
    bool isIndex = false;
    const qulonglong index = nameOrIndex.toULongLong(&isIndex);
    if (isIndex && !nameOrIndex.startsWith(QLatin1Char('+'))) {
        if (index < items.columns.size())
            return std::size_t(index);
        throw BatchError(fileName + " has no column " + wanted + " (its columns are 0 .. " +
                         std::to_string(items.columns.size() - 1) + ")");
    }
    throw BatchError(fileName + " has no column named '" + wanted + "'");
}

} // namespace velmora::batch
