/*
 * Puts a construction's degree and smoothing choice into a page's controls.
 */
#include "main/page_settings.h"

#include "main/up_down.h"

#include <QLabel>
#include <QRadioButton>

namespace velmora {

void applyDegree(UpDown *upDown, QLabel *label, const DegreeSetting &degree)
{
    upDown->setPosition(degree.position);
    bool ok = false;
    const int named = degree.label.trimmed().toInt(&ok);
    // The position is read back after being set: a label "9" with the spinner at 7 becomes "7".
    label->setText(ok && named == upDown->position() ? degree.label : QString::number(upDown->position()));
}

void checkSmoothing(Smoothing smoothing, QRadioButton *no, QRadioButton *lsm, QRadioButton *spline)
{
    QRadioButton *chosen = smoothing == Smoothing::No ? no : smoothing == Smoothing::Lsm ? lsm : spline;
    if (chosen)
        chosen->setChecked(true);
}

} // namespace velmora
