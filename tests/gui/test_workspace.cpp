// The workspace's enabled states of Undo, Redo, Save project and Save project
// as after each kind of event, alone and through the window's actions.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "main/main_window.h"
#include "main/workspace.h"

#include <QAction>
#include <QSignalSpy>
#include <QtTest>

using namespace velmora;

namespace {

// One step of a sequence: an event, or "s<N>" to set SeriesNo to N as a
// construction, an Undo or a run's end leaves it.
void apply(Workspace &w, const QString &step)
{
    // The digit test keeps words such as "saved" and "saveStarted" out of this branch, while "s6"
    // enters it and sets SeriesNo to 6. The size is tested first so that step[1] is not read from
    // a one-letter step.
    if (step.size() > 1 && step[0] == 's' && step[1].isDigit()) {
        w.state().SeriesNo = step.mid(1).toInt();
        // The line above writes the field directly, so this call is what tells the workspace about
        // it. enabledStates() counts one changed signal for such a step, as for the others.
        w.seriesChanged();
    } else if (step == "db")
        w.tableReplaced(Workspace::TableOrigin::DataBase);
    else if (step == "demo")
        w.tableReplaced(Workspace::TableOrigin::Demonstration);
    else if (step == "project")
        w.tableReplaced(Workspace::TableOrigin::Project);
    else if (step == "opened")
        w.projectOpened("/tmp/p.ksp");
    else if (step == "constructed")
        w.constructed();
    else if (step == "undone")
        w.undone();
    else if (step == "redone")
        w.redone();
    else if (step == "runEnded")
        w.scheduleRunEnded();
    else if (step == "cleared")
        w.scheduleCleared();
    else if (step == "saveStarted")
        w.saveStarted();
    else if (step == "saveFailed")
        w.saveFailed();
    else if (step == "saved")
        w.projectSaved("/tmp/p.ksp");
    else if (step == "busy")
        w.setRunBusy(true);
    else if (step == "idle")
        w.setRunBusy(false);
    else
        QFAIL(qPrintable("unknown step " + step));
}

} // namespace

