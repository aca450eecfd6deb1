// The Russian interface: the translation chosen by the locale, every window
// and page with no English text left, the captions the handlers go by, and
// the readers' messages shown in Russian.
#include "common/test_registry.h"
#include "gui/scripted_dialogs.h"

#include "app/about_box.h"
#include "app/demo_window.h"
#include "app/management_window.h"
#include "app/options_window.h"
#include "app/start_window.h"
#include "app/window_look.h"
#include "main/dialog_service.h"
#include "main/main_window.h"
#include "main/message_text.h"
#include "main/schedule_page.h"
#include "main/five_schedules_page.h"
#include "main/pseudo_phase_page.h"
#include "main/phase_page.h"
#include "main/translation.h"
#include "database/read_messages.h"
#include "numeric/cm.h"
#include "numeric/lsm.h"
#include "project/project_file.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using Raise = std::function<void()>;
// QTest keeps each table cell in a QVariant, and the macro makes the function type known to it for
// addColumn and QFETCH. It must stand at global scope, outside the unnamed namespace below, and
// ahead of the first use.
Q_DECLARE_METATYPE(Raise)

using namespace velmora;

namespace {

// The language the tests below take for granted. A test that switches to another one installs this
// again as its last step.
const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// What may stay in Latin letters in the Russian interface: the product and
// system names, the tools' names, the sample table's column names (X1 ..
// X6), the axis letters of the pseudo-phase page ("X - ", "Y - ") and of the
// time label ("T= 0 с.", "t"), and the derivative's "d(X1)".  Everything else
// in Latin letters is a text left untranslated (names of formats and
// products stay as they are).
bool leftInEnglish(QString text)
{
    // A tab parts the caption from the keys: of "Открыть\tCtrl+O" only "Открыть" is judged,
    // otherwise "Ctrl" would count as English.
    text = text.section(QLatin1Char('\t'), 0, 0); // a menu item's shortcut keys
    // The mnemonic mark goes before the words are matched, since it would split a permitted name:
    // "E&xcel" has to become "Excel" first.
    text.remove(QLatin1Char('&'));
    // The word boundaries keep a permitted letter from excusing a longer word: "T" alone is
    // dropped, the T of "Text" is not. The lookahead takes the d of "d(X1)" only in front of a
    // bracket, and X1 goes as a column name, which leaves "()".
    static const QRegularExpression allowed(
        QStringLiteral("\\b(VELMORA|Velmora|KORVANT|Quillmap|Excel|PNG|PDF|CSV|X\\d*|Y|T|t)\\b|\\bd(?=\\()"));
    text.remove(allowed);
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    // One remaining Latin letter is enough to fail the text. "T= 0 с." is reduced to "= 0 с." and
    // passes, as do digits, signs and Cyrillic.
    return text.contains(latin);
}

// One untranslated text: the path of names that leads to it, and the text in full, before any
// permitted words were taken out.
struct Finding {
    QString where;
    QString text;
};

// Gathers the untranslated texts of widgets, actions and menus. It goes on after a finding, so one
// run lists them all. An action reachable by several ways, say through its window and through a
// menu, is checked and reported once for each way.
class Walker {
public:
    QList<Finding> english;
    // Counts the non-blank texts checked, repeats included. A caller can use it to prove that the
    // walk met something, since an empty `english` list alone would also result from walking
    // nothing.
    int texts = 0;
    // Fill this before the walk: check() reads it at the moment each text is met.
    QStringList fromData; // file and column names, shown as they are

    void check(const QString &where, const QString &text)
    {
        // Most widgets have no tooltip or status tip; blank texts are neither judged nor counted.
        if (text.trimmed().isEmpty())
            return;
        ++texts;
        QString shown = text;
        // The names are cut from a copy, so a finding still quotes the text as the user sees it.
        for (const QString &name : fromData)
            shown.remove(name);
        if (leftInEnglish(shown))
            english.append({where, text});
    }

