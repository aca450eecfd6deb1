#pragma once
// What the portrait page tests compute without the pages: the columns of
// portrait_columns.ksdb and a column smoothed as a portrait draws it.
#include "database/table_store.h"
#include "numeric/cm.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"

#include <vector>

namespace velmora::test {

// Columns of portrait_columns.ksdb.
enum PortraitColumn { S21 = 0, L11 = 1, Empty = 2, C21 = 3, One = 4, L3 = 5, W101 = 6 };

// A column smoothed by least squares of `degree` or by the spline, its value
// and its derivative each divided by its largest absolute value.
struct SmoothedColumn {
    std::vector<double> value, derivative;
};

inline SmoothedColumn smoothedColumn(const TableStore &table, int column, bool lsm, int degree = 7)
{
    const CmResult c = CM(table.column(std::size_t(column)));
    SmoothedColumn s;
    if (lsm) {
        const LsmResult r = mnk(c.Values, degree);
        for (std::size_t k = 0; k < r.LsmValues.size(); ++k) {
            s.value.push_back(r.LsmValues[k] / r.LsmMax);
            s.derivative.push_back(r.LsmDerivs[k] / r.LsmDerivMax);
        }
    } else {
        const SplineResult r = spline(c.Values);
        for (std::size_t k = 0; k < r.SplineCount; ++k) {
            s.value.push_back(r.SplineValues[k] / r.SplineMax);
            s.derivative.push_back(r.SplineDerivs[k] / r.SplineDerivMax);
        }
    }
    return s;
}

} // namespace velmora::test
