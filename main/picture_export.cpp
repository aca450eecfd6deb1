#include "main/picture_export.h"

#include "main/charts/chart_view.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <cerrno>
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

// The file's error text; where Qt has none of its own (putting the new file
// in place by a name the folder refuses, for one), the system's reason.
QString systemText(const QSaveFile &file, int reason)
{
    const QString text = file.errorString();
    if (reason != 0 && (text.isEmpty() || text == QLatin1String("Unknown error")))
        return qt_error_string(reason);
    return text;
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
    QSaveFile file(fileName);
    errno = 0;
    // Unbuffered: a buffered QSaveFile does not notice when the last of the
    // bytes it holds find no room at commit(), and would put a cut picture in
    // place of the old one.  Written directly, every failed write is seen.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        message = systemText(file, errno);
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
    // A short write is followed by one that fails and tells the reason.
    for (qint64 done = 0; written && done < bytes.size();) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            message = systemText(file, errno);
            written = false;
        }
        done += n;
    }
    if (!written) {
        file.cancelWriting();
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        message = systemText(file, errno);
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
