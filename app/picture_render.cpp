#include "app/picture_render.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <cstdint>
#include <cstring>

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

namespace {

// Ahead of the pixels: a mark, the width and height in device pixels and
// the ratio in hundredths.
struct PictureHeader {
    char mark[8];
    std::int32_t width;
    std::int32_t height;
    std::int32_t ratioHundredths;
    std::int32_t reserved;
};
constexpr char kMark[8] = {'V', 'E', 'L', 'M', 'P', 'I', 'C', '1'};

} // namespace

QByteArray pictureBytes(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    PictureHeader header{};
    std::memcpy(header.mark, kMark, sizeof kMark);
    header.width = image.width();
    header.height = image.height();
    header.ratioHundredths = int(std::lround(image.devicePixelRatio() * 100));
    const qsizetype row = qsizetype(image.width()) * 4;
    QByteArray bytes;
    bytes.reserve(qsizetype(sizeof header) + row * image.height());
    bytes.append(reinterpret_cast<const char *>(&header), sizeof header);
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), row);
    return bytes;
}

QImage pictureFromBytes(const char *bytes, qsizetype length)
{
    PictureHeader header{};
    if (!bytes || length < qsizetype(sizeof header))
        return {};
    std::memcpy(&header, bytes, sizeof header);
    if (std::memcmp(header.mark, kMark, sizeof kMark) != 0 || header.width <= 0 || header.height <= 0 ||
        header.width > 1 << 14 || header.height > 1 << 14 || header.ratioHundredths <= 0)
        return {};
    const qsizetype row = qsizetype(header.width) * 4;
    if (length != qsizetype(sizeof header) + row * header.height)
        return {};
    QImage image(header.width, header.height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    const char *pixels = bytes + sizeof header;
    for (int y = 0; y < header.height; ++y)
        std::memcpy(image.scanLine(y), pixels + row * y, std::size_t(row));
    image.setDevicePixelRatio(header.ratioHundredths / 100.0);
    return image;
}

QString bakedPictureName(const QString &svgName, const QSize &size, qreal ratio)
{
    return QStringLiteral("%1_%2x%3_%4.pic")
        .arg(QFileInfo(svgName).completeBaseName())
        .arg(size.width())
        .arg(size.height())
        .arg(int(std::lround(ratio * 100)));
}

} // namespace velmora::look
