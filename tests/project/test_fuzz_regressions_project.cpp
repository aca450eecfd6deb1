// Every project input that once crashed the project reader, or made it throw
// something other than ReadError (kept in tests/data/fuzz/ from the fuzz
// targets' findings), is read again under both decimal separators: it must
// give a replay whose column indices all name columns of its table, or a
// ReadError that names the file.
#include "common/test_registry.h"
#include "project/project_file.h"

#include <QDir>
#include <QtTest>

#include <filesystem>
#include <string>
#include <typeinfo>

using namespace velmora;

class ProjectFuzzRegressions : public QObject {
    Q_OBJECT

private slots:
    void regressionInputsArePresent()
    {
        const QDir dir(QStringLiteral(VELMORA_TEST_DATA "/fuzz"));
        QVERIFY(!dir.entryList({"*.ksp"}, QDir::Files).isEmpty());
    }

    void badProjectEndsInReplayOrReadError_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<char>("separator");
        QTest::addColumn<bool>("refused"); // "-refused" in the name: only ReadError will do
        const QDir dir(QStringLiteral(VELMORA_TEST_DATA "/fuzz"));
        const QStringList files = dir.entryList({"*.ksp"}, QDir::Files, QDir::Name);
        for (const QString &name : files)
            for (char separator : {'.', ','})
                QTest::addRow("%s %c", qPrintable(name), separator)
                    << dir.filePath(name) << separator << name.contains("-refused");
    }

    void badProjectEndsInReplayOrReadError()
    {
        QFETCH(QString, file);
        QFETCH(char, separator);
        QFETCH(bool, refused);
        const std::filesystem::path path = file.toStdString();
        try {
            const ProjectReplay replay = readProjectFile(path, NumberSyntax{separator});
            QVERIFY2(!refused, "a damaged project that must be refused was read");
            const std::size_t cols = replay.table.columnCount();
            QCOMPARE(replay.TableCols, cols);
            QVERIFY(replay.records.size() <= kProjectRecordCount);
            QCOMPARE(replay.history.size(), kProjectRecordLines * replay.records.size());
            for (const ReplayRecord &record : replay.records)
                QVERIFY(record.column < cols);
            if (replay.phase)
                QVERIFY(replay.phase->column < cols);
            if (replay.pseudo)
                QVERIFY(replay.pseudo->columnX < cols && replay.pseudo->columnY < cols);
        } catch (const ReadError &e) {
            const std::string name = path.filename().string();
            QVERIFY2(std::string(e.what()).find(name) != std::string::npos,
                     qPrintable(QString("the message does not name the file: ") + e.what()));
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QString("threw %1 instead of ReadError: %2").arg(typeid(e).name(), e.what())));
        }
    }
};

VELMORA_TEST(ProjectFuzzRegressions)
#include "test_fuzz_regressions_project.moc"
