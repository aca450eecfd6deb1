// render: the project goes through the main window's own replay; the page's
// picture is the one "Save as a picture" writes.
#include "batch/render.h"
#include "batch/batch_core.h"

#include "main/dialog_service.h"
#include "main/main_window.h"
#include "main/picture_page.h"
#include "project/project_file.h"

#include <QApplication>
#include <QFileInfo>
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

PictureFormat pictureFormat(RenderFormat format)
{
    switch (format) {
    case RenderFormat::Png:
        return PictureFormat::Png;
    case RenderFormat::Pdf:
        return PictureFormat::Pdf;
    case RenderFormat::Bmp:
        break;
    }
    return PictureFormat::Bmp;
}

} // namespace

void savePageChart(TForm1 &form, RenderPage page, RenderFormat format, const QString &out,
                   const std::optional<QSize> &size)
{
    form.PageControl1->setCurrentIndex(int(page));
    form.FormResize();
    QString error;
    if (!savePagePicture(form, int(page), out, pictureFormat(format), &error, size.value_or(QSize())))
        throw BatchError("Cannot write file \"" + QFileInfo(out).fileName().toStdString() + "\". " +
                         error.toStdString());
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
