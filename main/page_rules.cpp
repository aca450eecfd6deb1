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

void storeLsmResult(MainState &st, LsmResult &&fit) { st.Lsm = std::move(fit); }

void storeSplineResult(MainState &st, SplineResult &&sp) { st.Spline = std::move(sp); }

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
