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
    // One cell that CM rejects as a number ends the whole construction: the exception leaves
    // before any point is made.
    CmResult cm = CM(table.column(request.column));
    if (cm.NoNumber)
        throw BatchError(kNoNumberMessage);
    // The values are moved out of cm, so cm.Values must not be read after this call.
    const ConstructionPoints drawn =
        constructionPoints(std::move(cm.Values), request.smoothing, request.degree, request.derivative);
    // mass, x(i) and y(i) share one index below count(); y(i) becomes the point's normalised field
    // and mass[i] its value.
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
    // Without a precision to_chars gives the shortest text that reads back as the same double,
    // with a point in any locale (0.1 gives "0.1"). That takes far fewer than 64 characters, and
    // no terminator is written, hence result.ptr as the end.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void writeSeriesCsv(const std::vector<SeriesPoint> &points, std::ostream &out)
{
    out << "x,normalised,value\n";
    std::string line;
    for (const SeriesPoint &p : points) {
        // Assigning to the same string keeps its capacity, so later rows seldom allocate.
        line = shortestText(p.x);
        line += ',';
        line += shortestText(p.normalised);
        line += ',';
        line += shortestText(p.value);
        line += '\n';
        out.write(line.data(), std::streamsize(line.size()));
    }
}

namespace {

// The columns as a message lists them: "0 t, 1 ALT, 2 VS", the first 40
// when there are more.
std::string columnList(const std::vector<std::string> &columns)
{
    constexpr std::size_t kListed = 40;
    std::string list;
    for (std::size_t c = 0; c < columns.size() && c < kListed; ++c) {
        if (c)
            list += ", ";
        list += std::to_string(c) + " " + (columns[c].empty() ? std::string("(no name)") : columns[c]);
    }
    // With 45 columns the list stops after index 39 and ends in " and 5 more".
    if (columns.size() > kListed)
        list += " and " + std::to_string(columns.size() - kListed) + " more";
    return list;
}

} // namespace

// Tries the exact name, then the name in either case, then the index. A column named "3" therefore
// wins over the column at index 3, and of several columns with the same exact name the leftmost is
// taken.
std::size_t findColumn(const TableStore &table, const QString &nameOrIndex, const std::string &fileName)
{
    // The Schedule selector's items: one per grid column, its name in row 0.
    const SelectorItems items = selectorItems(table);
    const std::string wanted = nameOrIndex.toStdString();
    for (std::size_t c = 0; c < items.columns.size(); ++c)
        if (items.columns[c] == wanted)
            return c;
    // No exact name: upper and lower case alike, when that names one column.
    std::vector<std::size_t> alike;
    for (std::size_t c = 0; c < items.columns.size(); ++c)
        if (QString::fromStdString(items.columns[c]).compare(nameOrIndex, Qt::CaseInsensitive) == 0)
            alike.push_back(c);
    if (alike.size() == 1)
        return alike[0];
    // Asked for "vs" with columns "Vs" and "VS", neither is preferred: the message lists both with
    // their indexes.
    if (alike.size() > 1) {
        std::string which;
        for (std::size_t c : alike)
            which += (which.empty() ? "" : ", ") + std::to_string(c) + " " + items.columns[c];
        throw BatchError(fileName + " has several columns named '" + wanted + "' but for upper and lower case (" +
                         which + "); give the name exactly or the column's index");
    }
    bool isIndex = false;
    const qulonglong index = nameOrIndex.toULongLong(&isIndex);
    // Text with a leading plus, such as "+3", is not taken as an index and ends in the unknown
    // name message.
    if (isIndex && !nameOrIndex.startsWith(QLatin1Char('+'))) {
        if (index < items.columns.size())
            return std::size_t(index);
        throw BatchError(fileName + " has no column " + wanted + " (its columns are 0 .. " +
                         std::to_string(items.columns.size() - 1) + ": " + columnList(items.columns) + ")");
    }
    throw BatchError(fileName + " has no column named '" + wanted + "'; its columns are " + columnList(items.columns));
}

} // namespace velmora::batch
