#include "main/page_settings.h"

#include "main/up_down.h"

#include <QLabel>

namespace velmora {

void applyDegree(UpDown *upDown, QLabel *label, const DegreeSetting &degree)
{
    upDown->setPosition(degree.position);
    bool ok = false;
    const int named = degree.label.trimmed().toInt(&ok);
    label->setText(ok && named == upDown->position() ? degree.label : QString::number(upDown->position()));
}

} // namespace velmora
