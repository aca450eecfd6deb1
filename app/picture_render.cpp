#include "app/picture_render.h"

#include <QFileInfo>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmora::look {

namespace {

// Ahead of the pixels: a mark, the width and height in device pixels, the
// ratio in hundredths and the flags below.
struct PictureHeader {
    char mark[8];
    std::int32_t width;
    std::int32_t height;
    std::int32_t ratioHundredths;
    std::int32_t flags;
};
constexpr char kMark[8] = {'V', 'E', 'L', 'M', 'P', 'I', 'C', '1'};
// Every pixel is opaque: the picture is given back without an alpha
// channel, so that a pixmap made of it neither searches it for transparent
// pixels nor converts it first.  The pixels are the same.
constexpr std::int32_t kOpaque = 1;

bool everyPixelOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

QByteArray pictureBytes(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    PictureHeader header{};
    std::memcpy(header.mark, kMark, sizeof kMark);
    header.width = image.width();
    header.height = image.height();
    header.ratioHundredths = int(std::lround(image.devicePixelRatio() * 100));
    header.flags = everyPixelOpaque(image) ? kOpaque : 0;
    const qsizetype row = qsizetype(image.width()) * 4;
    QByteArray bytes;
    bytes.reserve(qsizetype(sizeof header) + row * image.height());
    bytes.append(reinterpret_cast<const char *>(&header), sizeof header);
    for (int y = 0; y < image.height(); ++y)
        bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), row);
    return bytes;
}

namespace {

// The header of picture bytes, once checked against their length; false
// for bytes that are not such a picture.
bool readHeader(const char *bytes, qsizetype length, PictureHeader &header)
{
    if (!bytes || length < qsizetype(sizeof header))
        return false;
    std::memcpy(&header, bytes, sizeof header);
    if (std::memcmp(header.mark, kMark, sizeof kMark) != 0 || header.width <= 0 || header.height <= 0 ||
        header.width > 1 << 14 || header.height > 1 << 14 || header.ratioHundredths <= 0 ||
        (header.flags & ~kOpaque) != 0)
        return false;
    return length == qsizetype(sizeof header) + qsizetype(header.width) * 4 * header.height;
}

// An opaque picture's alpha bytes are all 0xff, as RGB32 keeps them.
QImage::Format formatOf(const PictureHeader &header)
{
    return header.flags & kOpaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
}

} // namespace

QImage pictureFromBytes(const char *bytes, qsizetype length)
{
    PictureHeader header{};
    if (!readHeader(bytes, length, header))
        return {};
    QImage image(header.width, header.height, formatOf(header));
    if (image.isNull())
        return {};
    const qsizetype row = qsizetype(header.width) * 4;
    const char *pixels = bytes + sizeof header;
    for (int y = 0; y < header.height; ++y)
        std::memcpy(image.scanLine(y), pixels + row * y, std::size_t(row));
    image.setDevicePixelRatio(header.ratioHundredths / 100.0);
    return image;
}

QImage pictureOverBytes(const char *bytes, qsizetype length)
{
    PictureHeader header{};
    if (!readHeader(bytes, length, header))
        return {};
    const char *pixels = bytes + sizeof header;
    // An image's rows start on 4-byte boundaries.
    if (reinterpret_cast<quintptr>(pixels) % 4 != 0)
        return pictureFromBytes(bytes, length);
    QImage image(reinterpret_cast<const uchar *>(pixels), header.width, header.height, qsizetype(header.width) * 4,
                 formatOf(header));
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
