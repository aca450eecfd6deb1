// Drawing an SVG picture: apart from the rest of picture_render, since only
// the build's picture baker and the program's window module link Qt SVG.
#include "app/picture_render.h"

#include <QPainter>
#include <QSvgRenderer>

namespace velmora::look {

QImage renderSvgImage(const QString &fileName, const QSize &size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(fileName);
    if (renderer.isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return image;
}

} // namespace velmora::look
