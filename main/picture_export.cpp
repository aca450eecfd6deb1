/*
 * Turns charts with their headings and caption into bitmap, PNG or PDF files and printed pages.
 * There are two layouts: renderPicture() stacks ready-made images pixel by pixel for the raster
 * formats, while paintPicture() divides a given area and draws into it for PDF and printers.
 * writePicture() opens the target first, builds the whole output in memory, then writes and
 * commits it. printPicture() shares the drawing and the margins with the PDF writer, so both give
 * the same arrangement.
 */
#include "main/picture_export.h"

#include "database/atomic_file.h"
#include "main/charts/chart_view.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The texts of a picture: the window's family, 13 pixels on a raster
// picture, 9 points on paper.
constexpr int kRasterPixels = 13;
// In points, so the text keeps its size on paper whatever the device's resolution: at 300 dots per
// inch, 9 points are 37.5 dots.
constexpr double kPaperPoints = 9.0;
constexpr int kPadX = 6; // raster: around the text of a band
constexpr int kPadY = 4;
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QFont pictureFont(bool heading)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(kRasterPixels);
    font.setBold(heading);
    return font;
}

// A band `width` pixels wide holding `text` wrapped to it, black on white.
QImage textBand(const QString &text, int width, const QFont &font)
{
    width = std::max(width, 1);
    const int textWidth = std::max(1, width - 2 * kPadX);
    // Ties the metrics to the kind of image the text is drawn on, so the measured height fits the
    // drawn lines.
    QImage probe(1, 1, QImage::Format_RGB32);
    const QFontMetrics metrics(font, &probe);
    // The very tall rectangle lets the text wrap into as many lines as it needs. At least one
    // line's height is kept, so an empty heading still gives a blank band.
    const int textHeight =
        std::max(metrics.height(), metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), kTextFlags, text).height());
    QImage band(width, textHeight + 2 * kPadY, QImage::Format_RGB32);
    band.fill(Qt::white);
    QPainter painter(&band);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kPadX, kPadY, textWidth, textHeight), kTextFlags, text);
    return band;
}

// The image and PDF writers stop at a short write without a word (the PDF
// one even reports success), so the picture is made in memory first and
// written out in one go: only the write of the whole finds out, and says
// why, when the disk is full.
bool writeImage(const ChartPicture &picture, QSize chartSize, QIODevice &out, const char *format, QString *error)
{
    if (!renderPicture(picture, chartSize).save(&out, format)) {
        *error = QCoreApplication::translate("velmora::PictureExport", "The picture could not be written.");
        return false;
    }
    return true;
}

bool writePdf(const ChartPicture &picture, QIODevice &out, double marginFraction, QString *error)
{
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("VELMORA"));
    writer.setResolution(300);
    // The page itself has no margins because chartArea() takes them off; margins here would be
    // added to those. Layout and resolution are set before width() and height() are read, as both
    // determine them.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = QCoreApplication::translate("velmora::PictureExport", "The PDF document could not be started.");
        return false;
    }
    paintPicture(painter, picture, chartArea(QRect(0, 0, writer.width(), writer.height()), marginFraction));
    // Ending the painter completes the document in the device, so it has to come before the bytes
    // are used.
    if (!painter.end()) {
        *error = QCoreApplication::translate("velmora::PictureExport", "The PDF document could not be written.");
        return false;
    }
    return true;
}

} // namespace

PictureFormat pictureFormatOfFilter(int filterIndex)
{
    switch (filterIndex) {
    case 2:
        return PictureFormat::Png;
    case 3:
        return PictureFormat::Pdf;
    default:
        return PictureFormat::Bmp;
    }
}

QString pictureExtension(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Png:
        return QStringLiteral(".png");
    case PictureFormat::Pdf:
        return QStringLiteral(".pdf");
    case PictureFormat::Bmp:
        break;
    }
    return QStringLiteral(".bmp");
}

