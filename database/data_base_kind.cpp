// Telling a data base's kind from its content, then from its extension.
// Kept apart from readDataBase so that it does not pull in every reader.
#include "database/csv_format.h"
#include "database/data_base.h"
#include "database/excel_internal.h"
#include "database/text_lines.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <fstream>

namespace velmora {

namespace {

bool isInteger(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (!s.empty() && (s.front() == '+' || s.front() == '-'))
        s.remove_prefix(1);
    return !s.empty() && s.size() <= 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string fileHead(const std::filesystem::path &file)
{
    // A pipe or a device could block or give bytes without end: only a
    // regular file is looked into.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return {};
    std::string head(64 * 1024, '\0');
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    in.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(in.gcount()));
    return head;
}

bool hasWorkbookSignature(std::string_view head)
{
    // A compound file, a ZIP archive, or a bare Excel 2.x-4.0 worksheet.
    return head.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") || head.starts_with("PK\x03\x04") ||
           isPlainBiffStart(reinterpret_cast<const unsigned char *>(head.data()), head.size());
}

std::string lowerExtension(const std::filesystem::path &file)
{
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// Lines 0 and 1 are whole numbers: the column and row counts of a .ksdb.
bool hasKsdbCounts(std::string_view text)
{
    LineReader lines(text);
    std::string_view line0, line1;
    return lines.next(line0) && lines.next(line1) && isInteger(line0) && isInteger(line1);
}

} // namespace

DataBaseKind guessDataBaseKind(const std::filesystem::path &file)
{
    const std::string head = fileHead(file);
    if (hasWorkbookSignature(head))
        return DataBaseKind::Excel;

    const std::string ext = lowerExtension(file);
    if (ext == ".xls" || ext == ".xlsx")
        return DataBaseKind::Excel;
    if (ext == ".ksdb")
        return DataBaseKind::Ksdb;
    if (ext == ".txt")
        return DataBaseKind::Txt;
    if (ext == ".csv" || ext == ".tsv")
        return DataBaseKind::Csv;

    if (hasKsdbCounts(decodeToUtf8(head)))
        return DataBaseKind::Ksdb;
    return DataBaseKind::Txt;
}

DataBaseKind detectDataBaseKind(const QString &fileName, DataBaseKind chosen)
{
    const std::filesystem::path file(QFile::encodeName(fileName).toStdString());
    const std::string head = fileHead(file);
    if (hasWorkbookSignature(head))
        return DataBaseKind::Excel;
    const std::string text = decodeToUtf8(head);
    if (head.empty() || !looksLikeText(text))
        return chosen; // the chosen reader says what is wrong with it
    const std::string ext = lowerExtension(file);
    const bool csvName = ext == ".csv" || ext == ".tsv";
    const bool ksdbCounts = hasKsdbCounts(text);
    switch (chosen) {
    case DataBaseKind::Excel:
        // Text is never a workbook: whatever its content shows.
        if (ksdbCounts)
            return DataBaseKind::Ksdb;
        if (csvName || looksLikeCsv(text))
            return DataBaseKind::Csv;
        if (ext == ".ksdb")
            return DataBaseKind::Ksdb;
        if (ext == ".txt")
            return DataBaseKind::Txt;
        return chosen;
    case DataBaseKind::Ksdb:
        // Without its two counts the .ksdb reader could only refuse it.
        if (ksdbCounts)
            return chosen;
        if (csvName || looksLikeCsv(text))
            return DataBaseKind::Csv;
        if (ext == ".txt")
            return DataBaseKind::Txt;
        return chosen;
    case DataBaseKind::Txt:
        // Every text reads as a one-column table; only a CSV table that its
        // name and its records both show is read as one.
        if (csvName && looksLikeCsv(text))
            return DataBaseKind::Csv;
        return chosen;
    case DataBaseKind::Csv:
        return chosen;
    }
    return chosen;
}

} // namespace velmora
