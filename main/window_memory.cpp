// What the window keeps between runs and takes from outside: the recent
// data bases and projects of the File menu, files dropped on the window,
// and the question before closing with work not saved.
#include "main/main_window.h"

#include "main/file_memory.h"

#include <QAction>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace velmora {

namespace {

// The menu shows the whole path, shortened in its middle when it is long.
QString recentItemText(int number, const QString &fileName, const QFontMetrics &metrics)
{
    const QString path = metrics.elidedText(QDir::toNativeSeparators(fileName), Qt::ElideMiddle, 480);
    QString escaped = path;
    // Doubling keeps an ampersand in the path from becoming a mnemonic: item 1 for "R&D" reads "&1
    // R&&D". It follows the shortening, so the width is measured on the visible text and the
    // ellipsis cannot split a pair.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The number is filled in first, so a path that itself contains "%1" is left intact.
    return QStringLiteral("&%1 %2").arg(number).arg(escaped);
}

} // namespace

void TForm1::createRecentMenus()
{
    QMenu *file = menu(QStringLiteral("File1"));
    QAction *before = file->findChild<QAction *>(QStringLiteral("Save1"));
    RecentDataBases1 = new QMenu(tr("Recent data bases"), file);
    RecentDataBases1->setObjectName(QStringLiteral("RecentDataBases1"));
    RecentDataBases1->menuAction()->setObjectName(QStringLiteral("RecentDataBases1Item"));
    RecentProjects1 = new QMenu(tr("Recent projects"), file);
    RecentProjects1->setObjectName(QStringLiteral("RecentProjects1"));
    RecentProjects1->menuAction()->setObjectName(QStringLiteral("RecentProjects1Item"));
    // Both menus go in before the same action, so data bases end up above projects. If Save1 is
    // not found, insertMenu appends them at the end.
    file->insertMenu(before, RecentDataBases1);
    file->insertMenu(before, RecentProjects1);
    refreshRecentMenus();
}

void TForm1::refreshRecentMenus()
{
    const std::pair<QMenu *, RecentList> menus[] = {{RecentDataBases1, RecentList::DataBases},
                                                    {RecentProjects1, RecentList::Projects}};
    for (const auto &[m, list] : menus) {
        // Clearing also deletes the old items, which the menu owns, and their connections go with
        // them.
        m->clear();
        const QList<RecentFile> files = recentFiles(list);
        const QString prefix =
            list == RecentList::DataBases ? QStringLiteral("RecentDataBase") : QStringLiteral("RecentProject");
        for (int i = 0; i < files.size(); ++i) {
            QAction *item = m->addAction(recentItemText(i + 1, files[i].fileName, m->fontMetrics()));
            item->setObjectName(prefix + QString::number(i + 1));
            item->setStatusTip(files[i].fileName);
            item->setToolTip(files[i].fileName);
            // The item remembers its place in the list, not its file, so the menus must be rebuilt
            // whenever a list changes or a click would open a different entry. `list = list` makes
            // a plain copy, since C++17 does not allow capturing a structured binding directly.
            connect(item, &QAction::triggered, this, [this, list = list, i] { openRecentFile(list, i); });
        }
        m->menuAction()->setEnabled(!files.isEmpty());
    }
}

// False means nothing was opened: another open is in progress, the index is outside the list as it
// is now, or the file has gone. Otherwise the result is that of the open itself.
bool TForm1::openRecentFile(RecentList list, int index)
{
    if (m_opening)
        return false;
    const QList<RecentFile> files = recentFiles(list);
    if (index < 0 || index >= files.size())
        return false;
    const RecentFile file = files[index];
    // A stale entry is noticed only when it is chosen. It leaves the list and the menus before the
    // message appears, so the user already sees the corrected menu afterwards.
    if (!QFileInfo(file.fileName).isFile()) {
        removeRecentFile(list, file.fileName);
        refreshRecentMenus();
        dialogs().information(this, tr("The file %1 is no longer there; it is taken off the recent files.")
                                        .arg(QDir::toNativeSeparators(file.fileName)));
        return false;
    }
    if (list == RecentList::Projects)
        return openProject(file.fileName);
    // A data base is reopened with the kind stored beside its name, whereas a dropped file has its
    // kind worked out from the name.
    return openDataBase(file.fileName, file.kind);
}

bool TForm1::openDroppedFile(const QString &fileName)
{
    if (isProjectFileName(fileName))
        return openProject(fileName);
    return openDataBase(fileName, kindOfDroppedFile(fileName));
}

// Returns the one existing local file being dragged, or an empty string as the refusal. Two files
// at once, a web address or a folder are all refused; the enter, move and drop handlers share this
// test.
QString TForm1::droppedFileName(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    const QString fileName = urls.first().toLocalFile();
    return QFileInfo(fileName).isFile() ? fileName : QString();
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_opening && !droppedFileName(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_opening && !droppedFileName(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    // The name is extracted now and captured by value below, because the event and its mime data
    // are gone by the time the queued call runs.
    const QString fileName = droppedFileName(event->mimeData());
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    // The open shows its progress and messages after the drop has ended, so
    // that the program the file came from is not held in the drag.
    QMetaObject::invokeMethod(
        this, [this, fileName] { openDroppedFile(fileName); }, Qt::QueuedConnection);
}

// True lets the window close. Choosing Save closes it only if the save succeeds, so a failed save
// keeps the window and its work.
bool TForm1::mayClose()
{
    // The demonstration's sample is no work of the user's.
    if (!m_workspace.hasUnsavedWork() || !state().DataLoaded)
        return true;
    switch (dialogs().askToSave(this, tr("Save the project?"))) {
    case SaveChoice::DontSave:
        return true;
    case SaveChoice::Cancel:
        return false;
    case SaveChoice::Save:
        break;
    }
    const std::string name = state().ProjectFileName;
    // A table opened without a project has no file name yet, so the outcome of Save as decides
    // whether to close.
    if (name.empty())
        return saveProjectAs();
    // This makes Save project unavailable, so each path below has to report back: projectSaved
    // clears the unsaved mark, while saveFailed makes the action available again and leaves the
    // mark set, so the next close asks once more.
    m_workspace.saveStarted();
    if (writeProject(QString::fromStdString(name))) {
        m_workspace.projectSaved(name);
        return true;
    }
    m_workspace.saveFailed();
    return false;
}

} // namespace velmora