    // Checks an action's three texts and goes down into its submenu. It and menu() call each
    // other, so nested menus are followed to any depth.
    void action(const QString &where, const QAction *a)
    {
        if (a->isSeparator())
            return;
        // The recent files' items show the files' names, which stay as they are.
        static const QRegularExpression recentFile(QStringLiteral("^Recent(DataBase|Project)\\d+$"));
        // The pattern is anchored and needs a number: RecentProject3 is skipped, while an action
        // named just RecentProject would still be checked.
        if (recentFile.match(a->objectName()).hasMatch())
            return;
        const QString name = where + QLatin1Char('/') + a->objectName();
        check(name + QStringLiteral(" text"), a->text());
        // QAction gives its text as the tooltip when none was set, so one untranslated caption may
        // appear in the report twice.
        check(name + QStringLiteral(" tooltip"), a->toolTip());
        check(name + QStringLiteral(" status tip"), a->statusTip());
        if (a->menu())
            menu(name, a->menu());
    }

    void menu(const QString &where, const QMenu *m)
    {
        check(where + QStringLiteral(" title"), m->title());
        for (const QAction *a : m->actions())
            action(where, a);
    }

    void widget(QWidget *w)
    {
        // The class name is part of the path because a widget may have no object name, and the
        // window's name tells apart equal names in different windows.
        const QString name = w->window()->objectName() + QLatin1Char('/') + w->objectName() + QLatin1Char('(') +
                             QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')');
        // Only a top-level widget shows its title, so a child's window title is not judged.
        if (w->isWindow())
            check(name + QStringLiteral(" title"), w->windowTitle());
        check(name + QStringLiteral(" tooltip"), w->toolTip());
        check(name + QStringLiteral(" status tip"), w->statusTip());
        check(name + QStringLiteral(" what's this"), w->whatsThis());
        // The base class takes in push, radio, check and tool buttons in one test.
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            check(name, b->text());
        if (auto *l = qobject_cast<QLabel *>(w))
            check(name, l->text());
        if (auto *g = qobject_cast<QGroupBox *>(w))
            check(name, g->title());
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // A combo box's own editor shows its item, checked below.
            if (!qobject_cast<QComboBox *>(e->parentWidget()))
                check(name, e->text());
            check(name + QStringLiteral(" placeholder"), e->placeholderText());
        }
        // Every item is read, not just the current one, so an untranslated choice is found without
        // selecting it.
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                check(name + QStringLiteral(" item %1").arg(i), c->itemText(i));
        // The captions of the tabs belong to the tab widget; a walk over the pages' own widgets
        // would not meet them.
        if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                check(name + QStringLiteral(" tab %1").arg(i), t->tabText(i));
        // For a menu this adds its title; the loop that follows then visits the same actions
        // again, which only raises the count.
        if (auto *m = qobject_cast<QMenu *>(w))
            menu(name, m);
        for (const QAction *a : w->actions())
            action(name, a);
    }

    void window(QWidget *top)
    {
        widget(top);
        // findChildren searches the whole tree, hidden widgets and unselected pages included, but
        // leaves out the window itself, which is why that is checked first.
        for (QWidget *w : top->findChildren<QWidget *>())
            widget(w);
    }

    QString report() const
    {
        QStringList lines;
        // Both values are put in by one arg() call, so a "%1" or "%2" inside a widget's text is
        // not taken for a placeholder.
        for (const Finding &f : english)
            lines << QStringLiteral("%1: \"%2\"").arg(f.where, f.text);
        return lines.join(QLatin1Char('\n'));
    }
};

// A filter alternates descriptions and patterns, separated by bars: "A|*.a|B|*.b" gives "A" and
// "B", the parts at even positions.
QStringList filterDescriptions(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2)
        out << parts[i];
    return out;
}

// The other half of the pairs: "A|*.a|B|*.b" gives "*.a" and "*.b". A last description without a
// pattern adds nothing.
QStringList filterPatterns(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 1; i < parts.size(); i += 2)
        out << parts[i];
    return out;
}

// The text of the message box that `show` opens, read while it is up, then
// the box is closed.
QString messageBoxText(const std::function<void()> &show)
{
    QString text;
    // The timer is set before `show`, which blocks while the box is up; the box's own event loop
    // then fires it. `show` must therefore run an event loop before it returns, because the
    // timer's function refers to the local `text`. When no message box is active, the result stays
    // empty.
    QTimer::singleShot(0, [&text] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            text = box->text();
            // Closing the box ends its event loop and lets `show` return.
            box->accept();
        }
    });
    show();
    return text;
}

} // namespace

