// The project actions: enabled states and captions over a session, the
// dialogs they ask, a save during a run, a save the disk refuses, opening a
// project while a page animates, and opening one after a sample table.
#include "common/test_registry.h"
#include "gui/test_project_fixture.h"

#include "database/data_base.h"
#include "main/five_schedules_page.h"
#include "project/project_file.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Limits the size of the files this process may write, for one scope; a
// write past the limit then fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    // The order matters: the old limit is saved and the signal ignored before the limit drops, so
    // no write in between can end the process with SIGXFSZ. The limit covers the whole process,
    // not just the project file, so keep the scope short.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undone in reverse: the limit goes up first, while SIGXFSZ is still ignored, and only then
    // does the old handler return.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // False when the limit could not be set. A test must check this, or its saves would run
    // without any limit.
    bool ok() const { return m_ok; }

private:
    rlimit m_saved{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

// What the window should show after one step. It is filled by position, so the order of the
// members matters; an empty projectFileName means that no project has a name yet.
struct States {
    bool save, saveAs;
    QString caption;
    std::string projectFileName;
};

// A failing QVERIFY2 returns from this helper only: the test is marked as failed, but the caller
// goes on with its next step. The step text is the failure message and tells which call it was.
void verifyStates(ProjectFixture &f, const States &expected, const char *step)
{
    QVERIFY2(f.action("SaveProjectAction")->isEnabled() == expected.save, step);
    QVERIFY2(f.action("SaveProjectasAction")->isEnabled() == expected.saveAs, step);
    QVERIFY2(f.form->windowTitle() == expected.caption, step);
    QVERIFY2(f.state().ProjectFileName == expected.projectFileName, step);
}

} // namespace

// Each test builds its own ProjectFixture, so no state passes from one test or data row to the
// next. Timer slots are called directly, which makes the number of animation steps exact instead
// of dependent on the event loop.
class ProjectActionsTest : public QObject {
    Q_OBJECT

private slots:
    void statesAndCaptionsOverASession()
    {
        QTemporaryDir dir;
        ProjectFixture f;
        f.create();
        verifyStates(f, {false, false, "VELMORA", ""}, "start");
        QVERIFY(f.open());
        verifyStates(f, {false, true, "VELMORA - projgui_flight.ksdb", ""}, "data base opened");
        f.constructSchedule(1, 'L');
        verifyStates(f, {true, true, "VELMORA - projgui_flight.ksdb", ""}, "schedule");

        // Save with no project name asks for one; cancelled, nothing is written.
        f.dialogs->cancel();
        f.form->SaveProjectActionExecute();
        QCOMPARE(f.dialogs->log->saveRequests.size(), 1);
        const FileDialogRequest request = f.dialogs->log->saveRequests[0];
        QCOMPARE(request.title, QStringLiteral("Save project as"));
        QCOMPARE(request.filter, QStringLiteral("KORVANT system project(*.ksp)|*.ksp"));
        QCOMPARE(request.defaultSuffix, QStringLiteral("ksp"));
        QVERIFY(request.confirmOverwrite);
        // "Save project" goes off here although the dialog was cancelled, whereas "Save project
        // as" below leaves it on. A save that the disk refuses keeps it on too, see
        // failedSaveKeepsTheOldFile.
        verifyStates(f, {false, true, "VELMORA - projgui_flight.ksdb", ""}, "save cancelled");
        QVERIFY(QDir(dir.path()).isEmpty());

        // Save as, confirmed: the name is kept, the caption stays.
        const QString first = dir.filePath("first.ksp");
        f.constructPhase(2, 'S');
        verifyStates(f, {true, true, "VELMORA - projgui_flight.ksdb", ""}, "phase");
        f.saveAs(first);
        verifyStates(f, {true, true, "VELMORA - projgui_flight.ksdb", first.toStdString()}, "save as");
        const QStringList firstLines = fileLines(first);
        // After two leading lines comes the schedule history, four lines per construction and then
        // -1. constructSchedule(1, 'L') gives 1, then 2 for 'L' ('N' is 1, 'S' is 3), 0 for the
        // flag left at false, and the default 7.
        QCOMPARE(firstLines.mid(2, 5), (QStringList{"1", "2", "0", "7", "-1"}));
        // The phase portrait has three lines at a fixed place further down: constructPhase(2, 'S')
        // gives 2, 2, 7. The letters count differently here than in the schedule history, where
        // 'S' is 3.
        QCOMPARE(firstLines.mid(26, 3), (QStringList{"2", "2", "7"}));

        // Save writes to that name without asking.
        f.constructPseudo(1, 3, 'L', 4);
        verifyStates(f, {true, true, "VELMORA - projgui_flight.ksdb", first.toStdString()}, "pseudo-phase");
        f.form->SaveProjectActionExecute();
        // Still two requests, the cancelled one and the one from saveAs: this Save added none.
        QCOMPARE(f.dialogs->log->saveRequests.size(), 2);
        verifyStates(f, {false, true, "VELMORA - projgui_flight.ksdb", first.toStdString()}, "save");
        // The pseudo-phase portrait follows the phase portrait's lines: constructPseudo(1, 3, 'L',
        // 4) gives 1, 3, 1, 4, with 'L' as 1.
        QCOMPARE(fileLines(first).mid(29, 4), (QStringList{"1", "3", "1", "4"}));

        // Clear takes "Save project" away; a construction gives it back.
        f.constructSchedule(2, 'N');
        f.action("ClearAction")->trigger();
        verifyStates(f, {false, true, "VELMORA - projgui_flight.ksdb", first.toStdString()}, "clear");

        // A project opened: named after its file, nothing to save yet.
        ProjectFixture g;
        g.create();
        g.openProject(first);
        QCOMPARE(g.dialogs->log->openRequests.size(), 1);
        QCOMPARE(g.dialogs->log->openRequests[0].title, QStringLiteral("Open project"));
        QCOMPARE(g.dialogs->log->openRequests[0].filter, QStringLiteral("KORVANT system project(*.ksp)|*.ksp"));
        verifyStates(g, {false, true, "VELMORA - first.ksp", first.toStdString()}, "project opened");
        QVERIFY(g.state().DataLoaded);
        QVERIFY(!g.action("RedoAction")->isEnabled());
        QVERIFY(g.action("UndoAction")->isEnabled()); // as the replayed construction left it
        QVERIFY(g.schedule().consGraph->isEnabled());
        QVERIFY(g.phase().Button5->isEnabled());
        QVERIFY(g.pseudo().Button6->isEnabled());
        QVERIFY(g.form->fiveSchedulesPage()->constructButton()->isEnabled());

        // Cancelling the open dialog changes nothing.
        const ChartsPicture shown = g.picture();
        g.dialogs->cancel();
        g.form->OpenProjectActionExecute();
        verifyStates(g, {false, true, "VELMORA - first.ksp", first.toStdString()}, "open cancelled");
        QVERIFY(g.picture() == shown);
        QVERIFY(g.dialogs->log->errors.isEmpty());
    }

