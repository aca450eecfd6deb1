// Every input that once crashed a reader, leaked, hung or made it throw
// something other than ReadError (kept in tests/data/fuzz/ by the fuzz
// targets' findings) goes to its reader again, under both decimal separators:
// it must come back as a table or as a ReadError that names the file, and
// as a ReadError where its name says "-refused" (files whose damage some
// library underneath would otherwise read past its buffers).
#include "common/test_registry.h"
#include "database/data_base.h"
#include "database/number_syntax.h"

#include <QDir>
#include <QtTest>

#include <filesystem>
#include <string>
#include <typeinfo>

using namespace velmora;

namespace {

bool isUtf8(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toUtf8() == QByteArray(s.data(), qsizetype(s.size()));
}

} // namespace

class FuzzRegressions : public QObject {
    Q_OBJECT

private slots:
    void regressionInputsArePresent()
    {
        const QDir dir(QStringLiteral(VELMORA_TEST_DATA "/fuzz"));
        QVERIFY(!dir.entryList({"*.ksdb", "*.txt", "*.csv", "*.xls", "*.xlsx"}, QDir::Files).isEmpty());
    }

    void cleanup() { setCurrentNumberSyntax(NumberSyntax{'.'}); }

    void badInputEndsInTableOrReadError_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<char>("separator");
        QTest::addColumn<bool>("refused"); // "-refused" in the name: only ReadError will do
        const QDir dir(QStringLiteral(VELMORA_TEST_DATA "/fuzz"));
        const QStringList files =
            dir.entryList({"*.ksdb", "*.txt", "*.csv", "*.xls", "*.xlsx"}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            const QString suffix = QFileInfo(name).suffix().toLower();
            const DataBaseKind kind = suffix == "ksdb"  ? DataBaseKind::Ksdb
                                      : suffix == "txt" ? DataBaseKind::Txt
                                      : suffix == "csv" ? DataBaseKind::Csv
                                                        : DataBaseKind::Excel;
            for (char separator : {'.', ','})
                QTest::addRow("%s %c", qPrintable(name), separator)
                    << dir.filePath(name) << int(kind) << separator << name.contains("-refused");
        }
    }

    void badInputEndsInTableOrReadError()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        QFETCH(char, separator);
        QFETCH(bool, refused);
        setCurrentNumberSyntax(NumberSyntax{separator});
        const std::filesystem::path path = file.toStdString();
        try {
            const LoadedTable loaded = readDataBase(path, DataBaseKind(kind));
            QVERIFY2(!refused, "a damaged file that must be refused was read as a table");
            const TableStore &t = loaded.table;
            for (std::size_t c = 0; c < std::min<std::size_t>(t.columnCount(), 1 << 16); ++c) {
                QVERIFY(t.storedCells(c) <= t.rowCount());
                for (std::size_t r = 0; r < t.storedCells(c); ++r)
                    QVERIFY2(isUtf8(t.cell(c, r)), qPrintable(QString("cell %1,%2 is not UTF-8").arg(c).arg(r)));
            }
        } catch (const ReadError &e) {
            const std::string name = path.filename().string();
            QVERIFY2(std::string(e.what()).find(name) != std::string::npos,
                     qPrintable(QString("the message does not name the file: ") + e.what()));
        } catch (const ReadCancelled &) {
            QFAIL("a read without a progress callback was cancelled");
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QString("threw %1 instead of ReadError: %2").arg(typeid(e).name(), e.what())));
        }
    }
};

VELMORA_TEST(FuzzRegressions)
#include "test_fuzz_regressions.moc"