std::optional<PictureFormat> pictureFormatOfName(const QString &fileName)
{
    for (PictureFormat format : {PictureFormat::Bmp, PictureFormat::Png, PictureFormat::Pdf})
        if (fileName.endsWith(pictureExtension(format), Qt::CaseInsensitive))
            return format;
    return std::nullopt;
}

PictureFile pictureFile(const QString &chosen, const QString &suffix, int filterIndex)
{
    // Only the name counts: a folder called "out.bmp" names no format.
    const QString name = QFileInfo(chosen).fileName();
    // The extensions have four characters, so a name must be longer to have a stem. A file called
    // just ".png" is treated as a name without an extension and gets the filter's.
    if (const std::optional<PictureFormat> own = pictureFormatOfName(name); own && name.size() > 4) {
        // The name keeps its own spelling of the extension.
        const qsizetype stem = chosen.size() - pictureExtension(*own).size();
        // The cut is made in the full path, so the folder is kept: "pics/run1.PNG" with the suffix
        // "-A" becomes "pics/run1-A.PNG".
        return {chosen.left(stem) + suffix + chosen.mid(stem), *own};
    }
    const PictureFormat format = pictureFormatOfFilter(filterIndex);
    return {chosen + suffix + pictureExtension(format), format};
}

QRect chartArea(const QRect &page, double marginFraction)
{
    // Each margin is taken off twice: a page of 1000 by 700 with a fraction of 0.1 loses 100 on
    // the left and right and 70 at the top and bottom, leaving 800 by 560.
    const int dx = int(std::lround(page.width() * marginFraction));
    const int dy = int(std::lround(page.height() * marginFraction));
    return page.adjusted(dx, dy, -dx, -dy);
}

QImage captionImage(const QString &caption, int width) { return textBand(caption, width, pictureFont(false)); }

QImage headingImage(const QString &heading, int width) { return textBand(heading, width, pictureFont(true)); }

// The charts are rendered first because the heading and caption bands need the width of the widest
// one. Narrower charts stand at the left with white beside them.
QImage renderPicture(const ChartPicture &picture, QSize chartSize)
{
    std::vector<QImage> charts;
    int width = 0;
    for (const ChartPicture::Panel &panel : picture.panels) {
        charts.push_back(panel.chart->renderImage(chartSize).convertToFormat(QImage::Format_RGB32));
        width = std::max(width, charts.back().width());
    }
    std::vector<QImage> bands; // top to bottom
    for (std::size_t i = 0; i < charts.size(); ++i) {
        if (picture.headings)
            bands.push_back(headingImage(picture.panels[i].heading, width));
        bands.push_back(std::move(charts[i]));
    }
    if (!picture.caption.isEmpty())
        bands.push_back(captionImage(picture.caption, width));
    // A lone chart without heading or caption is returned as it is, with no second canvas.
    if (bands.size() == 1)
        return bands.front();

    int height = 0;
    for (const QImage &band : bands)
        height += band.height();
    // QImage is null for a zero size, so a picture without any band becomes a single white pixel.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int top = 0;
    for (const QImage &band : bands) {
        painter.drawImage(0, top, band);
        top += band.height();
    }
    return image;
}