// The tests share one piece of state, the installed translation. Windows keep the language they
// were built in, so a test has to install the language first and construct its forms afterwards.
class TranslationTest : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes QTest skip all the tests, which would otherwise each fail on missing
    // Russian texts.
    void initTestCase() { QVERIFY(installTranslation(kRussian)); }
    void cleanupTestCase() { installTranslation(kEnglish); }

    // Russian for a Russian locale, the English texts as written otherwise;
    // switching back and forth leaves no earlier translation behind.
    void languageFollowsTheLocale_data()
    {
        // `translated` is both the result expected from installTranslation and the key to the
        // expected language code. The ru_UA row shows that the language decides and not the
        // country; German and the C locale fall back to the English texts.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("translated");
        QTest::addColumn<QString>("construct");
        QTest::newRow("ru_RU") << kRussian << true << QString::fromUtf8("Построить");
        QTest::newRow("ru_UA") << QLocale(QLocale::Russian, QLocale::Ukraine) << true << QString::fromUtf8("Построить");
        QTest::newRow("en_US") << kEnglish << false << "Construct";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << false << "Construct";
        QTest::newRow("C") << QLocale::c() << false << "Construct";
    }
    void languageFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, translated);
        QFETCH(QString, construct);
        QCOMPARE(installTranslation(locale), translated);
        QCOMPARE(interfaceLanguage(), translated ? QStringLiteral("ru") : QStringLiteral("en"));
        // Built only now, after the switch, so that its captions come from the language under
        // test.
        TForm1 form;
        QCOMPARE(form.schedulePage()->consGraphButton()->text(), construct);
        QCOMPARE(form.action("SSAction")->text(), translated ? QString::fromUtf8("Пауза") : QStringLiteral("Stop"));
        // Each row starts from Russian again, so the rows without a translation also prove that
        // the Russian one is taken away.
        QVERIFY(installTranslation(kRussian));
    }

    // Every window and page, every widget, action and menu (the hidden ones
    // too, since their commands are reached by their keys): no English left.
    void everyWindowIsInRussian()
    {
        Walker walker;
        TForm1 form1;
        walker.window(&form1);
        for (const QAction *a : form1.actions())
            walker.action(QStringLiteral("Form1 actions"), a);
        // The popup menu and the menus of the menu bar are also walked directly, so their texts
        // are covered whatever widget owns them.
        walker.menu(QStringLiteral("PopupMenu1"), form1.PopupMenu1);
        for (QMenu *m : form1.menuBar()->findChildren<QMenu *>())
            walker.menu(m->objectName(), m);

        // The file dialogs exist here only as requests with a title and a filter, which a walk
        // over widgets does not reach.
        const FileDialogRequest *requests[] = {&form1.OpenDialog1, &form1.SaveDialog1, &form1.OpenDialog2,
                                               &form1.SaveDialog2};
        for (const FileDialogRequest *r : requests) {
            walker.check(QStringLiteral("file dialog title"), r->title);
            // The patterns a description names, "(*.bmp)", stay as they are.
            static const QRegularExpression patterns(QStringLiteral("\\(\\*\\.\\w+\\)"));
            for (QString description : filterDescriptions(r->filter))
                walker.check(QStringLiteral("file dialog filter"), description.remove(patterns));
        }

        TForm5 form5;
        TForm3 form3;
        TForm2 form2;
        TForm4 form4;
        TAboutBox about;
        for (QWidget *w : std::initializer_list<QWidget *>{&form5, &form3, &form2, &form4, &about})
            walker.window(w);

        QVERIFY2(walker.english.isEmpty(), qPrintable(QStringLiteral("left in English:\n") + walker.report()));

        // The start window's picture carries its subtitle in Russian too.
        QCOMPARE(TForm5::startPicture(), QStringLiteral(":/pictures/start_window_ru.svg"));
        const QLabel *picture = form5.findChild<QLabel *>(QStringLiteral("Image1"));
        QVERIFY(picture);
        // The expected picture is rendered at the label's size and pixel ratio, as the images can
        // be equal only when both agree. The comparison after it shows that the English picture
        // looks different, so this match cannot come from two identical files.
        QCOMPARE(picture->pixmap().toImage(),
                 look::renderPicture(TForm5::startPicture(), picture->size(), form5.devicePixelRatioF()).toImage());
        QVERIFY(picture->pixmap().toImage() != look::renderPicture(QStringLiteral(":/pictures/start_window.svg"),
                                                                   picture->size(), form5.devicePixelRatioF())
                                                   .toImage());
        // Without a lower limit the test would also pass if the walk stopped finding widgets.
        QVERIFY2(walker.texts > 150, qPrintable(QStringLiteral("only %1 texts walked").arg(walker.texts)));
    }

    // Every Russian caption is readable in full: the choices, check boxes,
    // labels and group titles of the pages and the buttons of the windows
    // fit the room they have, inside their group box.
    void russianTextsFitTheirControls()
    {
        TForm1 form1;
        form1.show();
        TForm5 form5;
        TForm3 form3;
        TForm2 form2;
        TAboutBox about;
        QStringList cut;
        // Works out the width each control needs and notes those that have less or that reach out
        // of their parent. With an indicator of 13, a spacing of 6 and a text of 90 pixels, a
        // radio button needs 109 and is listed if it is 100 wide.
        const auto checkWindow = [&cut](QWidget *window) {
            window->ensurePolished();
            for (QWidget *w : window->findChildren<QWidget *>()) {
                // Fonts set by a style take effect when the widget is polished; measured earlier,
                // the text could have the width of another font.
                w->ensurePolished();
                const QFontMetrics metrics = w->fontMetrics();
                int need = 0;
                QString text;
                if (auto *b = qobject_cast<QRadioButton *>(w)) {
                    text = b->text();
                    need = b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b) +
                           b->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, b);
                } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
                    text = c->text();
                    need = c->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
                           c->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c);
                } else if (auto *p = qobject_cast<QPushButton *>(w)) {
                    text = p->text();
                    need = 4;
                } else if (auto *l = qobject_cast<QLabel *>(w); l && !l->wordWrap() && l->pixmap().isNull()) {
                    text = l->text();
                } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
                    text = g->title();
                    need = 8;
                }
                if (text.isEmpty())
                    continue;
                // The ampersand of a mnemonic is measured as well, so the need comes out slightly
                // too large rather than too small.
                need += metrics.horizontalAdvance(text);
                // A widget's geometry is in its parent's coordinates, so it can be held against
                // the parent's own rectangle. In a parent 200 wide, a control at 150 with width 60
                // ends at 210 and is listed even if its text fits.
                const bool inside = !w->parentWidget() || w->parentWidget()->rect().contains(w->geometry());
                if (need > w->width() || !inside)
                    cut << QStringLiteral("%1 \"%2\": needs %3, has %4%5")
                               .arg(w->objectName(), text)
                               .arg(need)
                               .arg(w->width())
                               .arg(inside ? QString() : QStringLiteral(", outside its parent"));
            }
        };
        // Each page is made current before it is measured, because a page that has not been shown
        // may not have its final sizes yet.
        for (int i = 0; i < form1.PageControl1->count(); ++i) {
            form1.PageControl1->setCurrentIndex(i);
            checkWindow(form1.PageControl1->widget(i));
        }
        for (QWidget *w : std::initializer_list<QWidget *>{&form5, &form3, &form2, &about}) {
            w->show();
            checkWindow(w);
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // With the sample table loaded and a construction drawn on every page,
    // the texts the pages write while they work (times, maxima, titles) are
    // Russian too.
    void pagesAtWorkAreInRussian()
    {
        TForm1 form;
        auto *scripted = test::installScriptedDialogs(form);
        // The answer has to be waiting before OpenAction is triggered, which then takes it in
        // place of a user's choice. Errors go to the log instead of a message box.
        scripted->answer(QStringLiteral(VELMORA_SOURCE_DIR "/resources/sin.xls"), 1);
        form.resize(1100, 700);
        form.show();
        form.action("OpenAction")->trigger();
        QVERIFY(scripted->log->errors.isEmpty());
        QVERIFY(form.schedulePage()->ComboBox1()->count() > 2);

        const auto control = [&form](const char *name) {
            return form.findChild<QAbstractButton *>(QString::fromLatin1(name));
        };
        // An index beyond the list is ignored, so the steps below can ask for more columns than a
        // box offers.
        const auto choose = [&form](const char *name, int index) {
            if (auto *box = form.findChild<QComboBox *>(QString::fromLatin1(name)); box && index < box->count())
                box->setCurrentIndex(index);
        };
        // Clicks an enabled button, then keeps events running until the construction is over, at
        // most 60 seconds. Without the wait the next step would change the controls in the middle
        // of a run.
        const auto press = [&](const char *name) {
            if (QAbstractButton *b = control(name); b && b->isEnabled())
                b->click();
            QTRY_VERIFY_WITH_TIMEOUT(!form.runInProgress(), 60000);
        };
        const auto tick = [&](const char *name) {
            if (QAbstractButton *b = control(name))
                b->setChecked(true);
        };
        choose("ComboBox1", 1);
        // The graph is constructed twice, once under each radio button, so that both choices get
        // to write their texts.
        tick("RadioButton1");
        press("consGraph");
        tick("CheckBox5");
        tick("RadioButton2");
        press("consGraph");
        choose("ComboBox2", 1);
        press("Button5");
        choose("ComboBox3", 1);
        choose("ComboBox4", 2);
        press("Button6");
        // Sets ComboBox5 to ComboBox9 to the items 2 to 6, a different one in each box.
        for (int i = 0; i < 5; ++i)
            choose(QStringLiteral("ComboBox%1").arg(5 + i).toLatin1().constData(), 2 + i);
        if (auto *slider = form.findChild<QSlider *>(QStringLiteral("TrackBar4")))
            slider->setValue(slider->minimum());
        press("Button9");
        QVERIFY(scripted->log->errors.isEmpty());

        Walker walker;
        // The loaded file's name can show up in the window's texts, and its Latin letters are not
        // a missing translation.
        walker.fromData << QStringLiteral("sin.xls");
        walker.window(&form);
        QVERIFY2(walker.english.isEmpty(), qPrintable(QStringLiteral("left in English:\n") + walker.report()));
    }

    // The texts the handlers and the readers go by keep their shape: the
    // dialogs' filters keep their pairs and patterns (the pair's index picks
    // the reader), the run controls read the Russian pair.
    void captionsTheHandlersReadKeepTheirShape()
    {
        TForm1 form;
        // Two forms live side by side: `form` keeps its Russian texts while English is installed
        // just long enough to build `english`. The comparison depends on neither form changing its
        // texts afterwards.
        installTranslation(kEnglish);
        TForm1 english;
        QVERIFY(installTranslation(kRussian));
        const std::pair<const FileDialogRequest *, const FileDialogRequest *> pairs[] = {
            {&form.OpenDialog1, &english.OpenDialog1},
            {&form.SaveDialog1, &english.SaveDialog1},
            {&form.OpenDialog2, &english.OpenDialog2},
            {&form.SaveDialog2, &english.SaveDialog2}};
        for (const auto &[russian, source] : pairs) {
            QVERIFY(russian->title != source->title);
            // The patterns must match in order as well as in content, since a pair shifted by one
            // place would send a file to the wrong reader.
            QCOMPARE(filterPatterns(russian->filter), filterPatterns(source->filter));
            // Qt separates name filters with ";;", so equal counts mean that no pair was lost or
            // added in the conversion.
            QCOMPARE(qtNameFilters(russian->filter).count(QStringLiteral(";;")),
                     qtNameFilters(source->filter).count(QStringLiteral(";;")));
        }
        // Eight parts are four pairs of description and pattern.
        QCOMPARE(form.OpenDialog1.filter.split(QLatin1Char('|')).size(), 8);
        QCOMPARE(form.action("SSAction")->text(), QString::fromUtf8("Пауза"));
    }

    // Every pause control of the Russian interface starts at "Пауза", the
    // caption its handler flips to "Возобн." and back.
    void russianPauseControlsStartAtPause()
    {
        TForm1 form;
        const std::pair<QWidget *, const char *> stops[] = {{form.schedulePage(), "BStartStop"},
                                                            {form.phasePage(), "Button3"},
                                                            {form.pseudoPhasePage(), "Button8"},
                                                            {form.fiveSchedulesPage(), "Button10"}};
        for (const auto &[page, name] : stops) {
            // The search starts at the page, so a button of that name on another page cannot stand
            // in for it.
            auto *button = page->findChild<QPushButton *>(QString::fromLatin1(name));
            QVERIFY2(button, name);
            QCOMPARE(button->text(), QString::fromUtf8("Пауза"));
        }
        QCOMPARE(form.action("SSAction")->text(), QString::fromUtf8("Пауза"));
        QCOMPARE(form.PopupMenu1->findChild<QAction *>(QStringLiteral("Stop1"))->text(), QString::fromUtf8("Пауза"));
    }

    // F1 opens the help page of the interface's language, told by the
    // Construct caption, in either language.
    void helpPageOfTheLanguage_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("page");
        QTest::newRow("russian") << true << "Help/Rus/KORVANT system help rus.htm";
        QTest::newRow("english") << false << "Help/Eng/KORVANT system help eng.htm";
    }
    void helpPageOfTheLanguage()
    {
        QFETCH(bool, russian);
        QFETCH(QString, page);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Both pages are created, empty, in either row: the choice then has to come from the
        // language and not from which file happens to exist.
        for (const char *name : {"Help/Eng/KORVANT system help eng.htm", "Help/Rus/KORVANT system help rus.htm"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(installTranslation(russian ? kRussian : kEnglish) == russian);
        TForm1 form;
        QStringList opened;
        ExternalOpener opener;
        opener.baseDirectory = dir.path();
        // Records the address as a local path, so no outside program is started.
        opener.openUrl = [&opened](const QUrl &url) { opened << url.toLocalFile(); };
        form.setExternalOpener(opener);
        QCOMPARE(form.schedulePage()->consGraphButton()->text(),
                 russian ? QString::fromUtf8("Построить") : QStringLiteral("Construct"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(&form, Qt::Key_F1);
        // Comparing the whole list also proves that one key press opened exactly one page.
        QCOMPARE(opened, QStringList{QDir(dir.path()).absoluteFilePath(page)});
        QVERIFY(installTranslation(kRussian));
    }

    // The readers' and the computations' messages in Russian, with file
    // names, line numbers and cell texts kept as they are.
    void messagesInRussian_data()
    {
        // A row holds a function that throws, so the error arises inside the test and is caught
        // there as its real type. Messages nest: an outer one gives the file or line, and the
        // inner one is translated along with it.
        QTest::addColumn<Raise>("raise");
        QTest::addColumn<QString>("russian");
        QTest::newRow("not a number") << Raise([] { throw InvalidNumberError("1,2,3"); })
                                      << QString::fromUtf8("'1,2,3' — недопустимое число с плавающей точкой");
        QTest::newRow("a named cell") << Raise([] {
            throw InvalidNumberError("n/a", "X1", 14);
        }) << QString::fromUtf8("'n/a' — недопустимое число с плавающей точкой (столбец X1, строка 14)");
        QTest::newRow("a CSV quote") << Raise([] {
            throw ReadError(Message(msg::AtLine, "run.csv", 2, Message(msg::CsvUnclosedQuote, 3)));
        }) << QString::fromUtf8("run.csv, строка 2: поле 3 открывает кавычку, которая нигде не закрыта");
        QTest::newRow("quote in the cell") << Raise([] { throw InvalidNumberError("it's"); })
                                           << QString::fromUtf8("'it's' — недопустимое число с плавающей точкой");
        QTest::newRow("ksdb header") << Raise([] {
            throw ReadError(Message(msg::AtLine, "run.ksdb", 1, Message(msg::NotAnInteger, "abc")));
        }) << QString::fromUtf8("run.ksdb, строка 1: ''abc'' — недопустимое целое число");
        QTest::newRow("ksdb short") << Raise([] {
            throw ReadError(Message(msg::AtLine, "run.ksdb", 2, Message(msg::ListIndexOutOfBounds, 1)));
        }) << QString::fromUtf8("run.ksdb, строка 2: Индекс списка вне границ (1)");
        QTest::newRow("workbook problem")
            << Raise([] {
                   throw ReadError(Message(msg::NotAReadableWorkbook, "/data/a b.xls", Message(msg::XlsChainsDamaged)));
               })
            << QString::fromUtf8(
                   "Книгу Excel /data/a b.xls не удаётся прочитать: повреждены цепочки секторов её составного файла");
        QTest::newRow("xlsx detail") << Raise([] {
            throw ReadError(Message(msg::InFile, "/data/f.xlsx", Message(msg::MalformedNumber, "B7", "1e")));
        }) << QString::fromUtf8("/data/f.xlsx: у ячейки B7 неверное число '1e'");
        // Three levels deep: the file, the part inside it and the checksum problem, each in
        // Russian, with both paths left untouched.
        QTest::newRow("nested twice") << Raise([] {
            throw ReadError(
                Message(msg::InFile, "/d/w.xlsx",
                        Message(msg::PartCannotBeRead, "xl/worksheets/sheet1.xml", Message(msg::ZipCrcError))));
        })
                                      << QString::fromUtf8(
                                             "/d/w.xlsx: часть xl/worksheets/sheet1.xml не удаётся прочитать (не "
                                             "совпадает контрольная сумма (CRC))");
        // The arguments look like placeholders themselves. Put in one after another, the name
        // "%2.ksdb" could turn into "1.ksdb" when the line number's turn came; all of them must go
        // in together.
        QTest::newRow("placeholder in a name") << Raise([] {
            throw ReadError(Message(msg::AtLine, "%2.ksdb", 1, Message(msg::ListIndexOutOfBounds, "%1")));
        }) << QString::fromUtf8("%2.ksdb, строка 1: Индекс списка вне границ (%1)");
        // This error comes from the computation itself: a polynomial of degree 3 has 3 + 1 = 4
        // coefficients, so the 2 values given are too few.
        QTest::newRow("least squares") << Raise([] {
            mnk(TArray{1, 2}, 3);
        }) << QString::fromUtf8("МНК степени 3 требует не менее 4 значений; в столбце их 2.");
        // Only the sentence around them is translated; the path and the reason are repeated as
        // they were passed in.
        QTest::newRow("saving") << Raise([] { throw ProjectWriteError("/p/a.ksp", "No space left on device"); })
                                << QString::fromUtf8("Не удаётся сохранить проект в /p/a.ksp: No space left on device");
        // An exception that carries no translatable message is shown by its what() text, even in
        // the Russian interface.
        QTest::newRow("any other error") << Raise([] { throw std::runtime_error("Some other failure"); })
                                         << "Some other failure";
        // The same type as in the saving row, but built from a bare text, which is therefore shown
        // unchanged.
        QTest::newRow("a write error known by its text")
            << Raise([] { throw ProjectWriteError("disk gone"); }) << "disk gone";
    }
    void messagesInRussian()
    {
        QFETCH(Raise, raise);
        QFETCH(QString, russian);
        try {
            raise();
            QFAIL("nothing was thrown");
        } catch (const std::exception &e) {
            // The exception is caught by reference, which keeps its derived type; errorText could
            // not tell a reader's error from any other if it were given a sliced copy.
            QCOMPARE(errorText(e), russian);
        }
    }

    // In English the window shows what() itself, as velmora-batch prints it.
    void messagesStayEnglishInEnglish()
    {
        installTranslation(kEnglish);
        const ReadError error(Message(msg::AtLine, "run.ksdb", 1, Message(msg::NotAnInteger, "abc")));
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("run.ksdb, line 1: ''abc'' is not a valid integer value"));
        QCOMPARE(errorText(error), QString::fromUtf8(error.what()));
        QVERIFY(installTranslation(kRussian));
    }

    // The message box shows the text it is given; a reader's error reaches it
    // in Russian.
    void messageBoxShowsRussian()
    {
        QtDialogService dialogs;
        const QString russian = QString::fromUtf8("В столбце нет ни одного числа!");
        QCOMPARE(messageBoxText([&] { dialogs.error(nullptr, russian); }), russian);
        const QString english = QStringLiteral("There is no number in column!");
        // An English text under the Russian interface comes out unchanged: the service does not
        // translate, so its callers must pass the final text.
        QCOMPARE(messageBoxText([&] { dialogs.information(nullptr, english); }), english);
        TForm1 form;
        auto *scripted = test::installScriptedDialogs(form);
        scripted->answer(QStringLiteral(VELMORA_TEST_DATA "/gui_bad.ksdb"), 2);
        form.action("OpenAction")->trigger();
        // The file was named by its full path, yet the message shows only its last part. The list
        // also proves that the failed opening reported a single error.
        QCOMPARE(scripted->log->errors,
                 QStringList{QString::fromUtf8("gui_bad.ksdb, строка 1: ''three'' — недопустимое целое число")});
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included here, after the full definition.
VELMORA_TEST(TranslationTest)
#include "test_translation_russian.moc"
