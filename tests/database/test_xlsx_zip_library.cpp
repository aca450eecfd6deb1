// The .xlsx reader's libzip is loaded when the first workbook is opened, not
// when a program starts: the programs' dynamic sections name neither libzip
// nor the libcrypto it brings, and the functions the reader calls are
// libzip's own once loaded.
#include "common/test_registry.h"

#include "database/xlsx_zip_library.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <fstream>

using namespace velmora;

class XlsxZipLibraryTest : public QObject {
    Q_OBJECT
private slots:
    void programsStartWithoutLibzip_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("velmora-batch") << QStringLiteral("velmora-batch");
        QTest::newRow("velmora") << QStringLiteral("velmora");
    }
    void programsStartWithoutLibzip()
    {
        QFETCH(QString, program);
        const QString path = QStringLiteral(VELMORA_BIN_DIR "/") + program;
        if (!QFileInfo::exists(path))
            QSKIP("the program is not part of this build");
        QProcess readelf;
        readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), path});
        QVERIFY(readelf.waitForFinished(60000));
        QCOMPARE(readelf.exitCode(), 0);
        const QString section = QString::fromLocal8Bit(readelf.readAllStandardOutput());
        // The section was read: the program's other libraries are named.
        QVERIFY2(section.contains(QLatin1String("libQt6Core")), qPrintable(section));
        QVERIFY2(!section.contains(QLatin1String("libzip")), qPrintable(section));
        QVERIFY2(!section.contains(QLatin1String("libcrypto")), qPrintable(section));
    }

    // What the reader gets through the loaded library is what libzip gives:
    // an archive's entries, and an error in libzip's words.
    void functionsAreLibzips()
    {
        QVERIFY(xlsxzip::load());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string notZip = dir.filePath(QStringLiteral("not.xlsx")).toStdString();
        std::ofstream(notZip) << "this is no archive";
        int ours = 0;
        QVERIFY(!xlsxzip::zip_open(notZip.c_str(), ZIP_RDONLY, &ours));
        int theirs = 0;
        QVERIFY(!::zip_open(notZip.c_str(), ZIP_RDONLY, &theirs));
        QCOMPARE(ours, theirs);
        QCOMPARE(ours, int(ZIP_ER_NOZIP));
        zip_error_t a, b;
        xlsxzip::zip_error_init_with_code(&a, ours);
        ::zip_error_init_with_code(&b, theirs);
        QCOMPARE(QString::fromUtf8(xlsxzip::zip_error_strerror(&a)), QString::fromUtf8(::zip_error_strerror(&b)));
        QCOMPARE(xlsxzip::zip_error_code_zip(&a), int(ZIP_ER_NOZIP));
        xlsxzip::zip_error_fini(&a);
        ::zip_error_fini(&b);

        // An archive written here is read back through the loaded library.
        const std::string good = dir.filePath(QStringLiteral("good.zip")).toStdString();
        zip_t *out = ::zip_open(good.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        QVERIFY(out);
        static const char text[] = "<sheet/>";
        zip_source_t *source = zip_source_buffer(out, text, sizeof text - 1, 0);
        QVERIFY(zip_file_add(out, "xl/worksheets/sheet1.xml", source, 0) >= 0);
        QCOMPARE(zip_close(out), 0);
        zip_t *in = xlsxzip::zip_open(good.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, nullptr);
        QVERIFY(in);
        const zip_int64_t index = xlsxzip::zip_name_locate(in, "XL/worksheets/SHEET1.xml", ZIP_FL_NOCASE);
        QCOMPARE(index, zip_int64_t(0));
        zip_stat_t st;
        xlsxzip::zip_stat_init(&st);
        QCOMPARE(xlsxzip::zip_stat_index(in, zip_uint64_t(index), 0, &st), 0);
        QCOMPARE(st.size, zip_uint64_t(sizeof text - 1));
        zip_file_t *entry = xlsxzip::zip_fopen_index(in, zip_uint64_t(index), 0);
        QVERIFY(entry);
        char back[32] = {};
        QCOMPARE(xlsxzip::zip_fread(entry, back, sizeof back), zip_int64_t(sizeof text - 1));
        QCOMPARE(QByteArray(back), QByteArray(text));
        QCOMPARE(xlsxzip::zip_fclose(entry), 0);
        xlsxzip::zip_discard(in);
    }
};

VELMORA_TEST(XlsxZipLibraryTest)
#include "test_xlsx_zip_library.moc"
