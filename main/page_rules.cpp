/*
 * Smooths the column in the state's Values and moves the result into Lsm or Spline. The progress
 * report carries its own clock and dialog from call to call.
 */
#include "main/page_rules.h"

#include "main/dialog_service.h"
#include "main/main_state.h"
#include "numeric/lsm.h"
#include "numeric/spline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace velmora {

// The minimum is taken before the cast, so 3000000000 gives 2147483647 instead of wrapping to a
// negative int.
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
        // The fit is finished before anything is stored, so a throwing mnk leaves the previous Lsm
        // in place.
        storeLsmResult(st, mnk(st.Values, degree));
        return true;
    }
    if (st.Values.size() < 2)
        return false;
    // The bool parameter hides the function of the same name, hence the qualified call.
    storeSplineResult(st, velmora::spline(st.Values));
    return true;
}

std::function<bool(std::uint64_t, std::uint64_t)> smoothingProgress(DialogService &dialogs, QWidget *parent,
                                                                    int delayMs)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // std::function needs a copyable callable, so the unique dialog sits in a shared pointer:
    // copies of the report use one dialog, which goes with the last of them. The dialog service is
    // held by reference and must outlive them.
    auto dialog = std::make_shared<std::unique_ptr<ProgressDialog>>();
    return [&dialogs, parent, clock, dialog, delayMs](std::uint64_t done, std::uint64_t total) {
        if (!*dialog) {
            if (clock->elapsed() < delayMs)
                return true;
            *dialog = dialogs.progress(parent, QCoreApplication::translate("velmora::PageRules", "Smoothing"),
                                       QCoreApplication::translate("velmora::PageRules", "Smoothing ..."));
        }
        return (*dialog)->update(done, total);
    };
}

QString singleValueSplineMessage(std::size_t values)
{
    return QCoreApplication::translate("velmora::PageRules", "A spline needs at least two values; the column has %1.")
        .arg(qulonglong(values));
}

} // namespace velmora
