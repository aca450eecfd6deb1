#pragma once
// What the window remembers of the user's files between runs: the folder
// each kind of file dialog last used, and the five data bases and five
// projects opened last (newest first).
#include "database/data_base.h"

#include <QList>
#include <QString>

namespace velmora {

enum class FileFolder { DataBases, Projects, Pictures };

// The folder the dialogs of that kind last used, when it still exists;
// the user's home folder otherwise.
QString rememberedFolder(FileFolder kind);
// Remembers the folder of `fileName` (a file chosen in a dialog of that kind).
void rememberFolder(FileFolder kind, const QString &fileName);

enum class RecentList { DataBases, Projects };
inline constexpr int kRecentFileCount = 5;

struct RecentFile {
    QString fileName;                        // absolute
    DataBaseKind kind = DataBaseKind::Excel; // the reader it was opened with (data bases)
};

QList<RecentFile> recentFiles(RecentList list);
// Puts the file first in its list (once), keeping the newest five.
void addRecentFile(RecentList list, const QString &fileName, DataBaseKind kind = DataBaseKind::Excel);
void removeRecentFile(RecentList list, const QString &fileName);

// A file dropped on the window: a project (*.ksp) or a data base.
bool isProjectFileName(const QString &fileName);
// The reader of a data base dropped on the window, by the file's content
// and extension.
DataBaseKind kindOfDroppedFile(const QString &fileName);

} // namespace velmora
