// The project actions: Save project, Save project as and Open project, and
// the replay that rebuilds the charts of an opened project by setting the
// pages' controls and pressing their Construct buttons.
#include "main/message_text.h"
#include "main/main_window.h"

#include "main/charts/chart_view.h"
#include "main/five_schedules_page.h"
#include "main/page_ui.h"
#include "main/phase_page.h"
#include "main/pseudo_phase_page.h"
#include "main/schedule_page.h"
#include "main/up_down.h"
#include "project/project_file.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace velmora {

namespace {

std::filesystem::path localPath(const QString &fileName)
{
    return std::filesystem::path(QFile::encodeName(fileName).toStdString());
}

// Sets a spinner to a degree read from a project and its label to the
// degree's text.  The label always shows the spinner's value: a text that
// names another number (a degree the spinner cannot take) gives way to the
// spinner's own.
void setDegree(UpDown *upDown, QLabel *label, int degree, const std::string &text)
{
    upDown->setPosition(degree);
    const QString shown = QString::fromStdString(text);
    bool ok = false;
    const int value = shown.trimmed().toInt(&ok);
    label->setText(ok && value == upDown->position() ? shown : QString::number(upDown->position()));
}

// The same for a degree line that only a least-squares construction reads:
// a line that is no integer leaves the spinner as it is.
void setDegreeText(UpDown *upDown, QLabel *label, const std::string &text)
{
    bool ok = false;
    const int value = QString::fromStdString(text).trimmed().toInt(&ok);
    if (ok)
        setDegree(upDown, label, value, text);
}

// Item 1 where the selector has one; a one-column table keeps item 0.
void selectSecondItem(QComboBox *box)
{
    if (box->count() > 1)
        box->setCurrentIndex(1);
}

} // namespace

// --- saving ------------------------------------------------------------------------

bool TForm1::writeProject(const QString &fileName)
{
    // The writer reads the table, the history and the portrait settings
    // only: a save during a run leaves the run's cursor and arrays alone.
    const MainState &st = state();
    const ProjectContent content{st.Table,
                                 st.TableCols,
                                 st.TableRows,
                                 st.History,
                                 phaseSettings(st.PhaseBuilt, st.PhaseColumn, st.PhaseSmoothing, st.PhaseDegree),
                                 pseudoSettings(st.PseudoBuilt, st.PseudoColumnX, st.PseudoColumnY,
                                                st.PseudoSmoothing, st.PseudoDegree)};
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
    if (!writeProject(QString::fromStdString(state().ProjectFileName)))
        m_workspace.saveFailed();
}

void TForm1::SaveProjectasActionExecute()
{
    if (!m_workspace.canSaveProjectAs())
        return;
    const std::optional<FileDialogAnswer> answer = dialogs().saveFile(this, SaveDialog2);
    if (!answer || answer->fileName.isEmpty())
        return;
    SaveDialog2.directory = QFileInfo(answer->fileName).absolutePath();
    if (writeProject(answer->fileName)) {
        m_workspace.projectSaved(answer->fileName.toStdString());
        return;
    }
    // A failed save leaves the project name as it was, and the work can
    // still be saved.
    m_workspace.saveFailed();
}

// --- opening -----------------------------------------------------------------------

void TForm1::OpenProjectActionExecute()
{
    if (m_opening)
        return;
    const std::optional<FileDialogAnswer> answer = dialogs().openFile(this, OpenDialog2);
    if (!answer || answer->fileName.isEmpty())
        return;
    OpenDialog2.directory = QFileInfo(answer->fileName).absolutePath();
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
        replay = readProjectFile(localPath(fileName), currentNumberSyntax(), progressReport(OpenDialog2.title, fileName));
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
    enableConstructButtons();
    return true;
}

bool TForm1::OpenProjPostr(ProjectReplay &replay)
{
    // The table gives way as on opening a data base, whatever was loaded
    // before (a demonstration's sample table too); portraits built on the
    // old table are forgotten.
    replaceTable(LoadedTable{std::move(replay.table), replay.TableRows, replay.TableCols},
                 Workspace::TableOrigin::Project);
    if (state().SeriesNo != 0)
        TabSheet2->ClearActionExecute();

    Ui::SchedulePage &schedule = *TabSheet2->ui();
    Ui::PhasePage &phase = *TabSheet3->ui();
    Ui::PseudoPhasePage &pseudo = *TabSheet4->ui();
    // Every replayed construction is drawn at once.
    schedule.CheckBox1->setChecked(false);
    phase.CheckBox2->setChecked(false);
    pseudo.CheckBox3->setChecked(false);

    // A construction that fails (a cell that is not a number, too few values
    // for the degree) has shown its message; the replay stops there and the
    // table stays as the file gave it.
    for (const ReplayRecord &record : replay.records) {
        schedule.CheckBox5->setChecked(false);
        // The degree is set whatever the smoothing: the construction records
        // the label's text, so the history comes back as the file holds it.
        setDegree(schedule.UpDown2, schedule.Label11, record.degree, record.degreeText);
        // A code that is no smoothing leaves the page's smoothing as it is.
        if (record.smoothing) {
            const Smoothing smoothing = *record.smoothing;
            (smoothing == Smoothing::No    ? schedule.RadioButton3
             : smoothing == Smoothing::Lsm ? schedule.RadioButton1
                                           : schedule.RadioButton2)
                ->setChecked(true);
            if (smoothing != Smoothing::No && record.derivative == 1)
                schedule.CheckBox5->setChecked(true);
        }
        schedule.ComboBox1->setCurrentIndex(int(record.column));
        const int before = state().SeriesNo;
        schedule.consGraph->click();
        if (state().SeriesNo != before + 1)
            return false;
    }

    if (replay.phase) {
        const ReplayPhase &p = *replay.phase;
        phase.ComboBox2->setCurrentIndex(int(p.column));
        if (p.smoothing == Smoothing::Lsm) {
            phase.RadioButton4->setChecked(true);
            setDegree(phase.UpDown3, phase.Label13, p.degree, p.degreeText);
        } else if (p.smoothing == Smoothing::Spline) {
            phase.RadioButton5->setChecked(true);
            setDegreeText(phase.UpDown3, phase.Label13, p.degreeText); // kept for the next save
        }
        phase.Button5->click();
        if (!state().PhaseBuilt)
            return false;
    } else {
        selectSecondItem(phase.ComboBox2);
    }

    if (replay.pseudo) {
        const ReplayPseudo &p = *replay.pseudo;
        pseudo.ComboBox3->setCurrentIndex(int(p.columnX));
        pseudo.ComboBox4->setCurrentIndex(int(p.columnY));
        if (p.smoothing == Smoothing::Lsm) {
            pseudo.RadioButton6->setChecked(true);
            setDegree(pseudo.UpDown1, pseudo.Label15, p.degree, p.degreeText);
        } else if (p.smoothing == Smoothing::Spline) {
            pseudo.RadioButton7->setChecked(true);
            setDegreeText(pseudo.UpDown1, pseudo.Label15, p.degreeText); // kept for the next save
        }
        pseudo.Button6->click();
        if (!state().PseudoBuilt)
            return false;
    } else {
        selectSecondItem(pseudo.ComboBox3);
        selectSecondItem(pseudo.ComboBox4);
    }
    return true;
}

} // namespace velmora
