// The project actions: Save project, Save project as and Open project, and
// the replay that rebuilds the charts of an opened project by setting the
// pages' controls and pressing their Construct buttons.
#include "main/message_text.h"
#include "main/main_window.h"

#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "project/project_file.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace velmora {

namespace {

std::filesystem::path localPath(const QString &fileName)
{
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

// The settings of a replayed Schedule record.  The degree is set whatever
// the smoothing: the construction records the label's text, so the history
// comes back as the file holds it.  "Derivative" is ticked only with a
// smoothing that has one.
ScheduleSettings scheduleSettings(const ReplayRecord &record)
{
    ScheduleSettings s;
    s.column = int(record.column);
    s.smoothing = record.smoothing;
    s.derivative = record.smoothing && *record.smoothing != Smoothing::No && record.derivative == 1;
    s.degree = DegreeSetting{record.degree, QString::fromStdString(record.degreeText)};
    return s;
}

// The settings of a replayed portrait.  With a spline the degree line is
// only kept for the next save: a line that is no integer leaves the spinner
// as it is.
template <class Replay> PortraitSettings portraitSettings(const Replay &p, int columnX, int columnY)
{
    PortraitSettings s;
    s.columnX = columnX;
    s.columnY = columnY;
    s.smoothing = p.smoothing;
    const QString text = QString::fromStdString(p.degreeText);
    if (p.smoothing == Smoothing::Lsm) {
        s.degree = DegreeSetting{p.degree, text};
    } else if (p.smoothing == Smoothing::Spline) {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok)
            s.degree = DegreeSetting{value, text};
    }
    return s;
}

} // namespace

// --- saving ------------------------------------------------------------------------

bool TForm1::writeProject(const QString &fileName)
{
    // The writer reads the table, the history and the portrait settings
    // only: a save during a run leaves the run's cursor and arrays alone.
    const MainState &st = state();
    const ProjectContent content{
        st.Table,
        st.TableCols,
        st.TableRows,
        st.History,
        phaseSettings(st.PhaseBuilt, st.PhaseColumn, st.PhaseSmoothing, st.PhaseDegree),
        pseudoSettings(st.PseudoBuilt, st.PseudoColumnX, st.PseudoColumnY, st.PseudoSmoothing, st.PseudoDegree)};
    try {
        writeProjectFile(localPath(fileName), content);
    } catch (const std::exception &e) {
        dialogs().error(this, errorText(e));
        return false;
    }
    return true;
}

void TForm1::SaveProjectActionExecute()
{
    if (!m_workspace.canSaveProject())
        return;
    m_workspace.saveStarted();
    if (state().ProjectFileName.empty()) {
        SaveProjectasActionExecute();
        return;
    }
    const std::string name = state().ProjectFileName;
    if (writeProject(QString::fromStdString(name)))
        m_workspace.projectSaved(name);
    else
        m_workspace.saveFailed();
}

void TForm1::SaveProjectasActionExecute() { saveProjectAs(); }

bool TForm1::saveProjectAs()
{
    if (!m_workspace.canSaveProjectAs())
        return false;
    const std::optional<FileDialogAnswer> answer = dialogs().saveFile(this, SaveDialog2);
    if (!answer || answer->fileName.isEmpty())
        return false;
    SaveDialog2.directory = QFileInfo(answer->fileName).absolutePath();
    OpenDialog2.directory = SaveDialog2.directory;
    rememberFolder(FileFolder::Projects, answer->fileName);
    if (writeProject(answer->fileName)) {
        m_workspace.projectSaved(answer->fileName.toStdString());
        addRecentFile(RecentList::Projects, answer->fileName);
        refreshRecentMenus();
        return true;
    }
    // A failed save leaves the project name as it was, and the work can
    // still be saved.
    m_workspace.saveFailed();
    return false;
}

// --- opening -----------------------------------------------------------------------

void TForm1::OpenProjectActionExecute()
{
    if (m_opening)
        return;
    const std::optional<FileDialogAnswer> answer = dialogs().openFile(this, OpenDialog2);
    if (!answer || answer->fileName.isEmpty())
        return;
    openProject(answer->fileName);
}

bool TForm1::openProject(const QString &fileName)
{
    if (m_opening)
        return false;
    // The whole file is read and checked before anything changes.
    m_opening = true;
    ProjectReplay replay;
    try {
        replay =
            readProjectFile(localPath(fileName), currentNumberSyntax(), progressReport(OpenDialog2.title, fileName));
    } catch (const ReadCancelled &) {
        m_opening = false;
        return false;
    } catch (const std::exception &e) {
        m_opening = false;
        dialogs().error(this, errorText(e));
        return false;
    }

    // Nothing of the old table keeps animating over the new one.
    abortRun();
    // A failing construction's message box must not start another open
    // while the replay is half done.
    OpenProjPostr(replay);
    m_opening = false;

    m_workspace.projectOpened(fileName.toStdString());
    setWindowTitle(QStringLiteral("VELMORA - ") + QFileInfo(fileName).fileName());
    // Open and Save project as start in its folder from now on, in this run
    // and the next, and it heads the recent projects.
    OpenDialog2.directory = QFileInfo(fileName).absolutePath();
    SaveDialog2.directory = OpenDialog2.directory;
    rememberFolder(FileFolder::Projects, fileName);
    addRecentFile(RecentList::Projects, fileName);
    refreshRecentMenus();
    enableConstructButtons();
    return true;
}

bool TForm1::OpenProjPostr(ProjectReplay &replay)
{
    // The table gives way as on opening a data base, whatever was loaded
    // before (a demonstration's sample table too); portraits built on the
    // old table are forgotten.
    replaceTable(LoadedTable{std::move(replay.table), replay.TableRows, replay.TableCols, {}},
                 Workspace::TableOrigin::Project);
    if (state().SeriesNo != 0)
        TabSheet2->ClearActionExecute();

    // Every replayed construction is drawn at once.
    TabSheet2->setAnimated(false);
    TabSheet3->setAnimated(false);
    TabSheet4->setAnimated(false);

    // A construction that fails (a cell that is not a number, too few values
    // for the degree) has shown its message; the replay stops there and the
    // table stays as the file gave it.
    for (const ReplayRecord &record : replay.records) {
        TabSheet2->applySettings(scheduleSettings(record));
        const int before = state().SeriesNo;
        TabSheet2->construct();
        if (state().SeriesNo != before + 1)
            return false;
    }

    if (replay.phase) {
        const ReplayPhase &p = *replay.phase;
        TabSheet3->applySettings(portraitSettings(p, int(p.column), 0));
        TabSheet3->construct();
        if (!state().PhaseBuilt)
            return false;
    } else {
        TabSheet3->selectSecondColumns();
    }

    if (replay.pseudo) {
        const ReplayPseudo &p = *replay.pseudo;
        TabSheet4->applySettings(portraitSettings(p, int(p.columnX), int(p.columnY)));
        TabSheet4->construct();
        if (!state().PseudoBuilt)
            return false;
    } else {
        TabSheet4->selectSecondColumns();
    }
    return true;
}

} // namespace velmora
