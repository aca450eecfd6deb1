#include "main/page_rules.h"

#include "main/main_state.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <utility>

namespace velmora {

int progressValue(std::size_t count) { return int(std::min<std::size_t>(count, INT_MAX)); }

QColor greyTextColor() { return QColor(128, 128, 128); }

void setLabelColor(QWidget *label, const QColor &color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

void storeLsmResult(MainState &st, LsmResult &&fit)
{
    st.CoefB = std::move(fit.CoefB);
    st.LsmValues = std::move(fit.LsmValues);
    st.LsmDerivs = std::move(fit.LsmDerivs);
    st.LsmMax = fit.LsmMax;
    st.LsmDerivMax = fit.LsmDerivMax;
}

void storeSplineResult(MainState &st, SplineResult &&sp)
{
    st.CoefA = std::move(sp.CoefA);
    st.CoefB = std::move(sp.CoefB);
    st.CoefC = std::move(sp.CoefC);
    st.CoefD = std::move(sp.CoefD);
    st.SplineValues = std::move(sp.SplineValues);
    st.SplineDerivs = std::move(sp.SplineDerivs);
    st.SplineCount = sp.SplineCount;
    st.SplineMax = sp.SplineMax;
    st.SplineDerivMax = sp.SplineDerivMax;
}

bool smoothValues(MainState &st, bool spline, int degree)
{
    if (!spline) {
        storeLsmResult(st, mnk(st.Values, degree));
        return true;
    }
    if (st.Values.size() < 2)
        return false;
    storeSplineResult(st, velmora::spline(st.Values));
    return true;
}

QString singleValueSplineMessage(std::size_t values)
{
    return QCoreApplication::translate("velmora::PageRules", "A spline needs at least two values; the column has %1.")
        .arg(qulonglong(values));
}

} // namespace velmora