// The table-driven slots work on a bare Workspace and need no window. windowActionsFollow() builds
// the form and checks that its actions show the same states.
class WorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    void enabledStates_data()
    {
        // The steps are separated by blanks and run from left to right on a new Workspace. The
        // four flags are what is expected after the last step, not after each one.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("redo");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("saveAs");
        QTest::newRow("start") << "" << false << false << false << false;
        QTest::newRow("data base opened") << "db" << false << false << false << true;
        QTest::newRow("a construction") << "db s1 constructed" << true << false << true << true;
        QTest::newRow("undo leaves redo") << "db s1 constructed s0 undone" << false << true << true << true;
        // The first three steps leave redo on, as the row above shows. Returning to series 1 with
        // "redone" must use it up, so a second redo is not offered.
        QTest::newRow("redo repeats once")
            << "db s1 constructed s0 undone s1 constructed redone" << true << false << true << true;
        // After "s5 undone" there is a series to redo. Moving to series 6 must turn redo off
        // though no "redone" came, so the state depends on SeriesNo as well as on the last event.
        QTest::newRow("no seventh series to redo") << "db s6 constructed s5 undone s6" << true << false << true << true;
        // At series 1 after an undo both undo and redo would be on. A run hides both but leaves
        // the two save states alone, and the next row shows that they return when it ends.
        QTest::newRow("a run waits") << "db s2 constructed s1 undone busy" << false << false << true << true;
        QTest::newRow("the run's end gives back")
            << "db s2 constructed s1 undone busy idle" << true << true << true << true;
        // Redo is expected on here without an undo: "runEnded" turns it on, and the "constructed"
        // that follows must not turn it off again.
        QTest::newRow("a Schedule run's end") << "db busy s1 idle runEnded constructed" << true << true << true << true;
        QTest::newRow("clear") << "db s3 constructed s2 undone s0 cleared" << false << false << false << true;
        // The clear comes while undo and redo are hidden by the run. When "idle" ends the hiding,
        // the redo left by the earlier undo must not come back.
        QTest::newRow("clear during another run")
            << "db s3 undone busy s0 cleared idle" << false << false << false << true;
        // Save goes off only when "saved" follows "saveStarted". The next two rows hold the other
        // cases: a failed save, and a "saved" without a start, both leave it on.
        QTest::newRow("saved") << "db s1 constructed saveStarted saved" << true << false << false << true;
        QTest::newRow("failed save") << "db s1 constructed saveStarted saveFailed" << true << false << true << true;
        QTest::newRow("save as keeps save") << "db s1 constructed saved" << true << false << true << true;
        // Opening a data base drops redo but leaves save on, since the construction before it was
        // not saved. The demonstration table two rows down turns save off.
        QTest::newRow("new data base forgets redo")
            << "db s1 constructed s0 undone db" << false << false << true << true;
        QTest::newRow("demonstration") << "db constructed demo" << false << false << false << true;
        QTest::newRow("project opened") << "project s1 constructed opened" << true << false << false << true;
    }
    void enabledStates()
    {
        QFETCH(QString, steps);
        Workspace w;
        QSignalSpy changed(&w, &Workspace::changed);
        // Skipping empty parts matters for the "start" row: an empty text would otherwise give one
        // empty step, which apply() does not know.
        const QStringList list = steps.split(' ', Qt::SkipEmptyParts);
        for (const QString &step : list)
            apply(w, step);
        // Each step must emit changed exactly once, even where no flag changes. The spy is made
        // before the first step so that none is missed.
        QCOMPARE(changed.count(), list.size());
        QTEST(w.canUndo(), "undo");
        QTEST(w.canRedo(), "redo");
        QTEST(w.canSaveProject(), "save");
        QTEST(w.canSaveProjectAs(), "saveAs");
    }

    // A new table forgets what the old one had: history, project name,
    // portraits; only the user's own tables are data bases.
    void newTableForgetsTheOldOne_data()
    {
        QTest::addColumn<int>("origin");
        QTest::addColumn<bool>("dataLoaded");
        QTest::newRow("data base") << int(Workspace::TableOrigin::DataBase) << true;
        QTest::newRow("project") << int(Workspace::TableOrigin::Project) << true;
        QTest::newRow("demonstration") << int(Workspace::TableOrigin::Demonstration) << false;
    }
    void newTableForgetsTheOldOne()
    {
        QFETCH(int, origin);
        QFETCH(bool, dataLoaded);
        Workspace w;
        MainState &s = w.state();
        // The flag starts as the opposite of the expected value, and the fields below start
        // filled, so the checks pass only if tableReplaced() really writes them.
        s.DataLoaded = !dataLoaded;
        s.History = {"1", "2", "1", "7"};
        s.ProjectFileName = "/tmp/old.ksp";
        s.PhaseBuilt = true;
        s.PseudoBuilt = true;
        w.tableReplaced(Workspace::TableOrigin(origin));
        QCOMPARE(s.DataLoaded, dataLoaded);
        QVERIFY(s.History.empty());
        QVERIFY(s.ProjectFileName.empty());
        QVERIFY(!s.PhaseBuilt);
        QVERIFY(!s.PseudoBuilt);
        // The name is set after the table is replaced. In the other order tableReplaced() would
        // empty it again.
        w.projectOpened("/tmp/new.ksp");
        QCOMPARE(s.ProjectFileName, std::string("/tmp/new.ksp"));
    }

    // The window's actions follow the workspace, whoever changes it.
    void windowActionsFollow()
    {
        TForm1 form;
        test::installScriptedDialogs(form);
        QVERIFY(!form.SaveProjectasAction->isEnabled());
        form.workspace().tableReplaced(Workspace::TableOrigin::DataBase);
        // SeriesNo is written without seriesChanged(), so it has to be set before constructed(),
        // whose signal brings the actions up to date.
        form.state().SeriesNo = 2;
        form.workspace().constructed();
        QVERIFY(form.UndoAction->isEnabled());
        QVERIFY(form.SaveProjectAction->isEnabled());
        QVERIFY(form.SaveProjectasAction->isEnabled());
        QVERIFY(!form.RedoAction->isEnabled());
        // A run started through the run control must reach the workspace by itself: undo goes off
        // here and comes back after end(), with no direct call to setRunBusy().
        form.runControl().begin(RunControl::Page::Phase);
        QVERIFY(!form.UndoAction->isEnabled());
        form.runControl().end(RunControl::Page::Phase);
        QVERIFY(form.UndoAction->isEnabled());
        // The typed members are the actions of their names.
        QCOMPARE(form.action("UndoAction"), form.UndoAction);
        QCOMPARE(form.action("SSAction"), form.SSAction);
        QCOMPARE(form.action("mwaction"), form.mwaction);
    }
};

VELMORA_TEST(WorkspaceTest)
#include "test_workspace.moc"
