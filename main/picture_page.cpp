/*
 * Turns a page index of the main window into a picture description (charts, headings, caption,
 * file name suffix, margin) and writes it to a file. pagePicture picks the charts through
 * singleChart or fiveCharts, and savePagePicture passes the result on to writePicture. Captions
 * are made from the window's state, so recordFiveConstructions has to be connected before the
 * first five-chart construction whose settings a caption should show.
 */
#include "main/picture_page.h"

#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/picture_caption.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "main/up_down.h"
#include "ui_five_schedules_page.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace velmora {

namespace {

// One point in any series is enough; a chart that has series but no points counts as empty.
bool showsCurve(const ChartView &chart)
{
    for (int s = 0; s < chart.seriesCount(); ++s)
        if (chart.pointCount(s) > 0)
            return true;
    return false;
}

PagePicture singleChart(const TForm1 &form, const ChartView *chart, PicturePage page, QString suffix, double margin)
{
    PagePicture out{{{{chart, QString()}}, false, QString()}, std::move(suffix), margin};
    // Without a curve the caption keeps its default, while the chart itself still goes into the
    // picture.
    if (showsCurve(*chart))
        out.picture.caption = pictureCaption(form.state(), page);
    return out;
}

PagePicture fiveCharts(const TForm1 &form)
{
    const FiveSchedulesPage &five = *form.fiveSchedulesPage();
    PagePicture out;
    out.suffix = QStringLiteral("-5 Schedules");
    out.margin = 0.05;
    bool anyCurve = false;
    // The page's accessors count from 1, and the panels keep that order.
    for (int k = 1; k <= 5; ++k) {
        const ChartView *chart = five.chart(k);
        anyCurve = anyCurve || showsCurve(*chart);
        // The labels beside the chart: its column's name and largest value.
        const QString name = five.nameLabel(k)->text();
        // A name "A" with the label "3.5" gives "A, max = 3.5". Both texts go into one arg call,
        // so a "%2" inside a column name is not taken for a placeholder.
        const QString heading = name.isEmpty() ? QString()
                                               : QCoreApplication::translate("velmora::PicturePage", "%1, max = %2")
                                                     .arg(name, five.maximumLabel(k)->text());
        out.picture.panels.push_back({chart, heading});
    }
    // The loop has stored a heading text for every panel before it is known whether any chart has
    // a curve; this flag decides whether they count.
    if (anyCurve) {
        out.picture.headings = true;
        out.picture.caption = pictureCaption(form.state(), PicturePage::Five);
    }
    return out;
}

} // namespace

std::optional<PagePicture> pagePicture(const TForm1 &form, int pageIndex)
{
    switch (pageIndex) {
    case int(PicturePage::Schedule):
        return singleChart(form, form.schedulePage()->Chart1(), PicturePage::Schedule, QString(), 0.05);
    case int(PicturePage::Phase):
        return singleChart(form, form.phasePage()->Chart2(), PicturePage::Phase, QStringLiteral("-Phase portait"), 0.0);
    case int(PicturePage::Pseudo):
        return singleChart(form, form.pseudoPhasePage()->Chart3(), PicturePage::Pseudo,
                           QStringLiteral("-Pseudo-phase portait"), 0.0);
    case int(PicturePage::Five):
        return fiveCharts(form);
    default:
        return std::nullopt;
    }
}

bool savePagePicture(const TForm1 &form, int pageIndex, const QString &fileName, PictureFormat format, QString *error,
                     QSize chartSize)
{
    const std::optional<PagePicture> page = pagePicture(form, pageIndex);
    // Nothing is written for such a page, and the caller may pass a null error pointer.
    if (!page) {
        if (error)
            *error = QCoreApplication::translate("velmora::PicturePage", "The page has no chart.");
        return false;
    }
    return writePicture(page->picture, fileName, format, page->margin, error, chartSize);
}

void recordFiveConstructions(TForm1 &form)
{
    FiveSchedulesPage *five = form.fiveSchedulesPage();
    // Runs after the page's own Construct handler: a construction that
    // started its run has read the controls it records here; they stay
    // locked while the run lasts.
    QObject::connect(five->constructButton(), &QPushButton::clicked, five, [&form, five] {
        // A click that started no run leaves the record of the earlier construction in place.
        if (!five->runActive())
            return;
        MainState &st = form.state();
        // Selector 1 goes to element 0 and selector 5 to element 4; a selector without a choice is
        // recorded as -1.
        for (int k = 1; k <= 5; ++k)
            st.FiveColumns[std::size_t(k - 1)] = five->selector(k)->currentIndex();
        const Ui::FiveSchedulesPage &ui = *five->ui();
        // Lsm is the fallback when neither of the two tested buttons is checked.
        st.FiveSmoothing = ui.RadioButton8->isChecked()    ? Smoothing::No
                           : ui.RadioButton10->isChecked() ? Smoothing::Spline
                                                           : Smoothing::Lsm;
        st.FiveDegree = ui.UpDown4->position();
    });
}

} // namespace velmora
