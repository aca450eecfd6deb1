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
#include <QElapsedTimer>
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
    const ProjectContent content{m_state.Table,
                                 m_state.TableCols,
                                 m_state.TableRows,
                                 m_state.History,
                                 phaseSettings(m_state.PhaseBuilt, m_state.PhaseColumn, m_state.PhaseSmoothing,
                                               m_state.PhaseDegree),
                                 pseudoSettings(m_state.PseudoBuilt, m_state.PseudoColumnX, m_state.PseudoColumnY,
                                                m_state.PseudoSmoothing, m_state.PseudoDegree)};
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
    QAction *save = action(QStringLiteral("SaveProjectAction"));
    if (!save->isEnabled())
        return;
    save->setEnabled(false);
    if (m_state.ProjectFileName.empty()) {
        SaveProjectasActionExecute();
        return;
    }
    // What could not be saved can still be saved later.
    if (!writeProject(QString::fromStdString(m_state.ProjectFileName)))
        save->setEnabled(true);
}

void TForm1::SaveProjectasActionExecute()
{
    if (!action(QStringLiteral("SaveProjectasAction"))->isEnabled())
        return;
    const std::optional<FileDialogAnswer> answer = dialogs().saveFile(this, SaveDialog2);
    if (!answer || answer->fileName.isEmpty())
        return;
    SaveDialog2.directory = QFileInfo(answer->fileName).absolutePath();
    if (writeProject(answer->fileName)) {
        m_state.ProjectFileName = answer->fileName.toStdString();
        return;
    }
    // A failed save leaves the project name as it was, and the work can
    // still be saved.
    action(QStringLiteral("SaveProjectAction"))->setEnabled(true);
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
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<ProgressDialog> progress;
        const QString name = QFileInfo(fileName).fileName();
        const ReadProgress report = [&](std::uint64_t done, std::uint64_t total) {
            if (!progress) {
                if (clock.elapsed() < m_progressDelayMs)
                    return true;
                progress = dialogs().progress(this, OpenDialog2.title, tr("Reading %1 ...").arg(name));
            }
            return progress->update(done, total);
        };
        replay = readProjectFile(localPath(fileName), currentNumberSyntax(), report);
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
    action(QStringLiteral("RedoAction"))->setEnabled(false);
    // A failing construction's message box must not start another open
    // while the replay is half done.
    OpenProjPostr(replay);
    m_opening = false;

    m_state.ProjectFileName = fileName.toStdString();
    setWindowTitle(QStringLiteral("VELMORA - ") + QFileInfo(fileName).fileName());
    enableConstructButtons();
    action(QStringLiteral("SaveProjectasAction"))->setEnabled(true);
    action(QStringLiteral("SaveProjectAction"))->setEnabled(false); // the replay's constructions enabled it
    action(QStringLiteral("RedoAction"))->setEnabled(false);
    return true;
}

bool TForm1::OpenProjPostr(ProjectReplay &replay)
{
    // The table gives way as on opening a data base, whatever was loaded
    // before (a demonstration's sample table too); portraits built on the
    // old table are forgotten.
    replaceTable(LoadedTable{std::move(replay.table), replay.TableRows, replay.TableCols});
    if (m_state.SeriesNo != 0)
        TabSheet2->ClearActionExecute();
    m_state.History.clear(); // the replayed constructions record themselves again
    m_state.DataLoaded = true;
    m_state.PhaseBuilt = false;
    m_state.PseudoBuilt = false;
    ClearC2C3();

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
        switch (record.smoothing) {
        case 1:
            schedule.RadioButton3->setChecked(true);
            break;
        case 2:
            schedule.RadioButton1->setChecked(true);
            if (record.derivative == 1)
                schedule.CheckBox5->setChecked(true);
            break;
        case 3:
            schedule.RadioButton2->setChecked(true);
            if (record.derivative == 1)
                schedule.CheckBox5->setChecked(true);
            break;
        default:
            break; // the smoothing stays as it is
        }
        schedule.ComboBox1->setCurrentIndex(int(record.column));
        const int before = m_state.SeriesNo;
        schedule.consGraph->click();
        if (m_state.SeriesNo != before + 1)
            return false;
    }

    if (replay.phase) {
        const ReplayPhase &p = *replay.phase;
        phase.ComboBox2->setCurrentIndex(int(p.column));
        if (p.smoothing == 1) {
            phase.RadioButton4->setChecked(true);
            setDegree(phase.UpDown3, phase.Label13, p.degree, p.degreeText);
        } else if (p.smoothing == 2) {
            phase.RadioButton5->setChecked(true);
            setDegreeText(phase.UpDown3, phase.Label13, p.degreeText); // kept for the next save
        }
        phase.Button5->click();
        if (!m_state.PhaseBuilt)
            return false;
    } else {
        selectSecondItem(phase.ComboBox2);
    }

    if (replay.pseudo) {
        const ReplayPseudo &p = *replay.pseudo;
        pseudo.ComboBox3->setCurrentIndex(int(p.columnX));
        pseudo.ComboBox4->setCurrentIndex(int(p.columnY));
        if (p.smoothing == 1) {
            pseudo.RadioButton6->setChecked(true);
            setDegree(pseudo.UpDown1, pseudo.Label15, p.degree, p.degreeText);
        } else if (p.smoothing == 2) {
            pseudo.RadioButton7->setChecked(true);
            setDegreeText(pseudo.UpDown1, pseudo.Label15, p.degreeText); // kept for the next save
        }
        pseudo.Button6->click();
        if (!m_state.PseudoBuilt)
            return false;
    } else {
        selectSecondItem(pseudo.ComboBox3);
        selectSecondItem(pseudo.ComboBox4);
    }
    return true;
}

} // namespace velmora
