#include "main/picture_export.h"

#include "database/atomic_file.h"
#include "main/charts/chart_view.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>

namespace velmora {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("velmora::PictureExport", text); }

// The picture is made in memory first and then written out in one go: the
// image and PDF writers stop at a short write without a word (the PDF one
// even reports success), so only the write of the whole finds out, and says
// why, when the disk is full.
bool writeImage(const ChartView &chart, QIODevice &out, const char *format, QString *error)
{
    const QImage image = chart.renderImage();
    if (!image.save(&out, format)) {
        *error = tr("The picture could not be written.");
        return false;
    }
    return true;
}

bool writePdf(const ChartView &chart, QIODevice &out, double marginFraction, QString *error)
{
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("VELMORA"));
    writer.setResolution(300);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        *error = tr("The PDF document could not be started.");
        return false;
    }
    chart.renderTo(&painter, chartArea(QRect(0, 0, writer.width(), writer.height()), marginFraction));
    if (!painter.end()) {
        *error = tr("The PDF document could not be written.");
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

QString pictureFileName(const QString &chosen, const QString &suffix, PictureFormat format)
{
    const QString extension = pictureExtension(format);
    if (chosen.endsWith(extension, Qt::CaseInsensitive)) {
        // The name keeps its own spelling of the extension.
        const qsizetype stem = chosen.size() - extension.size();
        return chosen.left(stem) + suffix + chosen.mid(stem);
    }
    return chosen + suffix + extension;
}

QRect chartArea(const QRect &page, double marginFraction)
{
    const int dx = int(std::lround(page.width() * marginFraction));
    const int dy = int(std::lround(page.height() * marginFraction));
    return page.adjusted(dx, dy, -dx, -dy);
}

bool writeChartPicture(const ChartView &chart, const QString &fileName, PictureFormat format, double marginFraction,
                       QString *error)
{
    QString ignored;
    QString &message = error ? *error : ignored;
    // The file is started before the picture is drawn, so a folder that
    // refuses it is reported without the drawing.
    AtomicFile file(fileName);
    if (!file.open()) {
        message = file.errorString();
        return false;
    }
    bool written = false;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        switch (format) {
        case PictureFormat::Bmp:
            written = writeImage(chart, buffer, "BMP", &message);
            break;
        case PictureFormat::Png:
            written = writeImage(chart, buffer, "PNG", &message);
            break;
        case PictureFormat::Pdf:
            written = writePdf(chart, buffer, marginFraction, &message);
            break;
        }
    }
    if (!written) {
        file.cancel();
        return false;
    }
    if (!file.write(bytes) || !file.commit()) {
        message = file.errorString();
        return false;
    }
    return true;
}

bool printChart(const ChartView &chart, QPrinter &printer, double marginFraction, QString *error)
{
    const QPageLayout::Orientation before = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    bool printed = painter.begin(&printer);
    if (printed) {
        // The painter's origin is the corner of the printable area.
        chart.renderTo(&painter, chartArea(QRect(0, 0, printer.width(), printer.height()), marginFraction));
        printed = painter.end();
    }
    printer.setPageOrientation(before);
    if (!printed && error) {
        const QString name = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        *error = name.isEmpty() ? tr("The printer could not print the chart.")
                                : tr("The printer \"%1\" could not print the chart.").arg(name);
    }
    return printed;
}

} // namespace velmora
