/*
 * Reads the first column down to its first empty cell, compares each step with the mean step, and
 * returns that mean rounded, along with the trimmed column name.
 */
#include "main/interval_suggestion.h"

#include "database/number_syntax.h"
#include "database/table_store.h"

#include <QStringList>

#include <cmath>
#include <vector>

namespace velmora {

namespace {

bool isTimeName(const QString &name)
{
    static const QStringList names{QStringLiteral("t"), QStringLiteral("time"), QStringLiteral("время")};
    return names.contains(name.trimmed().toLower());
}

// The step as the table writes it: 0.1 rather than 0.09999999999999999.
double tidy(double step)
{
    // Scales so that rounding keeps ten significant digits: for 0.25 the floor of the logarithm is
    // -1 and the scale 1e10. The step must be positive and finite, which the caller checks first.
    const double scale = std::pow(10.0, 9 - std::floor(std::log10(step)));
    return std::round(step * scale) / scale;
}

} // namespace

std::optional<IntervalSuggestion> timeColumnStep(const TableStore &table, const NumberSyntax &syntax)
{
    const std::string_view head = table.cell(0, 0);
    const QString name = QString::fromUtf8(head.data(), qsizetype(head.size()));
    if (!isTimeName(name))
        return std::nullopt;
    std::vector<double> times;
    for (std::size_t row = 1; row < table.rowCount(); ++row) {
        const std::string_view text = table.cell(0, row);
        if (text.empty())
            break; // the first empty cell ends a column
        double value = 0.0;
        if (!syntax.parse(text, value) || !std::isfinite(value))
            return std::nullopt;
        times.push_back(value);
    }
    if (times.size() < 3)
        return std::nullopt;
    const double mean = (times.back() - times.front()) / double(times.size() - 1);
    // Written as a negation so that a NaN mean is refused too.
    if (!(mean > 0.0) || !std::isfinite(mean))
        return std::nullopt;
    // Also proves that every step goes up, being within 1% of a positive mean. Times 0, 1, 2.05
    // fail: the mean is 1.025, and the first step is off by 0.025, over the allowed 0.01025.
    for (std::size_t i = 1; i < times.size(); ++i)
        if (std::abs(times[i] - times[i - 1] - mean) > mean * 0.01)
            return std::nullopt;
    return IntervalSuggestion{tidy(mean), name.trimmed()};
}

} // namespace velmora
