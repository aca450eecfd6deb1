// The points of one Schedule construction: the column extracted by CM,
// smoothed by mnk or spline, every point normalised by Normir.
#include "batch/batch_core.h"

#include "database/data_base.h"
#include "kvt/kvt.h"
#include "numeric/cm.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"

#include <charconv>

namespace velmora::batch {

namespace {

// postroenie: point i of n at x = i / (n - 1).
void addPoints(const TArray &mass, double obmax, const TArray &shown, std::vector<SeriesPoint> &points)
{
    const std::size_t n = mass.size();
    points.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = n > 1 ? double(i) / double(n - 1) : 0.0;
        points.push_back({x, kvt::Normir(mass, i, obmax), shown[i]});
    }
}

} // namespace

std::vector<SeriesPoint> schedulePoints(const TableStore &table, const SeriesRequest &request)
{
    const CmResult cm = CM(table.column(request.column));
    if (cm.NoNumber)
        throw BatchError(kNoNumberMessage);

    std::vector<SeriesPoint> points;
    switch (request.smoothing) {
    case Smoothing::No:
        addPoints(cm.Values, cm.ValuesMax, cm.Values, points);
        break;
    case Smoothing::Lsm: {
        const LsmResult lsm = mnk(cm.Values, request.degree);
        if (request.derivative)
            addPoints(lsm.LsmDerivs, lsm.LsmDerivMax, lsm.LsmDerivs, points);
        else
            addPoints(lsm.LsmValues, lsm.LsmMax, lsm.LsmValues, points);
        break;
    }
    case Smoothing::Spline: {
        if (cm.Values.size() < 2) // the window refuses it the same way
            throw BatchError("A spline needs at least two values; the column has " +
                             std::to_string(cm.Values.size()) + ".");
        const SplineResult s = spline(cm.Values);
        const TArray &mass = request.derivative ? s.SplineDerivs : s.SplineValues;
        const double obmax = request.derivative ? s.SplineDerivMax : s.SplineMax;
        points.reserve(s.SplineCount);
        for (std::size_t k = 0; k < s.SplineCount; ++k)
            points.push_back({double(k) / double(s.SplineCount), kvt::Normir(mass, k, obmax), mass[k]});
        break;
    }
    }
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
