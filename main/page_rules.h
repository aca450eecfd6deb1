#pragma once
// The small rules every plot page follows alike: the progress bar's range,
// the grey of a switched-off option's labels, a label's text colour, the
// smoothing of an extracted column into the main-window state, and the
// message of a spline over a single value.
#include <QColor>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

class QWidget;

namespace velmora {

class DialogService;

struct LsmResult;
struct MainState;
struct SplineResult;

// A count as a progress bar's value: counts beyond int stop at INT_MAX.
int progressValue(std::size_t count);

// The text colour of the degree labels while the degree does not apply.
QColor greyTextColor();
// Shows a label's text in the given colour.
void setLabelColor(QWidget *label, const QColor &color);

// A fit or spline of the state's Values stored into the state: the only
// places that write the smoothing fields of MainState.
void storeLsmResult(MainState &st, LsmResult &&fit);
void storeSplineResult(MainState &st, SplineResult &&sp);

// Smooths the state's Values (the column just extracted) and stores the
// result: the spline when `spline`, else least squares of `degree`.  A
// spline needs at least two values: with fewer nothing is stored and false
// returned (show singleValueSplineMessage()).  A fit that cannot be made
// throws FitError.
bool smoothValues(MainState &st, bool spline, int degree);

// The report of a long smoothing: after delayMs (about a third of a second,
// as a long read) it shows the progress dialog "Smoothing ..." over parent
// and passes on its Cancel (false from the report).
std::function<bool(std::uint64_t done, std::uint64_t total)> smoothingProgress(DialogService &dialogs, QWidget *parent,
                                                                               int delayMs = 333);

// "A spline needs at least two values; the column has <values>.", as
// velmora-batch says it too.
QString singleValueSplineMessage(std::size_t values);

} // namespace velmora
