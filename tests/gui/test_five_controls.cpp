// The "5 Schedules" page's run controls and small handlers: Stop and Start
// in both languages, Abort, the label clicks' message, the smoothing choices,
// fat lines, the speed slider, the degree label, and the timers driving the
// steps through the page's clock.
#include "common/test_registry.h"
#include "gui/test_five_fixture.h"

#include "main/up_down.h"

#include <QCheckBox>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

using namespace velmora;
using velmora::test::FiveFixture;

namespace {

// QLabel paints its text with the WindowText role of its palette, so the colour can be compared
// without showing or rendering the window.
QColor textColor(const QLabel *label) { return label->palette().color(QPalette::WindowText); }

} // namespace

// Qt Test runs each private slot as a test, once for every row of the slot with the same name plus
// "_data". All tests share the one fixture, but each opens its own window through it, so no run,
// caption or slider position carries over. Most tests call Timer4Timer or Timer5Timer by hand,
// which makes the number of steps exact. The last two let the real timers fire, first against a
// scripted time and then against the real clock.
class FiveControlsTest : public QObject {
    Q_OBJECT

    FiveFixture f;

    // Leaves a run under way with columns 1 to 5 in charts 1 to 5. The smoothing must be chosen
    // before the construct click, because it decides which timer drives the run: Timer5 for
    // Spline, Timer4 otherwise.
    void startEleven(FiveFixture::Smoothing s = FiveFixture::No, const char *file = "five_eleven.ksdb")
    {
        QVERIFY(f.open(file));
        f.smoothing(s);
        f.choose({1, 2, 3, 4, 5});
        f.construct();
        QVERIFY(f.page()->runActive());
    }

private slots:
    // Runs after every data row. Destroying the window takes its timers with it, so a run left
    // unfinished cannot tick into the next test.
    void cleanup() { f.form.reset(); }