void paintPicture(QPainter &painter, const ChartPicture &picture, const QRect &area)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(kPaperPoints);
    QFont bold = font;
    bold.setBold(true);
    // Measured for the painter's device, not the screen, so the bands are high enough at its
    // resolution.
    const QFontMetrics metrics(font, painter.device());
    const int pad = std::max(1, metrics.height() / 4);
    const int textWidth = std::max(1, area.width() - 2 * pad);

    int captionHeight = 0;
    // A long caption takes at most half of the area, so the charts keep the other half.
    if (!picture.caption.isEmpty())
        captionHeight =
            std::min(area.height() / 2,
                     metrics.boundingRect(QRect(0, 0, textWidth, area.height()), kTextFlags, picture.caption).height() +
                         2 * pad);
    const int headingHeight = picture.headings ? metrics.height() + 2 * pad : 0;
    const QRect charts(area.left(), area.top(), area.width(), area.height() - captionHeight);
    const int n = int(picture.panels.size());
    for (int i = 0; i < n; ++i) {
        // Both edges are rounded from the total height, not added up from a rounded share, so
        // neighbouring slots meet without gaps. Three charts on 1000 rows get edges at 0, 333, 667
        // and 1000.
        const int top = charts.top() + int(std::lround(double(charts.height()) * i / n));
        const int bottom = charts.top() + int(std::lround(double(charts.height()) * (i + 1) / n));
        const QRect slot(charts.left(), top, charts.width(), bottom - top);
        if (picture.headings) {
            painter.save();
            painter.setFont(bold);
            painter.setPen(Qt::black);
            painter.drawText(QRect(slot.left() + pad, slot.top() + pad, textWidth, headingHeight - 2 * pad),
                             Qt::AlignLeft | Qt::AlignVCenter, picture.panels[std::size_t(i)].heading);
            painter.restore();
        }
        // The painter's state is kept around the chart, so nothing renderTo() sets carries over to
        // the next heading or the caption.
        painter.save();
        picture.panels[std::size_t(i)].chart->renderTo(&painter, slot.adjusted(0, headingHeight, 0, 0));
        painter.restore();
    }
    if (captionHeight > 0) {
        painter.save();
        painter.setFont(font);
        painter.setPen(Qt::black);
        // QRect::bottom() is the last row inside the rectangle, so the caption band starts one row
        // below it.
        painter.drawText(QRect(area.left() + pad, charts.bottom() + 1 + pad, textWidth, captionHeight - 2 * pad),
                         kTextFlags, picture.caption);
        painter.restore();
    }
}

bool writePicture(const ChartPicture &picture, const QString &fileName, PictureFormat format, double marginFraction,
                  QString *error, QSize chartSize)
{
    QString ignored;
    // The helpers write through their error pointer without checking it, so a caller's null is
    // replaced by a local string.
    QString &message = error ? *error : ignored;
    // The file is started before the picture is drawn, so a folder that
    // refuses it is reported without the drawing.
    AtomicFile file(fileName);
    if (!file.open()) {
        message = file.errorString();
        return false;
    }
    bool written = false;
    // The buffer lives in its own block and is gone before the bytes are written out.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        switch (format) {
        case PictureFormat::Bmp:
            written = writeImage(picture, chartSize, buffer, "BMP", &message);
            break;
        case PictureFormat::Png:
            written = writeImage(picture, chartSize, buffer, "PNG", &message);
            break;
        case PictureFormat::Pdf:
            written = writePdf(picture, buffer, marginFraction, &message);
            break;
        }
    }
    if (!written) {
        file.cancel();
        return false;
    }
    // The new file counts as saved only once commit() succeeds as well.
    if (!file.write(bytes) || !file.commit()) {
        message = file.errorString();
        return false;
    }
    return true;
}

bool printPicture(const ChartPicture &picture, QPrinter &printer, double marginFraction, QString *error)
{
    const QPageLayout::Orientation before = printer.pageLayout().orientation();
    // Set before the painter starts, since the width and height read below depend on it.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    bool printed = painter.begin(&printer);
    if (printed) {
        // The painter's origin is the corner of the printable area.
        paintPicture(painter, picture, chartArea(QRect(0, 0, printer.width(), printer.height()), marginFraction));
        printed = painter.end();
    }
    // Restored after a failed start or end too, because the caller goes on using the printer.
    printer.setPageOrientation(before);
    if (!printed && error) {
        // When the output goes to a file, that file's name is reported instead of the printer's.
        const QString name = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        *error =
            name.isEmpty()
                ? QCoreApplication::translate("velmora::PictureExport", "The printer could not print the chart.")
                : QCoreApplication::translate("velmora::PictureExport", "The printer \"%1\" could not print the chart.")
                      .arg(name);
    }
    return printed;
}

} // namespace velmora
