#pragma once
// Pictures and printouts of a chart: the file name a saved picture gets, the
// area a chart fills on a printed or PDF page, and the writers.
#include <QRect>
#include <QString>

class QPagedPaintDevice;
class QPrinter;

namespace velmora {

class ChartView;

enum class PictureFormat { Bmp, Png, Pdf };

// The picture dialog's filter index (1 bitmap, 2 PNG, 3 PDF); others give
// the bitmap.
PictureFormat pictureFormatOfFilter(int filterIndex);
// ".bmp", ".png", ".pdf"
QString pictureExtension(PictureFormat format);

// The file a picture goes to: the chosen name with the page's suffix and the
// format's extension.  The extension is appended only when the name lacks it
// (in any case); the suffix goes before an extension the name already has:
// "run1" or "run1.bmp" with "-Phase portait" -> "run1-Phase portait.bmp".
QString pictureFileName(const QString &chosen, const QString &suffix, PictureFormat format);

// The part of a page a chart fills: the page less `marginFraction` of its
// width on the left and right and of its height at the top and bottom.
QRect chartArea(const QRect &page, double marginFraction);

// Writes the chart to fileName, whole or not at all (the old file stays
// when anything fails).  Bitmap and PNG: the chart as the screen shows it,
// on white, at the chart's size.  PDF: one landscape page laid out as a
// printout (see printChart).  On failure returns false and fills *error
// with the system's text.
bool writeChartPicture(const ChartView &chart, const QString &fileName, PictureFormat format, double marginFraction,
                       QString *error);

// Prints the chart on one landscape page, stretched over the page's area
// inside the margins (not proportional), and gives the printer its previous
// orientation back.  False with *error when the printer cannot be started.
bool printChart(const ChartView &chart, QPrinter &printer, double marginFraction, QString *error);

} // namespace velmora
