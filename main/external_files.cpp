// Help pages and the sibling tools, started from the executable's folder.
#include "main/main_window.h"

#include "main/schedule_page.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>

namespace velmora {

// Resolves relativeName against m_opener.baseDirectory, or the executable's folder when that is
// empty, then starts it as a program or opens it as a document. The callbacks in m_opener, where
// set, take the place of the real launch.
void TForm1::startFile(const QString &relativeName, bool program)
{
    const QString base =
        m_opener.baseDirectory.isEmpty() ? QCoreApplication::applicationDirPath() : m_opener.baseDirectory;
    const QDir dir(base);
    QString path = dir.filePath(relativeName);
    // The bare name is tried first, then the name with ".exe", so one call serves platforms with
    // and without that suffix.
    if (program && !QFileInfo(path).isFile())
        path = dir.filePath(relativeName + QStringLiteral(".exe"));
    if (!QFileInfo(path).isFile())
        return; // a missing file is ignored without a message
    if (program) {
        if (m_opener.startDetached)
            m_opener.startDetached(path);
        else
            QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
    } else {
        // QUrl::fromLocalFile escapes characters such as the spaces in the help file names, and
        // the path is made absolute so that it does not depend on the working directory.
        const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
        if (m_opener.openUrl)
            m_opener.openUrl(url);
        else
            QDesktopServices::openUrl(url);
    }
}

void TForm1::HelpActionExecute()
{
    // The Russian interface names the Construct button "Построить".
    const bool russian = TabSheet2->consGraphButton()->text() == QStringLiteral("Построить");
    startFile(russian ? QStringLiteral("Help/Rus/KORVANT system help rus.htm")
                      : QStringLiteral("Help/Eng/KORVANT system help eng.htm"),
              false);
}

void TForm1::Converter1Click() { startFile(QStringLiteral("KORVANT_converter"), true); }

void TForm1::Quillmap1Click() { startFile(QStringLiteral("Quillmap"), true); }

} // namespace velmora
