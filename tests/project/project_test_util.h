#pragma once
// Small builders shared by the project tests.
#include "database/table_store.h"
#include "project/history.h"
#include "project/project_file.h"

#include <QFile>
#include <QtTest>

#include <initializer_list>
#include <string>
#include <vector>

namespace velmora::test {

// The smoothing a project file's code stands for: a Schedule record's
// (1 No, 2 LSM, 3 Spline) and a portrait's (1 LSM, 2 Spline); none for any
// other code.
inline std::optional<Smoothing> recordCode(int code) { return scheduleSmoothingOfCode(code); }
inline std::optional<Smoothing> portraitCode(int code) { return portraitSmoothingOfCode(code); }

// Runs f; an exception becomes a failed check with its message rather than
// ending the whole test executable.
template <typename F> bool runsWithoutError(F &&f, QString &error)
{
    try {
        f();
        return true;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
}
#define VELMORA_VERIFY_NO_THROW(statement)                                                                             \
    do {                                                                                                               \
        QString velmoraError_;                                                                                         \
        QVERIFY2(velmora::test::runsWithoutError([&] { statement; }, velmoraError_), qPrintable(velmoraError_));       \
    } while (false)

// A table from its columns, each listed from row 0 down.
inline TableStore tableOf(std::initializer_list<std::vector<std::string>> columns)
{
    TableStore table;
    std::size_t rows = 1;
    for (const auto &column : columns)
        rows = std::max(rows, column.size());
    table.resize(columns.size(), rows);
    std::size_t c = 0;
    for (const auto &column : columns) {
        for (std::size_t r = 0; r < column.size(); ++r)
            table.setCell(c, r, column[r]);
        ++c;
    }
    return table;
}

// The three-column table t / X1 / X2 of the golden file.
inline TableStore goldenTable()
{
    return tableOf({{"t", "0", "0.5", "1"}, {"X1", "12.5", "13", "13.75"}, {"X2", "-0.25", "0", "0.25"}});
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Lines joined with CR LF after each one.
inline QByteArray crlf(const std::vector<std::string> &lines)
{
    QByteArray bytes;
    for (const std::string &line : lines) {
        bytes.append(line.data(), qsizetype(line.size()));
        bytes.append("\r\n");
    }
    return bytes;
}

// A 33-line header: counts, then the given header lines 2 .. 32 (missing
// ones are "-1").
inline std::vector<std::string> header(std::size_t cols, std::size_t rows, std::vector<std::string> lines2to32 = {})
{
    std::vector<std::string> lines{std::to_string(cols), std::to_string(rows)};
    for (std::size_t i = 0; i < 31; ++i)
        lines.push_back(i < lines2to32.size() ? lines2to32[i] : std::string("-1"));
    return lines;
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline NumberSyntax pointSyntax() { return NumberSyntax{'.'}; }
inline NumberSyntax commaSyntax() { return NumberSyntax{','}; }

} // namespace velmora::test
