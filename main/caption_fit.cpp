/*
 * Lowers a button's type one pixel at a time until the widest of its present, "Stop" and "Start"
 * captions fits its width, and sets the font only if it shrank.
 */
#include "main/caption_fit.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QStringList>

#include <algorithm>

namespace velmora {

namespace {
// The room the button's frame takes beside its caption.
constexpr int kFrame = 6;
constexpr int kSmallestType = 8;
} // namespace

void fitRunCaptions(QPushButton *button)
{
    if (!button)
        return;
    const QStringList captions{button->text(), QCoreApplication::translate("velmora::PageRun", "Stop"),
                               QCoreApplication::translate("velmora::PageRun", "Start")};
    QFont font = button->font();
    // pixelSize() is -1 for a font given in points; QFontInfo then supplies the real size.
    int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const auto widest = [&captions](const QFont &f) {
        const QFontMetrics metrics(f);
        int width = 0;
        for (const QString &caption : captions)
            width = std::max(width, metrics.horizontalAdvance(caption));
        return width;
    };
    bool changed = false;
    // The width counts as it is now: 60 px leaves 54 for the caption.
    while (pixels > kSmallestType && widest(font) + kFrame > button->width()) {
        font.setPixelSize(--pixels);
        changed = true;
    }
    if (changed)
        button->setFont(font);
}

} // namespace velmora
