// VELMORA as an installed program: `cmake --install` into a temporary
// prefix gives one program folder with the executable, its window module,
// the kvt library, the sample workbook and the help pages, a launcher on
// PATH, the desktop entry and the icon; the installed program, started
// through its launcher, stays up, loads its window module and kvt from its
// own folder and takes that folder as its own (the folder it looks in for
// sin.xls and Help/).  The program binds at start-up only what its start
// window needs, and without its window module it says so and stays down to
// the user's answer, finding no other.  The Debian package carries the
// same tree and names its runtime packages.  The help pages are complete.
#include "common/test_registry.h"

#include "app/window_set.h"
#include "main/action_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

namespace {

const QString kBuildDir = QFileInfo(QStringLiteral(VELMORA_BIN_DIR "/..")).canonicalFilePath();

// Runs a program to its end; returns its exit code, -1 if it did not end.
int run(const QString &program, const QStringList &arguments, QString *output = nullptr, int timeoutMs = 240000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return -1;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

const QString kWindowModule = velmora::windowModuleFileName();

const QStringList kProgramFiles{
    QStringLiteral("velmora"),
    kWindowModule,
    QStringLiteral("libkvt.so"),
    QStringLiteral("sin.xls"),
    QStringLiteral("Help/Eng/KORVANT system help eng.htm"),
    QStringLiteral("Help/Rus/KORVANT system help rus.htm"),
};

} // namespace

class InstallTest : public QObject {
    Q_OBJECT

    QTemporaryDir prefix;
    QString programDir;

private slots:
    void initTestCase()
    {
        const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
        if (cmake.isEmpty())
            QSKIP("cmake is not on PATH");
        QVERIFY(prefix.isValid());
        QString log;
        QVERIFY2(
            run(cmake, {QStringLiteral("--install"), kBuildDir, QStringLiteral("--prefix"), prefix.path()}, &log) == 0,
            qPrintable(log));
        programDir = prefix.filePath(QStringLiteral("lib/velmora"));
    }

    void layoutOfTheInstalledTree()
    {
        for (const QString &name : kProgramFiles)
            QVERIFY2(QFileInfo(QDir(programDir).filePath(name)).isFile(), qPrintable(name));
        QVERIFY(QFileInfo(QDir(programDir).filePath(QStringLiteral("velmora"))).isExecutable());

        const QFileInfo launcher(prefix.filePath(QStringLiteral("bin/velmora")));
        QVERIFY(launcher.isSymLink());
        // A relative link: the installed tree can be moved as a whole.
        QCOMPARE(QString::fromStdString(std::filesystem::read_symlink(launcher.filePath().toStdString()).string()),
                 QStringLiteral("../lib/velmora/velmora"));
        QCOMPARE(launcher.canonicalFilePath(),
                 QFileInfo(QDir(programDir).filePath(QStringLiteral("velmora"))).canonicalFilePath());

        QFile desktop(prefix.filePath(QStringLiteral("share/applications/velmora.desktop")));
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        const QByteArray entry = desktop.readAll();
        for (const char *line :
             {"[Desktop Entry]", "\nType=Application", "\nExec=velmora", "\nIcon=velmora", "\nName=VELMORA"})
            QVERIFY2(entry.contains(line), line);
        QFile icon(prefix.filePath(QStringLiteral("share/icons/hicolor/scalable/apps/velmora.svg")));
        QVERIFY(icon.open(QIODevice::ReadOnly));
        QVERIFY(icon.readAll().contains("<svg"));

        // The help pages are the ones of the source tree.
        QFile source(QStringLiteral(VELMORA_SOURCE_DIR "/resources/Help/Eng/KORVANT system help eng.htm"));
        QFile installed(QDir(programDir).filePath(QStringLiteral("Help/Eng/KORVANT system help eng.htm")));
        QVERIFY(source.open(QIODevice::ReadOnly) && installed.open(QIODevice::ReadOnly));
        QCOMPARE(installed.readAll(), source.readAll());
    }

    // The installed executable finds kvt in its own folder through its run
    // path, not in the build tree.
    void librariesResolveInTheProgramFolder()
    {
        const QString ldd = QStandardPaths::findExecutable(QStringLiteral("ldd"));
        if (ldd.isEmpty())
            QSKIP("ldd is not on PATH");
        QString out;
        QCOMPARE(run(ldd, {QDir(programDir).filePath(kWindowModule)}, &out), 0);
        QVERIFY2(!out.contains(QStringLiteral("not found")), qPrintable(out));
        const QString kvt = QFileInfo(QDir(programDir).filePath(QStringLiteral("libkvt.so"))).canonicalFilePath();
        QVERIFY2(out.contains(QStringLiteral("libkvt.so => ") + kvt), qPrintable(out));
        QVERIFY2(!out.contains(kBuildDir), qPrintable(out));
        QCOMPARE(run(ldd, {QDir(programDir).filePath(QStringLiteral("velmora"))}, &out), 0);
        QVERIFY2(!out.contains(QStringLiteral("not found")), qPrintable(out));
        QVERIFY2(!out.contains(kBuildDir), qPrintable(out));
    }

