#pragma once
// Pictures and printouts of charts: the file name and format a saved picture
// gets, the layout of one or more charts with their headings and caption,
// and the writers.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QPrinter;

namespace velmora {

class ChartView;

enum class PictureFormat { Bmp, Png, Pdf };

// The picture dialog's filter index (1 bitmap, 2 PNG, 3 PDF); others give
// the bitmap.
PictureFormat pictureFormatOfFilter(int filterIndex);
// ".bmp", ".png", ".pdf"
QString pictureExtension(PictureFormat format);
// The format a file name's own extension names (".bmp", ".png" or ".pdf",
// in any case); none for any other name.
std::optional<PictureFormat> pictureFormatOfName(const QString &fileName);

// Where a picture goes and in which format.
struct PictureFile {
    QString fileName;
    PictureFormat format = PictureFormat::Bmp;
    bool operator==(const PictureFile &) const = default;
};

// The file a picture chosen as `chosen` under the filter `filterIndex`
// goes to.  A name ending in one of the three formats' extensions is
// written in that format, whatever the filter ("sched.bmp" under the PNG
// filter is a bitmap "sched.bmp"), and keeps its spelling of it; the page's
// suffix goes before it: "run1.png" with "-Phase portait" ->
// "run1-Phase portait.png".  Any other name gets the suffix and the
// filter's extension: "run1" -> "run1-Phase portait.bmp".
PictureFile pictureFile(const QString &chosen, const QString &suffix, int filterIndex);

// The part of a page a chart fills: the page less `marginFraction` of its
// width on the left and right and of its height at the top and bottom.
QRect chartArea(const QRect &page, double marginFraction);

// What a picture or a printout holds: charts stacked top to bottom, each
// under a heading line when `headings` is set, and a caption under them
// all.  An empty chart's picture has neither (the chart as the screen shows
// it).
struct ChartPicture {
    struct Panel {
        const ChartView *chart = nullptr;
        QString heading; // drawn in the band above the chart (blank when empty)
    };
    std::vector<Panel> panels;
    bool headings = false; // every panel gets its heading band
    QString caption;       // empty: no caption band
};

// The raster picture (bitmap and PNG): every chart as its renderImage()
// draws it at `chartSize` (its own size when empty), one under the other,
// each under its heading band, and the caption band at the bottom, all on
// white.  As wide as the widest chart.
QImage renderPicture(const ChartPicture &picture, QSize chartSize = {});
// The bands renderPicture draws `width` pixels wide: the caption's (its
// lines wrapped to the width, black on white) and a heading's.
QImage captionImage(const QString &caption, int width);
QImage headingImage(const QString &heading, int width);

// The vector drawing (PDF and printers) of the picture over `area` of the
// painter's device: the caption band (9 pt text) at the bottom, the rest
// shared equally by the charts, each under its heading band and stretched
// over its part (not proportional).
void paintPicture(QPainter &painter, const ChartPicture &picture, const QRect &area);

// Writes the picture to fileName, whole or not at all (the old file stays
// when anything fails).  Bitmap and PNG: renderPicture at `chartSize`.
// PDF: one landscape A4 page laid out as a printout (see printPicture).  On
// failure returns false and fills *error with the system's text.
bool writePicture(const ChartPicture &picture, const QString &fileName, PictureFormat format, double marginFraction,
                  QString *error, QSize chartSize = {});

// Prints the picture on one landscape page, over the page's area inside the
// margins, and gives the printer its previous orientation back.  False with
// *error when the printer cannot be started.
bool printPicture(const ChartPicture &picture, QPrinter &printer, double marginFraction, QString *error);

} // namespace velmora
