/*
 * Keeps the dialog folders and the recent-file lists in the application settings, reading them
 * afresh on each call and holding nothing in memory between calls. A change to a recent list reads
 * the whole list, edits it and writes it back through store(). Entries are matched by the cleaned
 * absolute path that absolute() produces.
 */
#include "main/file_memory.h"

#include "main/app_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {

QString folderKey(FileFolder kind)
{
    switch (kind) {
    case FileFolder::DataBases:
        return QStringLiteral("folders/dataBases");
    case FileFolder::Projects:
        return QStringLiteral("folders/projects");
    case FileFolder::Pictures:
        break;
    }
    return QStringLiteral("folders/pictures");
}

QString listKey(RecentList list)
{
    return list == RecentList::DataBases ? QStringLiteral("recentDataBases") : QStringLiteral("recentProjects");
}

// cleanPath makes different spellings equal, so "/data/x/../a.ksp" and "/data/a.ksp" count as one
// file. It works on the text alone and does not resolve symbolic links.
QString absolute(const QString &fileName) { return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath()); }

void store(RecentList list, const QList<RecentFile> &files)
{
    const auto settings = appSettings();
    // The old array goes first: writing four entries over five would otherwise leave the fifth
    // one's keys behind in the settings.
    settings->remove(listKey(list));
    settings->beginWriteArray(listKey(list), int(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("file"), files[i].fileName);
        settings->setValue(QStringLiteral("kind"), int(files[i].kind));
    }
    settings->endArray();
}

// Maps a stored number back to the enum without a blind cast, so a value that matches neither Ksdb
// nor Txt falls back to Excel.
DataBaseKind kindOf(int value)
{
    switch (value) {
    case int(DataBaseKind::Ksdb):
        return DataBaseKind::Ksdb;
    case int(DataBaseKind::Txt):
        return DataBaseKind::Txt;
    default:
        return DataBaseKind::Excel;
    }
}

} // namespace

QString rememberedFolder(FileFolder kind)
{
    const QString folder = appSettings()->value(folderKey(kind)).toString();
    // The folder may have been deleted or its drive removed since it was stored.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QDir::homePath();
}

void rememberFolder(FileFolder kind, const QString &fileName)
{
    if (fileName.isEmpty())
        return;
    appSettings()->setValue(folderKey(kind), QFileInfo(fileName).absolutePath());
}

QList<RecentFile> recentFiles(RecentList list)
{
    QList<RecentFile> files;
    const auto settings = appSettings();
    const int count = settings->beginReadArray(listKey(list));
    for (int i = 0; i < count && files.size() < kRecentFileCount; ++i) {
        settings->setArrayIndex(i);
        const QString fileName = settings->value(QStringLiteral("file")).toString();
        // An entry without a name is skipped and does not count towards the limit.
        if (fileName.isEmpty())
            continue;
        files.append(RecentFile{fileName, kindOf(settings->value(QStringLiteral("kind")).toInt())});
    }
    settings->endArray();
    return files;
}

void addRecentFile(RecentList list, const QString &fileName, DataBaseKind kind)
{
    const QString path = absolute(fileName);
    QList<RecentFile> files = recentFiles(list);
    // Removing before prepending moves a known file to the front with its new kind instead of
    // listing it twice.
    files.removeIf([&](const RecentFile &f) { return f.fileName == path; });
    files.prepend(RecentFile{path, kind});
    while (files.size() > kRecentFileCount)
        files.removeLast();
    store(list, files);
}

void removeRecentFile(RecentList list, const QString &fileName)
{
    const QString path = absolute(fileName);
    QList<RecentFile> files = recentFiles(list);
    files.removeIf([&](const RecentFile &f) { return f.fileName == path; });
    store(list, files);
}

bool isProjectFileName(const QString &fileName)
{
    // Only the part after the last dot counts, in any case: "a.old.KSP" is a project.
    return QFileInfo(fileName).suffix().compare(QLatin1String("ksp"), Qt::CaseInsensitive) == 0;
}

DataBaseKind kindOfDroppedFile(const QString &fileName)
{
    return guessDataBaseKind(std::filesystem::path(QFile::encodeName(fileName).toStdString()));
}

} // namespace velmora
