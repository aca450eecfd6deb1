// Saving the shown chart as a picture and printing it.
#include "main/main_window.h"

#include "main/picture_page.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabWidget>

namespace velmora {

void TForm1::SaveToBitmapActionExecute()
{
    // The dialog shows on every page, also where nothing is saved.
    const std::optional<FileDialogAnswer> answer = dialogs().saveFile(this, SaveDialog1);
    if (!answer || answer->fileName.isEmpty())
        return;
    SaveDialog1.filterIndex = answer->filterIndex;
    SaveDialog1.directory = QFileInfo(answer->fileName).absolutePath();
    rememberFolder(FileFolder::Pictures, answer->fileName);

    const std::optional<PagePicture> target = pagePicture(*this, PageControl1->currentIndex());
    if (!target)
        return;
    // A name with a picture's extension keeps it and its format.
    const PictureFile file = pictureFile(answer->fileName, target->suffix, answer->filterIndex);
    // The dialog asked about the name it returned; a name that got a suffix
    // or an extension since is asked about here.
    if (file.fileName != answer->fileName && QFileInfo::exists(file.fileName) &&
        !dialogs().question(
            this, tr("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(file.fileName))))
        return;
    QString error;
    if (!writePicture(target->picture, file.fileName, file.format, target->margin, &error))
        dialogs().error(
            this, tr("The picture could not be saved to %1:\n%2").arg(QDir::toNativeSeparators(file.fileName), error));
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
    const std::optional<PagePicture> target = pagePicture(*this, PageControl1->currentIndex());
    if (!target)
        return;
    QPrinter *printer = currentPrinter();
    if (!printer) {
        dialogs().error(this, tr("No printer is installed."));
        return;
    }
    // What a running animation has drawn so far is printed; the run goes on.
    QString error;
    if (!printPicture(target->picture, *printer, target->margin, &error))
        dialogs().error(this, error);
}

} // namespace velmora