    // Started through the launcher on PATH, offscreen, the program comes up
    // (its start window waits for the user) and stays up.  The folder it
    // runs from, which applicationDirPath() reads from /proc/self/exe, is the
    // program folder with sin.xls and the help pages, and the kvt it loaded
    // is the one there.
    void installedProgramStartsAndStaysUp()
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("PATH"),
                   prefix.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.remove(QStringLiteral("LD_LIBRARY_PATH"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setWorkingDirectory(QDir::tempPath()); // nothing found by accident in the current folder
        program.start(prefix.filePath(QStringLiteral("bin/velmora")), {});
        QVERIFY(program.waitForStarted(10000));
        QVERIFY2(!program.waitForFinished(3000), qPrintable(QStringLiteral("ended with %1: %2")
                                                                .arg(program.exitCode())
                                                                .arg(QString::fromLocal8Bit(program.readAll()))));
        QCOMPARE(program.state(), QProcess::Running);

        const QString proc = QStringLiteral("/proc/%1/").arg(program.processId());
        const QString exe = QFileInfo(proc + QStringLiteral("exe")).symLinkTarget();
        QCOMPARE(exe, QFileInfo(QDir(programDir).filePath(QStringLiteral("velmora"))).canonicalFilePath());
        const QDir ownFolder = QFileInfo(exe).dir();
        for (const QString &name : kProgramFiles)
            QVERIFY2(QFileInfo(ownFolder.filePath(name)).isFile(), qPrintable(name));

        // The window module, and kvt with it, come after the start window's
        // first paint.
        QString mapped;
        const auto readMaps = [&] {
            QFile maps(proc + QStringLiteral("maps"));
            mapped = maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
            return mapped.contains(ownFolder.filePath(kWindowModule));
        };
        QTRY_VERIFY_WITH_TIMEOUT(readMaps(), 30000);
        QVERIFY(mapped.contains(ownFolder.filePath(QStringLiteral("libkvt.so"))));
        QVERIFY(!mapped.contains(kBuildDir + QStringLiteral("/bin/libkvt.so")));
        QVERIFY(!mapped.contains(kBuildDir + QStringLiteral("/bin/") + kWindowModule));
        QCOMPARE(program.state(), QProcess::Running);

        program.kill();
        program.waitForFinished(5000);
    }

    // The .deb holds the same tree under /usr and names the runtime packages.
    void debianPackage()
    {
        const QString cpack = QStandardPaths::findExecutable(QStringLiteral("cpack"));
        const QString dpkgDeb = QStandardPaths::findExecutable(QStringLiteral("dpkg-deb"));
        if (cpack.isEmpty() || dpkgDeb.isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
            QSKIP("cpack, dpkg-deb or dpkg-shlibdeps missing");
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QString log;
        QVERIFY2(run(cpack,
                     {QStringLiteral("--config"), kBuildDir + QStringLiteral("/CPackConfig.cmake"),
                      QStringLiteral("-B"), out.path()},
                     &log) == 0,
                 qPrintable(log));
        const QStringList debs = QDir(out.path()).entryList({QStringLiteral("velmora_*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        const QString deb = QDir(out.path()).filePath(debs.first());

        QString contents;
        QCOMPARE(run(dpkgDeb, {QStringLiteral("-c"), deb}, &contents), 0);
        for (const QString &name : kProgramFiles)
            QVERIFY2(contents.contains(QStringLiteral("./usr/lib/velmora/") + name), qPrintable(name));
        QVERIFY(contents.contains(QStringLiteral("./usr/bin/velmora -> ../lib/velmora/velmora")));
        QVERIFY(contents.contains(QStringLiteral("./usr/share/applications/velmora.desktop")));
        QVERIFY(contents.contains(QStringLiteral("./usr/share/icons/hicolor/scalable/apps/velmora.svg")));

        QString depends;
        QCOMPARE(run(dpkgDeb, {QStringLiteral("-f"), deb, QStringLiteral("Depends")}, &depends), 0);
        for (const char *package : {"libqt6widgets6", "libqt6printsupport6", "libqt6svg6", "libqcustomplot2.1-qt6",
                                    "libzip4", "libexpat1", "qt6-qpa-plugins"})
            QVERIFY2(depends.contains(QLatin1String(package)),
                     qPrintable(QStringLiteral("%1 not in %2").arg(package, depends)));
    }
};

VELMORA_TEST(InstallTest)

// The program in the build tree: it links only what its start window
// needs, loads its window module from its own folder after the first paint,
// and without that module says why and finds no other.
class ProgramStartTest : public QObject {
    Q_OBJECT

    static QString mapsOf(const QProcess &program)
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
        return maps.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(maps.readAll()) : QString();
    }

    // Starts the program offscreen with the build's bin folder on the
    // library path, where no module may be taken from.
    static void startOffscreen(QProcess &program, const QString &executable)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(VELMORA_BIN_DIR));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.remove(QStringLiteral("VELMORA_EXIT_AFTER_FIRST_PAINT"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QStringLiteral(VELMORA_BIN_DIR)); // the module lies here too
        program.start(executable, {});
    }

private slots:
    void linksOnlyWhatTheStartWindowNeeds()
    {
        const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
        if (readelf.isEmpty())
            QSKIP("readelf is not on PATH");
        QString program, module;
        QCOMPARE(run(readelf, {QStringLiteral("-d"), QStringLiteral(VELMORA_BIN_DIR "/velmora")}, &program), 0);
        QCOMPARE(run(readelf, {QStringLiteral("-d"), QStringLiteral(VELMORA_BIN_DIR "/") + kWindowModule}, &module), 0);
        QVERIFY2(program.contains(QStringLiteral("[libQt6Widgets.so.6]")), qPrintable(program));
        for (const char *library :
             {"libQCustomPlotQt6", "libQt6PrintSupport", "libQt6Svg", "libkvt", "libexpat", "libisal", "libzip"}) {
            QVERIFY2(!program.contains(QLatin1String(library)), library);
            if (qstrcmp(library, "libzip") != 0) // loaded by the workbook reader, linked by nobody
                QVERIFY2(module.contains(QStringLiteral("[") + QLatin1String(library)), library);
        }
    }

    void loadsItsWindowModuleFromItsOwnFolder()
    {
        QProcess program;
        startOffscreen(program, QStringLiteral(VELMORA_BIN_DIR "/velmora"));
        QVERIFY(program.waitForStarted(10000));
        const QString module = QStringLiteral(VELMORA_BIN_DIR "/") + kWindowModule;
        QTRY_VERIFY_WITH_TIMEOUT(mapsOf(program).contains(module), 30000);
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(!program.readAllStandardError().contains("cannot open its main window"));
        program.kill();
        program.waitForFinished(5000);
    }

    void withoutItsWindowModuleSaysSo()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(QStringLiteral("velmora"));
        QVERIFY(QFile::copy(QStringLiteral(VELMORA_BIN_DIR "/velmora"), copy));
        QProcess program;
        startOffscreen(program, copy);
        QVERIFY(program.waitForStarted(10000));
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardError()).contains("Reinstall VELMORA."), 30000);
        const QString missing =
            QStringLiteral("The file %1 is missing.").arg(QDir::toNativeSeparators(folder.filePath(kWindowModule)));
        QVERIFY2(QString::fromLocal8Bit(said).contains(missing), said.constData());
        // The message waits for the user; nothing else was loaded meanwhile.
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(!mapsOf(program).contains(kWindowModule));
        program.kill();
        program.waitForFinished(5000);
    }
};

VELMORA_TEST(ProgramStartTest)

// The help pages beside the program: every picture they show exists, every
// link inside a page has its target, and every shortcut key of the main
// window is listed in both languages.
class HelpPagesTest : public QObject {
    Q_OBJECT
private slots:
    void pageIsComplete_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("english") << "Help/Eng/KORVANT system help eng.htm";
        QTest::newRow("russian") << "Help/Rus/KORVANT system help rus.htm";
    }
    void pageIsComplete()
    {
        QFETCH(QString, page);
        const QString path = QStringLiteral(VELMORA_SOURCE_DIR "/resources/") + page;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));

        static const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
        int images = 0;
        for (auto it = image.globalMatch(html); it.hasNext(); ++images) {
            const QString src = it.next().captured(1);
            QVERIFY2(QFileInfo(QFileInfo(path).dir().filePath(src)).isFile(), qPrintable(src));
        }
        QVERIFY(images >= 9);

        static const QRegularExpression link(QStringLiteral("href=\"#([^\"]+)\""));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString id = it.next().captured(1);
            QVERIFY2(html.contains(QStringLiteral("id=\"%1\"").arg(id)), qPrintable(id));
        }

        for (const velmora::ActionInfo &info : velmora::actionTable())
            if (*info.keys)
                QVERIFY2(html.contains(QStringLiteral("<kbd>%1</kbd>").arg(QLatin1String(info.keys))), info.keys);
    }
};

VELMORA_TEST(HelpPagesTest)
#include "test_install.moc"