    // Saving during a run reads only the table, the history and the settings:
    // the run goes on where it was and ends as it would have.
    void saveDuringARunLeavesItAlone_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("running") << false;
        QTest::newRow("paused") << true;
    }
    void saveDuringARunLeavesItAlone()
    {
        QFETCH(bool, paused);
        QTemporaryDir dir;
        ProjectFixture f;
        QVERIFY(f.open());
        // The last argument starts an animated run instead of drawing the schedule at once.
        f.constructSchedule(1, 'S', 7, false, true);
        SchedulePage *page = f.form->schedulePage();
        QVERIFY(page->runActive());
        for (int i = 0; i < 5; ++i)
            page->Timer1Timer();
        if (paused)
            page->SSActionExecute();
        // Taken after five steps and, in the paused row, after the pause, so that any step made by
        // the save itself would show as a difference.
        const std::size_t cur = f.state().CurIndex, count = f.state().PointCount;
        const std::size_t drawn = f.chart1()->pointCount(0);

        const QString path = dir.filePath("during.ksp");
        f.saveAs(path);
        QVERIFY(f.dialogs->log->errors.isEmpty());
        QCOMPARE(fileLines(path).mid(2, 5), (QStringList{"1", "3", "0", "7", "-1"})); // the running construction
        QCOMPARE(f.state().CurIndex, cur);
        QCOMPARE(f.state().PointCount, count);
        QCOMPARE(f.chart1()->pointCount(0), drawn);
        // A paused run still counts as active; only the timer tells the two states apart.
        QVERIFY(page->runActive());
        QCOMPARE(page->Timer1->isActive(), !paused);

        // The same action that paused the run resumes it.
        if (paused)
            page->SSActionExecute();
        // Starts at the five steps made before the save. The bound of 1000 ends the loop if the
        // run never finishes.
        int ticks = 5;
        while (page->runActive() && ticks < 1000) {
            page->Timer1Timer();
            ++ticks;
        }
        // 21 values have 20 intervals: 5 steps before the save and 15 after it. A step lost or
        // repeated by the save would change this count or the 20 * 49 = 980 points below.
        QCOMPARE(ticks, 20); // one step per interval of the 21 values
        QCOMPARE(f.state().SeriesNo, 1);
        QCOMPARE(f.chart1()->pointCount(0), std::size_t(20 * 49));
    }

    // A save the file system refuses leaves the previous project file byte
    // for byte, says why, and leaves the work savable.
    void failedSaveKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("sizeLimit");
        QTest::newRow("file size limit") << true;
        QTest::newRow("read-only folder") << false;
    }
    void failedSaveKeepsTheOldFile()
    {
        QFETCH(bool, sizeLimit);
        if (!sizeLimit && geteuid() == 0)
            QSKIP("a read-only folder does not stop root");
        QTemporaryDir dir;
        ProjectFixture f;
        QVERIFY(f.open());
        f.constructSchedule(1, 'L');
        const QString path = dir.filePath("kept.ksp");
        f.saveAs(path);
        const QByteArray before = fileBytes(path);
        // Makes sure that the limit of 100 bytes used below is too small for a project file, so
        // the write has to fail.
        QVERIFY(before.size() > 200);
        // Changes the project, so the file kept from before can be told from one written by the
        // failed save.
        f.constructSchedule(2, 'S', 7, true);
        QVERIFY(f.action("SaveProjectAction")->isEnabled());

        const QString other = dir.filePath("other.ksp");
        {
            // Declared outside the branch so that the limit lasts through both saves, and ends
            // with this block, before the last Save needs to write again.
            std::unique_ptr<FileSizeLimit> limit;
            if (sizeLimit) {
                limit = std::make_unique<FileSizeLimit>(100);
                QVERIFY(limit->ok());
            } else {
                // Without write permission on the folder no file can be created or renamed in it.
                // The file kept.ksp stays writable itself, so a save that overwrote it in place
                // would not fail here.
                QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }
            f.form->SaveProjectActionExecute();
            f.saveAs(other); // Save as to another name fails alike
            // Given back before the checks, since a failing check returns at once and the
            // temporary folder could then not be emptied.
            if (!sizeLimit)
                QFile::setPermissions(dir.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        QCOMPARE(f.dialogs->log->errors.size(), 2);
        QVERIFY2(f.dialogs->log->errors[0].startsWith("Cannot save the project to " + path + ": "),
                 qPrintable(f.dialogs->log->errors[0]));
        QVERIFY2(f.dialogs->log->errors[1].startsWith("Cannot save the project to " + other + ": "),
                 qPrintable(f.dialogs->log->errors[1]));
        QCOMPARE(fileBytes(path), before);
        // Hidden files are listed too, so a temporary file left behind by a failed save is found
        // as well as a partial other.ksp.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.ksp"});
        QVERIFY(f.action("SaveProjectAction")->isEnabled());
        // The failed "Save as" must not take over the name: the next Save still goes to kept.ksp.
        QCOMPARE(QString::fromStdString(f.state().ProjectFileName), path);

        // Once the disk takes it again, Save writes the new project.
        f.form->SaveProjectActionExecute();
        QCOMPARE(f.dialogs->log->errors.size(), 2);
        QVERIFY(!f.action("SaveProjectAction")->isEnabled());
        // Both constructions, then the end mark: 1, 2, 0, 7 for (1, 'L') and 2, 3, 1, 7 for (2,
        // 'S', 7, true).
        QCOMPARE(fileLines(path).mid(2, 9), (QStringList{"1", "2", "0", "7", "2", "3", "1", "7", "-1"}));
    }

    // Opening a project while a page animates or is paused aborts that run
    // first: nothing of the old table goes on drawing.
    void openDuringARunAbortsIt_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("paused");
        QTest::newRow("schedule running") << "schedule" << false;
        QTest::newRow("schedule paused") << "schedule" << true;
        QTest::newRow("phase running") << "phase" << false;
        QTest::newRow("pseudo-phase paused") << "pseudo" << true;
        QTest::newRow("5 schedules running") << "five" << false;
    }
    void openDuringARunAbortsIt()
    {
        QFETCH(QString, page);
        QFETCH(bool, paused);
        QTemporaryDir dir;
        const QString path = dir.filePath("replayed.ksp");
        // The reference picture, taken in a window where the project was constructed by hand. It
        // outlives that window, which is closed before the one under test is made.
        ChartsPicture expected;
        {
            ProjectFixture p;
            QVERIFY(p.open("projgui_three.ksdb"));
            p.constructSchedule(1, 'N');
            p.saveAs(path);
            expected = p.picture();
        }

        ProjectFixture f;
        QVERIFY(f.open());
        // Two finished schedules from another data base, so that leftovers of the old table would
        // show in the picture as well as those of the run.
        f.constructSchedule(2, 'L');
        f.constructSchedule(3, 'S');
        if (page == "schedule") {
            f.constructSchedule(1, 'L', 7, false, true);
            f.form->schedulePage()->Timer1Timer();
            if (paused)
                f.form->schedulePage()->SSActionExecute();
        } else if (page == "phase") {
            f.constructPhase(1, 'L', 7, true);
            f.form->phasePage()->Timer2Timer();
        } else if (page == "pseudo") {
            f.constructPseudo(1, 2, 'S', 7, true);
            f.form->pseudoPhasePage()->Timer3Timer();
            f.form->pseudoPhasePage()->Button8Click();
        } else {
            f.form->fiveSchedulesPage()->selector(1)->setCurrentIndex(2);
            QTest::mouseClick(f.form->fiveSchedulesPage()->constructButton(), Qt::LeftButton);
            f.form->fiveSchedulesPage()->Timer4Timer();
        }
        // Holds for the paused rows too; otherwise they would not test the abort.
        QVERIFY(f.form->runInProgress());

        f.openProject(path);
        QVERIFY2(f.dialogs->log->errors.isEmpty(), qPrintable(f.dialogs->log->errors.join('\n')));
        QVERIFY(!f.form->runInProgress());
        for (int n = 1; n <= 5; ++n)
            QVERIFY2(!f.form->timer(n)->isActive(), qPrintable(QString::number(n)));
        QVERIFY(!f.form->schedulePage()->runActive());
        QVERIFY(!f.form->fiveSchedulesPage()->runActive());
        QVERIFY(f.picture() == expected);
        // Only the replayed schedule counts, not the two or three drawn before. Its history is 1,
        // 1, 0, 7, with 'N' as 1.
        QCOMPARE(f.state().SeriesNo, 1);
        QCOMPARE(toQStrings(f.state().History), (QStringList{"1", "1", "0", "7"}));
        QVERIFY(f.action("UndoAction")->isEnabled());
        QVERIFY(!f.action("RedoAction")->isEnabled());
        QVERIFY(f.action("SSAction")->text() == QStringLiteral("Stop"));
        QVERIFY(!f.action("AbortAction")->isEnabled());
        for (QPushButton *b : {f.schedule().consGraph, f.phase().Button5, f.pseudo().Button6,
                               f.form->fiveSchedulesPage()->constructButton()})
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    }

    // After a sample table loaded without a data base (as the demonstration
    // start loads one), a project still replaces the table and the
    // selectors, and its history is its own.
    void openAfterASampleTable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("after.ksp");
        {
            ProjectFixture p;
            QVERIFY(p.open());
            p.constructSchedule(3, 'L', 5, true);
            p.constructPhase(1, 'L', 4);
            p.saveAs(path);
        }
        ProjectFixture f;
        f.create();
        // Loaded with the origin Demonstration, the table can be drawn from, but DataLoaded stays
        // false and constructions leave the history empty, as checked below.
        f.form->replaceTable(
            readDataBase(QFile::encodeName(dataFile("projgui_three.ksdb")).toStdString(), DataBaseKind::Ksdb),
            Workspace::TableOrigin::Demonstration);
        QVERIFY(!f.state().DataLoaded);
        f.constructSchedule(1, 'N');
        f.constructPseudo(1, 2, 'S');
        QVERIFY(f.state().History.empty());

        f.openProject(path);
        QVERIFY2(f.dialogs->log->errors.isEmpty(), qPrintable(f.dialogs->log->errors.join('\n')));
        QVERIFY(f.state().DataLoaded);
        QCOMPARE(f.state().TableCols, std::size_t(4));
        QCOMPARE(f.schedule().ComboBox1->count(), 4);
        QCOMPARE(f.schedule().ComboBox1->itemText(3), QStringLiteral("Pitch"));
        // One entry more than the table has columns: 4 + 1 = 5. The schedule page's box has just
        // the 4.
        QCOMPARE(f.form->fiveSchedulesPage()->selector(1)->count(), 5);
        QCOMPARE(f.state().SeriesNo, 1);
        // From constructSchedule(3, 'L', 5, true) alone. The phase portrait is not part of this
        // history; PhaseBuilt shows that it was replayed.
        QCOMPARE(toQStrings(f.state().History), (QStringList{"3", "2", "1", "5"}));
        QVERIFY(f.state().PhaseBuilt);
        QVERIFY(!f.state().PseudoBuilt); // the sample table's portrait is forgotten
        QCOMPARE(f.form->pseudoPhasePage()->Chart3()->pointCount(PseudoPhasePage::LineSeries1), std::size_t(0));
        // Chart series count from 0, so with SeriesNo at 1 the second series must be empty.
        QCOMPARE(f.chart1()->pointCount(1), std::size_t(0));
    }
};

VELMORA_TEST(ProjectActionsTest)
#include "test_project_actions.moc"
