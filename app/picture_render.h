#pragma once
// Drawing an SVG picture into an image, and the pictures drawn once when
// VELMORA is built: the start window's pictures at the size the window
// shows them, kept as ready pixels among the resources so that the start
// window need not draw them while the user waits for it.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace velmora::look {

// The SVG file or resource drawn at `size` (device-independent pixels) for
// the device pixel ratio given; transparent where the picture draws
// nothing.  Safe on any thread (QImage, QPainter and the font database are).
QImage renderSvgImage(const QString &fileName, const QSize &size, qreal ratio);

// A drawn picture as the bytes kept among the resources, and back.  The
// bytes hold the size, the ratio and the pixels as they are in memory; a
// null image for bytes that are not such a picture.
QByteArray pictureBytes(const QImage &image);
QImage pictureFromBytes(const char *bytes, qsizetype length);
// The same picture over bytes that stay as long as the program runs (a
// resource's): where the pixels lie as an image needs them, the image
// reads them in place instead of a copy, and copies them only if it is
// drawn on.
QImage pictureOverBytes(const char *bytes, qsizetype length);

// The name the drawing of a picture at a size and ratio is kept under,
// among the resources of the pictures drawn at build time.
QString bakedPictureName(const QString &svgName, const QSize &size, qreal ratio);

} // namespace velmora::look
