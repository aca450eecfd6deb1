// Saving the shown chart as a picture and printing it.
#include "main/main_window.h"

#include "main/charts/chart_view.h"
#include "main/phase_page.h"
#include "main/picture_export.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabWidget>

namespace velmora {

namespace {

// The chart a page puts out, the suffix of its picture's name and its print
// margins (a fraction of the page on each side).  The "Data Base" and
// "5 Schedules" pages put out nothing.
struct PageChart {
    ChartView *chart = nullptr;
    QString suffix;
    double margin = 0.0;
};

PageChart pageChart(const TForm1 &form, int pageIndex)
{
    switch (pageIndex) {
    case 1:
        return {form.schedulePage()->Chart1(), QString(), 0.05};
    case 2:
        return {form.phasePage()->Chart2(), QStringLiteral("-Phase portait"), 0.0};
    case 3:
        return {form.pseudoPhasePage()->Chart3(), QStringLiteral("-Pseudo-phase portait"), 0.0};
    default:
        return {};
    }
}

} // namespace

void TForm1::SaveToBitmapActionExecute()
{
    // The dialog shows on every page, also where nothing is saved.
    const std::optional<FileDialogAnswer> answer = dialogs().saveFile(this, SaveDialog1);
    if (!answer || answer->fileName.isEmpty())
        return;
    SaveDialog1.filterIndex = answer->filterIndex;
    SaveDialog1.directory = QFileInfo(answer->fileName).absolutePath();
    rememberFolder(FileFolder::Pictures, answer->fileName);

    const PageChart target = pageChart(*this, PageControl1->currentIndex());
    if (!target.chart)
        return;
    const PictureFormat format = pictureFormatOfFilter(answer->filterIndex);
    const QString fileName = pictureFileName(answer->fileName, target.suffix, format);
    // The dialog asked about the name it returned; a name that got a suffix
    // or an extension since is asked about here.
    if (fileName != answer->fileName && QFileInfo::exists(fileName) &&
        !dialogs().question(
            this, tr("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(fileName))))
        return;
    QString error;
    if (!writeChartPicture(*target.chart, fileName, format, target.margin, &error))
        dialogs().error(this,
                        tr("The picture could not be saved to %1:\n%2").arg(QDir::toNativeSeparators(fileName), error));
}

QPrinter *TForm1::currentPrinter()
{
    if (m_printerProvider)
        return m_printerProvider();
    if (!m_printer) {
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            const QList<QPrinterInfo> installed = QPrinterInfo::availablePrinters();
            if (installed.isEmpty())
                return nullptr;
            info = installed.constFirst();
        }
        m_printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    return m_printer.get();
}

void TForm1::PrintActionExecute()
{
    const PageChart target = pageChart(*this, PageControl1->currentIndex());
    if (!target.chart)
        return;
    QPrinter *printer = currentPrinter();
    if (!printer) {
        dialogs().error(this, tr("No printer is installed."));
        return;
    }
    // What a running animation has drawn so far is printed; the run goes on.
    QString error;
    if (!printChart(*target.chart, *printer, target.margin, &error))
        dialogs().error(this, error);
}

} // namespace velmora