    void stopTwiceResumes_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("paused");
        QTest::newRow("English") << "Stop"
                                 << "Start";
        QTest::newRow("Russian") << QString::fromUtf8("Пауза") << QString::fromUtf8("Возобн.");
        // A caption from neither language is left as it is, but the click must still pause and
        // resume. The pause state therefore cannot be read from the button's text.
        QTest::newRow("another caption stays") << "Halt"
                                               << "Halt";
    }
    void stopTwiceResumes()
    {
        QFETCH(QString, caption);
        QFETCH(QString, paused);
        startEleven();
        QPushButton *stop = f.page()->stopButton();
        stop->setText(caption);
        // Each direct call draws one point per chart, so three calls leave 3 points. The call
        // after resuming must make 4, which shows that the pause neither lost nor repeated a step.
        for (int t = 0; t < 3; ++t)
            f.page()->Timer4Timer();

        QTest::mouseClick(stop, Qt::LeftButton);
        QCOMPARE(stop->text(), paused);
        QVERIFY(!f.page()->Timer4->isActive());
        QVERIFY(f.page()->clock().isPaused());
        // A paused run still counts as active, both for the page and for the whole form, and it
        // can still be aborted.
        QVERIFY(f.page()->runActive());
        QVERIFY(f.page()->abortButton()->isEnabled());
        QVERIFY(f.form->runInProgress());

        QTest::mouseClick(stop, Qt::LeftButton);
        QCOMPARE(stop->text(), caption);
        QVERIFY(f.page()->Timer4->isActive());
        QVERIFY(f.page()->clock().isRunning());
        // The run goes on from where it stood.
        f.page()->Timer4Timer();
        QCOMPARE(f.points(1), std::size_t(4));
        QCOMPARE(f.ui()->Label20->text(), QStringLiteral("T= 1 s."));
    }

    void stopPausesTheSplineTimer()
    {
        startEleven(FiveFixture::Spline);
        f.page()->Button10Click();
        // Both timers are checked each time because resuming has to restart the one that was
        // stopped. Starting Timer4 here would step a Spline run through the wrong handler.
        QVERIFY(!f.page()->Timer5->isActive());
        QVERIFY(!f.page()->Timer4->isActive());
        f.page()->Button10Click();
        QVERIFY(f.page()->Timer5->isActive());
        QVERIFY(!f.page()->Timer4->isActive());
    }

    void abortWhilePaused_data()
    {
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("after");
        QTest::newRow("No, English") << int(FiveFixture::No) << "Stop"
                                     << "Stop";
        // The click before the abort turns this caption into "Возобн.", so finding "Пауза"
        // afterwards means the abort restored the running caption.
        QTest::newRow("Spline, Russian") << int(FiveFixture::Spline) << QString::fromUtf8("Пауза")
                                         << QString::fromUtf8("Пауза");
        QTest::newRow("LSM, another caption") << int(FiveFixture::Lsm) << "Halt"
                                              << "Halt";
    }
    void abortWhilePaused()
    {
        QFETCH(int, smoothing);
        QFETCH(QString, caption);
        QFETCH(QString, after);
        startEleven(FiveFixture::Smoothing(smoothing));
        f.ui()->UpDown4->setPosition(3);
        QPushButton *stop = f.page()->stopButton();
        stop->setText(caption);
        for (int t = 0; t < 3; ++t)
            FiveFixture::Smoothing(smoothing) == FiveFixture::Spline ? f.page()->Timer5Timer()
                                                                     : f.page()->Timer4Timer();
        // Points and progress must be above zero at this stage, or the zero checks after the abort
        // would pass without anything having been cleared.
        QVERIFY(f.points(3) > 0);
        QVERIFY(f.ui()->ProgressBar4->value() > 0);
        QTest::mouseClick(stop, Qt::LeftButton); // paused

        QTest::mouseClick(f.page()->abortButton(), Qt::LeftButton);
        QCOMPARE(stop->text(), after);
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(f.points(k), std::size_t(0));
            QVERIFY(f.page()->nameLabel(k)->text().isEmpty());
            QVERIFY(f.page()->maximumLabel(k)->text().isEmpty());
        }
        QCOMPARE(f.ui()->Label20->text(), QStringLiteral("T= 0 s."));
        QCOMPARE(f.ui()->ProgressBar4->value(), 0);
        QVERIFY(!f.page()->runActive());
        QVERIFY(!f.form->runInProgress());
        QVERIFY(!f.page()->Timer4->isActive());
        QVERIFY(!f.page()->Timer5->isActive());
        QVERIFY(!f.page()->clock().isActive());
        QVERIFY(!stop->isEnabled());
        QVERIFY(!f.page()->abortButton()->isEnabled());
        // The construct buttons of all four pages must be usable again, not just this page's. The
        // object name in the failure message tells which one stayed disabled.
        for (QPushButton *b : f.constructButtons())
            QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
        // Stop pressed from code after the abort starts nothing.
        f.page()->Button10Click();
        QVERIFY(!f.page()->Timer4->isActive());
        QVERIFY(!f.page()->Timer5->isActive());
    }

    // Either label of a pair shows the pair's message.
    void labelClick_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("message");
        const char *names[] = {"rise", "fall", "wave", "flat", "neg"};
        // Entry k holds the two labels of chart k + 1 and lines up with names[k] and maxima[k].
        // For k = 2, Label26 and Label27 both expect "wave\n\rwave max = 2.992". The line break is
        // "\n\r" in that order, and the comparison is exact.
        const char *labels[][2] = {{"Label6", "Label7"},
                                   {"Label24", "Label25"},
                                   {"Label26", "Label27"},
                                   {"Label28", "Label29"},
                                   {"Label30", "Label31"}};
        const char *maxima[] = {"10", "5", "2.992", "2", "0"};
        for (int k = 0; k < 5; ++k) {
            const QString name = QString::fromLatin1(names[k]);
            for (const char *label : labels[k])
                QTest::newRow(label) << QString::fromLatin1(label) << true
                                     << name + "\n\r" + name + " max = " + QString::fromLatin1(maxima[k]);
        }
        // With no run built, the name and the maximum are empty, but the fixed parts of the
        // message are still shown.
        QTest::newRow("Label25, empty") << "Label25" << false << "\n\r max = ";
        QTest::newRow("Label30, empty") << "Label30" << false << "\n\r max = ";
    }
    void labelClick()
    {
        QFETCH(QString, label);
        QFETCH(bool, built);
        QFETCH(QString, message);
        if (built) {
            startEleven();
            // Eleven steps draw all eleven points of the unsmoothed run.
            for (int t = 0; t < 11; ++t)
                f.page()->Timer4Timer();
        } else {
            QVERIFY(f.open("five_eleven.ksdb"));
        }
        // The label is looked up by object name, so renaming it in the form makes the lookup
        // return null and fails the check below.
        auto *target = f.page()->findChild<QLabel *>(label);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(f.dialogs->log->informations, QStringList{message});
        // Another button does not open the message.
        QTest::mouseClick(target, Qt::RightButton);
        QCOMPARE(f.dialogs->log->informations.size(), 1);
    }

    void smoothingChoices()
    {
        QVERIFY(f.open("five_eleven.ksdb"));
        const QColor grey(128, 128, 128), black(Qt::black);
        UpDown *upDown = f.ui()->UpDown4;
        QVERIFY(upDown->isEnabled());
        QCOMPARE(textColor(f.ui()->Label17), black);

        struct Case {
            QRadioButton *button;
            bool upDownEnabled;
            QColor color;
        };
        // The order alternates between choices that disable the spinner and RadioButton9, which
        // enables it. As the spinner starts enabled, every step has to flip the state, and a
        // handler that did nothing would be caught at once.
        for (const Case &c : {Case{f.ui()->RadioButton8, false, grey}, Case{f.ui()->RadioButton9, true, black},
                              Case{f.ui()->RadioButton10, false, grey}, Case{f.ui()->RadioButton9, true, black}}) {
            c.button->setChecked(true); // from code, as a click
            QCOMPARE(upDown->isEnabled(), c.upDownEnabled);
            QCOMPARE(textColor(f.ui()->Label17), c.color);
            QCOMPARE(textColor(f.ui()->Label19), c.color);
        }
    }

    void fatLines()
    {
        QVERIFY(f.open("five_eleven.ksdb"));
        f.ui()->CheckBox11->setChecked(true);
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(f.page()->chart(k)->lineWidth(0), 2);
            QCOMPARE(f.page()->chart(k)->lineWidth(1), 1); // the further series stay thin
        }
        f.ui()->CheckBox11->setChecked(false);
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(f.page()->chart(k)->lineWidth(0), 1);
    }

    void speedSlider()
    {
        startEleven();
        QCOMPARE(f.ui()->Label21->text(), QStringLiteral("50 ms/p"));
        QCOMPARE(f.page()->Timer4->interval(), 50);
        QCOMPARE(f.page()->clock().msPerStep(), 50);
        f.ui()->TrackBar4->setValue(7);
        QCOMPARE(f.ui()->Label21->text(), QStringLiteral("7 ms/p"));
        QCOMPARE(f.page()->Timer4->interval(), 7);
        // Both timers and the clock take the new speed, although just one timer drives the current
        // run. The clock must agree with the timers because it works out how many steps are due.
        QCOMPARE(f.page()->Timer5->interval(), 7);
        QCOMPARE(f.page()->clock().msPerStep(), 7);
        // Changing the speed in the middle of a run must not stop it.
        QVERIFY(f.page()->Timer4->isActive());
        f.ui()->TrackBar4->setValue(1);
        QCOMPARE(f.ui()->Label21->text(), QStringLiteral("1 ms/p"));
        QCOMPARE(f.page()->Timer4->interval(), 1);
    }

    void degreeLabelShowsSpinner()
    {
        QVERIFY(f.open("five_eleven.ksdb"));
        UpDown *upDown = f.ui()->UpDown4;
        QCOMPARE(f.ui()->Label19->text(), QStringLiteral("7"));
        upDown->setPosition(3);
        QCOMPARE(f.ui()->Label19->text(), QStringLiteral("3"));
        auto *up = upDown->findChild<QToolButton *>(QStringLiteral("up"));
        QVERIFY(up);
        QTest::mouseClick(up, Qt::LeftButton);
        QCOMPARE(upDown->position(), 4);
        QCOMPARE(f.ui()->Label19->text(), QStringLiteral("4"));
        upDown->setPosition(10);
        // Calling the handler directly must leave the label showing the spinner's current
        // position.
        f.page()->UpDown4MouseDown();
        QCOMPARE(f.ui()->Label19->text(), QStringLiteral("10"));
    }

    // A timeout performs as many steps as the clock says are due.
    void timeoutPerformsTheDueSteps_data()
    {
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<std::size_t>("points");
        // The slider is set to 100 ms a step, so 500 ms makes 5 steps due. In the next row 5000 ms
        // makes 50 due, but the run stops at its 11 points. A Spline step draws 50 points, so 300
        // ms gives 3 * 50 = 150.
        QTest::newRow("No, 5 steps due") << int(FiveFixture::No) << qint64(500) << std::size_t(5);
        QTest::newRow("No, more due than the run has") << int(FiveFixture::No) << qint64(5000) << std::size_t(11);
        QTest::newRow("Spline, 3 steps due") << int(FiveFixture::Spline) << qint64(300) << std::size_t(150);
    }
    void timeoutPerformsTheDueSteps()
    {
        QFETCH(int, smoothing);
        QFETCH(qint64, elapsed);
        QFETCH(std::size_t, points);
        QVERIFY(f.open("five_eleven.ksdb"));
        // The time is held by shared pointer because the page's clock keeps the lambda until
        // cleanup destroys the window, after this function and its locals are gone. It is
        // installed before the run starts, so the run begins at 1000 and stands still until the
        // test moves it.
        auto now = std::make_shared<qint64>(1000);
        f.page()->clock().setTimeSource([now] { return *now; });
        f.ui()->TrackBar4->setValue(100);
        f.smoothing(FiveFixture::Smoothing(smoothing));
        f.choose({1, 2, 3, 4, 5});
        f.construct();
        QTimer *timer = FiveFixture::Smoothing(smoothing) == FiveFixture::Spline ? f.page()->Timer5 : f.page()->Timer4;
        QVERIFY(timer->isActive());
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);
        // A hidden chart skips its redraws until shown: show the window.
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        // Taken once the window is exposed, so that redraws caused by showing it are not mistaken
        // for the one expected after the steps.
        const int replots = f.page()->chart(1)->replotCount();
        *now += elapsed;
        QSignalSpy timeouts(timer, &QTimer::timeout);
        // One real timeout has to catch up on all the due steps. The scripted time then stays put,
        // so later timeouts find nothing more to do and the counts below are stable.
        QVERIFY(timeouts.wait(2000));
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(f.points(k), points);
        // With 11 points the run has reached its length and must have ended; with 5 it must still
        // be active.
        QCOMPARE(f.page()->runActive(), points < f.page()->runLength());
        // The charts are redrawn afterwards, coalesced.
        QTRY_VERIFY(f.page()->chart(1)->replotCount() > replots);
    }

    // The real timer and clock at 1 ms a step finish a short run.
    void realTimerFinishes_data()
    {
        QTest::addColumn<int>("smoothing");
        QTest::addColumn<std::size_t>("points");
        QTest::newRow("No") << int(FiveFixture::No) << std::size_t(11);
        // Eleven table points have ten gaps, and 50 points for each gap make 500.
        QTest::newRow("Spline") << int(FiveFixture::Spline) << std::size_t(500);
    }
    void realTimerFinishes()
    {
        QFETCH(int, smoothing);
        QFETCH(std::size_t, points);
        QVERIFY(f.open("five_eleven.ksdb"));
        f.ui()->TrackBar4->setValue(1);
        f.smoothing(FiveFixture::Smoothing(smoothing));
        f.choose({1, 2, 3, 4, 5});
        f.construct();
        QTRY_VERIFY_WITH_TIMEOUT(!f.page()->runActive(), 10000);
        // The exact counts also guard against a run that never started, which would pass the wait
        // above immediately.
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(f.points(k), points);
        QCOMPARE(f.ui()->ProgressBar4->value(), 0);
        QVERIFY(!f.form->runInProgress());
    }
};

// The class is declared with Q_OBJECT in a .cpp file, so the moc output has to be included after
// it; without that the meta-object code would be missing at link time.
VELMORA_TEST(FiveControlsTest)
#include "test_five_controls.moc"
