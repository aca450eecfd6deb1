/*
 * Starts velmora-batch as a child process, waits for it and returns its exit code and both output
 * streams to the test. Further helpers build fixture paths, write and read whole files as raw
 * bytes, and form the grid text a table should print as.
 */
#pragma once
// Runs the velmora-batch program beside the test executables and collects
// what it printed.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

namespace velmora::test {

// The defaults describe a program that never started: exit code -1, no output, not crashed.
struct BatchRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool crashed = false;
};

// The directory macro must be a string literal, since it is joined to the name at compile time.
inline QString batchProgram() { return QStringLiteral(VELMORA_BIN_DIR "/velmora-batch"); }

inline BatchRun runBatch(const QStringList &arguments)
{
    BatchRun run;
    QProcess process;
    process.start(batchProgram(), arguments);
    if (!process.waitForStarted(30000)) {
        qWarning("velmora-batch did not start: %s", qPrintable(process.errorString()));
        // The untouched exit code -1 makes a caller's check for 0 or 1 fail.
        return run;
    }
    // Closing standard input gives a child that reads it an end of file instead of an endless
    // wait.
    process.closeWriteChannel();
    process.waitForFinished(300000);
    // Qt's exit code means something only after a normal exit, so a crash is recorded separately.
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline QString data(const char *name) { return QStringLiteral(VELMORA_TEST_DATA "/") + QString::fromLatin1(name); }

} // namespace velmora::test

#include "database/table_store.h"

#include <QDir>
#include <QFile>

namespace velmora::test {

// The grid as the table command prints it, built here cell by cell.
inline QByteArray expectedGridText(const TableStore &table)
{
    QByteArray text;
    for (std::size_t r = 0; r < table.rowCount(); ++r) {
        for (std::size_t c = 0; c < table.columnCount(); ++c) {
            if (c)
                text += '\t';
            // A copy, so the replacements below leave the table alone. Tabs and line breaks become
            // spaces to keep a cell in its place: "a" and "b\tc" give "a\tb c\n".
            QByteArray cell(table.cell(c, r).data(), qsizetype(table.cell(c, r).size()));
            cell.replace('\t', ' ').replace('\r', ' ').replace('\n', ' ');
            text += cell;
        }
        text += '\n';
    }
    return text;
}

// Opened without text mode, so CR LF in a fixture reaches the disk unchanged. A failure ends the
// whole test program.
inline QString writeFile(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

// A file that cannot be opened reads as empty, the same as an empty file.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace velmora::test
