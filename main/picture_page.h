#pragma once
// What "Save as a picture", "Print" and velmora-batch render put out for a
// page of the main window: one function, so the window and the batch run
// write the same picture.
#include "main/picture_export.h"

#include <QString>

#include <optional>

namespace velmora {

class TForm1;

struct PagePicture {
    ChartPicture picture;
    QString suffix;      // of the picture file's name
    double margin = 0.0; // of a printed or PDF page, a fraction of each side
};

// The page's picture, by PageControl1's page index; none for "Data Base".
//  Schedule  Chart1; prints within margins of 5 %;
//  Phase     Chart2 (not the strip chart under it), suffix "-Phase portait";
//  Pseudo    Chart3, suffix "-Pseudo-phase portait";
//  5 Schedules the five charts top to bottom, suffix "-5 Schedules", margins
//            of 5 %; while any of them shows a curve each stands under a
//            heading with the name and maximum its labels show.
// A chart (or any of the five) that shows a curve gets the caption of
// pictureCaption; an empty one is put out as the screen shows it.
std::optional<PagePicture> pagePicture(const TForm1 &form, int pageIndex);

// Writes the page's picture as writePicture does; false with *error when
// the page has none or the write fails.
bool savePagePicture(const TForm1 &form, int pageIndex, const QString &fileName, PictureFormat format, QString *error,
                     QSize chartSize = {});

// Keeps in the window's state what each started "5 Schedules" construction
// used (FiveColumns, FiveSmoothing, FiveDegree), for its pictures' caption.
// Called once, when the window has made its pages.
void recordFiveConstructions(TForm1 &form);

} // namespace velmora
