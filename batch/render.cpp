// render: the project goes through the main window's own replay; the chart
// is saved with the chart's own picture and print drawing.
#include "batch/render.h"
#include "batch/batch_core.h"

#include "main/charts/chart_view.h"
#include "main/dialog_service.h"
#include "main/main_window.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "project/project_file.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTabWidget>

namespace velmora::batch {

namespace {

// No person answers: file dialogs are cancelled, messages are kept and
// become the run's error.
class BatchDialogs : public DialogService {
public:
    QStringList errors;

    std::optional<FileDialogAnswer> openFile(QWidget *, const FileDialogRequest &) override { return std::nullopt; }
    std::optional<FileDialogAnswer> saveFile(QWidget *, const FileDialogRequest &) override { return std::nullopt; }
    void error(QWidget *, const QString &text) override { errors << text; }
    void information(QWidget *, const QString &text) override { errors << text; }
    std::unique_ptr<ProgressDialog> progress(QWidget *, const QString &, const QString &) override
    {
        return std::make_unique<NoProgress>();
    }

private:
    class NoProgress : public ProgressDialog {
    public:
        bool update(std::uint64_t, std::uint64_t) override { return true; }
    };
};

ChartView *pageChart(TForm1 &form, RenderPage page)
{
    switch (page) {
    case RenderPage::Schedule:
        return form.schedulePage()->Chart1();
    case RenderPage::Phase:
        return form.phasePage()->Chart2();
    case RenderPage::Pseudo:
        return form.pseudoPhasePage()->Chart3();
    }
    return nullptr;
}

// Made in memory, then written whole: the image writer stops at a short
// write without the system's reason.
void savePng(const ChartView &chart, const QString &fileName)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!chart.renderImage().save(&buffer, "PNG"))
            throw BatchError("Cannot write file \"" + QFileInfo(fileName).fileName().toStdString() +
                             "\". The picture could not be written.");
    }
    writeWholeFile(fileName, bytes);
}

// As the chart is printed: a landscape page, Chart1 within margins of 5 % of
// the page on each side, the portraits without margins, stretched to fill.
void savePdf(const ChartView &chart, RenderPage page, const QString &fileName)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("VELMORA"));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        const QRect whole(0, 0, writer.width(), writer.height());
        QRect target = whole;
        if (page == RenderPage::Schedule) {
            const int dx = whole.width() / 20, dy = whole.height() / 20;
            target = whole.adjusted(dx, dy, -dx, -dy);
        }
        chart.renderTo(&painter, target);
    }
    writeWholeFile(fileName, buffer.data());
}

} // namespace

void savePageChart(TForm1 &form, RenderPage page, RenderFormat format, const QString &out,
                   const std::optional<QSize> &size)
{
    form.PageControl1->setCurrentIndex(int(page));
    form.FormResize();
    ChartView *chart = pageChart(form, page);
    if (size)
        chart->resize(*size);
    switch (format) {
    case RenderFormat::Bmp: {
        QString error;
        if (!chart->saveBitmap(out, &error))
            throw BatchError("Cannot write file \"" + QFileInfo(out).fileName().toStdString() + "\". " +
                             error.toStdString());
        break;
    }
    case RenderFormat::Png:
        savePng(*chart, out);
        break;
    case RenderFormat::Pdf:
        savePdf(*chart, page, out);
        break;
    }
}

int renderProject(const RenderRequest &request)
{
    const ProjectReplay replay = readProjectFile(localPath(request.project));
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        startGui();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        throw BatchError("render needs the program's GUI application");

    TForm1 form;
    auto owned = std::make_unique<BatchDialogs>();
    BatchDialogs *dialogs = owned.get();
    form.setDialogService(std::move(owned));
    form.show(); // on the offscreen platform: laid out as on a screen, never seen

    // The project was checked above, so a bad file gets the reader's message
    // before any window exists.  The window then opens it as "Open project"
    // does: the file read and checked, the table put in place, the
    // constructions replayed by pressing the pages' buttons.
    (void)replay;
    form.openProject(request.project);
    QCoreApplication::processEvents(); // messages queued by the replay's handlers
    if (!dialogs->errors.isEmpty())
        throw BatchError(dialogs->errors.join(QLatin1Char('\n')).toStdString());

    savePageChart(form, request.page, request.format, request.out, request.size);
    return ExitOk;
}

} // namespace velmora::batch
